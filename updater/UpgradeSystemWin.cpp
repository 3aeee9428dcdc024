#include "updater/UpgradeSystem.h"

#include <windows.h>

#include <vector>

namespace UpgradeSystem {

std::optional<std::string> ownExecutable()
{
    std::vector<wchar_t> path(32768);
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size())
        return std::nullopt;
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::nullopt;
    std::string result(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(length), result.data(), bytes, nullptr, nullptr);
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
