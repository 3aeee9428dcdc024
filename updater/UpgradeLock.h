#pragma once
// UpgradeLock: one updater at a time per installation. An exclusive flock on a
// file beside the updater, held until the object goes; the kernel drops it when
// the process dies, so a killed run never blocks the next one.

#include <chrono>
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
    explicit UpgradeLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};
