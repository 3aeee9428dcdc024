#pragma once
// PackageChecker: reads a whole ZIP package before anything is stopped: it must
// open, every entry must read back with the right CRC, what it unpacks to must
// stay within a bound, and every entry that would be unpacked must lie below
// the product's folder. An entry with an unsafe name, or one that lands where
// another does (names compared without regard to case), refuses the package.

#include <cstdint>
#include <string>

struct PackageCheck {
    bool ok = false;
    std::string reason;              // why not, for the log; empty when ok
    std::uint64_t unpackedBytes = 0; // of every entry read
};

class PackageChecker {
public:
    // `topFolder` is the product's folder name without separators.
    static PackageCheck check(const std::string& packagePath, const std::string& topFolder,
                              std::uint64_t maxUnpackedBytes);
};
