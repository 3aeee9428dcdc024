/*
 * Answers the updater's system questions on Windows, where only the program path takes any work.
 */
#include "updater/UpgradeSystem.h"
#include "updater/WideText.h"

#include <windows.h>

#include <vector>

namespace UpgradeSystem {

std::optional<std::string> ownExecutable()
{
    std::vector<wchar_t> path(32768);
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path too long for the buffer comes back cut, with the buffer's size as its length, so that
    // counts as failure.
    if (length == 0 || length >= path.size())
        return std::nullopt;
    std::string result = WideText::toUtf8(path.data(), length);
    if (result.empty())
        return std::nullopt;
    return result;
}

// WinHTTP needs no process-wide start.
bool initialiseHttp()
{
    return true;
}

void releaseHttp() {}

const char* folderSeparators()
{
    return "\\/";
}

} // namespace UpgradeSystem
