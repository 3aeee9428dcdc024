#pragma once
// UpgradeSystem: what the updater asks of the system before its steps: its own
// program path (UTF-8) and the HTTP stack's start and end.

#include <optional>
#include <string>

namespace UpgradeSystem {
std::optional<std::string> ownExecutable();
bool initialiseHttp();
void releaseHttp();
// The separators that end the folder part of a path.
const char* folderSeparators();
// Both existing paths (UTF-8) lie on one filesystem, so a rename between them works.
bool sameFileSystem(const std::string& a, const std::string& b);

// What is at a path (UTF-8) itself, never what a link there names. A symbolic
// link, a junction or any other reparse point, a device or a pipe is Other.
enum class PathKind { Missing, Folder, File, Other };
PathKind kindOf(const std::string& path);
} // namespace UpgradeSystem
