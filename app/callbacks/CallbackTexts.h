#pragma once

#include "app/callbacks/CallbackDatagram.h"

#include <QMap>
#include <QString>

// The words and status-bar texts that the callback dispatch builds from
// decoded datagrams. Prices are formatted with the catalogue's tick.
namespace CallbackTexts {

QString directionWord(const QString& code);  // "买入" for "0", else "卖出"
QString offsetWord(const QString& code);     // "开仓" "平仓" "平今" "平昨", else empty
QString orderHedgeWord(const QString& code); // "套保" for "0", else "投机"

QString tradeMessage(const QMap<QString, QString>& tradeRecord);
QString orderMessage(const QMap<QString, QString>& orderRecord);
QString insertErrorMessage(const OrderErrorParts& parts);
QString actionErrorMessage(const OrderErrorParts& parts);

// Diagnostic lines of the debug output.
QString tradeDiagnosticLine(const QMap<QString, QString>& tradeRecord);
QString orderDiagnosticLine(const QMap<QString, QString>& orderRecord);

} // namespace CallbackTexts
