// The updater's file copy on Windows: a checked tree copy with the system's
// own CopyFileW. The paths are UTF-8 text throughout and go to the system as
// UTF-16, so folders with Chinese names work. Every path of the copy, those
// inside a copied tree included, stays within maxPathLength characters, as
// the shell's copy would; a longer one is refused, never shortened.
#include "updater/PathCopier.h"

#include <windows.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool fits(const fs::path& path)
{
    return path.wstring().size() <= PathCopier::maxPathLength;
}

bool copyFile(const fs::path& from, const fs::path& to)
{
    return fits(from) && fits(to) && ::CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

bool copyTree(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    if (!fits(to) || (!fs::create_directories(to, error) && error))
        return false;
    bool good = true;
    fs::recursive_directory_iterator it(from, error);
    if (error)
        return false;
    for (const fs::directory_entry& entry : it) {
        const fs::path target = to / entry.path().lexically_relative(from);
        if (entry.is_directory(error)) {
            if (!fits(target) || (!fs::create_directories(target, error) && error))
                good = false;
        } else if (!copyFile(entry.path(), target)) {
            good = false;
        }
    }
    return good;
}

} // namespace

bool PathCopier::copy(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty() || characterCount(from) > maxPathLength || characterCount(to) > maxPathLength)
        return false;

    std::error_code error;
    const fs::path source = fs::u8path(from).lexically_normal();
    const fs::file_status sourceStatus = fs::status(source, error);
    if (error || !fs::exists(sourceStatus))
        return false;

    fs::path target = fs::u8path(to);
    if (fs::is_directory(target, error)) {
        fs::path name = source.filename();
        if (name.empty())
            name = source.parent_path().filename();
        target /= name;
    }
    target = target.lexically_normal();
    if (!target.has_filename())
        target = target.parent_path();

    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), error);
        if (error)
            return false;
    }

    if (fs::is_directory(sourceStatus))
        return copyTree(source, target);
    if (!fs::is_regular_file(sourceStatus))
        return false;
    return copyFile(source, target);
}
