#pragma once
// DiskFlush: makes a written file (or a folder's entries) reach the disk
// before a rename makes it the only copy.

#include <string>

namespace DiskFlush {
// `path` is UTF-8. A folder cannot be flushed on Windows: there the call is
// true without doing anything (the rename itself is journalled by NTFS).
bool toDisk(const std::string& path, bool folder);
} // namespace DiskFlush
