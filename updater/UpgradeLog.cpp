#include "updater/UpgradeLog.h"

#include <cstdlib>
#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>
#include <utility>

UpgradeLog::UpgradeLog(Sink sink) : m_sink(std::move(sink)) {}

UpgradeLog UpgradeLog::fromEnvironment()
{
    const char* file = std::getenv("KORVEL_UPGRADE_LOG");
    if (file && *file)
        return toFile(file);
    return toSyslog();
}

namespace {

void toSystemLog(const std::string& line)
{
    static const bool opened = [] {
        ::openlog("korvelUpgrade", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    ::syslog(LOG_USER | LOG_INFO, "%s", line.c_str());
}

} // namespace

UpgradeLog UpgradeLog::toFile(const std::string& path, Sink fallback)
{
    if (!fallback)
        fallback = &toSystemLog;
    return UpgradeLog([path, fallback](const std::string& line) {
        // Opened per line and written with one call, so a line is never torn and
        // what was logged before a crash stays in the file. A line that cannot
        // reach the file goes to the system log rather than nowhere.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            fallback(line);
            return;
        }
        const std::string text = line + '\n';
        const ssize_t written = ::write(fd, text.data(), text.size());
        ::close(fd);
        if (written != static_cast<ssize_t>(text.size()))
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
