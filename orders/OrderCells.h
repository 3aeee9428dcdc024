#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVector>

class InstrumentConfig;
class QTableWidget;
class QTableWidgetItem;

// Column tables and cell kinds shared by the order and trade grids.
namespace OrderCells {

struct Column {
    QString header;
    int width;
    bool numeric; // NumericTableWidgetItem, sorts by value
};

// Headers and widths of a grid from its column table.
void setupColumns(QTableWidget* table, const QVector<Column>& columns);

// A centred cell of the column's kind, with the foreground when it is valid.
QTableWidgetItem* makeCell(const QString& text, bool numeric, const QColor& foreground = QColor());
// Puts a fresh cell of the column's kind at (row, column).
void setCell(QTableWidget* table, int row, int column, const QVector<Column>& columns, const QString& text,
             const QColor& foreground = QColor());

const QColor& buyColor();   // 255, 0, 0
const QColor& sellColor();  // 0, 128, 0
const QColor& openColor();  // 0, 0, 139
const QColor& closeColor(); // 255, 165, 0

// Colour of a direction text: "买" red, "卖" green, anything else none.
QColor directionColor(const QString& text);
// Colour follows the shown offset text: any "开" dark blue, else any "平" orange.
QColor offsetColor(const QString& text);

// The direction and offset words of the order and trade grids; a code they
// do not know is shown as it came.
QString directionText(const QString& code); // "0" 买, "1" 卖
QString offsetText(const QString& code);    // "0" 开仓, "1" 平仓, "3" 平今, "4" 平昨

// The common set-up of a grid table: its columns, whole-row selection in the
// given mode, no editing, no row numbers, resizable sections, alternating rows.
void setupGridTable(QTableWidget* table, const QVector<Column>& columns, int selectionMode);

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
// A price cell that keeps its number, so that it can be written again with other decimals.
void setPriceCell(QTableWidget* table, int row, int column, const QVector<Column>& columns, double price, int decimals);
// Keeps the number behind a price cell that was written as text.
void setPriceValue(QTableWidget* table, int row, int column, double price);
double priceOf(const QTableWidget* table, int row, int column);

} // namespace OrderCells
