/*
 * Writes a new file through a raw descriptor: create hands it out as a Handle, writeAll fills it,
 * close ends it, and replace renames the finished file over its target.
 */
#include "updater/PrivateFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace PrivateFile {

Handle create(const std::filesystem::path& path)
{
    // With O_EXCL an existing name, a link included, makes the call fail instead of being opened.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd < 0 ? none : fd;
}

bool writeAll(Handle file, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(static_cast<int>(file), data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // write may take only part of the data, so the loop offers the rest again.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool close(Handle file)
{
    return ::close(static_cast<int>(file)) == 0;
}

bool replace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0;
}

void remove(const std::filesystem::path& path)
{
    ::unlink(path.c_str());
}

} // namespace PrivateFile
