#pragma once

#include <QString>

// One column of a grid's column table. Plain, so that a column table can live
// in a core library without widgets; widgets/GridKit sets a table up from it.
struct GridColumn {
    QString header;
    int width;
    bool numeric; // cells sort by value (NumericTableWidgetItem)
};
