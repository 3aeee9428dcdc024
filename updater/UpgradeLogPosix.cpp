// The updater's diagnostic lines on Linux: syslog, or the file of
// KORVEL_UPGRADE_LOG.
#include "updater/UpgradeLog.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

void UpgradeLog::toSystemLog(const std::string& line)
{
    // The static initialiser runs once, on the first line logged, so openlog is not repeated for
    // later ones.
    static const bool opened = [] {
        ::openlog("korvelUpgrade", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    ::syslog(LOG_USER | LOG_INFO, "%s", line.c_str());
}

bool UpgradeLog::appendLine(const std::string& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
    // A short write counts as a failure too: 40 of 100 bytes written gives false, though those 40
    // stay in the file.
    return written == static_cast<ssize_t>(text.size());
}
