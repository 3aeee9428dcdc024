/*
 * Turns the bytes that clients send into broker and market calls and sends the results back.
 * onReadyRead cuts each socket's bytes into lines, handleLine answers one request through the
 * control, trade or market-data handler, and dispatchEvents then passes on the events the broker
 * queued. Two timers drive the rest: stepMarket moves prices, and onHousekeeping covers the day
 * roll and delayed saves. State changes only set m_dirty or m_marketDirty, and saveIfDirty writes
 * the file at the end of a turn. start() has to succeed before requests arrive, because the
 * handlers use m_broker and m_market without a null check.
 */
#include "sim/front/SimFront.h"

#include "base/Clock.h"
#include "sim/core/BrokerStateFile.h"
#include "sim/core/SimJson.h"
#include "sim/core/TickEventWriter.h"
#include "sim/core/TradingDay.h"
#include "sim/front/FrontClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTcpSocket>

#include <QDebug>

#include <vector>

namespace {
// 1,048,576 bytes. The limit is tested against buffered bytes that hold no newline yet, so it
// bounds what an unfinished line can make the front keep.
constexpr int kMaxLineBytes = 1 << 20;
// Reported at login and stamped on each order, where it goes together with the session id.
constexpr int kFrontId = 1;
// About the length of one tick event line.
constexpr int kTickLineBytes = 720;

// Carries no id: handleLine copies the request's id into whatever reply a handler returns.
QJsonObject errorReply(const QString& text)
{
    QJsonObject reply;
    reply.insert(QStringLiteral("ok"), false);
    reply.insert(QStringLiteral("error"), text);
    return reply;
}

QJsonObject okReply()
{
    QJsonObject reply;
    reply.insert(QStringLiteral("ok"), true);
    return reply;
}

// Accepts 1 to 32 characters of ASCII letters, digits, '_', '-' and '.'. isLetterOrNumber alone
// would also accept letters such as 'é', so the 0x7f test is what keeps the id ASCII: "user_01"
// passes, "usér" does not.
bool isValidUserId(const QString& userId)
{
    if (userId.isEmpty() || userId.size() > 32)
        return false;
    for (QChar c : userId) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')) ||
            c.unicode() > 0x7f)
            return false;
    }
    return true;
}
} // namespace

// Only wires the signals. Nothing listens or ticks until start(), so the slots do not run before
// the market and broker exist. The flag given to onNewConnection is how a connection learns which
// protocol it speaks.
SimFront::SimFront(SimFrontOptions options, QObject* parent) : QObject(parent), m_options(std::move(options))
{
    connect(&m_tradeServer, &QTcpServer::newConnection, this, [this] { onNewConnection(&m_tradeServer, true); });
    connect(&m_marketDataServer, &QTcpServer::newConnection, this,
            [this] { onNewConnection(&m_marketDataServer, false); });
    connect(&m_marketTimer, &QTimer::timeout, this, &SimFront::stepMarket);
    connect(&m_housekeeping, &QTimer::timeout, this, &SimFront::onHousekeeping);
}

SimFront::~SimFront()
{
    // Runs first, while broker and market are whole; it does nothing if start() never got as far
    // as creating a broker.
    saveNow();
    // The sockets are children of the servers, which are destroyed after the
    // connection list: closed later, their disconnected signals would reach
    // a list that is gone. Close them while it is still here.
    const QList<QTcpSocket*> sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket* socket : sockets) {
        // Cuts the lambdas connected in onNewConnection. Otherwise deleting a connected socket
        // could run onDisconnected, which calls deleteLater on the object being destroyed.
        socket->disconnect(this);
        delete socket;
    }
}

// Builds in order of dependency: the market points at the contracts, the broker at both, and the
// saved state is loaded into the finished pair. Returns false at the first step that fails, with
// the reason in error. The ports open last, so a client can't reach a half-built front.
bool SimFront::start(QString* error)
{
    if (!m_contracts.load(m_options.contractsPath, error))
        return false;
    m_market = std::make_unique<SimMarket>(&m_contracts, m_options.seed, m_options.maxLevelVolume);
    m_broker = std::make_unique<SimBroker>(&m_contracts, m_market.get(), m_options.startingBalance);
    if (!BrokerStateFile::load(m_options.statePath, m_broker.get(), m_market.get(), error))
        return false;
    // A broker still without a day after loading gets its first one here. The result is ignored,
    // so this is not announced as a roll.
    if (m_broker->tradingDay().isEmpty())
        m_broker->rollTo(TradingDay::of(Clock::now()), Clock::now());
    // Brings a state saved on an earlier day up to today before the first client can log in.
    checkTradingDay();
    if (!m_tradeServer.listen(QHostAddress::LocalHost, m_options.tradePort)) {
        if (error)
            *error = QStringLiteral("cannot listen on trade port %1: %2")
                         .arg(m_options.tradePort)
                         .arg(m_tradeServer.errorString());
        return false;
    }
    if (!m_marketDataServer.listen(QHostAddress::LocalHost, m_options.marketDataPort)) {
        if (error)
            *error = QStringLiteral("cannot listen on market-data port %1: %2")
                         .arg(m_options.marketDataPort)
                         .arg(m_marketDataServer.errorString());
        return false;
    }
    // With tickMs 0 this timer stays off, and prices move through control requests or a direct
    // call of stepMarket.
    if (m_options.tickMs > 0)
        m_marketTimer.start(m_options.tickMs);
    // Runs whatever tickMs is, so the day also rolls on a front whose market stands still and
    // whose clients are silent.
    m_housekeeping.start(1000);
    // Forces a first write, so a state file is attempted even if no client ever connects.
    m_dirty = true;
    saveIfDirty();
    return true;
}

void SimFront::saveNow()
{
    // start() creates the market before the broker, so a broker that exists means that m_market
    // can be dereferenced below as well.
    if (!m_broker)
        return;
    QString error;
    if (!BrokerStateFile::save(m_options.statePath, *m_broker, *m_market, &error))
        qWarning().noquote() << "korvelSimFront: cannot save state:" << error;
    m_dirty = false;
    m_marketDirty = false;
}

// Lets several changes share one write: handlers set m_dirty, and the outer callers come here once
// they are through.
void SimFront::saveIfDirty()
{
    if (m_dirty)
        saveNow();
}

void SimFront::onNewConnection(QTcpServer* server, bool trade)
{
    // One signal can stand for several waiting clients, so the queue is drained.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        Connection connection;
        connection.socket = socket;
        connection.trade = trade;
        // Inserted before the signals are connected, because both handlers look the connection up
        // by its socket. The lambdas capture the socket and not the Connection, whose entry may be
        // gone by the time they run.
        m_connections.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
    }
}

// The socket emits this signal from inside its own code, possibly under a flush or abort called
// here, so it must not be deleted until control is back in the event loop.
void SimFront::onDisconnected(QTcpSocket* socket)
{
    m_connections.remove(socket);
    socket->deleteLater();
}

// A read may end in the middle of a line or hold several. With "A\nB\nC" buffered, A and B are
// handled now and C stays in the buffer until its newline arrives.
void SimFront::onReadyRead(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer.append(socket->readAll());
    for (;;) {
        // Looked up again on each pass: handling the previous line writes and flushes sockets,
        // which can end this connection and remove its entry.
        it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
        const int newline = it->buffer.indexOf('\n');
        if (newline < 0) {
            if (it->buffer.size() > kMaxLineBytes) {
                qWarning() << "korvelSimFront: line too long, closing the connection";
                // Closes without waiting for pending output. The disconnected signal may remove
                // the entry at once, so the iterator is not touched after this.
                socket->abort();
            }
            break;
        }
        // Copied out before the buffer is cut. Trimming also drops the '\r' of a client that ends
        // lines with "\r\n"; a blank line gets no reply.
        const QByteArray line = it->buffer.left(newline).trimmed();
        it->buffer.remove(0, newline + 1);
        if (!line.isEmpty()) {
            handleLine(*it, line);
            // Events of this request go out before the next request is read,
            // so a login on the same batch never sees them twice.
            dispatchEvents();
        }
    }
    // After the loop, so that ten orders arriving in one read normally cost one write of the state
    // file and not ten.
    saveIfDirty();
}

// Drops the message if the socket is no longer connected. Compact JSON escapes newlines inside
// strings, so the one added here is the only one and marks the end of the message. The write is
// only queued; callers in a hurry flush.
void SimFront::send(QTcpSocket* socket, const QJsonObject& message)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\n');
    socket->write(bytes);
}

// The order of output matters to clients: what login replays goes out first, then the reply, then
// the quotes of newly subscribed contracts. Events caused by the request follow when onReadyRead
// calls dispatchEvents.
void SimFront::handleLine(Connection& connection, const QByteArray& line)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    // Valid JSON that is not an object, such as [1], is refused here too. This reply has no id, as
    // there is no object to take one from.
    if (!document.isObject()) {
        QJsonObject reply = errorReply(QStringLiteral("bad request: %1").arg(parseError.errorString()));
        send(connection.socket, reply);
        return;
    }
    const QJsonObject request = document.object();
    const QString op = request.value(QStringLiteral("op")).toString();
    // The request must run on the current day even if housekeeping has not come round yet. With
    // rollLogout this call may end the very session that is asking, and its trade request is then
    // answered as not logged in.
    checkTradingDay();
    bool handled = false;
    // Tried before the connection's own protocol, so control requests work on both ports and
    // without a login.
    QJsonObject reply = handleControl(op, request, &handled);
    if (!handled)
        reply = connection.trade ? handleTrade(connection, op, request) : handleMarketData(connection, op, request);
    // Echoed as it came, whatever its JSON type, so a client can match replies to requests.
    if (request.contains(QStringLiteral("id")))
        reply.insert(QStringLiteral("id"), request.value(QStringLiteral("id")));
    send(connection.socket, reply);
    // Taken and cleared before publishing, so that the next request starts with an empty list.
    // subscribe fills it because the reply does not exist yet at that point.
    const QStringList snapshots = m_snapshotsAfterReply;
    m_snapshotsAfterReply.clear();
    if (!snapshots.isEmpty())
        publishTicks(snapshots, connection.socket);
}

// Sets handled for every op that starts with "control.", including refused and unknown ones, so
// that none of them falls through to the trade or market-data handler.
QJsonObject SimFront::handleControl(const QString& op, const QJsonObject& request, bool* handled)
{
    *handled = false;
    if (!op.startsWith(QLatin1String("control.")))
        return QJsonObject();
    *handled = true;
    if (!m_options.control)
        return errorReply(QStringLiteral("control requests are not enabled"));
    const QDateTime now = Clock::now();
    if (op == QLatin1String("control.setPrice")) {
        const QString instrument = request.value(QStringLiteral("instrument")).toString();
        if (!m_market->setPrice(instrument, request.value(QStringLiteral("price")).toDouble(),
                                request.value(QStringLiteral("levelVolume")).toInt(10), now))
            return errorReply(QStringLiteral("unknown contract or bad price"));
        // Told after the price has changed, so the broker judges its orders by the new quote.
        m_broker->onMarketMoved(instrument, now);
        publishTick(instrument);
        m_dirty = true;
        QJsonObject reply = okReply();
        // The tick is also put in the reply, so a caller on the trade port sees the result without
        // a subscription.
        reply.insert(QStringLiteral("tick"), m_market->tickJson(instrument, m_broker->tradingDay()));
        return reply;
    }
    if (op == QLatin1String("control.step")) {
        const QString instrument = request.value(QStringLiteral("instrument")).toString();
        // A missing, zero or negative count becomes one step.
        const int count = std::max(1, request.value(QStringLiteral("count")).toInt(1));
        for (int i = 0; i < count; ++i) {
            if (!m_market->step(instrument, now))
                return errorReply(QStringLiteral("unknown contract"));
            // Inside the loop, so the broker sees each price on the way: with count 5 an order may
            // react to the third step even if the fifth has moved back.
            m_broker->onMarketMoved(instrument, now);
            publishTick(instrument);
        }
        m_dirty = true;
        QJsonObject reply = okReply();
        reply.insert(QStringLiteral("tick"), m_market->tickJson(instrument, m_broker->tradingDay()));
        return reply;
    }
    if (op == QLatin1String("control.setClock")) {
        // A time that can't be read leaves the clock as it was.
        const QDateTime moment = QDateTime::fromString(request.value(QStringLiteral("now")).toString(), Qt::ISODate);
        if (!moment.isValid())
            return errorReply(QStringLiteral("bad time, expected yyyy-MM-ddThh:mm:ss"));
        FrontClock::setNow(moment);
        // Rolls at once, so the reply names the resulting day: by TradingDay's rule, 21:00 on a
        // Friday belongs to Monday.
        checkTradingDay();
        QJsonObject reply = okReply();
        reply.insert(QStringLiteral("tradingDay"), m_broker->tradingDay());
        return reply;
    }
    if (op == QLatin1String("control.stats")) {
        int trade = 0;
        int marketData = 0;
        int loggedIn = 0;
        for (const Connection& c : qAsConst(m_connections)) {
            (c.trade ? trade : marketData) += 1;
            // Logged-in market-data connections are left out. Right after a roll with rollLogout
            // the session count can be below the connection count, as sessions end at once and
            // their sockets close later.
            loggedIn += c.trade && c.loggedIn ? 1 : 0;
        }
        QJsonObject reply = okReply();
        // The asking connection is one of the trade connections.
        reply.insert(QStringLiteral("tradeConnections"), trade);
        reply.insert(QStringLiteral("tradeSessions"), loggedIn);
        reply.insert(QStringLiteral("marketDataConnections"), marketData);
        reply.insert(QStringLiteral("tradingDay"), m_broker->tradingDay());
        return reply;
    }
    if (op == QLatin1String("control.account")) {
        const QString userId = request.value(QStringLiteral("userId")).toString();
        if (!m_broker->hasAccount(userId))
            return errorReply(QStringLiteral("no such account"));
        QJsonObject reply = okReply();
        reply.insert(QStringLiteral("account"), m_broker->accountJson(userId));
        reply.insert(QStringLiteral("details"), m_broker->positionDetailsJson(userId));
        QJsonArray orders;
        for (const SimOrder& order : m_broker->orders(userId))
            orders.append(SimJson::fromOrder(order));
        reply.insert(QStringLiteral("orders"), orders);
        return reply;
    }
    if (op == QLatin1String("control.insert") || op == QLatin1String("control.cancel")) {
        // What the broker does for an account while none of its sessions is
        // there (tests of a panel that comes back): an order or a cancel in
        // its name, with the events it causes kept for the next login.
        const QString userId = request.value(QStringLiteral("userId")).toString();
        if (!m_broker->hasAccount(userId))
            return errorReply(QStringLiteral("no such account"));
        Connection onBehalf;
        onBehalf.userId = userId;
        onBehalf.loggedIn = true;
        // Strips the prefix: "control.insert" is run as "insert".
        return handleTrade(onBehalf, op.mid(int(qstrlen("control."))), request);
    }
    return errorReply(QStringLiteral("unknown control request %1").arg(op));
}

// Sends the replay marker and the missed events itself, and returns the reply for handleLine to
// send behind them. A connection may log in again and then gets a new session id.
QJsonObject SimFront::login(Connection& connection, const QJsonObject& request)
{
    const QString userId = request.value(QStringLiteral("userId")).toString().trimmed();
    if (!isValidUserId(userId))
        return errorReply(QStringLiteral("用户代码无效"));
    // The first login of a user creates the account, which has to reach the state file even if no
    // order follows.
    if (!m_broker->hasAccount(userId)) {
        m_broker->ensureAccount(userId);
        m_dirty = true;
    }
    connection.userId = userId;
    connection.sessionId = m_nextSessionId++;
    // Private flow: a session that knows the day resumes after what it saw,
    // any other gets the whole day again.
    const int lastSeq = m_broker->lastSeq(userId);
    // With lastSeq 12 and the current day, resumeFrom 9 continues from 9. A value of 15 or -1, a
    // missing one, or another trading day gives 0, the whole day.
    int from = request.value(QStringLiteral("resumeFrom")).toInt(0);
    if (request.value(QStringLiteral("tradingDay")).toString() != m_broker->tradingDay() || from < 0 || from > lastSeq)
        from = 0;
    // Goes first because from may differ from what was asked: a client that sent 9 and reads 0
    // knows that the day is starting over.
    QJsonObject marker;
    marker.insert(QStringLiteral("event"), QStringLiteral("replay"));
    marker.insert(QStringLiteral("tradingDay"), m_broker->tradingDay());
    marker.insert(QStringLiteral("from"), from);
    send(connection.socket, marker);
    for (const QJsonValue& event : m_broker->eventsSince(userId, from))
        send(connection.socket, event.toObject());
    // Set after the replay, since dispatchEvents writes live events to logged-in sessions and
    // these belong behind the replayed ones.
    connection.loggedIn = true;
    QJsonObject reply = okReply();
    reply.insert(QStringLiteral("tradingDay"), m_broker->tradingDay());
    reply.insert(QStringLiteral("frontId"), kFrontId);
    reply.insert(QStringLiteral("sessionId"), connection.sessionId);
    reply.insert(QStringLiteral("maxOrderRef"), m_broker->maxOrderRef(userId));
    reply.insert(QStringLiteral("lastSeq"), lastSeq);
    return reply;
}

QJsonObject SimFront::insert(Connection& connection, const QJsonObject& request)
{
    SimOrderRequest order;
    // User, front and session are taken from the connection and not from the request, so an order
    // names the session that really placed it.
    order.userId = connection.userId;
    order.instrument = request.value(QStringLiteral("instrument")).toString().trimmed();
    order.direction = SimJson::codeOf(request.value(QStringLiteral("direction")), '?');
    order.offset = SimJson::codeOf(request.value(QStringLiteral("offset")), '?');
    order.hedge = SimJson::codeOf(request.value(QStringLiteral("hedge")), '?');
    order.price = request.value(QStringLiteral("price")).toDouble();
    order.volume = request.value(QStringLiteral("volume")).toInt();
    order.orderRef = request.value(QStringLiteral("orderRef")).toString();
    order.priceType = SimJson::priceTypeOf(request.value(QStringLiteral("priceType")).toString());
    bool validTif = true;
    order.timeInForce = SimJson::timeInForceOf(request.value(QStringLiteral("timeInForce")).toString(), &validTif);
    order.frontId = kFrontId;
    order.sessionId = connection.sessionId;
    QJsonObject reply;
    // The one field refused here; the other values go to insertOrder for judgement. The reply
    // carries a code as the broker's own refusals do, so clients can treat both alike.
    if (!validTif) {
        reply = errorReply(QStringLiteral("报单有效期类型无效"));
        reply.insert(QStringLiteral("code"), SimBroker::InvalidOrder);
        return reply;
    }
    const SimInsertResult result = m_broker->insertOrder(order, Clock::now());
    reply.insert(QStringLiteral("ok"), result.code == SimBroker::Accepted);
    reply.insert(QStringLiteral("code"), result.code);
    if (result.code == SimBroker::Accepted) {
        reply.insert(QStringLiteral("orderSysId"), QString::number(result.orderSysId));
        reply.insert(QStringLiteral("orderRef"), result.orderRef);
        m_dirty = true;
    } else {
        reply.insert(QStringLiteral("error"), result.error);
    }
    // Added to refusals as well, as long as the contract is in the list.
    if (const SimContract* contract = m_contracts.find(order.instrument))
        reply.insert(QStringLiteral("exchange"), contract->exchange);
    return reply;
}

QJsonObject SimFront::handleTrade(Connection& connection, const QString& op, const QJsonObject& request)
{
    if (op == QLatin1String("login"))
        return login(connection, request);
    if (!connection.loggedIn)
        return errorReply(QStringLiteral("未登录"));
    const QString& userId = connection.userId;
    if (op == QLatin1String("account")) {
        QJsonObject reply = okReply();
        reply.insert(QStringLiteral("account"), m_broker->accountJson(userId));
        return reply;
    }
    if (op == QLatin1String("positionDetails")) {
        QJsonObject reply = okReply();
        reply.insert(QStringLiteral("details"), m_broker->positionDetailsJson(userId));
        return reply;
    }
    if (op == QLatin1String("orders")) {
        QJsonArray orders;
        for (const SimOrder& order : m_broker->orders(userId))
            orders.append(SimJson::fromOrder(order));
        QJsonObject reply = okReply();
        reply.insert(QStringLiteral("orders"), orders);
        return reply;
    }
    if (op == QLatin1String("rates")) {
        QStringList wanted;
        const QJsonValue list = request.value(QStringLiteral("instruments"));
        // A missing or non-array list asks for every contract, while an empty array gets an empty
        // answer. Unknown codes are skipped without an error.
        if (list.isArray()) {
            for (const QJsonValue& v : list.toArray())
                wanted.append(v.toString());
        } else {
            wanted = m_contracts.codes();
        }
        QJsonArray rates;
        for (const QString& instrument : qAsConst(wanted)) {
            if (m_contracts.find(instrument))
                rates.append(m_broker->ratesJson(instrument));
        }
        QJsonObject reply = okReply();
        reply.insert(QStringLiteral("rates"), rates);
        return reply;
    }
    if (op == QLatin1String("insert"))
        return insert(connection, request);
    if (op == QLatin1String("cancel")) {
        const SimCancelResult result =
            m_broker->cancelOrder(userId, request.value(QStringLiteral("exchange")).toString(),
                                  request.value(QStringLiteral("instrument")).toString(),
                                  request.value(QStringLiteral("orderSysId")).toString(), Clock::now());
        QJsonObject reply = result.ok ? okReply() : errorReply(result.error);
        // Separate from ok: a cancel that fails on an order the broker did find still returns that
        // order, so the client can see its state.
        if (result.found)
            reply.insert(QStringLiteral("order"), SimJson::fromOrder(result.order));
        if (result.ok)
            m_dirty = true;
        return reply;
    }
    return errorReply(QStringLiteral("unknown request %1").arg(op));
}

// With A and B subscribed, a request for B, C, C yields B, C. Replacing leaves B, C and drops A;
// adding leaves A, B, C. Either way only C is new and gets a snapshot, while B waits for its next
// tick.
QStringList SimFront::subscribe(Connection& connection, const QJsonArray& instruments, bool replace,
                                QStringList* unknown)
{
    QStringList wanted;
    QSet<QString> wantedSet;
    for (const QJsonValue& v : instruments) {
        const QString code = v.toString().trimmed();
        if (code.isEmpty())
            continue;
        if (!m_market->isKnown(code)) {
            unknown->append(code);
            continue;
        }
        // The set drops repeats and the list keeps the order of the request.
        if (!wantedSet.contains(code)) {
            wantedSet.insert(code);
            wanted.append(code);
        }
    }
    QStringList added;
    if (replace) {
        // Compared with the old set, so this must come before the assignments below.
        for (const QString& code : qAsConst(wanted)) {
            if (!connection.subscribed.contains(code))
                added.append(code);
        }
        // List and set must hold the same codes: stepMarket walks the list to decide what moves,
        // and publishTicks asks the set who gets a tick.
        connection.subscriptions = wanted;
        connection.subscribed = wantedSet;
    } else {
        for (const QString& code : qAsConst(wanted)) {
            if (!connection.subscribed.contains(code)) {
                connection.subscriptions.append(code);
                connection.subscribed.insert(code);
                added.append(code);
            }
        }
    }
    // A new subscriber sees the current quote at once (right after the
    // reply), not a market step later.
    m_snapshotsAfterReply += added;
    return wanted;
}

// Login here takes no user and replays nothing, as ticks belong to no account.
QJsonObject SimFront::handleMarketData(Connection& connection, const QString& op, const QJsonObject& request)
{
    if (op == QLatin1String("login")) {
        connection.loggedIn = true;
        QJsonObject reply = okReply();
        reply.insert(QStringLiteral("tradingDay"), m_broker->tradingDay());
        return reply;
    }
    if (!connection.loggedIn)
        return errorReply(QStringLiteral("未登录"));
    if (op == QLatin1String("subscribe") || op == QLatin1String("setSubscriptions")) {
        QStringList unknown;
        // Anything but an array reads as an empty one; with setSubscriptions that clears all
        // subscriptions.
        const QStringList known = subscribe(connection, request.value(QStringLiteral("instruments")).toArray(),
                                            op == QLatin1String("setSubscriptions"), &unknown);
        QJsonObject reply = okReply();
        // The request's own contracts, not the connection's whole list: a
        // library subscribing a saved list one contract at a time would
        // otherwise get the list again with every reply, its square in all.
        reply.insert(QStringLiteral("instruments"), QJsonArray::fromStringList(known));
        reply.insert(QStringLiteral("unknown"), QJsonArray::fromStringList(unknown));
        return reply;
    }
    return errorReply(QStringLiteral("unknown request %1").arg(op));
}

// Takes the broker's queued events and writes each to all logged-in trade sessions of its user, in
// the broker's order. An event whose user has no session is written to nobody here; login reads
// missed events from the broker.
void SimFront::dispatchEvents()
{
    const QVector<SimEvent> events = m_broker->takeEvents();
    if (events.isEmpty())
        return;
    // Set even when nobody is connected to receive the events, because they stand for changes that
    // must be saved.
    m_dirty = true;
    QSet<QTcpSocket*> written;
    for (const SimEvent& event : events) {
        for (const Connection& c : qAsConst(m_connections)) {
            if (c.trade && c.loggedIn && c.userId == event.userId) {
                send(c.socket, event.body);
                written.insert(c.socket);
            }
        }
    }
    // Out now, as a broker's front sends a fill: not after the state file that
    // this turn of the event loop saves next (a day's account takes tens of
    // milliseconds to write).
    for (QTcpSocket* socket : qAsConst(written))
        socket->flush();
}

void SimFront::endTradeSessions()
{
    int ended = 0;
    for (Connection& c : m_connections) {
        if (!c.trade || !c.loggedIn)
            continue;
        // Takes effect at once, so the dispatchEvents that follows the roll skips these sessions
        // although their sockets are still open. Trade connections that never logged in are left
        // alone.
        c.loggedIn = false;
        ++ended;
        // Closed from the event loop: the request being handled may be this
        // session's own, and its connection must outlive the handling.
        QTcpSocket* socket = c.socket;
        // The socket is also the context object, so the call is dropped if the socket is deleted
        // first. disconnectFromHost lets bytes already written go out, including the reply to a
        // request now being handled.
        QMetaObject::invokeMethod(
            socket, [socket] { socket->disconnectFromHost(); }, Qt::QueuedConnection);
    }
    qInfo().noquote() << "korvelSimFront: trade sessions ended at the roll:" << ended;
}

void SimFront::publishTick(const QString& instrument)
{
    publishTicks(QStringList{instrument});
}

void SimFront::publishTicks(const QStringList& instruments, QTcpSocket* only)
{
    // Each tick is written once, whatever the number of subscribers, and
    // each connection takes the whole batch in one write.
    struct Batch {
        QTcpSocket* socket;
        const QSet<QString>* subscribed; // null: every tick of the list
        QByteArray bytes;
    };
    std::vector<Batch> batches;
    // The batches keep pointers into the connection table. They are last used while the lines are
    // built, before the writes and flushes below, which may remove entries.
    for (const Connection& c : qAsConst(m_connections)) {
        if (c.trade || c.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        // A snapshot for one socket ignores its subscriptions, since the list already holds just
        // the codes it added. In a general publish, connections without subscriptions are left out
        // early.
        if (only ? c.socket == only : !c.subscribed.isEmpty())
            batches.push_back(Batch{c.socket, only ? nullptr : &c.subscribed, QByteArray()});
    }
    if (batches.empty())
        return;
    // For 300 contracts this reserves 216,000 bytes, which avoids repeated growth while lines are
    // appended.
    for (Batch& batch : batches)
        batch.bytes.reserve(instruments.size() * kTickLineBytes);
    const QString tradingDay = m_broker->tradingDay();
    QByteArray line;
    for (const QString& instrument : instruments) {
        line.resize(0);
        for (Batch& batch : batches) {
            if (batch.subscribed && !batch.subscribed->contains(instrument))
                continue;
            // An empty line means that this contract has not been written yet. The first
            // subscriber triggers the work and later ones reuse it, so a contract that moved only
            // for its resting orders costs nothing here.
            if (line.isEmpty()) {
                const SimQuote* quote = m_market->quote(instrument);
                if (!quote)
                    break;
                TickEventWriter::append(line, *quote, tradingDay);
            }
            batch.bytes.append(line);
        }
    }
    for (Batch& batch : batches) {
        // None of this connection's contracts was in the list.
        if (batch.bytes.isEmpty())
            continue;
        batch.socket->write(batch.bytes);
        // Out now, not after whatever else this turn of the event loop does
        // (a state file to save): the ticks carry the step's instant.
        batch.socket->flush();
    }
}

void SimFront::stepMarket()
{
    checkTradingDay();
    // Resting orders and subscriptions are merged without repeats. A contract watched by three
    // clients would otherwise move three times in one step.
    QStringList moving = m_broker->instrumentsWithRestingOrders();
    QSet<QString> seen(moving.cbegin(), moving.cend());
    for (const Connection& c : qAsConst(m_connections)) {
        for (const QString& code : c.subscriptions) {
            if (!seen.contains(code)) {
                seen.insert(code);
                moving.append(code);
            }
        }
    }
    // One instant for the whole step, so its contracts share the same time.
    const QDateTime now = Clock::now();
    for (const QString& code : qAsConst(moving)) {
        m_market->step(code, now);
        m_broker->onMarketMoved(code, now);
    }
    // Before dispatchEvents, so the price that caused a fill is written ahead of the fill itself.
    publishTicks(moving);
    if (!moving.isEmpty())
        m_marketDirty = true;
    dispatchEvents();
    saveIfDirty();
}

// Prices that moved without any order event are saved on every fifth pass that finds them unsaved,
// about every five seconds at this timer's rate. The counter stands still while there is nothing
// to save.
void SimFront::onHousekeeping()
{
    checkTradingDay();
    // Prices alone are saved now and then; orders and trades at once.
    if (m_marketDirty && ++m_housekeepingTicks % 5 == 0)
        m_dirty = true;
    // Has to precede the save, because waiting events set m_dirty.
    dispatchEvents();
    saveIfDirty();
}

// Called from start, each parsed request, each step and housekeeping, so whichever comes first
// after the boundary performs the roll. On other calls rollTo returns false and nothing more
// happens.
void SimFront::checkTradingDay()
{
    const QDateTime now = Clock::now();
    if (!m_broker->rollTo(TradingDay::of(now), now))
        return;
    qInfo().noquote() << "korvelSimFront: new trading day" << m_broker->tradingDay();
    m_dirty = true;
    // Ended before the roll's events go out: the sessions learn of the new day
    // only from their next login, and the expired orders from its queries.
    if (m_options.rollLogout)
        endTradeSessions();
    dispatchEvents();
    // Subscribed contracts get a tick at the roll even though no price has moved, so that clients
    // see the new trading day without waiting for a step.
    QStringList subscribed;
    for (const Connection& c : qAsConst(m_connections)) {
        for (const QString& code : c.subscriptions) {
            if (!subscribed.contains(code))
                subscribed.append(code);
        }
    }
    publishTicks(subscribed);
    // Saved here and not left to the caller, so the new day is on file before the request or step
    // that noticed it goes on.
    saveIfDirty();
}
