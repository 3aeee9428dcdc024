/*
 * Flushes a file with FlushFileBuffers, which needs a handle with write access, hence
 * GENERIC_WRITE for a file that is not changed; OPEN_EXISTING keeps a missing file from being
 * created.
 */
#include "updater/DiskFlush.h"
#include "updater/WideText.h"

#include <windows.h>

namespace DiskFlush {

bool toDisk(const std::string& path, bool folder)
{
    if (folder)
        return true;
    HANDLE file = ::CreateFileW(WideText::fromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = ::FlushFileBuffers(file) != 0;
    ::CloseHandle(file);
    return flushed;
}

} // namespace DiskFlush
