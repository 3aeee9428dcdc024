#pragma once

#include <QtGlobal>

#include <atomic>

// Numbers the order callbacks as the user-interface thread handles them. The
// trade worker reads the number when an order query starts, so that the
// answer can tell the callbacks it already holds from the ones handled after
// it was asked for. Safe to use from any thread.
class OrderEventSequence {
public:
    // The number of the next callback; the first is 1.
    quint64 advance() { return m_value.fetch_add(1, std::memory_order_acq_rel) + 1; }
    // The number of the last callback so far; 0 before the first.
    quint64 current() const { return m_value.load(std::memory_order_acquire); }

private:
    std::atomic<quint64> m_value{0};
};
