/*
 * Defines the columns of the quote board and works out the text and colour tone of each cell in a
 * row. A row comes either from a text record or from a MarketQuote, and both paths should give the
 * same tones. The record path parses the displayed texts. The quote path computes the number such
 * a text would read as, and formats the text only where rounding or shortening leaves a doubt.
 * Both return vectors indexed by column id, the same index that the column table uses.
 */
#include "market/QuoteColumns.h"

#include "catalogue/QuoteRecordKeys.h"

#include <cmath>
#include <optional>

const QVector<QuoteColumns::Column>& QuoteColumns::columns()
{
    using C = Content;
    using K = GridColumn::Kind;
    // Built on the first call and shared from then on. C++ makes this initialization safe when
    // several threads arrive at once.
    static const QVector<Column> table = [] {
        // The last member, -1, is a placeholder for the field number, which the loop below sets.
        const QVector<Column> declared = {
            {{deleteColumn, QString(), 25, K::Text, QString()}, C::DeleteMark, -1},
            {{contractColumn, QStringLiteral("合约"), 85, K::Text, QuoteKey::Contract}, C::RecordKey, -1},
            {{nameColumn, QStringLiteral("名称"), 140, K::Text, QuoteKey::ContractName}, C::RecordKey, -1},
            {{lastPriceColumn, QStringLiteral("最新价"), 90, K::Number, QuoteKey::LastPrice}, C::RecordKey, -1},
            {{changeColumn, QStringLiteral("涨跌"), 90, K::Number, QuoteKey::Change}, C::RecordKey, -1},
            {{bidPriceColumn, QStringLiteral("买价"), 90, K::Number, QuoteKey::BidPrice}, C::RecordKey, -1},
            {{bidVolumeColumn, QStringLiteral("买量"), 65, K::Number, QuoteKey::BidVolume}, C::RecordKey, -1},
            {{askPriceColumn, QStringLiteral("卖价"), 90, K::Number, QuoteKey::AskPrice}, C::RecordKey, -1},
            {{askVolumeColumn, QStringLiteral("卖量"), 65, K::Number, QuoteKey::AskVolume}, C::RecordKey, -1},
            {{volumeColumn, QStringLiteral("成交量"), 100, K::Number, QuoteKey::Volume}, C::RecordKey, -1},
            {{openInterestColumn, QStringLiteral("持仓量"), 90, K::Number, QuoteKey::OpenInterest}, C::RecordKey, -1},
            {{openInterestChangeColumn, QStringLiteral("持仓增减"), 100, K::Number, QuoteKey::OpenInterestChange},
             C::RecordKey,
             -1},
            {{upperLimitColumn, QStringLiteral("涨停价"), 80, K::Number, QuoteKey::UpperLimit}, C::RecordKey, -1},
            {{lowerLimitColumn, QStringLiteral("跌停价"), 80, K::Number, QuoteKey::LowerLimit}, C::RecordKey, -1},
            {{openPriceColumn, QStringLiteral("开盘价"), 80, K::Number, QuoteKey::OpenPrice}, C::RecordKey, -1},
            {{preCloseColumn, QStringLiteral("昨收盘"), 80, K::Number, QuoteKey::PreClose}, C::RecordKey, -1},
            {{preSettleColumn, QStringLiteral("昨结算"), 80, K::Number, QuoteKey::PreSettle}, C::RecordKey, -1},
            {{highPriceColumn, QStringLiteral("最高价"), 80, K::Number, QuoteKey::HighPrice}, C::RecordKey, -1},
            {{lowPriceColumn, QStringLiteral("最低价"), 80, K::Number, QuoteKey::LowPrice}, C::RecordKey, -1},
            {{nowVolumeColumn, QStringLiteral("现量"), 65, K::Number, QuoteKey::NowVolume}, C::RecordKey, -1},
            {{changePercentColumn, QStringLiteral("涨跌幅"), 80, K::Number, QuoteKey::ChangePercent}, C::RecordKey, -1},
            {{turnoverColumn, QStringLiteral("成交额"), 130, K::Number, QuoteKey::Turnover}, C::RecordKey, -1},
            {{exchangeColumn, QStringLiteral("交易所"), 80, K::Text, QString()}, C::ExchangeName, -1},
            {{tradeTimeColumn, QStringLiteral("行情更新时间"), 120, K::Text, QuoteKey::TradeTime}, C::RecordKey, -1},
        };
        // Each column at its place, whatever order it is declared in.
        QVector<Column> t(count);
        for (const Column& column : declared) {
            // The id serves as the index, so ids must be distinct and lie in 0..count-1. An id
            // that is not declared would leave a default column at its place.
            Column& at = t[column.id];
            at = column;
            // The key is resolved to a field number once, here, so that building a row from a
            // quote needs no key lookup. Columns not filled from a record key keep -1.
            at.field = column.content == C::RecordKey ? MarketQuote::fieldOf(column.recordKey) : -1;
        }
        return t;
    }();
    return table;
}

// A text that does not parse counts as a change of zero.
PriceTone QuoteColumns::changeTone(const QString& text, bool stale)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return signTone(ok ? value : 0.0, stale);
}

// Goes by the sign character, not the value: "+0.00%" is up, while "0%" without a sign is normal.
PriceTone QuoteColumns::percentTone(const QString& text, bool stale)
{
    if (stale)
        return PriceTone::Stale;
    if (text.startsWith(QLatin1Char('+')))
        return PriceTone::Up;
    if (text.startsWith(QLatin1Char('-')))
        return PriceTone::Down;
    return PriceTone::Normal;
}

// The prices coloured against the previous settlement; the previous close and the settlement
// itself are left out. The record form of rowTones visits only firstNumericColumn to
// lastNumericColumn, so a column added here must lie in that range to get its tone there.
bool QuoteColumns::isComparedPrice(int column)
{
    switch (column) {
    case lastPriceColumn:
    case bidPriceColumn:
    case askPriceColumn:
    case upperLimitColumn:
    case lowerLimitColumn:
    case openPriceColumn:
    case highPriceColumn:
    case lowPriceColumn:
        return true;
    default:
        return false;
    }
}

// The update time is a text column, but it goes grey with the figures when the feed is down, so it
// is named separately.
bool QuoteColumns::isFigure(int column)
{
    return (column >= firstNumericColumn && column <= lastNumericColumn) || column == tradeTimeColumn;
}

// The tone of a single cell. The two change columns come first because their tone follows from
// their own text and needs no reference price.
PriceTone QuoteColumns::cellTone(int column, const QMap<QString, QString>& record, bool stale)
{
    if (column == changeColumn)
        return changeTone(record.value(QuoteKey::Change), stale);
    if (column == changePercentColumn)
        return percentTone(record.value(QuoteKey::ChangePercent), stale);
    if (stale && isFigure(column))
        return PriceTone::Stale;
    if (!isComparedPrice(column))
        return PriceTone::Normal;
    // A text that is no number reads 0, which priceTone treats as no price.
    const double price = record.value(columns().at(column).recordKey).toDouble();
    const double reference = record.value(QuoteKey::PreSettle).toDouble();
    return priceTone(price, reference);
}

namespace {

// While the feed is down every figure is grey, whatever its value.
QVector<PriceTone> staleTones()
{
    QVector<PriceTone> tones(QuoteColumns::count, PriceTone::Normal);
    for (int c = 0; c < QuoteColumns::count; ++c) {
        if (QuoteColumns::isFigure(c))
            tones[c] = PriceTone::Stale;
    }
    return tones;
}

} // namespace

// Follows the rules of cellTone for a whole row, but parses the reference price only once.
QVector<PriceTone> QuoteColumns::rowTones(const QMap<QString, QString>& record, bool stale)
{
    if (stale)
        return staleTones();
    QVector<PriceTone> tones(count, PriceTone::Normal);
    tones[changeColumn] = changeTone(record.value(QuoteKey::Change));
    tones[changePercentColumn] = percentTone(record.value(QuoteKey::ChangePercent));
    const double reference = record.value(QuoteKey::PreSettle).toDouble();
    for (int c = firstNumericColumn; c <= lastNumericColumn; ++c) {
        if (isComparedPrice(c))
            tones[c] = priceTone(record.value(columns().at(c).recordKey).toDouble(), reference);
    }
    return tones;
}

namespace {
// Indexed by the number of decimals. shownPrice turns away anything outside 0..9 before it reads
// the table.
constexpr double kPowersOfTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// A price as its text reads, from the number: rounded to `decimals`, and 0
// where the record shortens a text of 12 characters or more to "0"
// (`shortened`). nullopt where only the text can tell.
std::optional<double> shownPrice(double value, int decimals, bool shortened)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 9)
        return std::nullopt;
    // From 1e11 on, the integer part alone has 12 digits, so the text is shortened whatever the
    // decimals.
    if (shortened && std::fabs(value) >= 1e11)
        return 0.0;
    const double scale = kPowersOfTen[decimals];
    const double scaled = value * scale;
    // Below 1e15 neighbouring doubles are at most 0.125 apart, so the fraction tested next still
    // means something and the rounded units are exact.
    if (std::fabs(scaled) >= 1e15)
        return std::nullopt;
    // 2.675 with two decimals scales to 267.5, which would round to 268, yet the stored double
    // lies just under 2.675 and its text reads 2.67. Such values are left to the text.
    const double fraction = std::fabs(scaled - std::trunc(scaled));
    if (std::fabs(fraction - 0.5) < 1e-6)
        return std::nullopt; // a half: the exact binary value decides the rounding
    // Halves are gone by now, so this is plain nearest rounding: 3512.46 with one decimal becomes
    // 35125 units, shown as 3512.5.
    const qint64 units = std::llround(scaled);
    if (units == 0 && std::signbit(value))
        return std::nullopt; // "-0.00" or "0.00" is Qt's to say; either reads 0, but keep to the text
    if (shortened) {
        // Characters of the fixed text: sign, integer digits, point and decimals.
        qint64 whole = (units < 0 ? -units : units) / static_cast<qint64>(scale);
        // Starts with one integer digit, and the loop adds one for each further digit. 3512.5 with
        // two decimals starts at 4 and gains 3, the 7 characters of "3512.50".
        int length = (units < 0 ? 1 : 0) + 1 + (decimals > 0 ? decimals + 1 : 0);
        while (whole >= 10) {
            whole /= 10;
            ++length;
        }
        if (length == 11 || length == 12)
            return std::nullopt; // at the edge of the shortening
        // 1234567890.5 with two decimals would take 13 characters, so it reads as 0.
        if (length > 12)
            return 0.0;
    }
    // Units and scale are both exact doubles, so one division gives the double nearest to the
    // decimal text, the same one that parsing the text yields. Multiplying by 0.01 or the like
    // could differ in the last bit and upset a comparison for equality.
    return static_cast<double>(units) / scale;
}

// The number a cell's text stands for. When shownPrice cannot tell, the text is really formatted
// and parsed back.
double priceAsShown(const MarketQuote& quote, double value, bool shortened)
{
    if (const std::optional<double> shown = shownPrice(value, quote.decimals, shortened))
        return *shown;
    const QString text =
        shortened ? MarketQuote::priceText(value, quote.decimals) : MarketQuote::fullPriceText(value, quote.decimals);
    return text.toDouble();
}

// The tone follows the rounded change, not the raw one: 0.004 with two decimals is shown as zero
// and so is toned as zero.
PriceTone changeToneOf(const MarketQuote& quote)
{
    const double change = quote.change();
    if (const std::optional<double> shown = shownPrice(change, quote.decimals, false))
        return signTone(*shown);
    return QuoteColumns::changeTone(quote.text(MarketQuote::Change));
}

PriceTone percentToneOf(const MarketQuote& quote)
{
    // Also keeps the division below from dividing by zero.
    if (quote.preClose == 0)
        return PriceTone::Normal; // "0%"
    const double percent = quote.change() / quote.preClose * 100.0;
    // An unchanged price gives 0 and counts as up, in line with percentTone for a text that starts
    // with "+".
    if (percent >= 0)
        return PriceTone::Up; // "+" before a value that is not negative
    // A negative value whose text could round to a zero without its sign goes by the text.
    if (percent < -0.01 || std::isinf(percent))
        return PriceTone::Down;
    // NaN fails both comparisons above, so it gets this far and has to be caught before the text
    // is asked.
    if (std::isnan(percent))
        return PriceTone::Normal;
    return QuoteColumns::percentTone(quote.text(MarketQuote::ChangePercent));
}
} // namespace

QVector<PriceTone> QuoteColumns::rowTones(const MarketQuote& quote, bool stale)
{
    if (stale)
        return staleTones();
    QVector<PriceTone> tones(count, PriceTone::Normal);
    tones[changeColumn] = changeToneOf(quote);
    tones[changePercentColumn] = percentToneOf(quote);
    // The reference is rounded and shortened like the prices, so a price that displays the same as
    // the settlement compares equal to it.
    const double reference = priceAsShown(quote, quote.preSettlement, true);
    const auto tone = [&](double price, bool shortened) {
        return priceTone(priceAsShown(quote, price, shortened), reference);
    };
    tones[lastPriceColumn] = tone(quote.lastPrice, true);
    tones[bidPriceColumn] = tone(quote.levels[0].bidPrice, true);
    tones[askPriceColumn] = tone(quote.levels[0].askPrice, true);
    // The two limits use the full format, which is never shortened. 1234567890.5 with two decimals
    // stays itself here but would count as 0 in the last-price column.
    tones[upperLimitColumn] = tone(quote.upperLimit, false);
    tones[lowerLimitColumn] = tone(quote.lowerLimit, false);
    tones[openPriceColumn] = tone(quote.openPrice, true);
    tones[highPriceColumn] = tone(quote.highPrice, true);
    tones[lowPriceColumn] = tone(quote.lowPrice, true);
    return tones;
}

QuoteColumns::RowFigures QuoteColumns::figures(const MarketQuote& quote)
{
    // The tones are those of a live feed. The texts start out empty, one for each column.
    RowFigures row{quote.contract, QVector<QString>(count), rowTones(quote, false)};
    const QVector<Column>& table = columns();
    for (int c = 0; c < count; ++c) {
        const int field = table.at(c).field;
        // The delete mark and the exchange have no field number, so their texts stay empty.
        if (field >= 0)
            row.texts[c] = quote.text(static_cast<MarketQuote::Field>(field));
    }
    return row;
}

QuoteColumns::RowFigures QuoteColumns::figures(const QMap<QString, QString>& record)
{
    static const QString contractKey = QuoteKey::Contract;
    RowFigures row{record.value(contractKey), QVector<QString>(count), rowTones(record, false)};
    const QVector<Column>& table = columns();
    for (int c = 0; c < count; ++c) {
        // A key missing from the record gives an empty text rather than an error.
        if (table.at(c).content == Content::RecordKey)
            row.texts[c] = record.value(table.at(c).recordKey);
    }
    return row;
}
