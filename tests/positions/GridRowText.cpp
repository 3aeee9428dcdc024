/*
 * Flattens a table row into one string and finds a row by its cell text, reading missing cells
 * without a crash.
 */
#include "GridRowText.h"

#include <QStringList>
#include <QTableWidget>

namespace GridRowText {

QString rowText(const QTableWidget* table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem* item = table->item(row, column);
        // A cell without an item still adds an empty entry, so later columns keep their place.
        cells << (item ? item->text() : QString());
    }
    return cells.join(QStringLiteral(" | "));
}

int rowWith(const QTableWidget* table, int column, const QString& text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* item = table->item(row, column);
        if (item && item->text() == text)
            return row;
    }
    return -1;
}

} // namespace GridRowText
