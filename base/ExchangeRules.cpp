#include "base/ExchangeRules.h"

namespace {

using Margin = ExchangeRules::OneSideMargin;

// An exchange's abnormal-trading lines, as it publishes them.
struct Lines {
    int selfTrades = 5;
    int cancels = 500;
    QMap<QString, int> cancelsByProduct;
    int largeCancels = 0;
    int largeOrderLots = 0;
    int limitHitCancels = 0;
};

ExchangeRules row(const char* code, const QString& chineseName, bool tellsTodayApart, bool fokAllowed,
                  bool marketAsLimit, Margin margin, const Lines& lines)
{
    ExchangeRules rules;
    rules.code = QString::fromLatin1(code);
    rules.chineseName = chineseName;
    rules.known = true;
    rules.tellsTodayApart = tellsTodayApart;
    rules.fokAllowed = fokAllowed;
    rules.marketAsLimit = marketAsLimit;
    rules.oneSideMargin = margin;
    rules.selfTradeLimit = lines.selfTrades;
    rules.cancelLimit = lines.cancels;
    rules.cancelLimitByProduct = lines.cancelsByProduct;
    rules.largeCancelLimit = lines.largeCancels;
    rules.largeOrderLots = lines.largeOrderLots;
    rules.limitHitCancelLimit = lines.limitHitCancels;
    return rules;
}

// Every exchange: 5 self-trades and 500 cancels. SHFE and INE also count 50
// cancels of orders of 300 lots or more, CZCE 100 cancels after a price-limit
// hit; CFFEX's index futures have a line of 400 cancels.
Lines plainLines()
{
    return Lines();
}

Lines largeCancelLines()
{
    Lines lines;
    lines.largeCancels = 50;
    lines.largeOrderLots = 300;
    return lines;
}

Lines limitHitLines()
{
    Lines lines;
    lines.limitHitCancels = 100;
    return lines;
}

Lines indexFuturesLines()
{
    Lines lines;
    for (const char* index : {"IF", "IH", "IC", "IM"})
        lines.cancelsByProduct.insert(QString::fromLatin1(index), 400);
    return lines;
}

} // namespace

int ExchangeRules::cancelLimitOf(const QString& product) const
{
    return cancelLimitByProduct.value(product, cancelLimit);
}

const QVector<ExchangeRules>& ExchangeRules::all()
{
    // Built once, never changed afterwards: safe to read from every thread.
    static const QVector<ExchangeRules> table = {
        // code, Chinese name, tells today apart, FOK allowed, market as limit, one-side margin, lines
        row("SHFE", QStringLiteral("上期所"), true, true, false, Margin::Always, largeCancelLines()),
        row("DCE", QStringLiteral("大商所"), false, true, false, Margin::WithoutTodayLots, plainLines()),
        row("CZCE", QStringLiteral("郑商所"), false, false, false, Margin::WithoutTodayLots, limitHitLines()),
        row("CFFEX", QStringLiteral("中金所"), false, true, true, Margin::Always, indexFuturesLines()),
        row("INE", QStringLiteral("上期能源"), true, true, false, Margin::Never, largeCancelLines()),
        row("GFEX", QStringLiteral("广期所"), false, true, false, Margin::Never, plainLines()),
    };
    return table;
}

const ExchangeRules& ExchangeRules::unknown()
{
    static const ExchangeRules rules;
    return rules;
}

const ExchangeRules& ExchangeRules::of(const QString& code)
{
    for (const ExchangeRules& rules : all()) {
        if (rules.code == code)
            return rules;
    }
    return unknown();
}
