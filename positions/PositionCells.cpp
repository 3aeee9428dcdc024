/*
 * Asks the catalogue for name, exchange and tick, and reports a fallback as soon as one is
 * missing.
 */
#include "positions/PositionCells.h"

#include "catalogue/InstrumentConfig.h"

namespace PositionCells {

bool showsCatalogueFallback(const InstrumentConfig* config, const QString& contract)
{
    return config->displayName(contract) == contract || config->exchangeOf(contract).isEmpty() ||
           !config->contractTick(contract).has_value();
}

} // namespace PositionCells
