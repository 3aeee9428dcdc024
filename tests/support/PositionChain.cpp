/*
 * Wires the position grids and the optional account calculator together with Qt signals, so a
 * change to one detail travels on to the summary and its totals.
 */
#include "PositionChain.h"

#include "positions/accountCalculator.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"

void connectPositionChain(positionGridDetail& detail, positionGrid& summary, accountCalculator* calculator)
{
    // No connection type is given, so with sender and receiver in one thread the summary has
    // handled the change before the detail grid's emit returns.
    QObject::connect(&detail, &positionGridDetail::positionDetailUpdated, &summary,
                     &positionGrid::onPositionDetailUpdated);
    QObject::connect(&detail, &positionGridDetail::positionDetailRemoved, &summary,
                     &positionGrid::onPositionDetailRemoved);
    QObject::connect(&detail, &positionGridDetail::detailBatchStarted, &summary, &positionGrid::beginDetailBatch);
    QObject::connect(&detail, &positionGridDetail::detailBatchFinished, &summary, &positionGrid::endDetailBatch);
    QObject::connect(&detail, &positionGridDetail::detailRunStarted, &summary, &positionGrid::beginDetailRun);
    QObject::connect(&detail, &positionGridDetail::detailRunFinished, &summary, &positionGrid::endDetailRun);
    if (calculator)
        QObject::connect(&summary, &positionGrid::totalPositionDataUpdated, calculator,
                         &accountCalculator::onTotalPositionDataUpdated);
}
