#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

// Who holds a local UDP port: this process, another one (with its id and name
// when the system tells them), or nobody any more.
struct UdpPortOwner {
    bool found = false; // some process's socket holds the port
    bool ours = false;  // one of this process's sockets holds it
    qint64 pid = 0;     // 0 when the holder could not be named
    QString name;
};

// Decides whether a callback datagram came from a socket of this process (the
// trading library is loaded into the panel and sends from inside it). Each
// sender port is looked up once and the answer kept; another process is to be
// reported once, however many datagrams and ports it sends from.
class CallbackSenderCheck {
public:
    using Lookup = std::function<UdpPortOwner(quint16 port)>;

    struct Verdict {
        bool accept = false;
        // Set on the first datagram dropped from this holder: say it, once.
        bool report = false;
        UdpPortOwner owner;
    };

    // Beyond this many ports remembered the cache starts again, so that a
    // sender spraying from every port cannot grow it without end.
    static constexpr int kMaxRemembered = 4096;
    // Senders said at most: a program spraying from ever new ports must not
    // flood the status bar and the log; the count of drops goes on.
    static constexpr int kMaxReports = 32;

    explicit CallbackSenderCheck(Lookup lookup);

    // Every sender accepted (a library that sends from a helper process of its own).
    void setAcceptOthers(bool acceptOthers) { m_acceptOthers = acceptOthers; }
    bool acceptsOthers() const { return m_acceptOthers; }

    Verdict check(quint16 senderPort);
    int lookups() const { return m_lookups; }

    // The line said for a dropped sender.
    static QString dropText(quint16 senderPort, const UdpPortOwner& owner);

private:
    Lookup m_lookup;
    bool m_acceptOthers = false;
    QHash<quint16, UdpPortOwner> m_known;
    QSet<qint64> m_reportedPids;
    QSet<quint16> m_reportedPorts; // holders without a name, by port
    int m_lookups = 0;
    int m_reports = 0;
};
