/*
 * Loads the trading library and keeps a table of its export addresses that other threads can read
 * without the mutex. load() fills the table and then raises the loaded flag; address() checks the
 * flag before it reads a slot. An export missing at load time can be looked up later through
 * resolveAgain(), and unload() lowers the flag before it clears the table.
 */
#include "trading/TradeLibrary.h"

#include <mutex>

namespace {
// Indexed by Export, so the names must stand in the order of the enum; an entry out of place would
// bind a function to the wrong signature.
const char* const kExportNames[TradeLibrary::ExportCount] = {
    "getMT5FilePath",
    "connectCTP",
    "getIsConnectCTP",
    "getIsLoginCTP",
    "releaseCTP",
    "getAccountCTP",
    "getPositionDetailCTP",
    "getReturnOrdersCountCTP",
    "getReturnOrdersCTP",
    "sendOrderLimit",
    "sendOrderLimitFAK",
    "sendOrderLimitFOK",
    "sendOrderMarket",
    "sendOrderMarketFAK",
    "sendOrderMarketFOK",
    "cancelOrderCTP",
    "logInfo",
    "logError",
};
} // namespace

QString TradeLibrary::fileName()
{
#if defined(_WIN32)
    return QStringLiteral("korvel.dll");
#else
    return QStringLiteral("libkorvel.so");
#endif
}

// An index out of range, ExportCount included, gives an empty text rather than null, so the result
// can go straight into a log line.
const char* TradeLibrary::exportName(Export which)
{
    return which >= 0 && which < ExportCount ? kExportNames[which] : "";
}

bool TradeLibrary::load(const QString& absolutePath, QString* error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once loaded, a further call succeeds without looking at its path.
    if (m_loaded.load(std::memory_order_relaxed))
        return true;
    m_library.setFileName(absolutePath);
    if (!m_library.load()) {
        if (error)
            *error = m_library.errorString();
        return false;
    }
    // A missing export leaves null in its slot and does not fail the load; callers have to test
    // the address they get.
    for (int i = 0; i < ExportCount; ++i) {
        void* fn = reinterpret_cast<void*>(m_library.resolve(kExportNames[i]));
        m_addresses[i].store(fn, std::memory_order_release);
    }
    // Published last: whoever sees the flag sees every address resolved above.
    m_loaded.store(true, std::memory_order_release);
    return true;
}

void* TradeLibrary::address(Export which) const
{
    if (which < 0 || which >= ExportCount || !isLoaded())
        return nullptr;
    return m_addresses[which].load(std::memory_order_acquire);
}

void* TradeLibrary::resolveAgain(Export which)
{
    if (which < 0 || which >= ExportCount)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    // QLibrary::resolve() loads a library that is not loaded yet, so without this test a late
    // lookup could bring it back after unload().
    if (!m_loaded.load(std::memory_order_relaxed))
        return nullptr;
    void* fn = m_addresses[which].load(std::memory_order_relaxed);
    if (!fn) {
        fn = reinterpret_cast<void*>(m_library.resolve(kExportNames[which]));
        if (fn)
            m_addresses[which].store(fn, std::memory_order_release);
    }
    return fn;
}

void* TradeLibrary::addressOrResolve(Export which)
{
    void* fn = address(which);
    return fn ? fn : resolveAgain(which);
}

// Addresses already handed out are not recalled: no call through one may be running or still to
// come when this is used.
void TradeLibrary::unload()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loaded.store(false, std::memory_order_release);
    for (auto& slot : m_addresses)
        slot.store(nullptr, std::memory_order_release);
    if (m_library.isLoaded())
        m_library.unload();
}
