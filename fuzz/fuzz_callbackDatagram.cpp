// Callback datagrams, decoded and dispatched into the real grids, wired as the
// window wires them. One input is one or more datagrams split at newlines;
// the first byte's lowest bit says whether the first order query is done.
#include "FuzzSupport.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/OrderCallbackHooks.h"
#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "positions/PositionCallbackHooks.h"
#include "positions/PositionChain.h"
#include "positions/accountCalculator.h"
#include "positions/accountInfo.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"
#include "widgets/SoundSeam.h"
#include "widgets/logGrid.h"

#include <QObject>

#include <memory>

namespace {
struct Panels {
    orderTab orders;
    positionGridDetail details;
    positionGrid summary;
    accountCalculator calculator;
    accountInfo account;
    CallbackDispatcher dispatcher;

    Panels()
    {
        connectPositionChain(details, summary, &calculator, &account);
        CallbackDispatcher::Targets t;
        hookPositionDetails(t, details);
        hookOrderViews(t, *orders.orderHistory(), *orders.pendingOrders());
        hookFills(t, *orders.fills());
        hookAccountFigures(t, calculator);
        t.showStatusMessage = [this](const QString& m, bool e) {
            orders.logPanel()->appendLogRow(QStringLiteral("20261220 09:30:00.000"), m, e);
        };
        dispatcher.setTargets(std::move(t));
    }
};

std::unique_ptr<Panels> g_panels;
int g_inputs = 0;
} // namespace

// The application object comes first because widgets cannot be made without it. The contract list
// is loaded once and serves all inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startGuiApplication();
    SoundSeam::setHandler([](const QString&) {});
    InstrumentConfig::instance()->loadFromCsv(FuzzSupport::writeSmallContractList());
    return 0;
}

// The input that first creates the panels is not counted, as the test stops at the null pointer;
// the next rebuild therefore comes with input 501.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fresh grids now and then, so that rows do not pile up over a long run.
    if (!g_panels || ++g_inputs % 500 == 0)
        g_panels = std::make_unique<Panels>();
    // The flag byte is not removed and is also the first byte of the first datagram: one starting
    // with '{' (123, odd) sets the query time, one starting with 'r' (114, even) clears it.
    InstrumentConfig::instance()->setLastOrderQueryTime(size > 0 && (data[0] & 1) ? QStringLiteral("20261220090000")
                                                                                  : QString());
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    // Splitting an empty input gives one empty datagram, so the dispatcher is tried with that too.
    for (const QByteArray& datagram : bytes.split('\n'))
        g_panels->dispatcher.processDatagram(datagram);
    return 0;
}
