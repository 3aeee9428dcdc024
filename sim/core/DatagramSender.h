#pragma once

#include "sim/core/SimSocket.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Sends the trade callback datagrams to 127.0.0.1 from a thread of its own,
// in order, paced: after every burst of datagrams it pauses, so that a long
// run (the rates of every contract, a day's replay) never overruns the
// panel's receive buffer while it is busy. Events go before bulk datagrams
// (rates) that are still waiting; each class keeps its order.
class DatagramSender {
public:
    DatagramSender();
    ~DatagramSender();
    DatagramSender(const DatagramSender&) = delete;
    DatagramSender& operator=(const DatagramSender&) = delete;

    void setPacing(int burst, int pauseMs);
    void send(const QByteArray& datagram, unsigned short port, bool bulk = false);
    // Bulk datagrams of an ended session are no longer wanted.
    void dropBulk();
    // Waits until every queued datagram has gone (tests, shutdown).
    bool waitIdle(int timeoutMs);

private:
    struct Item {
        QByteArray bytes;
        unsigned short port;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Item> m_events;
    std::deque<Item> m_bulk;
    bool m_busy = false;
    bool m_stop = false;
    int m_burst = 10;
    int m_pauseMs = 10;
    SimSocket::Handle m_socket = SimSocket::none;
    std::thread m_thread;
};
