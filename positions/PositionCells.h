#pragma once

#include <QColor>
#include <QString>

class InstrumentConfig;
class QTableWidget;
class QTableWidgetItem;

// Cell helpers shared by the position grids and the account panel.
namespace PositionCells {

// One column of a grid's column table.
struct Column {
    const char* header; // UTF-8
    int width;
    bool numeric; // NumericTableWidgetItem, so sorting orders by value
};

// Headers and widths from the column table, whole rows selected, no editing,
// no row numbers, resizable sections, alternating rows: the set-up both
// position grids share.
void setupTable(QTableWidget* table, const Column* columns, int count);

QColor buyColour();  // (255, 0, 0)
QColor sellColour(); // (0, 128, 0)
// Red above 0, green below 0, black at 0.
QColor signColour(int sign);
QColor directionColour(const QString& direction);

// Sets the cell's text, creating the item of the column's kind when missing;
// every cell is centred. Returns the item.
QTableWidgetItem* setCell(QTableWidget* table, int row, int column, const QString& text, bool numeric);

// Whether a row of the contract shows a fallback from the catalogue: the code
// as its name, no exchange, or two decimals for want of a tick.
bool showsCatalogueFallback(const InstrumentConfig* config, const QString& contract);

} // namespace PositionCells
