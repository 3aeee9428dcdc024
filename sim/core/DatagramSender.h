#pragma once

#include "sim/core/SimSocket.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Sends the trade callback datagrams to 127.0.0.1 from a thread of its own,
// in order, paced: after every burst of datagrams it pauses, so that a long
// run (the rates of every contract, a day's replay) never overruns the
// panel's receive buffer while it is busy. Events go before query answers
// that are still waiting, and both before bulk datagrams (rates); each lane
// keeps its order. Events are paced apart from the other two lanes, so an
// event never waits out the pause after a burst of an answer. A broker front does not hold a fill back until the answer
// of a query asked before it has been read out: an answer of thousands of
// position details takes seconds at this pace.
class DatagramSender {
public:
    enum class Lane { Event, Answer, Bulk };

    DatagramSender();
    ~DatagramSender();
    DatagramSender(const DatagramSender&) = delete;
    DatagramSender& operator=(const DatagramSender&) = delete;

    void setPacing(int burst, int pauseMs);
    void send(const QByteArray& datagram, unsigned short port, Lane lane = Lane::Event);
    // A whole query answer, in the answer lane. An earlier answer none of
    // whose datagrams has gone yet is dropped for it: read out at this pace it
    // would only show the panel a state that the next one replaces, and
    // answers asked for faster than they are read out would queue without end.
    void sendAnswer(const std::vector<QByteArray>& datagrams, unsigned short port);
    // Whether an answer waits that none of its datagrams has left yet.
    bool answerWaiting();
    // Called on the sender's thread when a waiting answer begins to go out;
    // once this returns with an empty function, no call is under way or comes.
    void setOnAnswerBegun(std::function<void()> onBegun);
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
    std::deque<Item> m_answers;
    // Datagrams at the end of m_answers that belong to an answer not begun.
    std::size_t m_waitingAnswer = 0;
    std::mutex m_onBegunMutex; // held while m_onBegun runs
    std::function<void()> m_onBegun;
    std::deque<Item> m_bulk;
    bool m_busy = false;
    bool m_stop = false;
    int m_burst = 10;
    int m_pauseMs = 10;
    SimSocket::Handle m_socket = SimSocket::none;
    std::thread m_thread;
};
