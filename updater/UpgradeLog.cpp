#include "updater/UpgradeLog.h"

#include <cstdlib>
#include <utility>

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
