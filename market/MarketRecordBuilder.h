#pragma once

#include "base/capi/MarketTick.h"
#include "catalogue/MarketQuote.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <optional>

class InstrumentConfig;

// Turns one tick record of the market-data library into the market-data
// record that the board, the ticket and the position views read. Pure: the
// per-contract volume of the previous tick is passed in and updated, so the
// decoding is tested without a thread or a library.
class MarketRecordBuilder {
public:
    using Record = QMap<QString, QString>;
    // Contract -> cumulative volume of its previous tick.
    using VolumeCache = QHash<QString, qint64>;

    // nullopt when the tick carries neither a positive last price nor a
    // positive volume (the library's empty ticks), or names no contract.
    // Price decimals and display names come from the catalogue.
    static std::optional<MarketQuote> buildQuote(const MarketTick& tick, VolumeCache& volumeCache,
                                                 const InstrumentConfig& catalogue);
    // The same as the record of text keys and values.
    static std::optional<Record> build(const MarketTick& tick, VolumeCache& volumeCache,
                                       const InstrumentConfig& catalogue);

    // The four number formats of the record (MarketQuote's).
    // P: fixed with `decimals`, "0" when that text runs to 12 characters or more.
    static QString priceText(double value, int decimals);
    // F: fixed with `decimals`, never shortened.
    static QString fullPriceText(double value, int decimals);
    // G: digit groups of the Chinese locale, no decimals.
    static QString groupedText(double value);
    // N: truncated to an integer.
    static QString integerText(double value);

    // A NUL-terminated GBK text inside a fixed-width field; a field without
    // its NUL is read to its end rather than past it.
    static QString fieldText(const char* field, int width);
};
