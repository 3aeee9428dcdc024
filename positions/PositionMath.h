#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

// The money rules of one position, shared by the detail book and the summary.

using PositionRecord = QMap<QString, QString>;

// Floating profit of a position against a reference price (the open price or
// the cost basis): (price - reference) x multiplier x lots for a "买" position,
// the opposite for any other.
double floatProfitOf(const QString& direction, double price, double reference, double multiplier, qint64 lots);

// Most lots one detail can hold: the exchanges' volume fields are 32-bit, so
// nothing real is lost, and sums of details in 64 bits cannot overflow.
constexpr qint64 kMaxDetailLots = 2147483647;

// Lots of a record's "Volume" text, within +-kMaxDetailLots. An integer beyond
// that range is clamped rather than read as 0 (which would close the detail);
// any other text that is not a whole number reads as 0.
qint64 lotsOf(const QString& text);

// A lot count for the int-sized interfaces of the ticket, clamped to int's range.
int lotsForTicket(qint64 lots);

// Cost basis of a received detail: yesterday's positions are marked from the
// settlement price, today's from their open price.
double costBasisOf(const PositionRecord& record);

// Yesterday's position types as the position records spell them.
bool isOldPosition(const QString& positionType);

// The product part of a contract code: everything before its first digit; the
// whole code when it begins with a digit or has none.
QString productPrefixOf(const QString& contract);

// Word handed to the ticket for a row of the given direction: "买入" for "买", "卖出" otherwise.
QString buySellOf(const QString& direction);
