/*
 * Binds the market-data library at run time and wraps its C calls for tests. load must return true
 * before the other calls, since the wrappers go straight through the pointers it resolves. Waiting
 * is done by polling, and nextTickOf and drain take ticks from the same queue, so what one
 * consumes the other no longer sees.
 */
#include "MdApi.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstring>

namespace {
// The pointer belongs to text and holds only while that string lives unchanged, so callers keep
// the string in a named variable.
const char16_t* u16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}
} // namespace

bool MdApi::load(const QString& libraryPath)
{
    m_library.setFileName(libraryPath);
    if (!m_library.load())
        return false;
    connectMarketDataCTP = reinterpret_cast<korvelmd_connect_fn>(m_library.resolve("connectMarketDataCTP"));
    getIsConnectMarketDataCTP =
        reinterpret_cast<korvelmd_isConnected_fn>(m_library.resolve("getIsConnectMarketDataCTP"));
    getTickCTP = reinterpret_cast<korvelmd_getTick_fn>(m_library.resolve("getTickCTP"));
    subscribeCTP = reinterpret_cast<korvelmd_subscribe_fn>(m_library.resolve("subscribeCTP"));
    setSubscribedSymbol = reinterpret_cast<korvelmd_setSubscribed_fn>(m_library.resolve("setSubscribedSymbol"));
    return connectMarketDataCTP && getIsConnectMarketDataCTP && getTickCTP && subscribeCTP && setSubscribedSymbol;
}

void MdApi::connect(const QString& token)
{
    const QString tag = QStringLiteral("SHFE");
    connectMarketDataCTP(u16(tag), u16(token));
}

void MdApi::subscribe(const QString& contract, const QString& token)
{
    subscribeCTP(u16(contract), u16(token));
}

void MdApi::setSubscribed(const QString& csv, const QString& token)
{
    setSubscribedSymbol(u16(csv), u16(token));
}

bool MdApi::waitConnected(bool wanted, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while ((getIsConnectMarketDataCTP() != 0) != wanted) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Ticks of other contracts met on the way are consumed and lost. On timeout *tick holds what the
// last poll left.
bool MdApi::nextTickOf(const QString& contract, MarketTick* tick, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const QByteArray wanted = contract.toLatin1();
    while (timer.elapsed() <= timeoutMs) {
        std::memset(tick, 0x5a, sizeof *tick); // the library must zero what it does not fill
        getTickCTP(tick);
        if (tick->lastPrice > 0 && wanted == QByteArray(tick->instrumentId))
            return true;
        // Sleeps only when no tick came; after another contract's tick the next poll follows at
        // once.
        if (tick->lastPrice <= 0)
            QThread::msleep(5);
    }
    return false;
}

int MdApi::drain()
{
    int count = 0;
    MarketTick tick;
    for (;;) {
        // The loop relies on the call writing a lastPrice of 0 or less once the queue is empty.
        getTickCTP(&tick);
        if (tick.lastPrice <= 0)
            return count;
        ++count;
    }
}
