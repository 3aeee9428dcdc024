#include "updater/UpgradeSystem.h"

#include <curl/curl.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace UpgradeSystem {

std::optional<std::string> ownExecutable()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.empty())
        return std::nullopt;
    return self.string();
}

bool initialiseHttp()
{
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

void releaseHttp()
{
    curl_global_cleanup();
}

const char* folderSeparators()
{
    return "/";
}

bool sameFileSystem(const std::string& a, const std::string& b)
{
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

PathKind kindOf(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
    if (S_ISDIR(info.st_mode))
        return PathKind::Folder;
    return S_ISREG(info.st_mode) ? PathKind::File : PathKind::Other;
}

} // namespace UpgradeSystem
