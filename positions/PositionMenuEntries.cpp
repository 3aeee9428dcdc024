/*
 * Adds three entries to a grid's menu, greys out those that cannot apply, and passes the chosen
 * one to the caller's callback, with the contract and side read from the clicked row where it
 * needs them.
 */
#include "positions/PositionMenuEntries.h"

#include "base/TradeWords.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>

namespace PositionMenuEntries {

namespace {

QString cellByHeader(const QTableWidget* table, int row, const QString& header)
{
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* head = table->horizontalHeaderItem(column);
        // Found by header text, so the columns may stand in any order; a missing header or cell
        // gives an empty text, which leaves the row's entries disabled.
        if (head && head->text() == header) {
            const QTableWidgetItem* item = table->item(row, column);
            return item ? item->text() : QString();
        }
    }
    return QString();
}

} // namespace

void add(QMenu* menu, const QTableWidget* table, int row, const Requests& requests)
{
    const QString contract = row >= 0 ? cellByHeader(table, row, QStringLiteral("合约")) : QString();
    const QString side = row >= 0 ? cellByHeader(table, row, QStringLiteral("买卖")) : QString();
    const bool known = !contract.isEmpty() && (side == TradeWords::buy() || side == TradeWords::sell());

    QAction* close = menu->addAction(QStringLiteral("平仓"));
    close->setEnabled(known);
    // The contract and callbacks are copied, so the entry still means the clicked row if the table
    // is sorted while the menu is open.
    QObject::connect(close, &QAction::triggered, menu, [requests, contract] {
        // Calling an empty std::function throws, so a callback left unset makes the entry do
        // nothing.
        if (requests.closePosition)
            requests.closePosition(contract);
    });
    QAction* reverse = menu->addAction(QStringLiteral("反手"));
    reverse->setEnabled(known);
    const bool longSide = side == TradeWords::buy();
    QObject::connect(reverse, &QAction::triggered, menu, [requests, contract, longSide] {
        if (requests.reverse)
            requests.reverse(contract, longSide);
    });
    QAction* closeAll = menu->addAction(QStringLiteral("清仓"));
    closeAll->setEnabled(table->rowCount() > 0);
    QObject::connect(closeAll, &QAction::triggered, menu, [requests] {
        if (requests.closeAll)
            requests.closeAll();
    });
}

} // namespace PositionMenuEntries
