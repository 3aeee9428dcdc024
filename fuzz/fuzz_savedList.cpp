// The saved quote-board list, read back and written again.
#include "FuzzSupport.h"
#include "app/PanelConfigFile.h"

#include <QDateTime>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("korvelAppSymbol.json"), data, size);
    const QStringList contracts = PanelConfigFile::readSavedContracts(path);
    // What was read is what the next close writes.
    PanelConfigFile::writeSavedContracts(path, contracts, QDateTime(QDate(2026, 12, 20), QTime(9, 30)));
    return 0;
}
