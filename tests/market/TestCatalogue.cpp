/*
 * Writes a small contract list into the given folder and loads it into the shared
 * InstrumentConfig, giving tests known figures for rb, au, IF and T; only rb has a main row, and
 * false means the file could not be opened or loaded.
 */
#include "TestCatalogue.h"

#include "catalogue/InstrumentConfig.h"

#include <QFile>

bool TestCatalogue::load(const QString& folder)
{
    const QString path = folder + QStringLiteral("/allContracts.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // code, exchange, name, -, product, 7 unused fields, multiplier, tick
    file.write(QStringLiteral("code,exchange,name,f3,product,f5,f6,f7,f8,f9,f10,f11,multiplier,tick\n"
                              "rb9999,SHFE,螺纹钢主连,,rb,,,,,,,,10,1\n"
                              "rb2510,SHFE,螺纹钢2510,,rb,,,,,,,,10,1\n"
                              "au2512,SHFE,黄金2512,,au,,,,,,,,1000,0.02\n"
                              "IF2509,CFFEX,沪深300股指2509,,IF,,,,,,,,300,0.2\n"
                              "T2512,CFFEX,十年国债2512,,T,,,,,,,,10000,0.005\n")
                   .toUtf8());
    // Closing flushes the rows to disk before the loader opens the path.
    file.close();
    return InstrumentConfig::instance()->loadFromCsv(path);
}
