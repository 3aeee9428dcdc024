/*
 * Writes the contract file and loads it into the shared InstrumentConfig; a failed write skips the
 * load.
 */
#include "TestCatalogue.h"

#include "TestContracts.h"
#include "catalogue/InstrumentConfig.h"

namespace TestCatalogue {

bool load(const QString& folder, const QStringList& codes, const QStringList& extraRows)
{
    const QString path = TestContracts::write(folder, codes, extraRows);
    return !path.isEmpty() && InstrumentConfig::instance()->loadFromCsv(path);
}

} // namespace TestCatalogue
