/*
 * Flattens one order structure from the trading library into a map of texts. Character arrays go
 * through fieldText, single codes through codeText, and lot counts are clamped before they are
 * printed.
 */
#include "trading/RtnOrderRecord.h"

#include "base/LotCount.h"

#include <QTextCodec>

#include <cstring>

namespace {
// The codec is looked up once and belongs to Qt, so it must not be deleted. It is null where Qt
// has no GBK support, and fieldText then falls back to the local 8-bit encoding.
QTextCodec* gbk()
{
    static QTextCodec* codec = QTextCodec::codecForName("GBK");
    return codec;
}

// N is deduced from the array, so the width follows the structure's declaration; a plain pointer
// would not compile here.
template <std::size_t N> QString fieldText(const char (&field)[N])
{
    // The library terminates every text inside its field; a field that is full
    // anyway ends at its width rather than running into the next one.
    const char* end = static_cast<const char*>(std::memchr(field, '\0', N));
    // In a field of four, '1','2',NUL,'x' gives length 2, while '1','2','3','4' has no NUL and
    // gives 4.
    const int length = end ? static_cast<int>(end - field) : static_cast<int>(N);
    QTextCodec* codec = gbk();
    const QString text = codec ? codec->toUnicode(field, length) : QString::fromLocal8Bit(field, length);
    return text.trimmed();
}

QString codeText(char code)
{
    return code == '\0' ? QString() : QString(QChar::fromLatin1(code));
}
} // namespace

QMap<QString, QString> orderRecordFromRtnOrder(const mt5RtnOrder& order)
{
    QMap<QString, QString> record;
    record.insert(QStringLiteral("OrderRef"), fieldText(order.OrderRef));
    record.insert(QStringLiteral("Direction"), codeText(order.Direction));
    record.insert(QStringLiteral("Offset"), fieldText(order.CombOffsetFlag));
    // Six significant digits keep 3512.5 as it is but turn 1234567 into "1.23457e+06".
    record.insert(QStringLiteral("LimitPrice"), QString::number(order.LimitPrice, 'g', 6));
    record.insert(QStringLiteral("VolumeTotalOriginal"), QString::number(LotCount::clamp(order.VolumeTotalOriginal)));
    record.insert(QStringLiteral("ExchangeId"), fieldText(order.ExchangeID));
    record.insert(QStringLiteral("OrderSysID"), fieldText(order.OrderSysID));
    record.insert(QStringLiteral("OrderStatus"), codeText(order.OrderStatus));
    record.insert(QStringLiteral("VolumeTraded"), QString::number(LotCount::clamp(order.VolumeTraded)));
    record.insert(QStringLiteral("InsertDate"), fieldText(order.InsertDate));
    record.insert(QStringLiteral("InsertTime"), fieldText(order.InsertTime));
    record.insert(QStringLiteral("CancelTime"), fieldText(order.CancelTime));
    record.insert(QStringLiteral("FrontId"), QString::number(order.FrontID));
    record.insert(QStringLiteral("SessionId"), QString::number(order.SessionID));
    record.insert(QStringLiteral("StatusMsg"), fieldText(order.StatusMsg));
    record.insert(QStringLiteral("InstrumentID"), fieldText(order.InstrumentID));
    return record;
}
