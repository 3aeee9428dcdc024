/*
 * Turns the JSON of one order into the fixed binary record, field by field: text goes through
 * GbkText into fixed widths, single-character codes through firstCode() or CallbackDatagrams,
 * numbers straight across. Missing numbers become 0, and a missing direction or status takes a
 * fallback code.
 */
#include "sim/core/OrderRecordFill.h"

#include "sim/core/CallbackDatagrams.h"
#include "sim/core/GbkText.h"

#include <cstring>

namespace {
char firstCode(const QJsonObject& o, const char* key, char fallback)
{
    // A missing key or a value that is no string also reads as empty here, so fallback covers
    // those too.
    const QString text = o.value(QLatin1String(key)).toString();
    return text.isEmpty() ? fallback : text.at(0).toLatin1();
}
} // namespace

mt5RtnOrder OrderRecordFill::fromJson(const QJsonObject& o)
{
    mt5RtnOrder record;
    // Clears padding and the fields not set below as well, so no stray stack bytes get into the
    // record.
    std::memset(&record, 0, sizeof record);
    auto text = [&o](const char* key) { return o.value(QLatin1String(key)).toString(); };
    GbkText::copyTo(record.OrderRef, sizeof record.OrderRef, text("orderRef"));
    record.Direction = firstCode(o, "direction", '0');
    GbkText::copyTo(record.CombOffsetFlag, sizeof record.CombOffsetFlag, text("offset"));
    record.LimitPrice = o.value(QStringLiteral("limitPrice")).toDouble();
    record.VolumeTotalOriginal = o.value(QStringLiteral("volume")).toInt();
    // at(0) needs at least one character, so timeConditionOf() and volumeConditionOf() must never
    // return an empty string.
    record.TimeCondition = CallbackDatagrams::timeConditionOf(o).at(0).toLatin1();
    record.VolumeCondition = CallbackDatagrams::volumeConditionOf(o).at(0).toLatin1();
    GbkText::copyTo(record.ExchangeID, sizeof record.ExchangeID, text("exchange"));
    GbkText::copyTo(record.OrderSysID, sizeof record.OrderSysID,
                    CallbackDatagrams::paddedOrderSysId(text("orderSysId")));
    record.OrderStatus = firstCode(o, "status", 'a');
    record.VolumeTraded = o.value(QStringLiteral("volumeTraded")).toInt();
    GbkText::copyTo(record.InsertDate, sizeof record.InsertDate, text("insertDate"));
    GbkText::copyTo(record.InsertTime, sizeof record.InsertTime, text("insertTime"));
    GbkText::copyTo(record.CancelTime, sizeof record.CancelTime, text("cancelTime"));
    record.FrontID = o.value(QStringLiteral("frontId")).toInt();
    record.SessionID = o.value(QStringLiteral("sessionId")).toInt();
    GbkText::copyTo(record.StatusMsg, sizeof record.StatusMsg, text("statusMsg"));
    GbkText::copyTo(record.InstrumentID, sizeof record.InstrumentID, text("instrument"));
    return record;
}
