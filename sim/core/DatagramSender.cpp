#include "sim/core/DatagramSender.h"

#include <algorithm>
#include <chrono>
#if defined(__linux__)
#include <pthread.h>
#endif

DatagramSender::DatagramSender()
{
    // Opened before the thread starts, because run() uses the handle without a lock.
    m_socket = SimSocket::openDatagram();
    m_thread = std::thread([this] { run(); });
}

DatagramSender::~DatagramSender()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_changed.notify_all();
    }
    // The thread may be in the middle of a send, so it has to end before the socket is closed.
    if (m_thread.joinable())
        m_thread.join();
    SimSocket::closeDatagram(m_socket);
}

void DatagramSender::setPacing(int burst, int pauseMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_burst = burst > 0 ? burst : 1;
    m_pauseMs = pauseMs >= 0 ? pauseMs : 0;
}

void DatagramSender::send(const QByteArray& datagram, unsigned short port, Lane lane)
{
    if (port == 0 || datagram.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    std::deque<Item>& queue = lane == Lane::Event ? m_events : lane == Lane::Answer ? m_answers : m_bulk;
    // One datagram of the answer lane is an answer of its own, never dropped.
    if (lane == Lane::Answer)
        m_waitingAnswer = 0;
    queue.push_back(Item{datagram, port});
    m_changed.notify_all();
}

void DatagramSender::sendAnswer(const std::vector<QByteArray>& datagrams, unsigned short port)
{
    if (port == 0 || datagrams.empty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.erase(m_answers.end() - static_cast<std::ptrdiff_t>(m_waitingAnswer), m_answers.end());
    m_waitingAnswer = 0;
    for (const QByteArray& datagram : datagrams) {
        if (datagram.isEmpty())
            continue;
        m_answers.push_back(Item{datagram, port});
        ++m_waitingAnswer;
    }
    m_changed.notify_all();
}

bool DatagramSender::answerWaiting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waitingAnswer > 0;
}

void DatagramSender::setOnAnswerBegun(std::function<void()> onBegun)
{
    std::lock_guard<std::mutex> lock(m_onBegunMutex);
    m_onBegun = std::move(onBegun);
}

void DatagramSender::dropBulk()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bulk.clear();
    m_changed.notify_all();
}

bool DatagramSender::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return m_events.empty() && m_answers.empty() && m_bulk.empty() && !m_busy; });
}

void DatagramSender::run()
{
#if defined(__linux__)
    // Named, so that a thread list tells the library's work from the host's.
    pthread_setname_np(pthread_self(), "datagrams");
#endif
    using SteadyClock = std::chrono::steady_clock;
    // Events are paced on their own: a fill never waits out the pause that
    // follows a burst of a long answer, as a broker's front sends it between
    // the records of a query answer. Answers and bulk share the other pace.
    struct Pace {
        int sent = 0;
        SteadyClock::time_point until{};
        SteadyClock::time_point last{};
    };
    Pace eventPace;
    Pace queryPace;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        const SteadyClock::time_point now = SteadyClock::now();
        const bool eventReady = !m_events.empty() && now >= eventPace.until;
        const bool otherWaiting = !m_answers.empty() || !m_bulk.empty();
        const bool otherReady = otherWaiting && now >= queryPace.until;
        if (m_stop)
            return;
        if (!eventReady && !otherReady) {
            // Until something is queued, or a paused lane with datagrams may go on.
            SteadyClock::time_point wake = SteadyClock::time_point::max();
            if (!m_events.empty())
                wake = eventPace.until;
            if (otherWaiting)
                wake = std::min(wake, queryPace.until);
            const std::size_t events = m_events.size();
            const std::size_t others = m_answers.size() + m_bulk.size();
            const auto changed = [&] {
                return m_stop || m_events.size() != events || m_answers.size() + m_bulk.size() != others;
            };
            if (wake == SteadyClock::time_point::max())
                m_changed.wait(lock, changed);
            else
                m_changed.wait_until(lock, wake, changed);
            continue;
        }
        const bool event = eventReady;
        std::deque<Item>& queue = event ? m_events : !m_answers.empty() ? m_answers : m_bulk;
        Item item = std::move(queue.front());
        queue.pop_front();
        // The waiting answer has begun: it goes out whole.
        const bool begun = m_answers.size() < m_waitingAnswer;
        if (begun)
            m_waitingAnswer = 0;
        m_busy = true;
        const int burst = m_burst;
        const int pauseMs = m_pauseMs;
        lock.unlock();

        if (begun) {
            std::lock_guard<std::mutex> callback(m_onBegunMutex);
            if (m_onBegun)
                m_onBegun();
        }
        SimSocket::sendDatagramToLoopback(m_socket, item.bytes.constData(), static_cast<std::size_t>(item.bytes.size()),
                                          item.port);
        Pace& pace = event ? eventPace : queryPace;
        const SteadyClock::time_point sentAt = SteadyClock::now();
        // A lane quiet for a pause's length has given the receiver that time
        // already: a fill's few datagrams after a quiet second are a new burst.
        if (sentAt - pace.last >= std::chrono::milliseconds(pauseMs))
            pace.sent = 0;
        pace.last = sentAt;
        if (++pace.sent >= burst && pauseMs > 0) {
            pace.sent = 0;
            pace.until = sentAt + std::chrono::milliseconds(pauseMs);
        }

        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
