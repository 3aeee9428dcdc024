/*
 * Keeps one TCP link to the front alive and matches JSON answers to the requests that asked for
 * them. The reader thread loops in run(): connect, handshake, read lines, then on a break close
 * the socket, fail what still waits and try again after a pause. send() stores a Pending under a
 * fresh id before it writes; handleLine() finds it by that id and wakes a caller or runs a
 * handler. m_mutex guards the pending map, m_writeMutex the socket, and the two are never held
 * together.
 */
#include "sim/core/FrontLink.h"

#include "base/JsonNumber.h"

#include <QJsonDocument>

#include <chrono>
#if defined(__linux__)
#include <pthread.h>
#endif

namespace {
// Limit for the unfinished line left in m_buffer, 8388608 bytes; a longer one makes readSome()
// give the connection up.
constexpr int kMaxLineBytes = 8 << 20;

// As QByteArray::trimmed() sees blanks.
bool isBlank(const char* line, int size)
{
    for (int i = 0; i < size; ++i) {
        const char c = line[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            return false;
    }
    return true;
}

long long msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

FrontLink::FrontLink(Options options, Handshake handshake, EventHandler onEvent, StateHandler onState)
    : m_options(std::move(options)), m_handshake(std::move(handshake)), m_onEvent(std::move(onEvent)),
      m_onState(std::move(onState))
{
    SimSocket::openWake(m_wake);
}

FrontLink::~FrontLink()
{
    stop();
    SimSocket::closeWake(m_wake);
}

void FrontLink::start()
{
    if (m_thread.joinable())
        return;
    // A poke left over from an earlier stop() would wake the new thread at once and end its first
    // wait.
    SimSocket::drain(m_wake[0]);
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void FrontLink::stop()
{
    m_stop = true;
    SimSocket::poke(m_wake[1]);
    {
        // Without this lock the notify could fall between run() testing m_stop and going to sleep,
        // and stop() would sit out the reconnect pause.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changed.notify_all();
    }
    // A callback may call stop() on the reader thread, which cannot join itself; run() then ends
    // once the callback has returned.
    if (m_thread.joinable() && std::this_thread::get_id() != m_thread.get_id())
        m_thread.join();
}

SimSocket::Handle FrontLink::connectOnce()
{
    return SimSocket::connectTcp(m_options.host, m_options.port, m_options.connectTimeoutMs, m_wake[0]);
}

void FrontLink::closeSocket()
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    if (m_socket != SimSocket::none) {
        SimSocket::shutdownAndClose(m_socket);
        m_socket = SimSocket::none;
    }
}

void FrontLink::run()
{
#if defined(__linux__)
    // Named, so that a thread list tells the library's work from the host's.
    pthread_setname_np(pthread_self(), "front-link");
#endif
    while (!m_stop) {
        const SimSocket::Handle fd = connectOnce();
        if (fd != SimSocket::none) {
            {
                std::lock_guard<std::mutex> lock(m_writeMutex);
                m_socket = fd;
            }
            // Half a line from the last connection must not be joined to the first line of this
            // one.
            m_buffer.clear();
            // Set before the handshake, because send() refuses requests while it is false.
            m_connected = true;
            if (m_onState)
                m_onState(true);
            bool up = m_handshake ? m_handshake(*this) : true;
            while (up && !m_stop)
                up = readSome(-1);
            // Closed before failPending(): a request entered after that finds no socket, and
            // send() takes it out again itself, so none stays behind.
            closeSocket();
            m_connected = false;
            failPending();
            if (m_onState)
                m_onState(false);
        }
        if (m_stop)
            break;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(m_options.reconnectMs), [this] { return m_stop.load(); });
    }
}

// True means the link can go on, even if nothing was read; false makes run() drop the connection.
bool FrontLink::readSome(int timeoutMs)
{
    SimSocket::Handle fd;
    {
        // Only the handle is copied under the lock; waiting with it held would block senders. The
        // copy stays valid because only this thread closes the socket.
        std::lock_guard<std::mutex> lock(m_writeMutex);
        fd = m_socket;
    }
    if (fd == SimSocket::none)
        return false;
    switch (SimSocket::waitReadable(fd, m_wake[0], timeoutMs)) {
    case SimSocket::Wait::Interrupted:
    case SimSocket::Wait::TimedOut:
        return true;
    case SimSocket::Wait::Woken:
    case SimSocket::Wait::Failed:
        return false;
    case SimSocket::Wait::Readable:
        break;
    }
    char chunk[65536];
    const long got = SimSocket::receive(fd, chunk, sizeof chunk);
    if (got <= 0)
        return got == -2;
    m_buffer.append(chunk, static_cast<int>(got));
    // Lines are walked by offset and cut off once at the end: of the 10 bytes {a}\n{b}\n{c, start
    // ends at 8 and {c waits for the next read.
    int start = 0;
    for (;;) {
        const int newline = m_buffer.indexOf('\n', start);
        if (newline < 0)
            break;
        const char* line = m_buffer.constData() + start;
        const int size = newline - start;
        start = newline + 1;
        // Looked at in place: a copy of every line is most of a tick's cost.
        if (isBlank(line, size) || (m_filter && m_filter(line, static_cast<std::size_t>(size))))
            continue;
        handleLine(QByteArray(line, size));
    }
    m_buffer.remove(0, start);
    return m_buffer.size() <= kMaxLineBytes;
}

void FrontLink::handleLine(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (!document.isObject()) {
        if (m_onMalformed)
            m_onMalformed(error.error != QJsonParseError::NoError
                              ? QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset)
                              : QStringLiteral("not a JSON object"));
        return;
    }
    const QJsonObject message = document.object();
    const QJsonValue id = message.value(QStringLiteral("id"));
    if (!id.isDouble()) {
        if (m_onEvent)
            m_onEvent(message);
        return;
    }
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Ids go out as doubles, exact up to 2^53. The fallback -1 matches nothing, as m_nextId
        // counts up from 1.
        auto found = m_pending.find(jsonWholeNumber(id, -(qint64(1) << 53), qint64(1) << 53).value_or(-1));
        if (found == m_pending.end())
            return; // an answer that came after its caller gave up
        pending = found->second;
        // Taken out under the lock, so a second answer with the same id finds nothing and is
        // ignored.
        m_pending.erase(found);
        pending->done = true;
        pending->reply = message;
        m_changed.notify_all();
    }
    // Run without m_mutex, so the handler may call post(), which locks it.
    if (pending->handler)
        pending->handler(pending->reply);
}

void FrontLink::failPending()
{
    std::map<long long, std::shared_ptr<Pending>> failed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        failed.swap(m_pending);
        // done without a reply is how call() learns that the link went down.
        for (auto& entry : failed)
            entry.second->done = true;
        m_changed.notify_all();
    }
    for (auto& entry : failed) {
        if (entry.second->handler)
            entry.second->handler(std::nullopt);
    }
}

bool FrontLink::send(QJsonObject& request, const std::shared_ptr<Pending>& pending, long long* id)
{
    if (!m_connected)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *id = m_nextId++;
        // Entered before the write, since the answer may arrive before sendSome() returns.
        m_pending[*id] = pending;
    }
    request.insert(QStringLiteral("id"), static_cast<double>(*id));
    QByteArray bytes = QJsonDocument(request).toJson(QJsonDocument::Compact);
    bytes.append('\n');
    bool written = false;
    {
        // Held for the whole line, so requests from two threads cannot mix their bytes.
        std::lock_guard<std::mutex> lock(m_writeMutex);
        if (m_socket != SimSocket::none) {
            const char* data = bytes.constData();
            std::size_t left = static_cast<std::size_t>(bytes.size());
            written = true;
            while (left > 0) {
                const long n = SimSocket::sendSome(m_socket, data, left);
                if (n == -2)
                    continue;
                if (n <= 0) {
                    written = false;
                    break;
                }
                data += n;
                left -= static_cast<std::size_t>(n);
            }
        }
    }
    if (!written) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.erase(*id);
        return false;
    }
    return true;
}

FrontLink::Reply FrontLink::call(QJsonObject request, int timeoutMs)
{
    auto pending = std::make_shared<Pending>();
    long long id = 0;
    if (!send(request, pending, &id))
        return std::nullopt;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return pending->done || m_stop.load(); })) {
        m_pending.erase(id);
        return std::nullopt;
    }
    if (!pending->done) {
        m_pending.erase(id);
        return std::nullopt;
    }
    return pending->reply;
}

bool FrontLink::post(QJsonObject request, ReplyHandler done)
{
    auto pending = std::make_shared<Pending>();
    // Set before send(), as the answer can be handled on the reader thread before send() returns.
    pending->handler = std::move(done);
    long long id = 0;
    return send(request, pending, &id);
}

bool FrontLink::pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        // The time is one budget for all reads: 1200 of 3000 ms gone leaves 1800 for the next
        // wait.
        const long long left = timeoutMs - msSince(start);
        if (left <= 0 || m_stop)
            return false;
        if (!readSome(static_cast<int>(left)))
            return false;
    }
    return true;
}

FrontLink::Reply FrontLink::callInHandshake(QJsonObject request, int timeoutMs)
{
    auto pending = std::make_shared<Pending>();
    long long id = 0;
    if (!send(request, pending, &id))
        return std::nullopt;
    const bool answered = pumpUntil(
        [&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            return pending->done;
        },
        timeoutMs);
    if (!answered) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.erase(id);
        return std::nullopt;
    }
    // Read without the lock: handleLine() filled it on this same thread.
    return pending->reply;
}
