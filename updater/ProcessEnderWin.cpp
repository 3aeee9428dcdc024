// Ending processes on Windows: a Toolhelp snapshot names them, TerminateProcess
// ends them (Windows has no polite signal for a program without a window of
// ours). The table folder of the Linux form has no meaning here.
#include "updater/ProcessEnder.h"
#include "updater/WideText.h"

#include <windows.h>

#include <tlhelp32.h>

namespace {

bool sameName(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The executable name of a running process, empty when it has gone.
std::wstring exeNameOf(pid_t pid)
{
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return {};
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::wstring name;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == static_cast<DWORD>(pid)) {
            name = entry.szExeFile;
            break;
        }
    }
    ::CloseHandle(snapshot);
    return name;
}

} // namespace

ProcessEnder::ProcessEnder(std::string processRoot, std::chrono::milliseconds grace, pid_t self)
    : m_root(std::move(processRoot)), m_grace(grace),
      m_self(self > 0 ? self : static_cast<pid_t>(::GetCurrentProcessId()))
{
}

bool ProcessEnder::matches(pid_t pid, const std::vector<std::string>& names) const
{
    const std::wstring name = exeNameOf(pid);
    if (name.empty())
        return false;
    for (const std::string& wanted : names) {
        if (!wanted.empty() && sameName(name, WideText::fromUtf8(wanted)))
            return true;
    }
    return false;
}

std::vector<pid_t> ProcessEnder::matching(const std::vector<std::string>& names) const
{
    std::vector<pid_t> found;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    std::vector<std::wstring> wanted;
    for (const std::string& name : names)
        wanted.push_back(WideText::fromUtf8(name));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        const pid_t pid = static_cast<pid_t>(entry.th32ProcessID);
        if (pid == 0 || pid == m_self)
            continue;
        for (const std::wstring& name : wanted) {
            if (!name.empty() && sameName(entry.szExeFile, name)) {
                found.push_back(pid);
                break;
            }
        }
    }
    ::CloseHandle(snapshot);
    return found;
}

bool ProcessEnder::isRunning(pid_t pid) const
{
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

int ProcessEnder::end(const std::vector<std::string>& names) const
{
    int ended = 0;
    for (pid_t pid : matching(names)) {
        HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                       static_cast<DWORD>(pid));
        if (!process)
            continue; // gone, or not ours to end
        // Checked again through the open handle, so a number reused since the
        // snapshot is not hit.
        if (matches(pid, names) && ::TerminateProcess(process, 1)) {
            ++ended;
            ::WaitForSingleObject(process, static_cast<DWORD>(m_grace.count()));
        }
        ::CloseHandle(process);
    }
    return ended;
}
