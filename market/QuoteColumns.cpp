#include "market/QuoteColumns.h"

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

QuoteColumns::SignColour QuoteColumns::changeColour(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && value > 0)
        return SignColour::Red;
    if (ok && value < 0)
        return SignColour::Green;
    return SignColour::Black;
}

QuoteColumns::SignColour QuoteColumns::percentColour(const QString& text)
{
    if (text.startsWith(QLatin1Char('+')))
        return SignColour::Red;
    if (text.startsWith(QLatin1Char('-')))
        return SignColour::Green;
    return SignColour::Black;
}
