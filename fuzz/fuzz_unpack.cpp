// The updater's unpacking of a ZIP package into the folder that holds it.
#include "FuzzSupport.h"
#include "updater/PackageUnpacker.h"

#include <QDir>

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A folder of its own per input, emptied afterwards: what one package wrote never meets the next.
    const std::filesystem::path folder = std::filesystem::path(FuzzSupport::scratchFolder().toStdString()) / "unpack";
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    const std::string package = (folder / "package.zip").string();
    FILE* file = std::fopen(package.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    PackageUnpacker::unpack(package);
    // Nothing may land outside its folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder.parent_path(), error)) {
        if (entry.path().filename() != "unpack")
            __builtin_trap();
    }
    std::filesystem::remove_all(folder, error);
    return 0;
}
