/*
 * Flushes with fsync through a read-only descriptor; when a folder is asked for, O_DIRECTORY
 * refuses anything else.
 */
#include "updater/DiskFlush.h"

#include <fcntl.h>
#include <unistd.h>

namespace DiskFlush {

bool toDisk(const std::string& path, bool folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

} // namespace DiskFlush
