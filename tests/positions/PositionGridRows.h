#pragma once

// Whole rows of the position grids as one text, cell by cell in the grids'
// own column order, read by their column names: a column added to a grid
// leaves these texts as they are.

#include "GridCells.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"

inline QString summaryRowText(const QTableWidget* table, int row)
{
    using G = positionGrid;
    return GridCells::cellsText(table, row,
                                {G::ContractColumn, G::NameColumn, G::DirectionColumn, G::TotalColumn, G::OldColumn,
                                 G::TodayColumn, G::NetColumn, G::ClosableColumn, G::AvgOpenColumn,
                                 G::FloatProfitColumn, G::AvgPositionColumn, G::PositionProfitColumn, G::MarginColumn,
                                 G::HedgeColumn, G::ExchangeColumn, G::RatioColumn},
                                QStringLiteral(" | "));
}

inline QString detailRowText(const QTableWidget* table, int row)
{
    using G = positionGridDetail;
    return GridCells::cellsText(table, row,
                                {G::TradeIdColumn, G::ContractColumn, G::NameColumn, G::DirectionColumn,
                                 G::VolumeColumn, G::OpenPriceColumn, G::FloatProfitColumn, G::BasisColumn,
                                 G::PositionProfitColumn, G::PositionTypeColumn, G::HedgeColumn, G::OpenTimeColumn,
                                 G::ExchangeColumn},
                                QStringLiteral(" | "));
}
