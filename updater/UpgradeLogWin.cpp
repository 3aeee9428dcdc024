// The updater's diagnostic lines on Windows: the system debug output, or the
// file of KORVEL_UPGRADE_LOG.
#include "updater/UpgradeLog.h"

#include <windows.h>

#include <cstdlib>
#include <utility>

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

void toDebugOutput(const std::string& line)
{
    ::OutputDebugStringW(wide(line).c_str());
}
} // namespace

UpgradeLog::UpgradeLog(Sink sink) : m_sink(std::move(sink)) {}

UpgradeLog UpgradeLog::fromEnvironment()
{
    const char* file = std::getenv("KORVEL_UPGRADE_LOG");
    if (file && *file)
        return toFile(file);
    return toSyslog();
}

UpgradeLog UpgradeLog::toFile(const std::string& path, Sink fallback)
{
    if (!fallback)
        fallback = &toDebugOutput;
    return UpgradeLog([path, fallback](const std::string& line) {
        // Opened per line and written with one call in append mode, so a line
        // is never torn and what was logged before a crash stays in the file.
        // A line that cannot reach the file goes to the debug output instead.
        HANDLE file = ::CreateFileW(wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            fallback(line);
            return;
        }
        const std::string text = line + '\n';
        DWORD written = 0;
        const bool whole = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                           written == text.size();
        ::CloseHandle(file);
        if (!whole)
            fallback(line);
    });
}

UpgradeLog UpgradeLog::toSyslog()
{
    return UpgradeLog(&toDebugOutput);
}

void UpgradeLog::write(const std::string& message) const
{
    if (m_sink)
        m_sink(prefix + message);
}
