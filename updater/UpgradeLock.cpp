// The wait for the lock, common to both systems: one try every 50 ms until
// `wait` is used up, through the injected sleep when a test gives one.
#include "updater/UpgradeLock.h"

#include <algorithm>
#include <thread>

// Opens the file once and keeps that handle through all tries. On success it passes to the
// returned object; on a failure or a used-up wait it is closed here. `error` may be null.
std::optional<UpgradeLock> UpgradeLock::acquire(const std::string& path, std::chrono::milliseconds wait,
                                                std::string* error, const Sleep& sleep)
{
    std::string reason;
    const std::intptr_t file = openFile(path, &reason);
    if (file == -1) {
        if (error)
            *error = "Cannot open lock file " + path + ": " + reason;
        return std::nullopt;
    }
    const auto step = std::chrono::milliseconds(50);
    std::chrono::milliseconds waited(0);
    for (;;) {
        const Attempt attempt = tryLock(file, &reason);
        if (attempt == Attempt::Locked)
            return UpgradeLock(file);
        if (attempt == Attempt::Failed) {
            if (error)
                *error = "Cannot lock " + path + ": " + reason;
            break;
        }
        // Checked after a try, so a wait of 0 still makes one attempt. With 120 ms the pauses are
        // 50, 50 and 20, giving four tries.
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
        // Adds up the requested pauses instead of reading a clock, so an injected sleep that
        // returns at once still ends the loop.
        waited += pause;
    }
    closeFile(file);
    return std::nullopt;
}

UpgradeLock::UpgradeLock(UpgradeLock&& other) noexcept : m_fd(other.m_fd)
{
    // Without this the source's destructor would close the handle and release the lock under its
    // new owner.
    other.m_fd = -1;
}

UpgradeLock& UpgradeLock::operator=(UpgradeLock&& other) noexcept
{
    if (this != &other) {
        // A lock this object already holds is released before the other one is taken over.
        if (m_fd != -1)
            closeFile(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

UpgradeLock::~UpgradeLock()
{
    if (m_fd != -1)
        closeFile(m_fd); // releases the lock
}
