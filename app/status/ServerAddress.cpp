/*
 * Turns a server setting into a host and port for the probe.
 */
#include "app/status/ServerAddress.h"

#include <QStringList>

ServerAddress parseServerAddress(const QString& setting)
{
    QString text = setting;
    text.remove(QStringLiteral("tcp://"), Qt::CaseSensitive);
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);

    ServerAddress address;
    if (parts.size() < 2)
        return address;
    address.host = parts.at(0);
    bool ok = false;
    const int port = parts.at(1).toInt(&ok, 10);
    address.port = ok && port >= 1 && port <= 65535 ? port : 0;
    return address;
}
