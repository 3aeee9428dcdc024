/*
 * Defines the board's columns and turns the texts of a record into colour tones. A column's
 * position in the table leads to the record key that fills it, and the tone functions look prices
 * up the same way. Compared prices are measured against "preSettle", the two change columns by
 * their own text. The stale flag overrides both for figures and the time.
 */
#include "market/QuoteColumns.h"

// Built on the first call and shared by reference afterwards. The position of an entry is its
// column number: "upperLimit" is the thirteenth entry, hence upperLimitColumn is 12. Moving or
// inserting an entry means adjusting the column constants, the numeric range and count along with
// it.
const QVector<QuoteColumns::Column>& QuoteColumns::columns()
{
    using C = Content;
    static const QVector<Column> table = {
        {{QString(), 25, false}, C::DeleteMark, QString()},
        {{QStringLiteral("合约"), 85, false}, C::RecordKey, QStringLiteral("contract")},
        {{QStringLiteral("名称"), 140, false}, C::RecordKey, QStringLiteral("contractName")},
        {{QStringLiteral("最新价"), 90, true}, C::RecordKey, QStringLiteral("lastPrice")},
        {{QStringLiteral("涨跌"), 90, true}, C::RecordKey, QStringLiteral("change")},
        {{QStringLiteral("买价"), 90, true}, C::RecordKey, QStringLiteral("bidPrice")},
        {{QStringLiteral("买量"), 65, true}, C::RecordKey, QStringLiteral("bidVolume")},
        {{QStringLiteral("卖价"), 90, true}, C::RecordKey, QStringLiteral("askPrice")},
        {{QStringLiteral("卖量"), 65, true}, C::RecordKey, QStringLiteral("askVolume")},
        {{QStringLiteral("成交量"), 100, true}, C::RecordKey, QStringLiteral("volume")},
        {{QStringLiteral("持仓量"), 90, true}, C::RecordKey, QStringLiteral("openInterest")},
        {{QStringLiteral("持仓增减"), 100, true}, C::RecordKey, QStringLiteral("openInterestChange")},
        {{QStringLiteral("涨停价"), 80, true}, C::RecordKey, QStringLiteral("upperLimit")},
        {{QStringLiteral("跌停价"), 80, true}, C::RecordKey, QStringLiteral("lowerLimit")},
        {{QStringLiteral("开盘价"), 80, true}, C::RecordKey, QStringLiteral("openPrice")},
        {{QStringLiteral("昨收盘"), 80, true}, C::RecordKey, QStringLiteral("preClose")},
        {{QStringLiteral("昨结算"), 80, true}, C::RecordKey, QStringLiteral("preSettle")},
        {{QStringLiteral("最高价"), 80, true}, C::RecordKey, QStringLiteral("highPrice")},
        {{QStringLiteral("最低价"), 80, true}, C::RecordKey, QStringLiteral("lowPrice")},
        {{QStringLiteral("现量"), 65, true}, C::RecordKey, QStringLiteral("nowVolume")},
        {{QStringLiteral("涨跌幅"), 80, true}, C::RecordKey, QStringLiteral("changePercent")},
        {{QStringLiteral("成交额"), 130, true}, C::RecordKey, QStringLiteral("turnover")},
        {{QStringLiteral("交易所"), 80, false}, C::ExchangeName, QString()},
        {{QStringLiteral("行情更新时间"), 120, false}, C::RecordKey, QStringLiteral("tradeTime")},
    };
    return table;
}

PriceTone QuoteColumns::changeTone(const QString& text, bool stale)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return signTone(ok ? value : 0.0, stale);
}

PriceTone QuoteColumns::percentTone(const QString& text, bool stale)
{
    if (stale)
        return PriceTone::Stale;
    // The first character alone decides: "+1.25%" is up, "-0.40%" is down, and "1.25%" without a
    // sign stays plain.
    if (text.startsWith(QLatin1Char('+')))
        return PriceTone::Up;
    if (text.startsWith(QLatin1Char('-')))
        return PriceTone::Down;
    return PriceTone::Normal;
}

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

bool QuoteColumns::isFigure(int column)
{
    // The exchange column sits between the two parts: 21 and 23 are figures, 22 is not, so an
    // exchange name keeps its colour when quotes go stale.
    return (column >= firstNumericColumn && column <= lastNumericColumn) || column == tradeTimeColumn;
}

PriceTone QuoteColumns::cellTone(int column, const QMap<QString, QString>& record, bool stale)
{
    // The change columns come before the stale test because their functions take the flag
    // themselves.
    if (column == changeColumn)
        return changeTone(record.value(QStringLiteral("change")), stale);
    if (column == changePercentColumn)
        return percentTone(record.value(QStringLiteral("changePercent")), stale);
    if (stale && isFigure(column))
        return PriceTone::Stale;
    if (!isComparedPrice(column))
        return PriceTone::Normal;
    // A text that is no number reads 0, which priceTone treats as no price.
    const double price = record.value(columns().at(column).key).toDouble();
    const double reference = record.value(QStringLiteral("preSettle")).toDouble();
    return priceTone(price, reference);
}

QVector<PriceTone> QuoteColumns::rowTones(const QMap<QString, QString>& record, bool stale)
{
    QVector<PriceTone> tones(count, PriceTone::Normal);
    // A stale row gets its tones from the column numbers alone; the record is not read.
    if (stale) {
        for (int c = 0; c < count; ++c) {
            if (isFigure(c))
                tones[c] = PriceTone::Stale;
        }
        return tones;
    }
    // The loop below leaves these two entries as they are, since isComparedPrice is false for
    // columns 4 and 20.
    tones[changeColumn] = changeTone(record.value(QStringLiteral("change")));
    tones[changePercentColumn] = percentTone(record.value(QStringLiteral("changePercent")));
    const double reference = record.value(QStringLiteral("preSettle")).toDouble();
    for (int c = firstNumericColumn; c <= lastNumericColumn; ++c) {
        if (isComparedPrice(c))
            tones[c] = priceTone(record.value(columns().at(c).key).toDouble(), reference);
    }
    return tones;
}
