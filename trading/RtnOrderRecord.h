#pragma once

#include "base/capi/mt5RtnOrder.h"

#include <QMap>
#include <QString>

// The order record of one order query entry, with the keys of OrderKey
// (base/OrderRecordKeys.h) that the library's record fills, its own exchange,
// front and session spellings among them. Texts are decoded from GBK up to
// their NUL (never past their field) and trimmed; the price is in general
// format with 6 significant digits; a NUL code character gives an empty text,
// any other is carried through as it is.
QMap<QString, QString> orderRecordFromRtnOrder(const mt5RtnOrder& order);

// The same record with the order's time and volume conditions
// (OrderKey::TimeCondition, OrderKey::VolumeCondition), which tell the order
// history its order type; a NUL condition gives an empty text.
QMap<QString, QString> orderRecordWithConditions(const mt5RtnOrder& order);
