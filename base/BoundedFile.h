#pragma once

#include <cstdint>
#include <string>

// Reads a file that the program itself depends on (settings, layouts, lists)
// safely: only a regular file, opened without blocking (a FIFO in its place
// would hang the start for ever), and never more than a limit (a device such
// as /dev/zero would exhaust the memory). Plain C++, so that the updater,
// which shares no Qt with the panel, uses the same rules.
class BoundedFile {
public:
    enum class Status {
        Ok,
        Missing,    // no such file
        Unreadable, // exists but cannot be opened or read (permissions, I/O)
        NotRegular, // a folder, FIFO, device or socket
        TooLarge,   // beyond the limit
    };

    struct Result {
        Status status = Status::Missing;
        std::string bytes;
        std::string systemError; // the system's reason, when it gave one
    };

    // Limits of the program's own files.
    static constexpr std::uint64_t kSettingsLimit = 4u << 20;
    static constexpr std::uint64_t kContractListLimit = 64u << 20;

    // path in the system's encoding (UTF-8 on Linux; UTF-8 too on Windows, converted there).
    static Result read(const std::string& path, std::uint64_t limit);

    // The reason in words, for the line that says the refusal (the panel's, in Chinese).
    static std::string statusText(Status status, std::uint64_t limit);
    // The same in English, for the updater's log.
    static const char* statusName(Status status);
};
