// The system's part of the copy on Windows: the system's own CopyFileW
// (libstdc++'s copy_file takes every existing target for the source itself
// there, lacking inode numbers). Every path of the copy, those inside a copied
// tree included, stays within maxPathLength characters, as the shell's copy
// would; a longer one is refused, never shortened.
#include "updater/PathCopier.h"

#include <windows.h>

namespace fs = std::filesystem;

namespace {

bool fits(const fs::path& path)
{
    return path.wstring().size() <= PathCopier::maxPathLength;
}

} // namespace

PathCopier::Kind PathCopier::kindOf(const fs::directory_entry& entry)
{
    // A reparse point is a link of some kind (a junction too), whatever the
    // library calls it.
    const DWORD attributes = ::GetFileAttributesW(entry.path().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return Kind::Other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
}

bool PathCopier::copyFile(const fs::path& from, const fs::path& to)
{
    return fits(from) && fits(to) && ::CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

bool PathCopier::makeFolder(const fs::path& folder)
{
    std::error_code error;
    return fits(folder) && (fs::create_directories(folder, error) || !error) && fs::is_directory(folder, error);
}
