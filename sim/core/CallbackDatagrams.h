#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Builds the trade callback datagrams that the panel decodes: GBK text, the
// message type in field 0, comma-separated fields at the positions the panel
// reads, plausible values in the others. Inputs are the JSON records of the
// front (docs/protocol.md). No field may hold a comma, so commas and line
// breaks inside texts are replaced.
class CallbackDatagrams {
public:
    struct Identity {
        QString brokerId = QStringLiteral("9999");
        QString userId;
        int frontId = 1;
        int sessionId = 0;
    };

    static QByteArray positionDetail(const QJsonObject& detail, const Identity& who, bool isLast);
    // The whole answer of an account without any detail: every field empty but
    // the type and the end marker "true", as a broker answers with no record.
    static QByteArray emptyPositionDetailAnswer();
    // The library's notice of the session's trading day: at each login and when
    // the front moves to a new day. Fields: 0 type, 1 trading day, 2 investor.
    static QByteArray rtnTradingDay(const QString& tradingDay, const Identity& who);
    static QByteArray tradingAccount(const QJsonObject& account, const Identity& who);
    static QByteArray marginRate(const QJsonObject& rates, const Identity& who);
    static QByteArray commissionRate(const QJsonObject& rates, const Identity& who);
    static QByteArray rtnOrder(const QJsonObject& order, const Identity& who);
    static QByteArray rtnTrade(const QJsonObject& trade, const Identity& who);
    // request: the insert request as sent to the front (docs/protocol.md).
    static QByteArray errRtnOrderInsert(const QJsonObject& request, const Identity& who, int errorId,
                                        const QString& errorText);
    // order: the front's record of the order when it knows it, else empty.
    static QByteArray errRtnOrderAction(const QJsonObject& cancel, const QJsonObject& order, const Identity& who,
                                        int errorId, const QString& errorText);

    // Helpers shared with the order records.
    static QString number(double value);
    static QString paddedOrderSysId(const QString& orderSysId);
    // "1" for an immediate order (FAK, FOK, market), "3" for a day order.
    static QString timeConditionOf(const QJsonObject& order);
    // "3" (the whole volume) for a FOK order, "1" (any volume) for every other.
    static QString volumeConditionOf(const QJsonObject& order);
    static QStringList fields(const QByteArray& datagram); // for tests and diagnostics
};
