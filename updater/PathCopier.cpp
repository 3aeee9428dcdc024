// The copy of a path, common to both systems. The paths are UTF-8 text and are
// read as such, so folders with Chinese names work on Windows too.
#include "updater/PathCopier.h"

namespace fs = std::filesystem;

// Copies the content of folder `source` into folder `target`. Links below
// `source` are never followed nor copied: the unpacker writes none, so one
// there was planted and may point anywhere; they make the copy fail. Goes on
// past a failure and returns whether everything was copied.
bool PathCopier::copyFolder(const fs::path& source, const fs::path& target)
{
    if (!makeFolder(target))
        return false;
    std::error_code error;
    bool whole = true;
    fs::directory_iterator it(source, error);
    if (error)
        return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return false;
        const fs::path from = it->path();
        const fs::path to = target / from.filename();
        switch (kindOf(*it)) {
        case Kind::Folder:
            whole = copyFolder(from, to) && whole;
            break;
        case Kind::File:
            whole = copyFile(from, to) && whole;
            break;
        case Kind::Other:
            whole = false; // a link, a device, a pipe: not part of a package
            break;
        }
    }
    return whole;
}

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
        return copyFolder(source, target);
    if (!fs::is_regular_file(sourceStatus))
        return false;
    return copyFile(source, target);
}
