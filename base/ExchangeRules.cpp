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

} // namespace

const QVector<ExchangeRules>& ExchangeRules::all()
{
    // Built once, never changed afterwards: safe to read from every thread.
    static const QVector<ExchangeRules> table{
        // code, Chinese name, tells today apart, FOK allowed, market as limit, one-side margin
        row("SHFE", QStringLiteral("上期所"), true, true, false, Margin::Always),
        row("DCE", QStringLiteral("大商所"), false, true, false, Margin::WithoutTodayLots),
        row("CZCE", QStringLiteral("郑商所"), false, false, false, Margin::WithoutTodayLots),
        row("CFFEX", QStringLiteral("中金所"), false, true, true, Margin::Always),
        row("INE", QStringLiteral("上期能源"), true, true, false, Margin::Never),
        row("GFEX", QStringLiteral("广期所"), false, true, false, Margin::Never),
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
