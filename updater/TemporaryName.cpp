#include "updater/TemporaryName.h"

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

std::string TemporaryName::beside(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    // UTF-8 in and out (u8path), so a Chinese name survives on Windows too.
    const fs::path path = fs::u8path(target);
    // For target "conf/a.json", process 42 and the first call this gives
    // "conf/.korvelTemp-a.json-42-0"; staying in the target's folder keeps the later rename within
    // one file system.
    return (path.parent_path() / fs::u8path(std::string(prefix) + path.filename().u8string() + "-" +
                                            std::to_string(::getpid()) + "-" + std::to_string(counter++)))
        .u8string();
}

std::size_t TemporaryName::removeLeftovers(const std::string& folder)
{
    std::size_t removed = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(fs::u8path(folder), fs::directory_options::skip_permission_denied, error);
    if (error)
        return 0;
    const std::string mark = prefix;
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const fs::path& path = it->path();
        if (path.filename().u8string().compare(0, mark.size(), mark) != 0)
            continue;
        if (it->symlink_status(error).type() == fs::file_type::regular && fs::remove(path, error))
            ++removed;
    }
    return removed;
}
