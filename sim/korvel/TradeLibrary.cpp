#include "sim/korvel/TradeLibrary.h"

#include "sim/core/GbkText.h"
#include "sim/core/OrderRecordFill.h"
#include "sim/core/SimJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>

namespace {
// Codes that the library checks itself before an order leaves it (price off
// the tick, volume over the limit, no such contract): the caller gets the
// code and no callback, as from the broker's own library.
bool isLibraryCheck(int code)
{
    return code == -100 || code == -101 || code == -102;
}

QString serverText(const std::string& host, unsigned short port)
{
    return QStringLiteral("%1:%2").arg(QString::fromStdString(host)).arg(port);
}
} // namespace

// The link's callbacks hold a raw pointer to this session, so the link is stopped before the other
// members go away.
TradeLibrary::Session::~Session()
{
    if (link)
        link->stop();
}

TradeLibrary& TradeLibrary::instance()
{
#ifdef _WIN32
    // Never destroyed: Windows ends every thread of a process before the
    // libraries' detach runs their static destructors, so a destructor that
    // joins the library's threads would wait for ever. The module is pinned
    // (LibrarySettings::folderOf), so an unload never takes the code from
    // under the threads either.
    static TradeLibrary* library = new TradeLibrary;
    return *library;
#else
    static TradeLibrary library;
    return library;
#endif
}

TradeLibrary::TradeLibrary()
{
    // Warm the Qt globals that the threads use, so that they are torn down
    // after this object at process exit, not before.
    GbkText::encode(QStringLiteral("预热"));
    QJsonDocument::fromJson(QByteArrayLiteral("{\"a\":[1]}"));
    m_folder = LibrarySettings::folderOf(reinterpret_cast<const void*>(&TradeLibrary::instance));
    m_folderUtf16 = m_folder.toStdU16String();
    m_log.open(m_folder + QStringLiteral("korvel.log"));
    m_sender.setOnAnswerBegun([this] {
        if (m_detailQueryWanted.exchange(false))
            queryPositionDetail();
    });
    QString problems;
    m_settings = LibrarySettings::load(m_folder, &problems);
    m_log.info(QStringLiteral("korvel stand-in library loaded from %1").arg(m_folder));
}

TradeLibrary::~TradeLibrary()
{
    m_sender.setOnAnswerBegun({});
    std::shared_ptr<Session> session;
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        session.swap(m_session);
    }
    if (session && session->link)
        session->link->stop();
}

// Returns a shared pointer, so a caller's session stays alive for the length of its call even if
// connect() or release() replaces it meanwhile.
std::shared_ptr<TradeLibrary::Session> TradeLibrary::current()
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return m_session;
}

bool TradeLibrary::tokenAccepted(const QString& token)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return m_settings.acceptsToken(token);
}

void TradeLibrary::connect(const QString& token, const QString& clientTag)
{
    // Held for the whole of connect() and release(), so they run one after the other. It is taken
    // before m_sessionMutex; keep that order, or two threads could block each other.
    std::lock_guard<std::mutex> connectLock(m_connectMutex);
    QString problems;
    // Read afresh on every connect, so edited settings take effect without reloading the library.
    // They are stored even if the token is then refused, and later token checks use them.
    const LibrarySettings settings = LibrarySettings::load(m_folder, &problems);
    for (const QString& problem : problems.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        m_log.error(problem);
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        m_settings = settings;
    }
    // A refusal returns before the session is touched, so one that is already running carries on.
    if (!settings.acceptsToken(token)) {
        m_log.error(QStringLiteral("connectCTP refused: the library access token does not match"));
        return;
    }

    // A second connect replaces the session: the old link is closed and its
    // thread joined before the new one opens, so there are never two.
    std::shared_ptr<Session> old;
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        old.swap(m_session);
    }
    if (old) {
        old->link->stop();
        m_log.info(QStringLiteral("connectCTP: previous session closed"));
    }
    // sendRates() marks its datagrams as bulk; rates of the closed session that still wait should
    // not reach the panel during the new one.
    m_sender.dropBulk();
    m_sender.setPacing(settings.datagramBurst, settings.datagramPauseMs);

    FrontLink::Options options;
    // The old session is already closed here, so a malformed address leaves no session, and
    // queries return -1 until a later connect succeeds.
    if (!LibrarySettings::parseServer(settings.tradeServer, &options.host, &options.port)) {
        m_log.error(QStringLiteral("connectCTP: tradeServer \"%1\" is not host:port").arg(settings.tradeServer));
        return;
    }
    options.connectTimeoutMs = settings.connectTimeoutMs;
    options.reconnectMs = settings.reconnectMs;

    auto session = std::make_shared<Session>();
    session->settings = settings;
    session->identity.userId = settings.userId;
    // The callbacks capture a raw pointer on purpose: the session owns the link and the link owns
    // the callbacks, so a shared pointer in them would form a cycle and the session would never be
    // freed.
    Session* raw = session.get();
    session->link = std::make_unique<FrontLink>(
        options, [this, raw, clientTag](FrontLink& link) { return handshake(raw, link, clientTag); },
        [this, raw](const QJsonObject& event) { onEvent(raw, event); },
        [this, raw, options](bool up) {
            // A lost link also ends the login; the flag comes back only when handshake() succeeds
            // again.
            if (!up)
                raw->loggedIn = false;
            m_log.info(QStringLiteral("trade front %1 %2")
                           .arg(serverText(options.host, options.port),
                                up ? QStringLiteral("connected") : QStringLiteral("disconnected")));
        });
    {
        // The session is published before the link starts, so it can already be found through
        // current() when the link comes up.
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        m_session = session;
    }
    m_log.info(QStringLiteral("connectCTP (%1): user %2, front %3, callbacks to 127.0.0.1:%4")
                   .arg(clientTag, settings.userId, serverText(options.host, options.port))
                   .arg(settings.callbackPort));
    session->link->start();
}

void TradeLibrary::release(const QString& token)
{
    std::lock_guard<std::mutex> connectLock(m_connectMutex);
    if (!tokenAccepted(token)) {
        m_log.error(QStringLiteral("releaseCTP refused: the library access token does not match"));
        return;
    }
    // As in connect(), the session is unhooked first, so new calls find none while the old link is
    // being stopped.
    std::shared_ptr<Session> old;
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        old.swap(m_session);
    }
    if (old)
        old->link->stop();
    m_sender.dropBulk();
    m_log.info(QStringLiteral("releaseCTP: session ended"));
}

bool TradeLibrary::isConnected()
{
    const std::shared_ptr<Session> session = current();
    return session && session->link->isConnected();
}

bool TradeLibrary::isLoggedIn()
{
    const std::shared_ptr<Session> session = current();
    // Both tests are needed: a link can be up with its login refused, and the login flag alone
    // says nothing about the link.
    return session && session->link->isConnected() && session->loggedIn;
}

bool TradeLibrary::handshake(Session* session, FrontLink& link, const QString& clientTag)
{
    QJsonObject login;
    login.insert(QStringLiteral("op"), QStringLiteral("login"));
    login.insert(QStringLiteral("userId"), session->settings.userId);
    login.insert(QStringLiteral("client"), clientTag);
    {
        std::lock_guard<std::mutex> lock(session->mutex);
        login.insert(QStringLiteral("resumeFrom"), session->lastSeq);
        login.insert(QStringLiteral("tradingDay"), session->tradingDay);
    }
    const FrontLink::Reply reply = link.callInHandshake(login, session->settings.requestTimeoutMs);
    if (!reply) {
        m_log.error(QStringLiteral("login: no answer from the trade front"));
        return false;
    }
    if (!reply->value(QStringLiteral("ok")).toBool()) {
        // Connected but not logged in, as a broker leaves a refused login.
        m_log.error(QStringLiteral("login refused: %1").arg(reply->value(QStringLiteral("error")).toString()));
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(session->mutex);
        session->identity.frontId = reply->value(QStringLiteral("frontId")).toInt();
        session->identity.sessionId = reply->value(QStringLiteral("sessionId")).toInt();
        session->tradingDay = reply->value(QStringLiteral("tradingDay")).toString();
    }
    const int nextRef = reply->value(QStringLiteral("maxOrderRef")).toInt() + 1;
    int expected = session->nextOrderRef.load();
    while (expected < nextRef && !session->nextOrderRef.compare_exchange_weak(expected, nextRef)) {
    }
    session->loggedIn = true;
    const QString tradingDay = reply->value(QStringLiteral("tradingDay")).toString();
    m_log.info(QStringLiteral("login: user %1, trading day %2, session %3")
                   .arg(session->settings.userId, tradingDay)
                   .arg(reply->value(QStringLiteral("sessionId")).toInt()));
    // After the replayed events: a login that follows a front which ended the
    // session at the roll tells the panel of the new day this way.
    datagram(session, CallbackDatagrams::rtnTradingDay(tradingDay, identityOf(session)));
    return true;
}

// Returns a copy taken under the lock, since handshake() rewrites the front and session numbers at
// each login.
CallbackDatagrams::Identity TradeLibrary::identityOf(Session* session)
{
    std::lock_guard<std::mutex> lock(session->mutex);
    return session->identity;
}

void TradeLibrary::datagram(Session* session, const QByteArray& bytes, DatagramSender::Lane lane)
{
    m_sender.send(bytes, static_cast<unsigned short>(session->settings.callbackPort), lane);
}

void TradeLibrary::onEvent(Session* session, const QJsonObject& event)
{
    const QString type = event.value(QStringLiteral("event")).toString();
    const int seq = event.value(QStringLiteral("seq")).toInt();
    if (type == QLatin1String("replay") || type == QLatin1String("tradingDay")) {
        const int from = type == QLatin1String("replay") ? event.value(QStringLiteral("from")).toInt() : 0;
        if (from == 0)
            clearOrders();
        const QString tradingDay = event.value(QStringLiteral("tradingDay")).toString();
        {
            std::lock_guard<std::mutex> lock(session->mutex);
            session->tradingDay = tradingDay;
            session->lastSeq = from;
        }
        // The session goes on into the new day: passed on, as a broker's library
        // reports the day's change, after the expired orders that preceded it.
        if (type == QLatin1String("tradingDay")) {
            m_log.info(QStringLiteral("new trading day %1").arg(tradingDay));
            datagram(session, CallbackDatagrams::rtnTradingDay(tradingDay, identityOf(session)));
        }
        return;
    }
    if (seq > 0) {
        std::lock_guard<std::mutex> lock(session->mutex);
        session->lastSeq = std::max(session->lastSeq, seq);
    }
    const CallbackDatagrams::Identity who = identityOf(session);
    if (type == QLatin1String("order")) {
        const QJsonObject order = event.value(QStringLiteral("order")).toObject();
        storeOrder(order);
        datagram(session, CallbackDatagrams::rtnOrder(order, who));
        return;
    }
    if (type == QLatin1String("trade")) {
        const QJsonObject trade = event.value(QStringLiteral("trade")).toObject();
        datagram(session, CallbackDatagrams::rtnTrade(trade, who));
        // The rates of a traded contract follow the trade, once a session,
        // once the panel has had the rates of the list.
        const QString instrument = trade.value(QStringLiteral("instrument")).toString();
        if (!session->loggedIn || !session->ratesRequested)
            return;
        {
            std::lock_guard<std::mutex> lock(session->mutex);
            if (!session->ratedAfterTrade.insert(instrument).second)
                return;
        }
        QJsonObject request;
        request.insert(QStringLiteral("op"), QStringLiteral("rates"));
        request.insert(QStringLiteral("instruments"), QJsonArray{instrument});
        session->link->post(request, [this, session](const FrontLink::Reply& reply) {
            if (reply)
                sendRates(session, *reply);
        });
    }
}

// Keeps one record per orderSysId. A known order is overwritten in its place, a new one goes to
// the end: after A, B and A again the list is A, B, with A updated. The JSON is converted before
// the lock is taken, to hold it briefly.
void TradeLibrary::storeOrder(const QJsonObject& order)
{
    const QString key = order.value(QStringLiteral("orderSysId")).toString();
    const mt5RtnOrder record = OrderRecordFill::fromJson(order);
    std::lock_guard<std::mutex> lock(m_ordersMutex);
    auto found = m_orderIndex.find(key);
    if (found != m_orderIndex.end()) {
        m_orders[found->second] = record;
        return;
    }
    // The index stores the position the record is about to take, so it has to be filled before
    // push_back() changes the size.
    m_orderIndex.emplace(key, m_orders.size());
    m_orders.push_back(record);
}

void TradeLibrary::clearOrders()
{
    std::lock_guard<std::mutex> lock(m_ordersMutex);
    // Both are emptied under one lock; an index entry left behind would point past the end of the
    // vector.
    m_orders.clear();
    m_orderIndex.clear();
}

int TradeLibrary::orderCount()
{
    std::lock_guard<std::mutex> lock(m_ordersMutex);
    return static_cast<int>(m_orders.size());
}

// Copies the oldest entries first, at most count of them: with 200 orders and room for 50, the
// first 50. The list may change after orderCount(), so callers should go by the number returned
// here. A null buffer or a count of zero or less gives 0.
int TradeLibrary::copyOrders(mt5RtnOrder* buffer, int count)
{
    if (!buffer || count <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_ordersMutex);
    const int copied = std::min(count, static_cast<int>(m_orders.size()));
    // memcpy() requires mt5RtnOrder to stay trivially copyable. The test skips the call for an
    // empty list, whose data() may be null.
    if (copied > 0)
        std::memcpy(buffer, m_orders.data(), sizeof(mt5RtnOrder) * static_cast<std::size_t>(copied));
    return copied;
}

void TradeLibrary::sendRates(Session* session, const QJsonObject& reply)
{
    const QJsonArray rates = reply.value(QStringLiteral("rates")).toArray();
    const CallbackDatagrams::Identity who = identityOf(session);
    for (const QJsonValue& value : rates) {
        const QJsonObject rate = value.toObject();
        datagram(session, CallbackDatagrams::marginRate(rate, who), DatagramSender::Lane::Bulk);
        datagram(session, CallbackDatagrams::commissionRate(rate, who), DatagramSender::Lane::Bulk);
    }
    m_log.info(QStringLiteral("rates of %1 contracts sent").arg(rates.size()));
}

// Returns 0 once the request is posted, which says nothing about its result; the account arrives
// later as a datagram. Returns -1 when not logged in or when the link does not take the request.
int TradeLibrary::queryAccount()
{
    const std::shared_ptr<Session> session = current();
    if (!session || !isLoggedIn())
        return -1;
    Session* raw = session.get();
    QJsonObject request;
    request.insert(QStringLiteral("op"), QStringLiteral("account"));
    const bool posted = session->link->post(request, [this, raw](const FrontLink::Reply& reply) {
        if (!reply || !reply->value(QStringLiteral("ok")).toBool()) {
            m_log.error(QStringLiteral("account query: no answer"));
            return;
        }
        datagram(raw, CallbackDatagrams::tradingAccount(reply->value(QStringLiteral("account")).toObject(),
                                                        identityOf(raw)));
        // The panel reloads its contract list (and empties its rate caches)
        // between connecting and its first account query, so the rates go
        // after that query's answer.
        if (raw->ratesRequested.exchange(true))
            return;
        QJsonObject rates;
        // No instruments are named here, unlike in the request that follows a trade.
        rates.insert(QStringLiteral("op"), QStringLiteral("rates"));
        raw->link->post(rates, [this, raw](const FrontLink::Reply& answer) {
            if (answer)
                sendRates(raw, *answer);
            else
                raw->ratesRequested = false;
        });
    });
    return posted ? 0 : -1;
}

int TradeLibrary::queryPositionDetail()
{
    const std::shared_ptr<Session> session = current();
    if (!session || !isLoggedIn())
        return -1;
    // Its answer would only replace the one still waiting: it is asked for
    // when that one begins, and then shows the state of that moment.
    if (m_sender.answerWaiting()) {
        m_detailQueryWanted = true;
        if (m_sender.answerWaiting())
            return 0;
        // Begun meanwhile: asked for here, unless the sender's call took it over.
        if (!m_detailQueryWanted.exchange(false))
            return 0;
    }
    Session* raw = session.get();
    QJsonObject request;
    request.insert(QStringLiteral("op"), QStringLiteral("positionDetails"));
    const bool posted = session->link->post(request, [this, raw](const FrontLink::Reply& reply) {
        if (!reply || !reply->value(QStringLiteral("ok")).toBool()) {
            m_log.error(QStringLiteral("position detail query: no answer"));
            return;
        }
        const QJsonArray details = reply->value(QStringLiteral("details")).toArray();
        std::vector<QByteArray> answer;
        // No detail still ends the answer, so the panel learns that nothing is held.
        if (details.isEmpty())
            answer.push_back(CallbackDatagrams::emptyPositionDetailAnswer());
        const CallbackDatagrams::Identity who = identityOf(raw);
        for (int i = 0; i < details.size(); ++i)
            answer.push_back(CallbackDatagrams::positionDetail(details.at(i).toObject(), who, i == details.size() - 1));
        m_sender.sendAnswer(answer, static_cast<unsigned short>(raw->settings.callbackPort));
    });
    return posted ? 0 : -1;
}

// Sends one order and waits for the front's verdict, for up to requestTimeoutMs. Returns 0 when
// the order is accepted, otherwise the refusal code, NotLoggedIn or NoAnswer.
int TradeLibrary::sendOrder(const QString& instrument, char direction, char offset, double price, int volume,
                            const QString& orderRef, char hedge, SimPriceType priceType, SimTimeInForce timeInForce)
{
    const std::shared_ptr<Session> session = current();
    if (!session || !isLoggedIn()) {
        m_log.error(QStringLiteral("order for %1 refused: not logged in").arg(instrument));
        return NotLoggedIn;
    }
    QString ref = orderRef.trimmed();
    if (ref.isEmpty()) {
        // fetch_add() hands out the current number and moves the counter in one step, so two
        // threads cannot get the same reference.
        ref = QString::number(session->nextOrderRef.fetch_add(1));
    } else {
        // A reference chosen by the caller is sent as given, but a numeric one pushes the counter
        // past it: with the counter at 12, a given 70 moves it to 71 and a given 5 changes
        // nothing. A non-numeric one leaves the counter alone.
        bool numeric = false;
        const int given = ref.toInt(&numeric);
        int expected = session->nextOrderRef.load();
        while (numeric && expected <= given && !session->nextOrderRef.compare_exchange_weak(expected, given + 1)) {
        }
    }
    QJsonObject request;
    request.insert(QStringLiteral("op"), QStringLiteral("insert"));
    request.insert(QStringLiteral("instrument"), instrument.trimmed());
    request.insert(QStringLiteral("direction"), SimJson::codeText(direction));
    request.insert(QStringLiteral("offset"), SimJson::codeText(offset));
    request.insert(QStringLiteral("hedge"), SimJson::codeText(hedge));
    // A market order carries price 0, whatever price the caller passed.
    request.insert(QStringLiteral("price"), priceType == SimPriceType::Market ? 0.0 : price);
    request.insert(QStringLiteral("volume"), volume);
    request.insert(QStringLiteral("orderRef"), ref);
    request.insert(QStringLiteral("priceType"), SimJson::priceTypeText(priceType));
    request.insert(QStringLiteral("timeInForce"), SimJson::timeInForceText(timeInForce));
    const FrontLink::Reply reply = session->link->call(request, session->settings.requestTimeoutMs);
    // No answer in time does not prove that the order was refused: the front may have taken it, so
    // sending it again could double it.
    if (!reply) {
        m_log.error(QStringLiteral("order for %1: no answer from the trade front").arg(instrument));
        return NoAnswer;
    }
    // A reply without a numeric code counts as 0 if ok is true and as -108 if not.
    const int code = reply->value(QStringLiteral("code")).toInt(reply->value(QStringLiteral("ok")).toBool() ? 0 : -108);
    if (code == 0) {
        m_log.info(QStringLiteral("order %1 accepted: %2 %3 %4 %5 lots, number %6")
                       .arg(ref, instrument, SimJson::codeText(direction), SimJson::codeText(offset))
                       .arg(volume)
                       .arg(reply->value(QStringLiteral("orderSysId")).toString()));
        return 0;
    }
    const QString error = reply->value(QStringLiteral("error")).toString();
    m_log.info(QStringLiteral("order for %1 refused (%2): %3").arg(instrument).arg(code).arg(error));
    // Other refusals are reported twice, by the return value and by a callback. The callback gets
    // the code with its sign turned, so -108 goes out as 108, and the request is completed with
    // the exchange named in the reply, since the caller gave none.
    if (!isLibraryCheck(code)) {
        request.insert(QStringLiteral("exchange"), reply->value(QStringLiteral("exchange")).toString());
        datagram(session.get(), CallbackDatagrams::errRtnOrderInsert(request, identityOf(session.get()), -code, error));
    }
    return code;
}

// Returns nothing, so a refusal reaches the client as a datagram and goes to the log. Without a
// session there is no callback port to use, and only the log tells. A cancel that the front
// accepts sends nothing from here.
void TradeLibrary::cancel(const QString& exchange, const QString& instrument, const QString& orderSysId)
{
    QJsonObject request;
    request.insert(QStringLiteral("op"), QStringLiteral("cancel"));
    request.insert(QStringLiteral("exchange"), exchange.trimmed());
    request.insert(QStringLiteral("instrument"), instrument.trimmed());
    request.insert(QStringLiteral("orderSysId"), orderSysId.trimmed());
    const std::shared_ptr<Session> session = current();
    if (!session) {
        m_log.error(QStringLiteral("cancel of %1: no session (connectCTP first)").arg(orderSysId.trimmed()));
        return;
    }
    Session* raw = session.get();
    // The request is captured by value, because this may run from the link after cancel() has
    // returned. The error number is 25 when the reply carries no order and 26 when it does.
    auto refuse = [this, raw, request](const QString& text, const QJsonObject& order) {
        m_log.info(QStringLiteral("cancel of %1 refused: %2")
                       .arg(request.value(QStringLiteral("orderSysId")).toString(), text));
        datagram(raw, CallbackDatagrams::errRtnOrderAction(request, order, identityOf(raw), order.isEmpty() ? 25 : 26,
                                                           text));
    };
    if (!isLoggedIn()) {
        refuse(QStringLiteral("未登录，不能撤单"), QJsonObject());
        return;
    }
    const bool posted = session->link->post(request, [refuse](const FrontLink::Reply& reply) {
        if (!reply) {
            refuse(QStringLiteral("交易前置无应答"), QJsonObject());
            return;
        }
        if (!reply->value(QStringLiteral("ok")).toBool())
            refuse(reply->value(QStringLiteral("error")).toString(), reply->value(QStringLiteral("order")).toObject());
    });
    // The link can drop between the login check and the post, so this case gets its own refusal.
    if (!posted)
        refuse(QStringLiteral("交易前置未连接"), QJsonObject());
}

void TradeLibrary::log(bool isError, const QString& message, const QString& token)
{
    // A message with the wrong token is dropped without a trace in the log.
    if (!tokenAccepted(token))
        return;
    if (isError)
        m_log.error(message);
    else
        m_log.info(message);
}
