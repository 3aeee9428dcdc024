/*
 * Derives the number of decimals from a contract's tick, which comes from the catalogue through
 * InstrumentConfig, and formats prices with it.
 */
#include "catalogue/PriceFormat.h"

#include "catalogue/InstrumentConfig.h"

#include <QLocale>

#include <cmath>

int tickDecimals(double tick)
{
    if (!(tick < 1.0)) // also catches a NaN, which has no decimals to show
        return 0;
    QString text = QString::number(tick, 'f', 15);
    // The point stops the stripping: a tick of 0.2 ends as "0.2", giving 3 - 1 - 1 = 1 decimal,
    // and a tick of 0 ends as "0.", giving 0.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    const int point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : text.size() - point - 1;
}

QString priceText(const QString& contract, double price)
{
    const int decimals = InstrumentConfig::instance()->priceDecimals(contract);
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return chinese.toString(price, 'f', decimals).remove(QLatin1Char(','));
}

QString priceText(const QString& contract, const QString& price)
{
    bool ok = false;
    const double value = price.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return price;
    return priceText(contract, value);
}
