/*
 * Answers the updater's system questions on Linux: the program path from the /proc link, and
 * libcurl's process-wide start and end, which must be paired.
 */
#include "updater/UpgradeSystem.h"

#include <curl/curl.h>

#include <filesystem>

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

} // namespace UpgradeSystem
