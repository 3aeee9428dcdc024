#include "market/QuoteTable.h"

#include "market/BoardTrace.h"

#include <QEvent>

QuoteTable::QuoteTable(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent)
{
    QAbstractItemModel* itemModel = model();
    m_connections = {
        connect(itemModel, &QAbstractItemModel::layoutChanged, this, &QuoteTable::onLayoutChanged),
        connect(itemModel, &QAbstractItemModel::rowsInserted, this, &QuoteTable::onStructureChanged),
        connect(itemModel, &QAbstractItemModel::rowsRemoved, this, &QuoteTable::onStructureChanged),
        connect(itemModel, &QAbstractItemModel::columnsInserted, this, &QuoteTable::onStructureChanged),
        connect(itemModel, &QAbstractItemModel::columnsRemoved, this, &QuoteTable::onStructureChanged),
        connect(itemModel, &QAbstractItemModel::modelReset, this, &QuoteTable::onStructureChanged),
    };
}

QuoteTable::~QuoteTable()
{
    // The model goes with the base, after this object is no longer a
    // QuoteTable: its last signals must not reach the handlers here.
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
}

void QuoteTable::beginCallerRepaintedMoves()
{
    m_inCallerMoves = true;
    m_movedInCallerMoves = false;
}

void QuoteTable::endCallerRepaintedMoves()
{
    m_inCallerMoves = false;
    // Only a layout asked for by these moves is taken quietly; with no move
    // there is none pending, and a later one belongs to someone else.
    if (m_movedInCallerMoves)
        m_quietLayout = true;
    m_movedInCallerMoves = false;
}

void QuoteTable::onLayoutChanged()
{
    if (m_inCallerMoves)
        m_movedInCallerMoves = true;
    else
        m_quietLayout = false;
}

void QuoteTable::doItemsLayout()
{
    if (!m_quietLayout) {
        QTableWidget::doItemsLayout();
        return;
    }
    m_quietLayout = false;
    // The geometry work as usual; only the view's update calls go unheard
    // while it runs. The caller has already asked for the places that changed.
    QWidget* port = viewport();
    const bool wasDisabled = port->testAttribute(Qt::WA_UpdatesDisabled);
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTableWidget::doItemsLayout();
    port->setAttribute(Qt::WA_UpdatesDisabled, wasDisabled);
}

bool QuoteTable::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return QTableWidget::viewportEvent(event);
    BoardTrace::paintBegins(this);
    const bool handled = QTableWidget::viewportEvent(event);
    BoardTrace::paintEnds();
    return handled;
}
