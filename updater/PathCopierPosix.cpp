// The system's part of the copy on Linux: std::filesystem's own calls.
#include "updater/PathCopier.h"

namespace fs = std::filesystem;

PathCopier::Kind PathCopier::kindOf(const fs::directory_entry& entry)
{
    // The entry itself, never what a link points to.
    std::error_code error;
    switch (entry.symlink_status(error).type()) {
    case fs::file_type::directory:
        return Kind::Folder;
    case fs::file_type::regular:
        return Kind::File;
    default:
        return Kind::Other;
    }
}

bool PathCopier::copyFile(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return !error;
}

bool PathCopier::makeFolder(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    return !error && fs::is_directory(folder, error);
}
