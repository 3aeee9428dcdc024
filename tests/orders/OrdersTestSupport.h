#pragma once

// Helpers of the order view tests: the datagrams and order query answers that
// feed the views; grids are read through GridCells.

#include "CallbackDatagrams.h"
#include "GridCells.h"
#include "base/capi/mt5RtnOrder.h"
#include "orders/orderGrid.h"
#include "orders/pendingOrderGrid.h"

#include <QTableWidget>

#include <algorithm>
#include <cstring>

namespace OrdersTest {

using namespace TestDatagrams;

// N is deduced from the array, so a pointer does not compile. At most N - 1 bytes are copied,
// which leaves a terminating zero; longer text is cut by bytes, even inside a two-byte GBK
// character.
template <std::size_t N> void putText(char (&field)[N], const QByteArray& text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.constData(), std::min<std::size_t>(N - 1, std::size_t(text.size())));
}

// One order of an order query answer, as the library fills it.
inline mt5RtnOrder rtnOrder(const QByteArray& orderSysId, char status, const QByteArray& insertTime, int ordered = 3,
                            int traded = 0, const QByteArray& contract = "IF2509")
{
    mt5RtnOrder o;
    // Zeroes what is not assigned below, so members left out read as 0 or as empty strings.
    std::memset(&o, 0, sizeof o);
    // The blanks around 12 are kept in the struct, so a consumer sees a padded reference.
    putText(o.OrderRef, "  12 ");
    o.Direction = '0';
    putText(o.CombOffsetFlag, "0");
    o.LimitPrice = 3521.4;
    o.VolumeTotalOriginal = ordered;
    putText(o.ExchangeID, "CFFEX");
    putText(o.OrderSysID, orderSysId);
    o.OrderStatus = status;
    o.VolumeTraded = traded;
    putText(o.InsertDate, "20240102");
    putText(o.InsertTime, insertTime);
    o.FrontID = 1;
    o.SessionID = -7;
    putText(o.StatusMsg, gbk(QStringLiteral("未成交")));
    putText(o.InstrumentID, contract);
    return o;
}

using GridCells::cellsText;
using GridCells::cellText;
using GridCells::columnTexts;

// The order tests write their rows as "a|b|c".
inline QString rowText(const QTableView* table, int row)
{
    return GridCells::rowText(table, row, QStringLiteral("|"));
}

// The cells of every column of the order history, in its order, as "a|b|c".
inline QString historyRowText(const QTableView* table, int row)
{
    using G = orderGrid;
    return cellsText(table, row,
                     {G::OrderSysId, G::Contract, G::Name, G::Direction, G::Offset, G::Status, G::Price, G::Ordered,
                      G::Pending, G::Traded, G::AveragePrice, G::Hedge, G::StatusMsg, G::InsertTime, G::TradeTime,
                      G::Exchange});
}

// The cells of every column the working-orders grid shows, in its order, as "a|b|c".
inline QString workingRowText(const QTableView* table, int row)
{
    using G = pendingOrderGrid;
    return cellsText(table, row,
                     {G::OrderSysId, G::Contract, G::Name, G::Direction, G::Offset, G::Ordered, G::Pending, G::Price,
                      G::InsertTime, G::Status, G::Hedge, G::StatusMsg});
}

} // namespace OrdersTest
