/*
 * Reads a whole regular file into memory and refuses one longer than the limit. read() has a
 * Windows form built on std::filesystem and a stream, and a POSIX form built on a file descriptor.
 * Both refuse by file kind and reported size first, then hold the bytes really read to the limit
 * as well. The outcome is a Status, which statusText() and statusName() put into words.
 */
#include "base/BoundedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// bytes stays empty here, so a caller never gets part of a file along with a failure.
BoundedFile::Result failed(BoundedFile::Status status, const std::string& why = std::string())
{
    BoundedFile::Result result;
    result.status = status;
    result.systemError = why;
    return result;
}
} // namespace

#ifdef _WIN32
BoundedFile::Result BoundedFile::read(const std::string& path, std::uint64_t limit)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file = fs::u8path(path);
    const fs::file_status status = fs::status(file, error);
    if (!fs::exists(status))
        return failed(Status::Missing);
    if (!fs::is_regular_file(status))
        return failed(Status::NotRegular);
    const std::uintmax_t size = fs::file_size(file, error);
    if (error)
        return failed(Status::Unreadable, error.message());
    if (size > limit)
        return failed(Status::TooLarge);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return failed(Status::Unreadable);
    Result result;
    // One byte beyond the limit: with a limit of 10, 11 bytes are requested, and getting all 11
    // proves the file too long without reading the rest.
    result.bytes.resize(static_cast<std::size_t>(limit) + 1);
    in.read(&result.bytes[0], static_cast<std::streamsize>(result.bytes.size()));
    // A file shorter than the buffer sets eof and fail, which is the normal end here, so only
    // bad() counts as an error.
    if (in.bad())
        return failed(Status::Unreadable);
    result.bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (result.bytes.size() > limit)
        return failed(Status::TooLarge);
    result.status = Status::Ok;
    return result;
}
#else
BoundedFile::Result BoundedFile::read(const std::string& path, std::uint64_t limit)
{
    // Without blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, since later calls may change errno.
        const int error = errno;
        return failed(error == ENOENT || error == ENOTDIR ? Status::Missing : Status::Unreadable, std::strerror(error));
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0)
        return failed(Status::Unreadable, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return failed(Status::NotRegular);
    if (static_cast<std::uint64_t>(info.st_size) > limit)
        return failed(Status::TooLarge);
    // Read to the end within the limit: the size may be wrong (a growing file,
    // the system's own files that report 0).
    Result result;
    std::string& bytes = result.bytes;
    // The spare byte leaves room to see the end: a 100-byte file gets a 101-byte buffer, one read
    // returns 100 and the next returns 0, with no growth.
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (bytes.size() > limit)
                return failed(Status::TooLarge);
            // A file that reports 0 starts with 1 byte, then grows to 4098 and 12292, but never
            // past limit + 1.
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit + 1, bytes.size() * 2 + 4096)));
        }
        const ssize_t got = ::read(fd, &bytes[used], bytes.size() - used);
        if (got < 0) {
            // A signal interrupted the call before it delivered data, so the same read is
            // repeated.
            if (errno == EINTR)
                continue;
            return failed(Status::Unreadable, std::strerror(errno));
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    if (used > limit)
        return failed(Status::TooLarge);
    bytes.resize(used);
    result.status = Status::Ok;
    return result;
}
#endif

std::string BoundedFile::statusText(Status status, std::uint64_t limit)
{
    switch (status) {
    case Status::Ok:
        return std::string();
    case Status::Missing:
        return "文件不存在";
    case Status::Unreadable:
        return "文件无法读取";
    case Status::NotRegular:
        return "不是普通文件（目录、管道或设备），拒绝读取";
    case Status::TooLarge:
        // The shift turns bytes into whole MB: 4194304 gives 4.
        return "文件过大（超过 " + std::to_string(limit >> 20) + " MB），拒绝读取";
    }
    return std::string();
}

const char* BoundedFile::statusName(Status status)
{
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::Missing:
        return "missing";
    case Status::Unreadable:
        return "unreadable";
    case Status::NotRegular:
        return "not a regular file";
    case Status::TooLarge:
        return "too large";
    }
    return "";
}
