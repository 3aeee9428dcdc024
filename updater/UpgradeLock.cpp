#include "updater/UpgradeLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

std::optional<UpgradeLock> UpgradeLock::acquire(const std::string& path, std::chrono::milliseconds wait,
                                                std::string* error, const Sleep& sleep)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = "Cannot open lock file " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const auto step = std::chrono::milliseconds(50);
    std::chrono::milliseconds waited(0);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return UpgradeLock(fd);
        if (errno != EWOULDBLOCK && errno != EINTR) {
            if (error)
                *error = "Cannot lock " + path + ": " + std::strerror(errno);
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
    ::close(fd);
    return std::nullopt;
}

UpgradeLock::UpgradeLock(UpgradeLock&& other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

UpgradeLock& UpgradeLock::operator=(UpgradeLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

UpgradeLock::~UpgradeLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the flock
}
