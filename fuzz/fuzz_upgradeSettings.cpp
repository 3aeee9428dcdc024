// The updater's settings file.
#include "FuzzSupport.h"
#include "updater/UpgradeSettings.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The same file is overwritten for each input, so no settings carry over from the one before.
    const std::string path = FuzzSupport::writeScratchFileStd(UpgradeSettings::fileName, data, size);
    std::vector<std::string> problems;
    UpgradeSettings::load(path, &problems);
    return 0;
}
