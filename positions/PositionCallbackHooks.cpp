/*
 * Fills the dispatcher's targets with lambdas that pass calls on, arguments unchanged, to the
 * detail grid or the account calculator, which do the work.
 */
#include "positions/PositionCallbackHooks.h"

#include "positions/accountCalculator.h"
#include "positions/positionGridDetail.h"

void hookPositionDetails(CallbackDispatcher::Targets& targets, positionGridDetail& detail)
{
    // The lambdas copy this pointer, so they stay usable after the function returns, though not
    // beyond the life of the grid.
    positionGridDetail* grid = &detail;
    targets.updatePositionDetail = [grid](const CallbackDispatcher::Record& r) { grid->updatePositionDetail(r); };
    targets.completePositionDetailAnswer = [grid] { grid->completePositionDetailAnswer(); };
    targets.beginPositionDetailRun = [grid] { grid->beginDetailRun(); };
    targets.endPositionDetailRun = [grid] { grid->endDetailRun(); };
}

void hookAccountFigures(CallbackDispatcher::Targets& targets, accountCalculator& calculator)
{
    accountCalculator* c = &calculator;
    targets.setStaticEquity = [c](double v) { c->setStaticEquity(v); };
    targets.setCloseProfit = [c](double v) { c->setCloseProfit(v); };
    targets.setMargin = [c](double v) { c->setMargin(v); };
    targets.setCommission = [c](double v) { c->setCommission(v); };
    targets.setFrozenMargin = [c](double v) { c->setFrozenMargin(v); };
    // Adding and committing are separate hooks, and the order of their calls rests with the
    // dispatcher.
    targets.addCloseProfitByTrade = [c](double v) { c->addCloseProfitByTrade(v); };
    targets.commitCloseProfitByTrade = [c] { c->commitCloseProfitByTrade(); };
}
