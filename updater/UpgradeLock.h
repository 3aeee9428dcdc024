#pragma once
// UpgradeLock: one updater at a time per installation. An exclusive flock (on
// Windows LockFileEx) on a file beside the updater, held until the object goes;
// the system drops it when the process dies, so a killed run never blocks the
// next one.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class UpgradeLock {
public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    static constexpr const char* fileName = "korvelUpgrade.lock";

    // Tries for up to `wait`; nothing when the lock stayed taken or the file
    // cannot be opened (`error` says which).
    static std::optional<UpgradeLock> acquire(const std::string& path, std::chrono::milliseconds wait,
                                              std::string* error, const Sleep& sleep = {});

    UpgradeLock(UpgradeLock&& other) noexcept;
    UpgradeLock& operator=(UpgradeLock&& other) noexcept;
    UpgradeLock(const UpgradeLock&) = delete;
    UpgradeLock& operator=(const UpgradeLock&) = delete;
    ~UpgradeLock();

private:
    // The system's part, one form per platform; the wait around it is common.
    // `reason` is the system's own account of a failure.
    enum class Attempt { Locked, Taken, Failed };
    static std::intptr_t openFile(const std::string& path, std::string* reason);
    static Attempt tryLock(std::intptr_t file, std::string* reason);
    static void closeFile(std::intptr_t file);

    // A file descriptor on Linux, a file handle on Windows; -1 when none.
    explicit UpgradeLock(std::intptr_t fd) : m_fd(fd) {}
    std::intptr_t m_fd = -1;
};
