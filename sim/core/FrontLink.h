#pragma once

#include "sim/core/SimSocket.h"

#include <QByteArray>
#include <QJsonObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// A library's connection to the simulated front: newline-delimited JSON over
// TCP, one reader thread of its own (no Qt event loop, so it runs inside any
// host), requests answered by id, everything else an event. It reconnects by
// itself after the front goes away and runs the handshake again each time.
// Safe to use from several threads; callbacks run on the reader thread and
// must not block on call().
class FrontLink {
public:
    struct Options {
        std::string host = "127.0.0.1";
        unsigned short port = 0;
        int connectTimeoutMs = 1000;
        int reconnectMs = 1000;
    };
    using Reply = std::optional<QJsonObject>;
    using Handshake = std::function<bool(FrontLink& link)>;
    using EventHandler = std::function<void(const QJsonObject& event)>;
    using StateHandler = std::function<void(bool connected)>;
    using ReplyHandler = std::function<void(const Reply& reply)>;
    // Sees each line first, on the reader thread; true when it took the line,
    // which then goes no further.
    using LineFilter = std::function<bool(const char* line, std::size_t size)>;
    using MalformedHandler = std::function<void(const QString& problem)>;

    FrontLink(Options options, Handshake handshake, EventHandler onEvent, StateHandler onState);
    ~FrontLink();
    FrontLink(const FrontLink&) = delete;
    FrontLink& operator=(const FrontLink&) = delete;

    // Both before start(): the reader thread reads them without a lock.
    void setLineFilter(LineFilter filter) { m_filter = std::move(filter); }
    // A line that is no JSON object; it is dropped either way.
    void setMalformedHandler(MalformedHandler handler) { m_onMalformed = std::move(handler); }

    void start();
    // Closes the connection and joins the reader thread; no callback runs after.
    void stop();
    bool isConnected() const { return m_connected.load(); }

    // Sends a request and waits for its answer; nullopt when the link is down
    // or the answer does not come in time. Never from the reader thread.
    Reply call(QJsonObject request, int timeoutMs);
    // Sends a request; done (if any) runs on the reader thread with the answer,
    // or with nullopt when the link goes down first.
    bool post(QJsonObject request, ReplyHandler done = {});
    // For the handshake, on the reader thread: reads and handles lines until
    // the answer comes or the time is up.
    Reply callInHandshake(QJsonObject request, int timeoutMs);
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs);

private:
    struct Pending {
        bool done = false;
        Reply reply;
        ReplyHandler handler;
    };

    void run();
    SimSocket::Handle connectOnce();
    bool send(QJsonObject& request, const std::shared_ptr<Pending>& pending, long long* id);
    bool readSome(int timeoutMs);
    void handleLine(const QByteArray& line);
    void failPending();
    void closeSocket();

    Options m_options;
    Handshake m_handshake;
    EventHandler m_onEvent;
    StateHandler m_onState;
    LineFilter m_filter;
    MalformedHandler m_onMalformed;

    std::mutex m_mutex; // pending map, next id, stop wait
    std::condition_variable m_changed;
    std::map<long long, std::shared_ptr<Pending>> m_pending;
    long long m_nextId = 1;

    std::mutex m_writeMutex; // the socket's write side and its number
    SimSocket::Handle m_socket = SimSocket::none;

    SimSocket::Handle m_wake[2] = {SimSocket::none, SimSocket::none};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    std::thread m_thread;
    QByteArray m_buffer; // reader thread only
};
