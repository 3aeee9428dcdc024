// The one-run-at-a-time lock on Linux: an exclusive flock on the lock file,
// dropped by the system when the process ends, however it ends.
#include "updater/UpgradeLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::intptr_t UpgradeLock::openFile(const std::string& path, std::string* reason)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return -1;
    }
    return fd;
}

UpgradeLock::Attempt UpgradeLock::tryLock(std::intptr_t file, std::string* reason)
{
    if (::flock(static_cast<int>(file), LOCK_EX | LOCK_NB) == 0)
        return Attempt::Locked;
    // An interrupted try is tried again, like one that found the lock taken.
    if (errno == EWOULDBLOCK || errno == EINTR)
        return Attempt::Taken;
    *reason = std::strerror(errno);
    return Attempt::Failed;
}

void UpgradeLock::closeFile(std::intptr_t file)
{
    ::close(static_cast<int>(file));
}
