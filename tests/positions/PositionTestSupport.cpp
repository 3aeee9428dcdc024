#include "PositionTestSupport.h"

#include "catalogue/InstrumentConfig.h"

#include <QFile>
#include <QTemporaryDir>

namespace PositionTestSupport {

bool loadTestCatalogue(const QTemporaryDir& dir)
{
    // Fields: 0 code, 1 exchange, 2 name, 4 product, 12 multiplier, 13 tick.
    const QString csv = QStringLiteral("code,exchange,name,c3,product,c5,c6,c7,c8,c9,c10,c11,multiplier,tick\n"
                                       "rb9999,SHFE,螺纹钢主连,,rb,,,,,,,,10,1\n"
                                       "rb2510,SHFE,螺纹钢2510,,rb,,,,,,,,10,1\n"
                                       "rb2601,SHFE,螺纹钢2601,,rb,,,,,,,,10,1\n"
                                       "m2601,DCE,豆粕2601,,m,,,,,,,,10,1\n"
                                       "i2601,DCE,铁矿石2601,,i,,,,,,,,100,0.5\n"
                                       "SR601,CZCE,白糖601,,SR,,,,,,,,10,1\n"
                                       "IF2509,CFFEX,沪深300指数2509,,IF,,,,,,,,300,0.2\n"
                                       "sc2511,INE,原油2511,,sc,,,,,,,,1000,0.1\n"
                                       "lc2601,GFEX,碳酸锂2601,,lc,,,,,,,,1,50\n");
    const QString path = dir.filePath(QStringLiteral("allContracts.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(csv.toUtf8());
    file.close();
    return InstrumentConfig::instance()->loadFromCsv(path);
}

QMap<QString, QString> detailRecord(const Detail& detail)
{
    QMap<QString, QString> record;
    record.insert(QStringLiteral("InstrumentID"), detail.contract);
    record.insert(QStringLiteral("Direction"), detail.direction);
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
    record.insert(QStringLiteral("ExchangeID"), QString());
    return record;
}

} // namespace PositionTestSupport
