#include "positions/PositionChain.h"

#include "positions/accountCalculator.h"
#include "positions/accountInfo.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"

void connectPositionChain(positionGridDetail& detail, positionGrid& summary, accountCalculator* calculator,
                          accountInfo* account)
{
    if (calculator && account)
        QObject::connect(calculator, &accountCalculator::accountDataUpdated, account,
                         &accountInfo::onAccountDataUpdated);
    if (calculator)
        QObject::connect(&summary, &positionGrid::totalPositionDataUpdated, calculator,
                         &accountCalculator::onTotalPositionDataUpdated);
    QObject::connect(&detail, &positionGridDetail::positionDetailUpdated, &summary,
                     &positionGrid::onPositionDetailUpdated);
    QObject::connect(&detail, &positionGridDetail::positionDetailRemoved, &summary,
                     &positionGrid::onPositionDetailRemoved);
    // A price batch's profits, as numbers.
    QObject::connect(&detail, &positionGridDetail::detailProfitsMarked, &summary, &positionGrid::onDetailProfitsMarked);
    // A price batch, a complete answer or a catalogue refresh reaches the summary as one step.
    QObject::connect(&detail, &positionGridDetail::detailBatchStarted, &summary, &positionGrid::beginDetailBatch);
    QObject::connect(&detail, &positionGridDetail::detailBatchFinished, &summary, &positionGrid::endDetailBatch);
    // Details handed over together: both grids sort once, the summary sends its totals once.
    QObject::connect(&detail, &positionGridDetail::detailRunStarted, &summary, &positionGrid::beginDetailRun);
    QObject::connect(&detail, &positionGridDetail::detailRunFinished, &summary, &positionGrid::endDetailRun);
}
