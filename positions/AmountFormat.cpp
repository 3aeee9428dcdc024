#include "positions/AmountFormat.h"

#include <QLocale>

#include <cmath>

namespace {

// Float noise such as -1e-9 must neither print "-0" nor count as a loss: a
// value that shows as zero becomes a plain 0; any other value is left alone so
// that the formatter rounds it once.
double roundedForShow(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, qBound(0, decimals, 15));
    return std::round(value * scale) == 0.0 ? 0.0 : value;
}

} // namespace

QString amountText(double value, int decimals)
{
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return chinese.toString(roundedForShow(value, decimals), 'f', qMax(0, decimals));
}

QString plainFixedText(double value, int decimals)
{
    return QString::number(roundedForShow(value, decimals), 'f', qMax(0, decimals));
}

QString recordNumberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

int shownSign(double value, int decimals)
{
    const double shown = roundedForShow(value, decimals);
    if (shown > 0.0)
        return 1;
    if (shown < 0.0)
        return -1;
    return 0;
}
