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

UpgradeLog UpgradeLog::toFile(const std::string& path)
{
    return UpgradeLog([path](const std::string& line) {
        // Opened per line and written with one call, so a line is never torn and
        // what was logged before a crash stays in the file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        const std::string text = line + '\n';
        [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
        ::close(fd);
    });
}

UpgradeLog UpgradeLog::toSyslog()
{
    return UpgradeLog([](const std::string& line) {
        static const bool opened = [] {
            ::openlog("korvelUpgrade", LOG_PID, LOG_USER);
            return true;
        }();
        (void)opened;
        ::syslog(LOG_USER | LOG_INFO, "%s", line.c_str());
    });
}

void UpgradeLog::write(const std::string& message) const
{
    if (m_sink)
        m_sink(prefix + message);
}
