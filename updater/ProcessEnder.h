#pragma once
// ProcessEnder: ends running processes by executable name, machine-wide, from a
// process table laid out like /proc. Never ends the updater itself.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class ProcessEnder {
public:
    // `processRoot` is the table to read ("/proc"); `grace` is how long a process
    // has to go after SIGTERM before it gets SIGKILL (and how long the ender then
    // waits for it to vanish); `self` is never ended (0: this process).
    explicit ProcessEnder(std::string processRoot = "/proc",
                          std::chrono::milliseconds grace = std::chrono::milliseconds(2000), pid_t self = 0);

    // Ends every process whose executable name (its comm, or the base name of its
    // program) equals one of `names` without regard to case. Returns how many got
    // a signal. A process that cannot be signalled is left alone.
    int end(const std::vector<std::string>& names) const;

    // The processes of the table that match `names`, the updater excluded.
    std::vector<pid_t> matching(const std::vector<std::string>& names) const;

private:
    bool matches(pid_t pid, const std::vector<std::string>& names) const;
    bool isRunning(pid_t pid) const;

    std::string m_root;
    std::chrono::milliseconds m_grace;
    pid_t m_self;
};
