/*
 * Converts the library's order struct into a map of texts under the OrderKey names. Fixed-width
 * character fields go through fieldText, single code characters through codeText, and numbers are
 * written out as decimal text. orderRecordWithConditions builds on orderRecordFromRtnOrder, so a
 * key added there appears in both records.
 */
#include "trading/RtnOrderRecord.h"

#include "base/LotCount.h"
#include "base/OrderRecordKeys.h"

#include <QTextCodec>

#include <cstring>

namespace {
QTextCodec* gbk()
{
    // Looked up on the first call and kept; the pointer is null when this Qt has no GBK codec,
    // which fieldText handles.
    static QTextCodec* codec = QTextCodec::codecForName("GBK");
    return codec;
}

// Taking the array by reference lets the compiler supply N, the field's real width. A char pointer
// would lose it, and memchr would have no bound.
template <std::size_t N> QString fieldText(const char (&field)[N])
{
    // The library terminates every text inside its field; a field that is full
    // anyway ends at its width rather than running into the next one.
    const char* end = static_cast<const char*>(std::memchr(field, '\0', N));
    const int length = end ? static_cast<int>(end - field) : static_cast<int>(N);
    QTextCodec* codec = gbk();
    // Without the GBK codec the bytes are read in the system's local encoding, where Chinese text
    // may come out wrong but ASCII codes and numbers normally survive.
    const QString text = codec ? codec->toUnicode(field, length) : QString::fromLocal8Bit(field, length);
    return text.trimmed();
}

QString codeText(char code)
{
    // The NUL test keeps an unset code from becoming a text of one invisible character, which
    // isEmpty() would not recognise as empty.
    return code == '\0' ? QString() : QString(QChar::fromLatin1(code));
}
} // namespace

QMap<QString, QString> orderRecordFromRtnOrder(const mt5RtnOrder& order)
{
    QMap<QString, QString> record;
    record.insert(OrderKey::OrderRef, fieldText(order.OrderRef));
    record.insert(OrderKey::Direction, codeText(order.Direction));
    record.insert(OrderKey::Offset, fieldText(order.CombOffsetFlag));
    record.insert(OrderKey::LimitPrice, QString::number(order.LimitPrice, 'g', 6));
    record.insert(OrderKey::VolumeTotalOriginal, QString::number(LotCount::clamp(order.VolumeTotalOriginal)));
    record.insert(OrderKey::QueryExchangeId, fieldText(order.ExchangeID));
    record.insert(OrderKey::OrderSysID, fieldText(order.OrderSysID));
    record.insert(OrderKey::OrderStatus, codeText(order.OrderStatus));
    record.insert(OrderKey::VolumeTraded, QString::number(LotCount::clamp(order.VolumeTraded)));
    record.insert(OrderKey::InsertDate, fieldText(order.InsertDate));
    record.insert(OrderKey::InsertTime, fieldText(order.InsertTime));
    record.insert(OrderKey::CancelTime, fieldText(order.CancelTime));
    record.insert(OrderKey::QueryFrontId, QString::number(order.FrontID));
    record.insert(OrderKey::QuerySessionId, QString::number(order.SessionID));
    record.insert(OrderKey::StatusMsg, fieldText(order.StatusMsg));
    record.insert(OrderKey::InstrumentID, fieldText(order.InstrumentID));
    return record;
}

QMap<QString, QString> orderRecordWithConditions(const mt5RtnOrder& order)
{
    // The base record is a fresh map, so the two extra keys do not reach records made by the other
    // function.
    QMap<QString, QString> record = orderRecordFromRtnOrder(order);
    record.insert(OrderKey::TimeCondition, codeText(order.TimeCondition));
    record.insert(OrderKey::VolumeCondition, codeText(order.VolumeCondition));
    return record;
}
