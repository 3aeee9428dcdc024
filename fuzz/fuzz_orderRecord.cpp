// The library's 852-byte order records, converted and shown by the order history grid.
#include "FuzzSupport.h"
#include "base/capi/mt5RtnOrder.h"
#include "orders/orderGrid.h"
#include "trading/RtnOrderRecord.h"

#include <QTableWidget>

#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Qt widgets need the application object first, so the grid is built only on the first input.
    FuzzSupport::startGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<orderGrid> grid;
    static int inputs = 0;
    // The first call skips the count, so each grid serves 500 inputs.
    if (!grid || ++inputs % 500 == 0)
        grid = std::make_unique<orderGrid>();
    std::vector<mt5RtnOrder> orders;
    for (size_t offset = 0; offset < size; offset += sizeof(mt5RtnOrder)) {
        mt5RtnOrder order;
        // Zeros fill whatever a short tail leaves: 900 input bytes give one full record, then 48
        // bytes and 804 zeros.
        std::memset(&order, 0, sizeof order);
        std::memcpy(&order, data + offset, std::min(sizeof order, size - offset));
        orderRecordFromRtnOrder(order);
        orders.push_back(order);
    }
    grid->updateOrdersFromQuery(orders);
    return 0;
}
