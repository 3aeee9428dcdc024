// The one-run-at-a-time lock on Windows: an exclusive LockFileEx on the lock
// file, dropped by the system when the process ends, however it ends.
#include "updater/UpgradeLock.h"
#include "updater/WideText.h"

#include <windows.h>

std::intptr_t UpgradeLock::openFile(const std::string& path, std::string* reason)
{
    // Not inherited by the programs the updater starts; a link is opened as
    // itself, never followed.
    HANDLE file = ::CreateFileW(WideText::fromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *reason = "error " + std::to_string(::GetLastError());
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(file);
}

UpgradeLock::Attempt UpgradeLock::tryLock(std::intptr_t file, std::string* reason)
{
    OVERLAPPED at{};
    if (::LockFileEx(reinterpret_cast<HANDLE>(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                     &at) != 0)
        return Attempt::Locked;
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)
        return Attempt::Taken;
    *reason = "error " + std::to_string(code);
    return Attempt::Failed;
}

void UpgradeLock::closeFile(std::intptr_t file)
{
    ::CloseHandle(reinterpret_cast<HANDLE>(file));
}
