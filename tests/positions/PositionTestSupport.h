#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace PositionTestSupport {

// Loads contracts of the test contract list into the catalogue, from the folder:
// rb2510, rb2601 (SHFE), m2601 (DCE), i2601 (DCE, tick 0.5), SR601 (CZCE),
// IF2509 (CFFEX), sc2511 (INE), lc2601 (GFEX, multiplier 1, tick 50).
bool loadTestCatalogue(const QTemporaryDir& dir);

struct Detail {
    QString tradeId;
    QString contract;
    QString direction = QStringLiteral("0"); // record code: "0" buy, "1" sell
    int volume = 1;
    double openPrice = 0.0;
    bool yesterday = false;
    double settlementPrice = 0.0;
    double positionProfit = 0.0;
    double margin = 0.0;
    double closeProfitByTrade = 0.0;
};

// A position-detail record with the keys the callback decoder builds.
QMap<QString, QString> detailRecord(const Detail& detail);

} // namespace PositionTestSupport
