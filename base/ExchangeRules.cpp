#include "base/ExchangeRules.h"

namespace {

using Margin = ExchangeRules::OneSideMargin;

ExchangeRules row(const char* code, const QString& chineseName, bool tellsTodayApart, bool fokAllowed,
                  bool marketAsLimit, Margin margin)
{
    ExchangeRules rules;
    rules.code = QString::fromLatin1(code);
    rules.chineseName = chineseName;
    rules.known = true;
    rules.tellsTodayApart = tellsTodayApart;
    rules.fokAllowed = fokAllowed;
    rules.marketAsLimit = marketAsLimit;
    rules.oneSideMargin = margin;
    return rules;
}

// The published abnormal-trading standards: 5 self-trades everywhere, 500
// cancels (CFFEX's index futures 400), 50 cancels of orders of 300 lots or
// more on SHFE and INE, 100 cancels after a price-limit hit on CZCE.
QVector<ExchangeRules> withLines(QVector<ExchangeRules> table)
{
    for (ExchangeRules& rules : table) {
        rules.selfTradeLimit = 5;
        rules.cancelLimit = 500;
        if (rules.code == QLatin1String("SHFE") || rules.code == QLatin1String("INE")) {
            rules.largeCancelLimit = 50;
            rules.largeOrderLots = 300;
        }
        if (rules.code == QLatin1String("CZCE"))
            rules.limitHitCancelLimit = 100;
        if (rules.code == QLatin1String("CFFEX")) {
            for (const char* index : {"IF", "IH", "IC", "IM"})
                rules.cancelLimitByProduct.insert(QString::fromLatin1(index), 400);
        }
    }
    return table;
}

} // namespace

int ExchangeRules::cancelLimitOf(const QString& product) const
{
    return cancelLimitByProduct.value(product, cancelLimit);
}

const QVector<ExchangeRules>& ExchangeRules::all()
{
    // Built once, never changed afterwards: safe to read from every thread.
    static const QVector<ExchangeRules> table = withLines({
        // code, Chinese name, tells today apart, FOK allowed, market as limit, one-side margin
        row("SHFE", QStringLiteral("上期所"), true, true, false, Margin::Always),
        row("DCE", QStringLiteral("大商所"), false, true, false, Margin::WithoutTodayLots),
        row("CZCE", QStringLiteral("郑商所"), false, false, false, Margin::WithoutTodayLots),
        row("CFFEX", QStringLiteral("中金所"), false, true, true, Margin::Always),
        row("INE", QStringLiteral("上期能源"), true, true, false, Margin::Never),
        row("GFEX", QStringLiteral("广期所"), false, true, false, Margin::Never),
    });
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
