/*
 * Registers the order structure and its vector under the type names that queued signals look up.
 */
#include "trading/TradeMetaTypes.h"

void registerTradeMetaTypes()
{
    qRegisterMetaType<mt5RtnOrder>("mt5RtnOrder");
    qRegisterMetaType<std::vector<mt5RtnOrder>>("std::vector<mt5RtnOrder>");
}
