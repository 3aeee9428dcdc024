#pragma once

#include <QString>

#include <functional>

class QMenu;
class QTableWidget;

// 平仓, 反手 and 清仓 in the right-click menu of both position grids; the row's
// contract and side are read by the grid's headers ("合约", "买卖").
namespace PositionMenuEntries {

struct Requests {
    std::function<void(const QString& contract)> closePosition;
    std::function<void(const QString& contract, bool longSide)> reverse;
    std::function<void()> closeAll;
};

// row -1: only 清仓, and only when the grid holds any row.
void add(QMenu* menu, const QTableWidget* table, int row, const Requests& requests);

} // namespace PositionMenuEntries
