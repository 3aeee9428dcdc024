#pragma once

#include "sim/core/SimRecords.h"

#include <QJsonObject>

// The records as JSON objects: one form for the state file and the wire
// protocol (docs/protocol.md), so both always agree.
class SimJson {
public:
    static QJsonObject fromOrder(const SimOrder& order);
    static SimOrder toOrder(const QJsonObject& object);
    static QJsonObject fromTrade(const SimTrade& trade);
    static SimTrade toTrade(const QJsonObject& object);
    static QJsonObject fromDetail(const SimPositionDetail& detail);
    static SimPositionDetail toDetail(const QJsonObject& object);
    static QJsonObject fromRates(const SimRates& rates);
    static SimRates toRates(const QJsonObject& object);

    static QString codeText(char code) { return QString(QLatin1Char(code)); }
    // First character of a code text, or fallback when it is empty.
    static char codeOf(const QJsonValue& value, char fallback);
    static QString priceTypeText(SimPriceType type);
    static SimPriceType priceTypeOf(const QString& text);
    static QString timeInForceText(SimTimeInForce tif);
    static SimTimeInForce timeInForceOf(const QString& text, bool* ok = nullptr);
};
