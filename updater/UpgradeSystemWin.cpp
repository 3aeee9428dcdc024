#include "updater/UpgradeSystem.h"
#include "updater/WideText.h"

#include <windows.h>

#include <vector>

namespace UpgradeSystem {

std::optional<std::string> ownExecutable()
{
    std::vector<wchar_t> path(32768);
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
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

bool sameFileSystem(const std::string& a, const std::string& b)
{
    // The volume that holds each path; a mounted folder counts as its own.
    auto volumeOf = [](const std::string& path) {
        const std::wstring wide = WideText::fromUtf8(path);
        std::vector<wchar_t> volume(MAX_PATH + 1);
        if (wide.empty() || !::GetVolumePathNameW(wide.c_str(), volume.data(), static_cast<DWORD>(volume.size())))
            return std::wstring();
        return std::wstring(volume.data());
    };
    const std::wstring first = volumeOf(a);
    return !first.empty() && ::CompareStringOrdinal(first.c_str(), -1, volumeOf(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

} // namespace UpgradeSystem
