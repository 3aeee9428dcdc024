#pragma once

#include <QString>

class QTableWidget;

namespace GridRowText {

// A grid row as one text, cells joined by " | ", so a whole row compares at once.
QString rowText(const QTableWidget* table, int row);
// Row whose column holds the text; -1 when none.
int rowWith(const QTableWidget* table, int column, const QString& text);

} // namespace GridRowText
