#include "market/QuoteColumns.h"

const QVector<QuoteColumns::Column>& QuoteColumns::columns()
{
    using C = Content;
    static const QVector<Column> table = {
        {QString(), 25, C::DeleteMark, QString(), Cell::Plain},
        {QStringLiteral("合约"), 85, C::RecordKey, QStringLiteral("contract"), Cell::Plain},
        {QStringLiteral("名称"), 140, C::RecordKey, QStringLiteral("contractName"), Cell::Plain},
        {QStringLiteral("最新价"), 90, C::RecordKey, QStringLiteral("lastPrice"), Cell::Numeric},
        {QStringLiteral("涨跌"), 90, C::RecordKey, QStringLiteral("change"), Cell::Numeric},
        {QStringLiteral("买价"), 90, C::RecordKey, QStringLiteral("bidPrice"), Cell::Numeric},
        {QStringLiteral("买量"), 65, C::RecordKey, QStringLiteral("bidVolume"), Cell::Numeric},
        {QStringLiteral("卖价"), 90, C::RecordKey, QStringLiteral("askPrice"), Cell::Numeric},
        {QStringLiteral("卖量"), 65, C::RecordKey, QStringLiteral("askVolume"), Cell::Numeric},
        {QStringLiteral("成交量"), 100, C::RecordKey, QStringLiteral("volume"), Cell::Numeric},
        {QStringLiteral("持仓量"), 90, C::RecordKey, QStringLiteral("openInterest"), Cell::Numeric},
        {QStringLiteral("持仓增减"), 100, C::RecordKey, QStringLiteral("openInterestChange"), Cell::Numeric},
        {QStringLiteral("涨停价"), 80, C::RecordKey, QStringLiteral("upperLimit"), Cell::Numeric},
        {QStringLiteral("跌停价"), 80, C::RecordKey, QStringLiteral("lowerLimit"), Cell::Numeric},
        {QStringLiteral("开盘价"), 80, C::RecordKey, QStringLiteral("openPrice"), Cell::Numeric},
        {QStringLiteral("昨收盘"), 80, C::RecordKey, QStringLiteral("preClose"), Cell::Numeric},
        {QStringLiteral("昨结算"), 80, C::RecordKey, QStringLiteral("preSettle"), Cell::Numeric},
        {QStringLiteral("最高价"), 80, C::RecordKey, QStringLiteral("highPrice"), Cell::Numeric},
        {QStringLiteral("最低价"), 80, C::RecordKey, QStringLiteral("lowPrice"), Cell::Numeric},
        {QStringLiteral("现量"), 65, C::RecordKey, QStringLiteral("nowVolume"), Cell::Numeric},
        {QStringLiteral("涨跌幅"), 80, C::RecordKey, QStringLiteral("changePercent"), Cell::Numeric},
        {QStringLiteral("成交额"), 130, C::RecordKey, QStringLiteral("turnover"), Cell::Numeric},
        {QStringLiteral("交易所"), 80, C::ExchangeName, QString(), Cell::Plain},
        {QStringLiteral("行情更新时间"), 120, C::RecordKey, QStringLiteral("tradeTime"), Cell::Plain},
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
    return (column >= firstNumericColumn && column <= lastNumericColumn) || column == tradeTimeColumn;
}

PriceTone QuoteColumns::cellTone(int column, const QMap<QString, QString>& record, bool stale)
{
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
    if (stale) {
        for (int c = 0; c < count; ++c) {
            if (isFigure(c))
                tones[c] = PriceTone::Stale;
        }
        return tones;
    }
    tones[changeColumn] = changeTone(record.value(QStringLiteral("change")));
    tones[changePercentColumn] = percentTone(record.value(QStringLiteral("changePercent")));
    const double reference = record.value(QStringLiteral("preSettle")).toDouble();
    for (int c = firstNumericColumn; c <= lastNumericColumn; ++c) {
        if (isComparedPrice(c))
            tones[c] = priceTone(record.value(columns().at(c).key).toDouble(), reference);
    }
    return tones;
}
