#pragma once
// The updater's paths are UTF-8 text from start to end. On Windows a
// std::filesystem::path made from a plain string reads it in the ANSI code
// page (and a file stream opened with one does the same), so a folder with
// Chinese characters would not be found: every conversion goes through here,
// and the system sees the path as UTF-16.

#include <filesystem>
#include <string>

namespace Utf8Path {

inline std::filesystem::path of(const std::string& text)
{
    return std::filesystem::u8path(text);
}

inline std::string text(const std::filesystem::path& path)
{
    return path.u8string();
}

} // namespace Utf8Path
