#pragma once

#include <QString>

class InstrumentConfig;

// What the position grids alone ask of a row; the set-up, cells and colours
// they share with the other grids are in widgets/GridKit.
namespace PositionCells {

// Whether a row of the contract shows a fallback from the catalogue: the code
// as its name, no exchange, or two decimals for want of a tick.
bool showsCatalogueFallback(const InstrumentConfig* config, const QString& contract);

} // namespace PositionCells
