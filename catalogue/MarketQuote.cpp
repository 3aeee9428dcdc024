#include "catalogue/MarketQuote.h"

#include "base/DecimalText.h"
#include "catalogue/QuoteRecordKeys.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
// The keys by field, the fields in the map's key order, and a record of every
// key with empty values, whose copy toRecord fills node by node (copying the
// nodes needs no key comparisons and no rebalancing).
struct RecordLayout {
    std::array<QString, MarketQuote::FieldCount> keys;
    std::array<int, MarketQuote::FieldCount> keyOrder;
    QHash<QString, int> fieldOfKey;
    QMap<QString, QString> empty;
};

const RecordLayout& recordLayout()
{
    static const RecordLayout layout = [] {
        // The fields are in the record's key order.
        RecordLayout l;
        Q_ASSERT(QuoteKey::all().size() == MarketQuote::FieldCount);
        for (int f = 0; f < MarketQuote::FieldCount; ++f)
            l.keys[static_cast<size_t>(f)] = QuoteKey::all().at(f);
        std::iota(l.keyOrder.begin(), l.keyOrder.end(), 0);
        std::sort(l.keyOrder.begin(), l.keyOrder.end(),
                  [&l](int a, int b) { return l.keys[static_cast<size_t>(a)] < l.keys[static_cast<size_t>(b)]; });
        for (int f = 0; f < MarketQuote::FieldCount; ++f) {
            l.empty.insert(l.keys[static_cast<size_t>(f)], QString());
            l.fieldOfKey.insert(l.keys[static_cast<size_t>(f)], f);
        }
        return l;
    }();
    return layout;
}

// "+" before a value that is not negative, as the board shows changes.
QString signedText(double value, int decimals, QLatin1String suffix = QLatin1String())
{
    return DecimalText::fixed(value, decimals, value >= 0 ? QLatin1String("+") : QLatin1String(), suffix);
}
} // namespace

const QString& MarketQuote::key(Field field)
{
    return recordLayout().keys[static_cast<size_t>(field)];
}

int MarketQuote::fieldOf(const QString& key)
{
    return recordLayout().fieldOfKey.value(key, -1);
}

QString MarketQuote::priceText(double value, int decimals)
{
    // The library marks a price it does not have with a huge value (DBL_MAX);
    // the board shows those as 0. From 1e11 on the text has 12 digits or more
    // whatever the decimals, so it is not written at all.
    if (std::isfinite(value) && std::fabs(value) >= 1e11)
        return QStringLiteral("0");
    QString text = DecimalText::fixed(value, decimals);
    if (text.size() >= 12)
        return QStringLiteral("0");
    return text; // moved, not copied (no reference count traffic)
}

QString MarketQuote::fullPriceText(double value, int decimals)
{
    return DecimalText::fixed(value, decimals);
}

QString MarketQuote::groupedText(double value)
{
    return DecimalText::grouped(value);
}

QString MarketQuote::integerText(double value)
{
    constexpr double limit = 9.2e18; // inside the range of qint64
    if (std::isfinite(value) && std::fabs(value) < limit)
        return DecimalText::integer(static_cast<qint64>(value));
    // Out of range: the cast would be undefined, the text still truncates.
    return DecimalText::fixed(std::trunc(value), 0);
}

QString MarketQuote::text(Field field) const
{
    const int d = decimals;
    if (field >= BidPrice2 && field <= AskVolume5) {
        const Level& level = levels[static_cast<size_t>(1 + (field - BidPrice2) / 4)];
        switch ((field - BidPrice2) % 4) {
        case 0:
            return fullPriceText(level.bidPrice, d);
        case 1:
            return fullPriceText(level.askPrice, d);
        case 2:
            return integerText(level.bidVolume);
        default:
            return integerText(level.askVolume);
        }
    }
    switch (field) {
    case Contract:
        return contract;
    case ContractName:
        return contractName;
    case LastPrice:
        return priceText(lastPrice, d);
    case Change:
        return fullPriceText(change(), d);
    case ChangePercent:
        // Against the pre-close price, the change against the pre-settlement
        // price; that is how the board has always shown it.
        if (preClose == 0)
            return QStringLiteral("0%");
        return signedText(change() / preClose * 100.0, 2, QLatin1String("%"));
    case BidPrice:
        return priceText(levels[0].bidPrice, d);
    case AskPrice:
        return priceText(levels[0].askPrice, d);
    case BidVolume:
        return integerText(levels[0].bidVolume);
    case AskVolume:
        return integerText(levels[0].askVolume);
    case Volume:
        return groupedText(static_cast<double>(volume));
    case NowVolume:
        return DecimalText::integer(nowVolume);
    case OpenInterest:
        return groupedText(openInterest);
    case OpenInterestChange:
        return signedText(openInterest - preOpenInterest, 0);
    case UpperLimit:
        return fullPriceText(upperLimit, d);
    case LowerLimit:
        return fullPriceText(lowerLimit, d);
    case OpenPrice:
        return priceText(openPrice, d);
    case PreClose:
        return priceText(preClose, d);
    case PreSettle:
        return priceText(preSettlement, d);
    case HighPrice:
        return priceText(highPrice, d);
    case LowPrice:
        return priceText(lowPrice, d);
    case Turnover:
        return groupedText(turnover);
    case Exchange:
        return exchange;
    case TradeTime:
        return tradeTime;
    default:
        return QString();
    }
}

QString MarketQuote::value(const QString& key) const
{
    const int field = fieldOf(key);
    return field < 0 ? QString() : text(static_cast<Field>(field));
}

QMap<QString, QString> MarketQuote::toRecord() const
{
    const RecordLayout& layout = recordLayout();
    QMap<QString, QString> record = layout.empty;
    auto node = record.begin();
    for (const int field : layout.keyOrder) {
        node.value() = text(static_cast<Field>(field));
        ++node;
    }
    return record;
}
