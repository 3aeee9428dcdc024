// The updater's diagnostic lines on Windows: the system debug output, or the
// file of KORVEL_UPGRADE_LOG.
#include "updater/UpgradeLog.h"
#include "updater/WideText.h"

#include <windows.h>

void UpgradeLog::toSystemLog(const std::string& line)
{
    ::OutputDebugStringW(WideText::fromUtf8(line).c_str());
}

bool UpgradeLog::appendLine(const std::string& path, const std::string& text)
{
    // Append mode: each write goes to the end, whoever else writes the file.
    HANDLE file = ::CreateFileW(WideText::fromUtf8(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole =
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    ::CloseHandle(file);
    return whole;
}
