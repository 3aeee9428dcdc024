#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The catalogue tables as one immutable set. loadFromCsv builds a complete new
// set and publishes it in one step; readers always hold one consistent set.
struct CatalogueTables {
    QMap<QString, int> m_contractMultipliers;
    QMap<QString, double> m_contractTicks;
    QMap<QString, int> m_productMultipliers;
    QMap<QString, double> m_productTicks;
    QMap<QString, QString> m_categoryProducts;
    QMap<QString, QStringList> m_categoryContracts;
    QMap<QString, QString> m_contractCategories;
    QMap<QString, QString> m_contractNames;
    // Most lots of one order, as the contract list gives them; absent when it gives none.
    QMap<QString, int> m_contractMaxLimitVolumes;
    QMap<QString, int> m_contractMaxMarketVolumes;
    // Not emptied by a reload: contracts that a reload dropped keep answering.
    QMap<QString, QString> m_contractExchanges;
    QMap<QString, QString> m_contractProducts;
};
