#include "SimLibraryFolder.h"

#include "SimFrontProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
bool writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace

SimLibraryFolder::SimLibraryFolder()
{
    if (!m_dir.isValid())
        return;
    m_valid = QFile::copy(SimFrontProcess::binPath(QStringLiteral("libkorvel.so")),
                          filePath(QStringLiteral("libkorvel.so"))) &&
              QFile::copy(SimFrontProcess::binPath(QStringLiteral("libkorvelmd.so")),
                          filePath(QStringLiteral("libkorvelmd.so"))) &&
              writeIni({});
}

bool SimLibraryFolder::writeIni(const QMap<QString, QString>& values, const QString& token)
{
    QMap<QString, QString> all{{QStringLiteral("library/accessToken"), token.isEmpty() ? defaultToken() : token},
                               {QStringLiteral("library/reconnectMs"), QStringLiteral("50")},
                               {QStringLiteral("library/connectTimeoutMs"), QStringLiteral("500")},
                               {QStringLiteral("library/requestTimeoutMs"), QStringLiteral("3000")},
                               {QStringLiteral("datagrams/burst"), QStringLiteral("20")},
                               {QStringLiteral("datagrams/pauseMs"), QStringLiteral("1")}};
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        all.insert(it.key(), it.value());
    QMap<QString, QStringList> groups;
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        const QString group = it.key().section(QLatin1Char('/'), 0, 0);
        groups[group].append(it.key().section(QLatin1Char('/'), 1) + QLatin1Char('=') + it.value());
    }
    QByteArray text;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
        text += "[" + it.key().toUtf8() + "]\n" + it.value().join(QLatin1Char('\n')).toUtf8() + "\n";
    return writeText(filePath(QStringLiteral("korvelSim.ini")), text);
}

bool SimLibraryFolder::writeContracts(const QString& csvText)
{
    return writeText(filePath(QStringLiteral("allContracts.csv")), csvText.toUtf8());
}

bool SimLibraryFolder::writeConfig(const QString& userId, quint16 tradePort, quint16 marketDataPort,
                                   quint16 callbackPort)
{
    QJsonObject config;
    config.insert(QStringLiteral("userId"), userId);
    config.insert(QStringLiteral("tradeServer"), QStringLiteral("tcp://127.0.0.1:%1").arg(tradePort));
    config.insert(QStringLiteral("marketDataServer"), QStringLiteral("tcp://127.0.0.1:%1").arg(marketDataPort));
    config.insert(QStringLiteral("tdCallbackQt"), QString::number(callbackPort));
    config.insert(QStringLiteral("sendOrderAlert"), QStringLiteral("500"));
    config.insert(QStringLiteral("cancelOrderAlert"), QStringLiteral("500"));
    return writeText(filePath(QStringLiteral("korvel.json")), QJsonDocument(config).toJson());
}

QString SimLibraryFolder::smallContractList()
{
    // Columns as in allContracts.csv; 8 and 10 are the order volume limits,
    // 14 the reference price.
    return QStringLiteral("code,exchange,name,exchangeCode,product,productClass,deliveryYear,deliveryMonth,"
                          "maxMarketOrderVolume,minMarketOrderVolume,maxLimitOrderVolume,minLimitOrderVolume,"
                          "multiplier,tick,referencePrice\n"
                          "rb9999,SHFE,螺纹钢主连,,rb,1,,,30,1,500,1,10,1,3100\n"
                          "rb2705,SHFE,螺纹钢2705,rb2705,rb,1,2027,5,30,1,500,1,10,1,3100\n"
                          "m2709,DCE,豆粕2709,m2709,m,1,2027,9,1000,1,1000,1,10,1,2900\n"
                          "IF2703,CFFEX,沪深300指数2703,IF2703,IF,1,2027,3,10,1,20,1,300,0.2,3900\n"
                          "SR705,CZCE,白糖705,SR705,SR,1,2027,5,1000,1,1000,1,10,1,5800\n");
}
