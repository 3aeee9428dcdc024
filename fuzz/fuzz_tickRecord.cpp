// The market-data library's tick record into the quote, its record, and the
// board's texts and tones from the quote's numbers.
#include "FuzzSupport.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketRecordBuilder.h"
#include "market/QuoteColumns.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startCoreApplication();
    InstrumentConfig::instance()->loadFromCsv(FuzzSupport::writeSmallContractList());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MarketRecordBuilder::VolumeCache cache;
    if (cache.size() > 1000)
        cache.clear();
    // Consecutive records of one input, as one poll hands them on.
    for (size_t offset = 0; offset < size || offset == 0; offset += sizeof(MarketTick)) {
        MarketTick tick;
        std::memset(&tick, 0, sizeof tick);
        if (offset < size)
            std::memcpy(&tick, data + offset, std::min(sizeof tick, size - offset));
        if (const auto quote = MarketRecordBuilder::buildQuote(tick, cache, *InstrumentConfig::instance())) {
            (void)quote->toRecord();
            (void)QuoteColumns::figures(*quote);
        }
        if (size == 0)
            break;
    }
    return 0;
}
