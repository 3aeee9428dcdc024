/*
 * Reads the panel's JSON file and the library's own ini file into one settings object, then
 * answers questions about server addresses and tokens. load() does not fail: whatever is missing
 * or unusable keeps its default or is turned off, and is described in problems. The two files are
 * read independently, so a broken one does not stop the other from being used.
 */
#include "sim/core/LibrarySettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>

LibrarySettings LibrarySettings::load(const QString& folder, QString* problems)
{
    LibrarySettings settings;
    settings.folder = folder;
    QStringList found;

    QFile config(folder + QStringLiteral("korvel.json"));
    if (!config.open(QIODevice::ReadOnly)) {
        found << QStringLiteral("cannot open %1").arg(config.fileName());
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(config.readAll(), &error);
        if (!document.isObject()) {
            found << QStringLiteral("%1 is not valid JSON: %2").arg(config.fileName(), error.errorString());
        } else {
            const QJsonObject root = document.object();
            settings.userId = root.value(QStringLiteral("userId")).toString().trimmed();
            settings.tradeServer = root.value(QStringLiteral("tradeServer")).toString().trimmed();
            settings.marketDataServer = root.value(QStringLiteral("marketDataServer")).toString().trimmed();
            // Digits in a JSON text, as the panel reads it; anything else is 0
            // on both sides, so no datagram goes to a port the panel ignores.
            settings.callbackPort = root.value(QStringLiteral("tdCallbackQt")).toString().trimmed().toInt();
            // Text such as "70000" converts well but is out of range, so it ends as 0 like text
            // that is no number.
            if (settings.callbackPort <= 0 || settings.callbackPort > 65535) {
                found
                    << QStringLiteral("tdCallbackQt is not a port in %1; no callbacks are sent").arg(config.fileName());
                settings.callbackPort = 0;
            }
        }
    }

    const QString iniPath = folder + QStringLiteral("korvelSim.ini");
    // Tested first because QSettings treats a missing file as an empty one and would not report
    // it.
    if (!QFileInfo::exists(iniPath)) {
        found << QStringLiteral("cannot find %1; every call with a library access token is refused").arg(iniPath);
    } else {
        QSettings ini(iniPath, QSettings::IniFormat);
        settings.accessToken = ini.value(QStringLiteral("library/accessToken")).toString();
        // Keeps the fallback when the key is absent, not a whole number or below least:
        // reconnectMs=5 is under 10, and "20ms" does not convert, so both leave the default.
        auto number = [&ini](const char* key, int fallback, int least) {
            bool ok = false;
            const int value = ini.value(QLatin1String(key)).toString().toInt(&ok);
            return ok && value >= least ? value : fallback;
        };
        settings.reconnectMs = number("library/reconnectMs", settings.reconnectMs, 10);
        settings.connectTimeoutMs = number("library/connectTimeoutMs", settings.connectTimeoutMs, 10);
        settings.requestTimeoutMs = number("library/requestTimeoutMs", settings.requestTimeoutMs, 10);
        settings.datagramBurst = number("datagrams/burst", settings.datagramBurst, 1);
        settings.datagramPauseMs = number("datagrams/pauseMs", settings.datagramPauseMs, 0);
        if (settings.accessToken.isEmpty())
            found << QStringLiteral("%1 has no library/accessToken; every call with a token is refused").arg(iniPath);
    }
    // Replaces the caller's text with one problem per line, or with an empty string when there is
    // none.
    if (problems)
        *problems = found.join(QLatin1Char('\n'));
    return settings;
}

// Needs both pointers; they are written only on success, so a false result leaves the caller's
// values alone.
bool LibrarySettings::parseServer(const QString& text, std::string* host, unsigned short* port)
{
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive))
        rest = rest.mid(6);
    const int colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    bool ok = false;
    const uint value = rest.mid(colon + 1).toUInt(&ok);
    if (!ok || value == 0 || value > 65535)
        return false;
    *host = rest.left(colon).toStdString();
    *port = static_cast<unsigned short>(value);
    return true;
}

bool LibrarySettings::acceptsToken(const QString& token) const
{
    // Without a configured token everything is refused, even an empty argument, which the
    // comparison below would find equal.
    if (accessToken.isEmpty())
        return false;
    // Compared in full whatever the first difference, so the time taken
    // tells nothing about the token.
    const QByteArray a = accessToken.toUtf8();
    const QByteArray b = token.toUtf8();
    // Starts at 1 for unequal lengths, because the shorter text is padded with zeros below. Bits
    // are only ever added: "ab" against "ac" gives 0x62 ^ 0x63 = 1, and later equal bytes cannot
    // clear it.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const int length = std::max(a.size(), b.size());
    for (int i = 0; i < length; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a.at(i)) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b.at(i)) : 0;
        difference |= x ^ y;
    }
    return difference == 0;
}
