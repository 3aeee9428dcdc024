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

std::size_t PathCopier::characterCount(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else if (lead >= 0xE0)
            length = lead <= 0xEF ? 3 : 1;
        else if (lead >= 0xC2)
            length = 2;
        if (i + length > text.size())
            length = 1;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                length = 1;
                break;
            }
        }
        i += length;
    }
    return count;
}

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
