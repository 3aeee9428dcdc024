#include "updater/PathCopier.h"

#include <filesystem>

namespace fs = std::filesystem;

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

    if (fs::is_directory(sourceStatus)) {
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        return !error;
    }
    if (!fs::is_regular_file(sourceStatus))
        return false;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    return !error;
}
