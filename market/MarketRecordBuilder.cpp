#include "market/MarketRecordBuilder.h"

#include "catalogue/InstrumentConfig.h"

#include "market/DecimalText.h"

#include <QDebug>
#include <QTextCodec>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {
QTextCodec* gbkCodec()
{
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

// The record's fields, in the order the builder fills them.
enum Field {
    Contract,
    ContractName,
    LastPrice,
    Change,
    ChangePercent,
    BidPrice,
    AskPrice,
    BidVolume,
    AskVolume,
    // Depth levels 2 to 5, four fields each.
    BidPrice2,
    AskPrice2,
    BidVolume2,
    AskVolume2,
    BidPrice3,
    AskPrice3,
    BidVolume3,
    AskVolume3,
    BidPrice4,
    AskPrice4,
    BidVolume4,
    AskVolume4,
    BidPrice5,
    AskPrice5,
    BidVolume5,
    AskVolume5,
    Volume,
    NowVolume,
    OpenInterest,
    OpenInterestChange,
    UpperLimit,
    LowerLimit,
    OpenPrice,
    PreClose,
    PreSettle,
    HighPrice,
    LowPrice,
    Turnover,
    Exchange,
    TradeTime,
    FieldCount
};

// The keys by field, the fields in the map's key order, and a record of every
// key with empty values, whose copy the builder fills node by node.
struct RecordLayout {
    std::array<QString, FieldCount> keys;
    std::array<int, FieldCount> keyOrder;
    MarketRecordBuilder::Record empty; // every key, empty values
};

const RecordLayout& recordLayout()
{
    static const RecordLayout layout = [] {
        RecordLayout l{{QStringLiteral("contract"),           QStringLiteral("contractName"),
                        QStringLiteral("lastPrice"),          QStringLiteral("change"),
                        QStringLiteral("changePercent"),      QStringLiteral("bidPrice"),
                        QStringLiteral("askPrice"),           QStringLiteral("bidVolume"),
                        QStringLiteral("askVolume"),          QStringLiteral("bidPrice2"),
                        QStringLiteral("askPrice2"),          QStringLiteral("bidVolume2"),
                        QStringLiteral("askVolume2"),         QStringLiteral("bidPrice3"),
                        QStringLiteral("askPrice3"),          QStringLiteral("bidVolume3"),
                        QStringLiteral("askVolume3"),         QStringLiteral("bidPrice4"),
                        QStringLiteral("askPrice4"),          QStringLiteral("bidVolume4"),
                        QStringLiteral("askVolume4"),         QStringLiteral("bidPrice5"),
                        QStringLiteral("askPrice5"),          QStringLiteral("bidVolume5"),
                        QStringLiteral("askVolume5"),         QStringLiteral("volume"),
                        QStringLiteral("nowVolume"),          QStringLiteral("openInterest"),
                        QStringLiteral("openInterestChange"), QStringLiteral("upperLimit"),
                        QStringLiteral("lowerLimit"),         QStringLiteral("openPrice"),
                        QStringLiteral("preClose"),           QStringLiteral("preSettle"),
                        QStringLiteral("highPrice"),          QStringLiteral("lowPrice"),
                        QStringLiteral("turnover"),           QStringLiteral("exchange"),
                        QStringLiteral("tradeTime")},
                       {},
                       {}};
        std::iota(l.keyOrder.begin(), l.keyOrder.end(), 0);
        std::sort(l.keyOrder.begin(), l.keyOrder.end(),
                  [&l](int a, int b) { return l.keys[static_cast<size_t>(a)] < l.keys[static_cast<size_t>(b)]; });
        for (const QString& key : l.keys)
            l.empty.insert(key, QString());
        return l;
    }();
    return layout;
}

// "+" before a value that is not negative, as the board shows changes.
QString signedText(double value, int decimals, QLatin1String suffix = QLatin1String())
{
    return DecimalText::fixed(value, decimals, value >= 0 ? QLatin1String("+") : QLatin1String(), suffix);
}

// "hh:mm:ss.mmm": the time field and the milliseconds in three digits.
QString tradeTimeText(const char* field, int width, int milliseconds)
{
    const void* nul = std::memchr(field, '\0', static_cast<size_t>(width));
    const int length = nul ? static_cast<int>(static_cast<const char*>(nul) - field) : width;
    bool plain = milliseconds >= 0 && milliseconds <= 999;
    for (int i = 0; i < length && plain; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        plain = c < 0x80 && c != '%';
    }
    if (!plain) {
        // The second arg() reads a '%' of the field as a placeholder, and pads
        // milliseconds outside 0..999 its own way: those texts stay Qt's.
        return QStringLiteral("%1.%2")
            .arg(MarketRecordBuilder::fieldText(field, width))
            .arg(milliseconds, 3, 10, QLatin1Char('0'));
    }
    QString text(length + 4, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < length; ++i)
        out[i] = QLatin1Char(field[i]);
    out[length] = QLatin1Char('.');
    out[length + 1] = QLatin1Char(static_cast<char>('0' + milliseconds / 100));
    out[length + 2] = QLatin1Char(static_cast<char>('0' + milliseconds / 10 % 10));
    out[length + 3] = QLatin1Char(static_cast<char>('0' + milliseconds % 10));
    return text;
}
} // namespace

QString MarketRecordBuilder::priceText(double value, int decimals)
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

QString MarketRecordBuilder::fullPriceText(double value, int decimals)
{
    return DecimalText::fixed(value, decimals);
}

QString MarketRecordBuilder::groupedText(double value)
{
    return DecimalText::grouped(value);
}

QString MarketRecordBuilder::integerText(double value)
{
    constexpr double limit = 9.2e18; // inside the range of qint64
    if (std::isfinite(value) && std::fabs(value) < limit)
        return DecimalText::integer(static_cast<qint64>(value));
    // Out of range: the cast would be undefined, the text still truncates.
    return DecimalText::fixed(std::trunc(value), 0);
}

QString MarketRecordBuilder::fieldText(const char* field, int width)
{
    const void* end = std::memchr(field, '\0', static_cast<size_t>(width));
    const int length = end ? static_cast<int>(static_cast<const char*>(end) - field) : width;
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(field[i]) < 0x80;
    if (ascii || !gbkCodec())
        return QString::fromLatin1(field, length);
    return gbkCodec()->toUnicode(field, length);
}

std::optional<MarketRecordBuilder::Record> MarketRecordBuilder::build(const MarketTick& tick, VolumeCache& volumeCache,
                                                                      const InstrumentConfig& catalogue)
{
    if (!(tick.lastPrice > 0) && !(tick.volume > 0))
        return std::nullopt;

    const QString contract = fieldText(tick.instrumentId, sizeof(tick.instrumentId));
    if (contract.isEmpty()) {
        // Nothing could file such a record: no row, no latest tick, no price.
        qDebug() << "[MarketWorker] tick without contract code dropped";
        return std::nullopt;
    }

    const int d = catalogue.priceDecimals(contract);
    // A copy of the record with every key and no values; its values are then
    // set in place (copying the nodes needs no key comparisons and no rebalancing).
    const RecordLayout& layout = recordLayout();
    Record r = layout.empty;
    std::array<QString*, FieldCount> v;
    auto node = r.begin();
    for (const int field : layout.keyOrder) {
        v[static_cast<size_t>(field)] = &node.value();
        ++node;
    }
    *v[Contract] = contract;
    *v[ContractName] = catalogue.displayName(contract);
    *v[LastPrice] = priceText(tick.lastPrice, d);

    const double change = tick.lastPrice - tick.preSettlementPrice;
    *v[Change] = fullPriceText(change, d);
    // The percentage is taken against the pre-close price, the change against
    // the pre-settlement price; that is how the board has always shown it.
    if (tick.preClosePrice == 0) {
        *v[ChangePercent] = QStringLiteral("0%");
    } else {
        *v[ChangePercent] = signedText(change / tick.preClosePrice * 100.0, 2, QLatin1String("%"));
    }

    const MarketDepthLevel& best = tick.levels[0];
    *v[BidPrice] = priceText(best.bidPrice, d);
    *v[AskPrice] = priceText(best.askPrice, d);
    *v[BidVolume] = integerText(best.bidVolume);
    *v[AskVolume] = integerText(best.askVolume);
    for (int k = 1; k < 5; ++k) {
        const MarketDepthLevel& level = tick.levels[k];
        const int first = BidPrice2 + 4 * (k - 1);
        *v[static_cast<size_t>(first)] = fullPriceText(level.bidPrice, d);
        *v[static_cast<size_t>(first + 1)] = fullPriceText(level.askPrice, d);
        *v[static_cast<size_t>(first + 2)] = integerText(level.bidVolume);
        *v[static_cast<size_t>(first + 3)] = integerText(level.askVolume);
    }

    *v[Volume] = groupedText(tick.volume);
    const qint64 volume = tick.volume;
    qint64 nowVolume = 0;
    const auto cached = volumeCache.find(contract);
    if (cached == volumeCache.end()) {
        volumeCache.insert(contract, volume);
    } else {
        if (volume > *cached)
            nowVolume = volume - *cached;
        *cached = volume;
    }
    *v[NowVolume] = DecimalText::integer(nowVolume);

    *v[OpenInterest] = groupedText(tick.openInterest);
    *v[OpenInterestChange] = signedText(tick.openInterest - tick.preOpenInterest, 0);
    *v[UpperLimit] = fullPriceText(tick.upperLimitPrice, d);
    *v[LowerLimit] = fullPriceText(tick.lowerLimitPrice, d);
    *v[OpenPrice] = priceText(tick.openPrice, d);
    *v[PreClose] = priceText(tick.preClosePrice, d);
    *v[PreSettle] = priceText(tick.preSettlementPrice, d);
    *v[HighPrice] = priceText(tick.highestPrice, d);
    *v[LowPrice] = priceText(tick.lowestPrice, d);
    *v[Turnover] = groupedText(tick.turnover);
    *v[Exchange] = fieldText(tick.exchangeId, sizeof(tick.exchangeId));
    *v[TradeTime] = tradeTimeText(tick.updateTime, sizeof(tick.updateTime), tick.updateMillisec);

    return r;
}
