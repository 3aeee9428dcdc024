#pragma once

#include "trading/mt5RtnOrder.h"

#include <QMap>
#include <QString>

// The order record of one order query entry: the keys "OrderRef", "Direction",
// "Offset", "LimitPrice", "VolumeTotalOriginal", "ExchangeId", "OrderSysID",
// "OrderStatus", "VolumeTraded", "InsertDate", "InsertTime", "CancelTime",
// "FrontId", "SessionId", "StatusMsg", "InstrumentID". Texts are decoded from
// GBK up to their NUL (never past their field) and trimmed; the price is in
// general format with 6 significant digits; a NUL code character gives an
// empty text, any other is carried through as it is.
QMap<QString, QString> orderRecordFromRtnOrder(const mt5RtnOrder& order);
