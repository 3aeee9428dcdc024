#include "updater/UpgradeLog.h"

#include <cstdlib>
#include <utility>
#ifdef _WIN32
#include "updater/WideText.h"

#include <cwchar>
#endif

UpgradeLog::UpgradeLog(Sink sink) : m_sink(std::move(sink)) {}

UpgradeLog UpgradeLog::fromEnvironment()
{
#ifdef _WIN32
    // Read as UTF-16: a log folder outside the ANSI code page is found too.
    const wchar_t* file = ::_wgetenv(L"KORVEL_UPGRADE_LOG");
    if (file && *file)
        return toFile(WideText::toUtf8(file, std::wcslen(file)));
#else
    const char* file = std::getenv("KORVEL_UPGRADE_LOG");
    if (file && *file)
        return toFile(file);
#endif
    return toSyslog();
}

UpgradeLog UpgradeLog::toFile(const std::string& path, Sink fallback)
{
    if (!fallback)
        fallback = &toSystemLog;
    return UpgradeLog([path, fallback](const std::string& line) {
        // Opened per line and written with one call, so a line is never torn and
        // what was logged before a crash stays in the file. A line that cannot
        // reach the file goes to the system log rather than nowhere.
        if (!appendLine(path, line + '\n'))
            fallback(line);
    });
}

UpgradeLog UpgradeLog::toSyslog()
{
    return UpgradeLog(&toSystemLog);
}

void UpgradeLog::write(const std::string& message) const
{
    if (m_sink)
        m_sink(prefix + message);
}
