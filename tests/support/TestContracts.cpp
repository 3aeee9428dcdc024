/*
 * Holds the test contracts as ready-made CSV lines and writes chosen ones to a file. rows() is the
 * source and byCode() an index over it; row() looks a code up there, csv() joins the rows under
 * the header, and write() saves that text with the extra rows. csvRow() and writeCsv() stand apart
 * from the list and build files from rows the test supplies.
 */
#include "TestContracts.h"

#include <QFile>
#include <QMap>
#include <QtGlobal>

namespace {

// code, exchange, name, exchangeCode, product, productClass, deliveryYear,
// deliveryMonth, maxMarketOrderVolume, minMarketOrderVolume, maxLimitOrderVolume,
// minLimitOrderVolume, multiplier, tick, referencePrice. The catalogue reads the
// code, exchange, name, product, multiplier and tick; the simulated broker also
// the volume limits and the reference price, so only its contracts carry them.
const QStringList& rows()
{
    // Each row has 15 fields, and the empty ones must keep their commas because fields are found
    // by position. In the rb2510 row, seven empty fields follow the product, which puts 10 at
    // index 12 and 1 at index 13; the trailing comma is the empty reference price.
    static const QStringList list = {
        // SHFE
        QStringLiteral("rb9999,SHFE,螺纹钢主连,,rb,1,,,30,1,500,1,10,1,3100"),
        QStringLiteral("rb2510,SHFE,螺纹钢2510,,rb,,,,,,,,10,1,"),
        QStringLiteral("rb2601,SHFE,螺纹钢2601,,rb,,,,,,,,10,1,"),
        QStringLiteral("rb2610,SHFE,螺纹钢2610,,rb,,,,,,,,10,1,"),
        QStringLiteral("rb2701,SHFE,螺纹钢2701,,rb,,,,,,,,10,1,"),
        QStringLiteral("rb2705,SHFE,螺纹钢2705,rb2705,rb,1,2027,5,30,1,500,1,10,1,3100"),
        QStringLiteral("rb2799,SHFE,螺纹钢2799,,rb,,,,,,,,10,1,"),
        QStringLiteral("au9999,SHFE,黄金主连,,au,,,,,,,,1000,0.02,"),
        QStringLiteral("au2512,SHFE,黄金2512,,au,,,,,,,,1000,0.02,"),
        QStringLiteral("zn9999,SHFE,沪锌主连,,zn,,,,,,,,5,5,"),
        QStringLiteral("zn2510,SHFE,沪锌2510,,zn,,,,,,,,5,5,"),
        // DCE
        QStringLiteral("m9999,DCE,豆粕主连,,m,,,,,,,,10,1,"),
        QStringLiteral("m2509,DCE,豆粕2509,,m,,,,,,,,10,1,"),
        QStringLiteral("m2601,DCE,豆粕2601,,m,,,,,,,,10,1,"),
        QStringLiteral("m2709,DCE,豆粕2709,m2709,m,1,2027,9,1000,1,1000,1,10,1,2900"),
        QStringLiteral("i2601,DCE,铁矿石2601,,i,,,,,,,,100,0.5,"),
        QStringLiteral("jm9999,DCE,焦煤主连,,jm,,,,,,,,60,0.5,"),
        QStringLiteral("jm2601,DCE,焦煤2601,,jm,,,,,,,,60,0.5,"),
        // CZCE: three-digit codes
        QStringLiteral("SR999,CZCE,白糖主连,,SR,,,,,,,,10,1,"),
        QStringLiteral("SR601,CZCE,白糖601,,SR,,,,,,,,10,1,"),
        QStringLiteral("SR705,CZCE,白糖705,SR705,SR,1,2027,5,1000,1,1000,1,10,1,5800"),
        // CFFEX
        QStringLiteral("IF9999,CFFEX,沪深300主连,,IF,,,,,,,,300,0.2,"),
        QStringLiteral("IF2509,CFFEX,沪深300指数2509,,IF,,,,,,,,300,0.2,"),
        QStringLiteral("IF2703,CFFEX,沪深300指数2703,IF2703,IF,1,2027,3,10,1,20,1,300,0.2,3900"),
        QStringLiteral("IH9999,CFFEX,上证50主连,,IH,,,,,,,,300,0.2,"),
        QStringLiteral("IH2509,CFFEX,上证50股指2509,,IH,,,,,,,,300,0.2,"),
        QStringLiteral("IC9999,CFFEX,中证500主连,,IC,,,,,,,,200,0.2,"),
        QStringLiteral("IC2509,CFFEX,中证500股指2509,,IC,,,,,,,,200,0.2,"),
        QStringLiteral("T2512,CFFEX,十年国债2512,,T,,,,,,,,10000,0.005,"),
        // INE: sc2510 has no Chinese name on purpose
        QStringLiteral("sc2510,INE,sc2510,,sc,,,,,,,,1000,0.1,"),
        QStringLiteral("sc2511,INE,原油2511,,sc,,,,,,,,1000,0.1,"),
        // GFEX
        QStringLiteral("lc2601,GFEX,碳酸锂2601,,lc,,,,,,,,1,50,"),
    };
    return list;
}

const QMap<QString, QString>& byCode()
{
    // Built once, on first use, from rows(). Codes must stay unique there, since a later row with
    // the same code would replace the earlier one in the map.
    static const QMap<QString, QString> map = [] {
        QMap<QString, QString> m;
        // The key is the text before the first comma, so "rb2510,SHFE,..." is stored whole under
        // rb2510. Lookups are case-sensitive.
        for (const QString& r : rows())
            m.insert(r.section(QLatin1Char(','), 0, 0), r);
        return m;
    }();
    return map;
}

} // namespace

namespace TestContracts {

QString header()
{
    return QStringLiteral("code,exchange,name,exchangeCode,product,productClass,deliveryYear,deliveryMonth,"
                          "maxMarketOrderVolume,minMarketOrderVolume,maxLimitOrderVolume,minLimitOrderVolume,"
                          "multiplier,tick,referencePrice");
}

QString row(const QString& code)
{
    // A misspelt code aborts here with its name, rather than giving an empty row that would fail
    // somewhere else later.
    const auto it = byCode().constFind(code);
    if (it == byCode().constEnd())
        qFatal("%s is not in the test contract list", qPrintable(code));
    return it.value();
}

QString csv(const QStringList& codes)
{
    // The last row also ends in a newline, so write() can append rows directly. No codes gives
    // just the header line.
    QString text = header() + QLatin1Char('\n');
    for (const QString& code : codes)
        text += row(code) + QLatin1Char('\n');
    return text;
}

QString write(const QString& folder, const QStringList& codes, const QStringList& extraRows)
{
    QString text = csv(codes);
    // Extra rows are taken as they are, so they may repeat a code or be malformed on purpose.
    for (const QString& extra : extraRows)
        text += extra + QLatin1Char('\n');
    const QString path = folder + QStringLiteral("/allContracts.csv");
    QFile file(path);
    // Converted before writing because write() counts bytes: a Chinese character is one QChar in
    // these names but three bytes in UTF-8, so comparing with the text length would fail.
    const QByteArray bytes = text.toUtf8();
    // The folder must exist, as QFile creates none. A second call with the same folder replaces
    // the earlier file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QString csvRow(const QString& code, const QString& exchange, const QString& name, const QString& product,
               const QString& multiplier, const QString& tick)
{
    QStringList f;
    f << code << exchange << name << QStringLiteral("f3") << product;
    // Fills indexes 5 to 11, so that multiplier and tick land at 12 and 13 as in the full list. A
    // row ends in "f10,f11,10,1" for multiplier 10 and tick 1; there is no reference price.
    for (int i = 5; i <= 11; ++i)
        f << QStringLiteral("f%1").arg(i);
    f << multiplier << tick;
    return f.join(QLatin1Char(','));
}

bool writeCsv(const QString& path, const QStringList& rows, const QString& header)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes = header.toUtf8() + '\n';
    for (const QString& row : rows)
        bytes += row.toUtf8() + '\n';
    return file.write(bytes) == bytes.size();
}

} // namespace TestContracts
