/*
 * Registers three container types with Qt under their names, which queued signals need before they
 * can carry them.
 */
#include "market/MarketMetaTypes.h"

#include "catalogue/MarketQuote.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

void registerMarketMetaTypes()
{
    qRegisterMetaType<QList<QMap<QString, QString>>>("QList<QMap<QString,QString>>");
    qRegisterMetaType<QMap<QString, double>>("QMap<QString,double>");
    qRegisterMetaType<MarketQuoteBatch>("MarketQuoteBatch");
}
