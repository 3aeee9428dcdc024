#include "updater/PathCopier.h"

#include <filesystem>

namespace fs = std::filesystem;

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

    if (fs::is_directory(sourceStatus)) {
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        return !error;
    }
    if (!fs::is_regular_file(sourceStatus))
        return false;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    return !error;
}
