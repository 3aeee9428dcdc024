// The updater's file copy on Windows: a checked tree copy with the system's
// own CopyFileW (libstdc++'s copy_file takes every existing target for the
// source itself there, lacking inode numbers). The paths are UTF-8 text throughout and go to the system as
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

// Copies the content of folder `source` into folder `target`. Links and
// junctions below `source` are never followed nor copied (the unpacker writes
// none, so one there was planted); they make the copy fail. Goes on past a
// failure and returns whether everything was copied.
bool copyTree(const fs::path& source, const fs::path& target)
{
    std::error_code error;
    if (!fits(target) || (!fs::create_directories(target, error) && error) || !fs::is_directory(target, error))
        return false;
    bool whole = true;
    fs::directory_iterator it(source, error);
    if (error)
        return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return false;
        const fs::path from = it->path();
        const fs::path to = target / from.filename();
        // A reparse point is a link of some kind, whatever the library calls it.
        const DWORD attributes = ::GetFileAttributesW(from.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            whole = false;
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            whole = copyTree(from, to) && whole;
        } else {
            whole = copyFile(from, to) && whole;
        }
    }
    return whole;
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
