/*
 * Maps order codes and conditions to the display words and back to nothing else: each call depends
 * on its arguments alone and keeps no state. The code lookups compare the whole text exactly, so
 * "01" or " 0" matches nothing.
 */
#include "base/TradeWords.h"

namespace TradeWords {

QString buy()
{
    return QStringLiteral("买");
}

QString sell()
{
    return QStringLiteral("卖");
}

QString buyOrder()
{
    return QStringLiteral("买入");
}

QString sellOrder()
{
    return QStringLiteral("卖出");
}

QString open()
{
    return QStringLiteral("开仓");
}

QString close()
{
    return QStringLiteral("平仓");
}

QString closeToday()
{
    return QStringLiteral("平今");
}

QString closeYesterday()
{
    return QStringLiteral("平昨");
}

QString directionOfCode(const QString& code, const QString& unknown)
{
    if (code == QLatin1String("0"))
        return buy();
    if (code == QLatin1String("1"))
        return sell();
    return unknown;
}

QString directionOfCode(const QString& code)
{
    // The code doubles as its own fallback, so "2" comes back as "2" and an empty code as an empty
    // text.
    return directionOfCode(code, code);
}

QString offsetOfCode(const QString& code, const QString& unknown)
{
    if (code == QLatin1String("0"))
        return open();
    if (code == QLatin1String("1"))
        return close();
    // "2" is not matched here and falls through to the fallback.
    if (code == QLatin1String("3"))
        return closeToday();
    if (code == QLatin1String("4"))
        return closeYesterday();
    return unknown;
}

QString offsetOfCode(const QString& code)
{
    return offsetOfCode(code, code);
}

QString orderTypeOfConditions(const QString& timeCondition, const QString& volumeCondition)
{
    if (timeCondition == QLatin1String("3"))
        return QStringLiteral("普通");
    // Past this line the time condition is "1", so "5" with volume "3" gives an empty text, not
    // FOK.
    if (timeCondition != QLatin1String("1"))
        return QString();
    if (volumeCondition == QLatin1String("1") || volumeCondition == QLatin1String("2"))
        return QStringLiteral("FAK");
    if (volumeCondition == QLatin1String("3"))
        return QStringLiteral("FOK");
    return QString();
}

} // namespace TradeWords
