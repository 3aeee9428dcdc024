// The updater's check of a package entry's name.
#include "updater/PackageUnpacker.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PackageUnpacker::isSafeEntryName(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
