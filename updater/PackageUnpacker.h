#pragma once
// PackageUnpacker: extracts a ZIP package into the folder that holds it.
// Entries with unsafe names are skipped silently; nothing is ever written
// through a symbolic link or outside that folder.

#include <cstddef>
#include <string>

struct UnpackResult {
    std::size_t written = 0; // entries written (folders included)
    std::size_t failed = 0;  // entries with a safe name that could not be written
};

class PackageUnpacker {
public:
    // Destination: the package path up to its last "/" or "\". Returns the
    // number of entries written; every failure is silent by design.
    static std::size_t unpack(const std::string& packagePath);

    // The same, telling also how many entries with a safe name failed (a full
    // disk, a link in the way), so the caller can refuse a partial tree.
    static UnpackResult unpackEntries(const std::string& packagePath);

    // Unsafe: a leading "\" or "/", a drive prefix ("C:\", "C:/"), any "..",
    // or an embedded NUL.
    static bool isSafeEntryName(const std::string& name);
    // Opens the ZIP archive at a UTF-8 path (through minizip's wide entry
    // points on Windows); null when it cannot be opened. unzClose ends it.
    static void* openArchive(const std::string& packagePath);
};
