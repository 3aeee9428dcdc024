// A line of the market-data front, read by the stand-in library's tick
// reader: whatever line it takes, it must fill the record byte for byte as
// the general path (QJsonDocument, TickRecordFill) fills it.
#include "FuzzSupport.h"
#include "sim/core/TickEventReader.h"
#include "sim/core/TickRecordFill.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startCoreApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MarketTick fast;
    if (!TickEventReader::read(reinterpret_cast<const char*>(data), size, &fast))
        return 0;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    const QJsonObject event = document.object();
    if (!document.isObject() || event.value(QStringLiteral("id")).isDouble() ||
        event.value(QStringLiteral("event")).toString() != QLatin1String("tick")) {
        std::fprintf(stderr, "the reader took a line that is no tick event\n");
        std::abort();
    }
    const MarketTick general = TickRecordFill::fromJson(event.value(QStringLiteral("tick")).toObject());
    if (std::memcmp(&fast, &general, sizeof fast) != 0) {
        for (std::size_t i = 0; i < sizeof fast; ++i) {
            if (reinterpret_cast<const char*>(&fast)[i] != reinterpret_cast<const char*>(&general)[i]) {
                std::fprintf(stderr, "the records differ first at byte %zu\n", i);
                break;
            }
        }
        std::abort();
    }
    return 0;
}
