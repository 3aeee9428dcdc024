/*
 * Prepares a folder from which the two libraries can be loaded together with the files written
 * beside them. The constructor copies both binaries in and writes a default ini, and m_valid
 * records whether all of that worked. The write methods then replace the ini, contract list or
 * JSON config whole, each returning whether its file was fully written. They don't consult
 * m_valid.
 */
#include "SimLibraryFolder.h"

#include "SimFrontProcess.h"
#include "TestContracts.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
bool writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure, and truncating keeps no tail of a longer earlier file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
} // namespace

SimLibraryFolder::SimLibraryFolder()
{
    if (!m_dir.isValid())
        return;
    const QString trade = SimFrontProcess::libraryFile(QStringLiteral("korvel"));
    const QString marketData = SimFrontProcess::libraryFile(QStringLiteral("korvelmd"));
    // The chain stops at the first failure, so the ini is written only once both copies exist.
    // QFile::copy refuses to overwrite an existing target.
    m_valid = QFile::copy(SimFrontProcess::binPath(trade), filePath(trade)) &&
              QFile::copy(SimFrontProcess::binPath(marketData), filePath(marketData)) && writeIni({});
}

// Each call starts again from the defaults, so values passed to an earlier call are lost unless
// repeated.
bool SimLibraryFolder::writeIni(const QMap<QString, QString>& values, const QString& token)
{
    QMap<QString, QString> all{{QStringLiteral("library/accessToken"), token.isEmpty() ? defaultToken() : token},
                               {QStringLiteral("library/reconnectMs"), QStringLiteral("50")},
                               {QStringLiteral("library/connectTimeoutMs"), QStringLiteral("500")},
                               {QStringLiteral("library/requestTimeoutMs"), QStringLiteral("3000")},
                               {QStringLiteral("datagrams/burst"), QStringLiteral("20")},
                               {QStringLiteral("datagrams/pauseMs"), QStringLiteral("1")}};
    // Inserted last so that callers override defaults; a library/accessToken entry here even beats
    // the token argument.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        all.insert(it.key(), it.value());
    QMap<QString, QStringList> groups;
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        // The key splits at its first slash: library/reconnectMs with 50 becomes reconnectMs=50
        // under [library]. A key without a slash would give a group holding a nameless "=value"
        // line.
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
    // Stored as a JSON string, like the alert limits below: port 6000 becomes "6000".
    config.insert(QStringLiteral("tdCallbackQt"), QString::number(callbackPort));
    config.insert(QStringLiteral("sendOrderAlert"), QStringLiteral("500"));
    config.insert(QStringLiteral("cancelOrderAlert"), QStringLiteral("500"));
    return writeText(filePath(QStringLiteral("korvel.json")), QJsonDocument(config).toJson());
}

QString SimLibraryFolder::smallContractList()
{
    return TestContracts::csv({QStringLiteral("rb9999"), QStringLiteral("rb2705"), QStringLiteral("m2709"),
                               QStringLiteral("IF2703"), QStringLiteral("SR705")});
}
