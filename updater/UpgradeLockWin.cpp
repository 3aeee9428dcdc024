// The one-run-at-a-time lock on Windows: an exclusive LockFileEx on the lock
// file, dropped by the system when the process ends, however it ends.
#include "updater/UpgradeLock.h"

#include <windows.h>

#include <algorithm>
#include <thread>

namespace {
std::wstring wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

bool lockOnce(HANDLE file)
{
    OVERLAPPED at{};
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}
} // namespace

std::optional<UpgradeLock> UpgradeLock::acquire(const std::string& path, std::chrono::milliseconds wait,
                                                std::string* error, const Sleep& sleep)
{
    // Not inherited by the programs the updater starts; a link is opened as
    // itself, never followed.
    HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (error)
            *error = "Cannot open lock file " + path + ": error " + std::to_string(::GetLastError());
        return std::nullopt;
    }
    const auto step = std::chrono::milliseconds(50);
    std::chrono::milliseconds waited(0);
    for (;;) {
        if (lockOnce(file))
            return UpgradeLock(reinterpret_cast<std::intptr_t>(file));
        const DWORD code = ::GetLastError();
        if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) {
            if (error)
                *error = "Cannot lock " + path + ": error " + std::to_string(code);
            break;
        }
        if (waited >= wait) {
            if (error)
                *error =
                    "Another korvelUpgrade holds " + path + "; gave up after " + std::to_string(wait.count()) + " ms";
            break;
        }
        const auto pause = std::min(step, wait - waited);
        if (sleep)
            sleep(pause);
        else
            std::this_thread::sleep_for(pause);
        waited += pause;
    }
    ::CloseHandle(file);
    return std::nullopt;
}

UpgradeLock::UpgradeLock(UpgradeLock&& other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

UpgradeLock& UpgradeLock::operator=(UpgradeLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd != -1)
            ::CloseHandle(reinterpret_cast<HANDLE>(m_fd));
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

UpgradeLock::~UpgradeLock()
{
    if (m_fd != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(m_fd)); // releases the lock
}
