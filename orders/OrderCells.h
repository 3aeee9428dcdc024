#pragma once

#include "base/GridColumn.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <Qt>

class InstrumentConfig;
class QTableWidget;

// What the order and trade grids alone do with their cells: the numbers of a
// record, time keys, fallback marks and prices kept behind their text. The
// set-up, cells and colours they share with the other grids are in widgets/GridKit.
namespace OrderCells {

// The roles behind a cell: the name cell's fallback mark and the number behind a price.
constexpr int kFallbackRole = Qt::UserRole + 2;
constexpr int kPriceRole = Qt::UserRole + 3;

// Lots as a whole number; empty or malformed text reads as 0.
int volumeNumber(const QString& text);
// A price; text that is not a finite number reads as 0.
double priceNumber(const QString& text);

// The order of the time columns: the real moment, in ms since the epoch (0
// when the time does not read). With a date (yyyyMMdd) it is that date and
// time; a time alone (hh:mm:ss, as fills carry) is the latest moment with that
// time of day that is not more than an hour after now, so that a fill of
// 23:59:58 seen after midnight sorts before one of 00:00:01, and a session
// that runs from the day into the night keeps the day's fills older.
qint64 timeSortKey(const QString& date, const QString& time, const QDateTime& now);
// The same, reading the clock only for a time without a date (reading the
// local time costs a look at the system's zone on every call).
qint64 timeSortKey(const QString& date, const QString& time);
// A time cell that sorts by that key whatever text it shows.
void setTimeCell(QTableWidget* table, int row, int column, const QString& text, qint64 sortKey);
// The key of a time cell (0 when it has none).
qint64 timeSortKeyOf(const QTableWidget* table, int row, int column);

// Rows whose name, exchange or price decimals came from the fallback of a
// contract the catalogue did not know yet are marked on their name cell and
// refreshed once the catalogue is published.
bool usesFallback(const InstrumentConfig* config, const QString& contract);
void setFallbackMark(QTableWidget* table, int row, int column, bool fallback);
bool hasFallbackMark(const QTableWidget* table, int row, int column);
// Where a grid keeps what a published catalogue refreshes; exchange -1 where it shows none.
struct FallbackColumns {
    int contract;
    int name;
    int price;
    int exchange = -1;
};
// Rewrites name, price decimals and exchange of every marked row whose contract the
// catalogue now knows. The caller keeps sorting suspended around it.
void refreshFallbackRows(QTableWidget* table, const QVector<GridColumn>& columns, const InstrumentConfig* config,
                         const FallbackColumns& at);
// A price cell that keeps its number, so that it can be written again with other decimals.
void setPriceCell(QTableWidget* table, int row, int column, const QVector<GridColumn>& columns, double price,
                  int decimals);
// Keeps the number behind a price cell that was written as text.
void setPriceValue(QTableWidget* table, int row, int column, double price);
double priceOf(const QTableWidget* table, int row, int column);

} // namespace OrderCells
