/*
 * Builds the input for position tests: a catalogue loaded from a fixed set of contract codes, and
 * position-detail records as string maps. A test fills in just the Detail fields it cares about
 * and leaves the rest at their defaults, and detailRecord turns the result into text under the
 * record keys. The two functions share no state.
 */
#include "PositionTestSupport.h"

#include "TestCatalogue.h"

#include <QTemporaryDir>

namespace PositionTestSupport {

bool loadTestCatalogue(const QTemporaryDir& dir)
{
    return TestCatalogue::load(dir.path(),
                               {QStringLiteral("rb9999"), QStringLiteral("rb2510"), QStringLiteral("rb2601"),
                                QStringLiteral("m2601"), QStringLiteral("i2601"), QStringLiteral("SR601"),
                                QStringLiteral("IF2509"), QStringLiteral("sc2511"), QStringLiteral("lc2601")});
}

// Every value becomes text: prices with four decimals, amounts with two, so an openPrice of 3500
// is stored as "3500.0000" and a margin of 3500 as "3500.00".
QMap<QString, QString> detailRecord(const Detail& detail)
{
    QMap<QString, QString> record;
    record.insert(QStringLiteral("InstrumentID"), detail.contract);
    record.insert(QStringLiteral("Direction"), detail.direction);
    // The yesterday flag drives both this day and PositionType below, so the two cannot disagree
    // within a record.
    record.insert(QStringLiteral("OpenTime"),
                  detail.yesterday ? QStringLiteral("20250102") : QStringLiteral("20250103"));
    record.insert(QStringLiteral("TradeID"), detail.tradeId);
    record.insert(QStringLiteral("Volume"), QString::number(detail.volume));
    record.insert(QStringLiteral("OpenPrice"), QString::number(detail.openPrice, 'f', 4));
    record.insert(QStringLiteral("PositionType"), detail.yesterday ? QStringLiteral("昨仓") : QStringLiteral("今仓"));
    record.insert(QStringLiteral("closeProfitByDate"), QStringLiteral("0"));
    record.insert(QStringLiteral("closeProfitByTrade"), QString::number(detail.closeProfitByTrade, 'f', 2));
    record.insert(QStringLiteral("PositionProfit"), QString::number(detail.positionProfit, 'f', 2));
    record.insert(QStringLiteral("margin"), QString::number(detail.margin, 'f', 2));
    record.insert(QStringLiteral("marginRateByMoney"), QStringLiteral("0.1"));
    record.insert(QStringLiteral("marginRateByVolume"), QStringLiteral("0"));
    record.insert(QStringLiteral("HedgeFlag"), QStringLiteral("投机"));
    record.insert(QStringLiteral("settlementPrice"), QString::number(detail.settlementPrice, 'f', 4));
    // The key is present with an empty value, which a lookup by contains() tells apart from a
    // missing key.
    record.insert(QStringLiteral("ExchangeID"), QString());
    return record;
}

} // namespace PositionTestSupport
