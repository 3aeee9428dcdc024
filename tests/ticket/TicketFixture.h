#pragma once
// TicketFixture: a shown ticket on the test catalogue in a folder of its own,
// every box and sound recorded, the orders going to a fake worker. Made before
// each case (start) and dropped after it (stop), the catalogue forgotten both times.

#include "TicketTestSupport.h"
#include "ticket/placeOrder.h"

#include <memory>

namespace TicketTest {

class TicketFixture {
public:
    bool start(const QStringList& codes = standardContracts())
    {
        InstrumentConfig::instance()->resetForTesting();
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid() || !loadCatalogue(*dir, codes))
            return false;
        seams = std::make_unique<SeamRecorder>();
        worker = std::make_unique<FakeOrderEntry>();
        ticket = std::make_unique<placeOrder>();
        ticket->setTradeWorker(worker.get());
        return true;
    }
    void stop()
    {
        ticket.reset();
        worker.reset();
        seams.reset();
        dir.reset();
        InstrumentConfig::instance()->resetForTesting();
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SeamRecorder> seams;
    std::unique_ptr<FakeOrderEntry> worker;
    std::unique_ptr<placeOrder> ticket;
};

} // namespace TicketTest
