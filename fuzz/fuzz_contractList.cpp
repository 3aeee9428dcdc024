// The contract list file into a table set and its loading summary.
#include "FuzzSupport.h"
#include "catalogue/ContractListReader.h"

#include <QByteArray>
#include <QTextStream>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QTextStream in(&bytes);
    in.setCodec("UTF-8");
    static CatalogueTables previous;
    const CatalogueTables tables = readContractList(in, previous);
    catalogueSummaryLines(tables);
    // The next input sees this one's contracts as the previous list, as a reload would.
    previous = tables;
    return 0;
}
