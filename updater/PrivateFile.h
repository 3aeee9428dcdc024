#pragma once
// PrivateFile: the few file calls the unpacking makes below the download
// folder, on the system's own interface (POSIX on Linux, Win32 on Windows):
// a new file that cannot already exist nor be a link, written whole, then
// moved over its target in one step.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace PrivateFile {
using Handle = std::intptr_t;
constexpr Handle none = -1;

// Creates `path` for writing; none when it exists already or cannot be made.
Handle create(const std::filesystem::path& path);
bool writeAll(Handle file, const char* data, std::size_t size);
bool close(Handle file);
// Moves `from` over `to`, replacing a file that is there.
bool replace(const std::filesystem::path& from, const std::filesystem::path& to);
void remove(const std::filesystem::path& path);
} // namespace PrivateFile
