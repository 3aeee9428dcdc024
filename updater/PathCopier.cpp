#include "updater/PathCopier.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Copies the content of folder `source` into folder `target`. Symbolic links
// below `source` are never followed nor copied: the unpacker writes none, so
// one there was planted and may point anywhere. Goes on past a failure and
// returns whether everything was copied.
bool copyFolder(const fs::path& source, const fs::path& target)
{
    std::error_code error;
    bool whole = true;
    fs::create_directories(target, error);
    if (error || !fs::is_directory(target, error))
        return false;
    fs::directory_iterator it(source, error);
    if (error)
        return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return false;
        const fs::path from = it->path();
        const fs::path to = target / from.filename();
        const fs::file_type type = it->symlink_status(error).type();
        if (type == fs::file_type::directory) {
            whole = copyFolder(from, to) && whole;
        } else if (type == fs::file_type::regular) {
            std::error_code copyError;
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, copyError);
            whole = !copyError && whole;
        } else {
            whole = false; // a link, a device, a pipe: not part of a package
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
    const fs::path source = fs::path(from).lexically_normal();
    const fs::file_status sourceStatus = fs::status(source, error);
    if (error || !fs::exists(sourceStatus))
        return false;

    fs::path target = to;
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
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    return !error;
}
