/*
 * Carries broker and market through one JSON object with a member for each, letting both classes
 * read and write their own part. Loading checks the file and the parsing before it touches either
 * of them.
 */
#include "sim/core/BrokerStateFile.h"

#include "base/AtomicFile.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

bool BrokerStateFile::load(const QString& path, SimBroker* broker, SimMarket* market, QString* error)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read state file %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("state file %1 is not valid: %2").arg(path, parseError.errorString());
        return false;
    }
    const QJsonObject root = document.object();
    // The broker goes first because its restore can refuse the data; the market is changed only
    // after the broker has accepted. An absent member arrives as an empty object.
    if (!broker->restore(root.value(QStringLiteral("broker")).toObject(), error))
        return false;
    market->restore(root.value(QStringLiteral("market")).toObject());
    return true;
}

bool BrokerStateFile::save(const QString& path, const SimBroker& broker, const SimMarket& market, QString* error)
{
    QJsonObject root;
    // Informative only: load does not read it back.
    root.insert(QStringLiteral("savedAt"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    root.insert(QStringLiteral("broker"), broker.toJson());
    root.insert(QStringLiteral("market"), market.toJson());
    return AtomicFile::write(path, QJsonDocument(root).toJson(QJsonDocument::Compact), error);
}
