#pragma once

#include "catalogue/PositionSummary.h"
#include "ticket/TicketOrder.h"

#include <QString>
#include <QVector>

// The texts of the ticket's fast paths: the position line above the ladder,
// one order as the status line and the 清仓 confirmation list it, and the
// status line after a batch was sent.
namespace FastEntryTexts {

// "多 3 (今1 昨2) 均价3500.0 浮盈+120 | 空 0"; empty for an empty contract.
// Average prices with the contract's decimals, profits in whole yuan.
QString positionLine(const PositionSummaryMap& snapshot, const QString& contract, int priceDecimals);

// "卖出平今 rb2510 2手 @3500": where the exchange tells today's lots apart a
// plain close takes the older lots and says 平昨.
QString orderText(const TicketOrder& order, int priceDecimals);

// What a batch sent: "已发送2笔: 卖出平今 rb2510 2手 @3500; 卖出平昨 rb2510 1手 @3500".
QString sentLine(const QVector<TicketOrder>& orders, const QVector<int>& priceDecimals);

// How the trader asked for it, for the status line: "平仓", "反手", "清仓" ...
QString originWord(TicketOrder::Origin origin);

} // namespace FastEntryTexts
