/*
 * Creates, fills and closes a file through a Win32 HANDLE carried as an integer, and moves or
 * deletes files by path.
 */
#include "updater/PrivateFile.h"

#include <windows.h>

namespace PrivateFile {

Handle create(const std::filesystem::path& path)
{
    // CREATE_NEW fails on anything already there, a link included.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? none : reinterpret_cast<Handle>(file);
}

bool writeAll(Handle file, const char* data, std::size_t size)
{
    while (size > 0) {
        // WriteFile takes a 32-bit count, so larger data goes in pieces of at most 1 GiB: 2.5 GiB
        // becomes writes of 1, 1 and 0.5 GiB.
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!::WriteFile(reinterpret_cast<HANDLE>(file), data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool close(Handle file)
{
    return ::CloseHandle(reinterpret_cast<HANDLE>(file)) != 0;
}

bool replace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // The write-through flag keeps the call from returning until the move is done on disk.
    return ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void remove(const std::filesystem::path& path)
{
    ::DeleteFileW(path.c_str());
}

} // namespace PrivateFile
