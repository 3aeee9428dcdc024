// korvel.json as the entry reads it, and what it tells the user.
#include "FuzzSupport.h"
#include "app/PanelConfigFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("korvel.json"), data, size);
    PanelConfig config;
    QString problem;
    if (PanelConfigFile::read(path, QStringLiteral("127.0.0.1"), &config, &problem))
        PanelConfigFile::startProblem(config);
    return 0;
}
