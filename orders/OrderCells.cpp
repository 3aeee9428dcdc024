/*
 * Turns record text into numbers and time keys for the order and trade grids, and keeps extra
 * values behind their cells under item data roles. A row carries its price as a number and a mark
 * on its name cell; once the catalogue knows the contract, refreshFallbackRows finds the mark and
 * formats the kept price again. Mark and price live on the cell's item, so that cell must exist
 * before either is set.
 */
#include "orders/OrderCells.h"

#include "catalogue/CatalogueTables.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/SortKeyItem.h"
#include "widgets/GridKit.h"

#include <QTableWidget>

#include <cmath>

namespace OrderCells {

namespace {
// SortKeyItem uses Qt::UserRole + 1, so the roles here start one above it; a shared number would
// overwrite the sort key.
constexpr int kFallbackRole = Qt::UserRole + 2;
constexpr int kPriceRole = Qt::UserRole + 3;
// Exchange clocks and the local clock differ a little: a fill stamped a bit
// after the local now is still today's.
constexpr qint64 kClockSlackMs = 3600 * 1000;
} // namespace

int volumeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

double priceNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

qint64 timeSortKey(const QString& date, const QString& time, const QDateTime& now)
{
    QTime clock = QTime::fromString(time.trimmed(), QStringLiteral("hh:mm:ss"));
    const QDate day = QDate::fromString(date.trimmed(), QStringLiteral("yyyyMMdd"));
    // A readable date with an unreadable time counts as midnight of that day; with neither, the
    // key is 0 and sorts before present-day times.
    if (!clock.isValid()) {
        if (!day.isValid())
            return 0;
        clock = QTime(0, 0);
    }
    if (day.isValid())
        return QDateTime(day, clock).toMSecsSinceEpoch();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 today = QDateTime(now.date(), clock).toMSecsSinceEpoch();
    // At 00:00:30, a fill of 23:59:58 would lie almost a day ahead and moves to yesterday, while
    // one of 00:00:40 is within the hour and stays today.
    return today > nowMs + kClockSlackMs ? QDateTime(now.date().addDays(-1), clock).toMSecsSinceEpoch() : today;
}

void setTimeCell(QTableWidget* table, int row, int column, const QString& text, qint64 sortKey)
{
    auto* item = new SortKeyItem(text, sortKey);
    item->setTextAlignment(Qt::AlignCenter);
    table->setItem(row, column, item);
}

qint64 timeSortKeyOf(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->data(SortKeyItem::kSortKeyRole).toLongLong() : 0;
}

bool usesFallback(const InstrumentConfig* config, const QString& contract)
{
    // Holding the pointer makes the three lookups read the same set of tables.
    const std::shared_ptr<const CatalogueTables> tables = config->tables();
    return !tables->m_contractNames.contains(contract) || !tables->m_contractTicks.contains(contract) ||
           tables->m_contractExchanges.value(contract).isEmpty();
}

void refreshFallbackRows(QTableWidget* table, const QVector<GridColumn>& columns, const InstrumentConfig* config,
                         const FallbackColumns& at)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!hasFallbackMark(table, row, at.name))
            continue;
        const QTableWidgetItem* contractItem = table->item(row, at.contract);
        const QString contract = contractItem ? contractItem->text() : QString();
        if (usesFallback(config, contract))
            continue;
        GridKit::putCell(table, row, at.name, columns, config->displayName(contract));
        // The number is read from the old cell before that cell is rewritten: 3512.5 shown as
        // "3512.50" becomes "3512.5" with one decimal.
        setPriceCell(table, row, at.price, columns, priceOf(table, row, at.price), config->priceDecimals(contract));
        if (at.exchange >= 0)
            GridKit::putCell(table, row, at.exchange, columns, config->exchangeDisplayName(contract));
    }
}

void setFallbackMark(QTableWidget* table, int row, int column, bool fallback)
{
    if (QTableWidgetItem* item = table->item(row, column))
        item->setData(kFallbackRole, fallback ? QVariant(true) : QVariant());
}

bool hasFallbackMark(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item && item->data(kFallbackRole).toBool();
}

void setPriceCell(QTableWidget* table, int row, int column, const QVector<GridColumn>& columns, double price,
                  int decimals)
{
    // The text goes first, since setPriceValue does nothing when the cell is missing.
    GridKit::putCell(table, row, column, columns, QString::number(price, 'f', decimals));
    setPriceValue(table, row, column, price);
}

void setPriceValue(QTableWidget* table, int row, int column, double price)
{
    if (QTableWidgetItem* item = table->item(row, column))
        item->setData(kPriceRole, price);
}

double priceOf(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    if (!item)
        return 0.0;
    const QVariant kept = item->data(kPriceRole);
    // A cell without a kept number is read from its text, so only the digits shown there survive.
    return kept.isValid() ? kept.toDouble() : priceNumber(item->text());
}

} // namespace OrderCells
