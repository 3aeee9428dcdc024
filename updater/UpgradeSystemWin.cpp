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

PathKind kindOf(const std::string& path)
{
    // The library's status cannot tell a junction from a folder; the attributes can.
    const DWORD attributes = ::GetFileAttributesW(WideText::fromUtf8(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::Missing : PathKind::Other;
    }
    if (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
        return PathKind::Other;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

} // namespace UpgradeSystem
