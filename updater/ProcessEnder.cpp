/*
 * Finds processes by name in a /proc-like folder and ends them in two stages. The scan lists
 * numbered entries that are running and carry a wanted name; those get SIGTERM, are polled until
 * they go or the grace time is over, and the rest get SIGKILL. The table is read under m_root but
 * signals go to the system's own process numbers, so both must describe the same processes.
 */
#include "updater/ProcessEnder.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The kernel keeps only the first 15 bytes of a program's name in comm.
constexpr size_t commLength = 15;

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A file that cannot be opened gives an empty string, which the callers take as no name or not
// running.
std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

pid_t pidOf(const std::string& entry)
{
    // At most nine digits (999999999) keep the number within a 32-bit pid_t; other entries, such
    // as "self", give 0, which matching skips.
    if (entry.empty() || entry.size() > 9 ||
        !std::all_of(entry.begin(), entry.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return 0;
    return static_cast<pid_t>(std::stol(entry));
}

} // namespace

ProcessEnder::ProcessEnder(std::string processRoot, std::chrono::milliseconds grace, pid_t self)
    : m_root(std::move(processRoot)), m_grace(grace), m_self(self > 0 ? self : ::getpid())
{
}

bool ProcessEnder::matches(pid_t pid, const std::vector<std::string>& names) const
{
    const fs::path entry = fs::path(m_root) / std::to_string(pid);
    const std::string comm = firstLine(entry / "comm");
    std::error_code error;
    // The link may be unreadable, as for another user's process; then only comm can match. Linux
    // appends " (deleted)" once the program file is gone, so that ending is cut off before
    // comparing.
    const fs::path program = fs::read_symlink(entry / "exe", error);
    std::string programName = error ? std::string() : program.filename().string();
    const std::string deleted = " (deleted)";
    if (programName.size() > deleted.size() &&
        programName.compare(programName.size() - deleted.size(), deleted.size(), deleted) == 0)
        programName.erase(programName.size() - deleted.size());

    for (const std::string& name : names) {
        if (!programName.empty() && sameName(programName, name))
            return true;
        // comm holds a longer name cut short, so a wanted name above 15 bytes can match only
        // through the exe link.
        if (!comm.empty() && name.size() <= commLength && sameName(comm, name))
            return true;
    }
    return false;
}

std::vector<pid_t> ProcessEnder::matching(const std::vector<std::string>& names) const
{
    std::vector<pid_t> found;
    std::error_code error;
    fs::directory_iterator it(m_root, error);
    if (error)
        return found; // no process table: nothing to end
    for (const fs::directory_entry& entry : it) {
        const pid_t pid = pidOf(entry.path().filename().string());
        if (pid > 0 && pid != m_self && isRunning(pid) && matches(pid, names))
            found.push_back(pid);
    }
    return found;
}

bool ProcessEnder::isRunning(pid_t pid) const
{
    // A zombie has ended; only its parent's wait is missing.
    const std::string stat = firstLine(fs::path(m_root) / std::to_string(pid) / "stat");
    // In a line like "42 (a) b) S 1" the name itself holds a ")", so the last one is taken; the
    // state letter stands two places after it.
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size())
        return false;
    const char state = stat[close + 2];
    return state != 'Z' && state != 'X' && state != 'x';
}

int ProcessEnder::end(const std::vector<std::string>& names) const
{
    std::vector<pid_t> signalled;
    for (pid_t pid : matching(names)) {
        // Looked up again right before the signal so that a number reused since
        // the scan is not hit.
        if (matches(pid, names) && ::kill(pid, SIGTERM) == 0)
            signalled.push_back(pid);
    }

    auto stillRunning = [this](std::vector<pid_t> pids) {
        pids.erase(std::remove_if(pids.begin(), pids.end(), [this](pid_t pid) { return !isRunning(pid); }), pids.end());
        return pids;
    };
    auto waitFor = [&](std::vector<pid_t> pids, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        pids = stillRunning(std::move(pids));
        while (!pids.empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            pids = stillRunning(std::move(pids));
        }
        return pids;
    };

    const std::vector<pid_t> stubborn = waitFor(signalled, m_grace);
    // The names are checked again because a number freed during the wait may by now belong to
    // another program.
    for (pid_t pid : stubborn) {
        if (matches(pid, names))
            ::kill(pid, SIGKILL);
    }
    if (!stubborn.empty())
        waitFor(stubborn, m_grace);
    // Counts the processes that took SIGTERM, whether or not they have gone by now.
    return static_cast<int>(signalled.size());
}
