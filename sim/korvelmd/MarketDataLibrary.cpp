#include "sim/korvelmd/MarketDataLibrary.h"

#include "sim/core/GbkText.h"
#include "sim/core/TickEventReader.h"
#include "sim/core/TickRecordFill.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>

MarketDataLibrary& MarketDataLibrary::instance()
{
#ifdef _WIN32
    // Never destroyed, as the trading library (see TradeLibrary::instance).
    static MarketDataLibrary* library = new MarketDataLibrary;
    return *library;
#else
    static MarketDataLibrary library;
    return library;
#endif
}

MarketDataLibrary::MarketDataLibrary()
{
    // Warm the Qt globals the reader thread uses (see TradeLibrary).
    GbkText::encode(QStringLiteral("预热"));
    QJsonDocument::fromJson(QByteArrayLiteral("{\"a\":[1]}"));
    // The folder comes first, since the log and the settings are both found through it. The
    // settings are read here already so that subscribe() and setSubscribed() can check a token
    // before the first connect().
    m_folder = LibrarySettings::folderOf(reinterpret_cast<const void*>(&MarketDataLibrary::instance));
    m_log.open(m_folder + QStringLiteral("korvelmd.log"));
    m_settings = LibrarySettings::load(m_folder, nullptr);
    m_log.info(QStringLiteral("korvelmd stand-in library loaded from %1").arg(m_folder));
}

MarketDataLibrary::~MarketDataLibrary()
{
    std::shared_ptr<FrontLink> link;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        link.swap(m_link);
    }
    // The link's callbacks use this object and lock m_mutex, so the link is stopped before the
    // members go, and with the mutex free.
    if (link)
        link->stop();
}

bool MarketDataLibrary::tokenAccepted(const QString& token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings.acceptsToken(token);
}

void MarketDataLibrary::connect(const QString& exchangeTag, const QString& token)
{
    std::lock_guard<std::mutex> connectLock(m_connectMutex);
    QString problems;
    const LibrarySettings settings = LibrarySettings::load(m_folder, &problems);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_settings = settings;
    }
    // A refused token leaves the running link alone, though the freshly read settings already
    // apply to later token checks.
    if (!settings.acceptsToken(token)) {
        m_log.error(QStringLiteral("connectMarketDataCTP refused: the library access token does not match"));
        return;
    }
    std::shared_ptr<FrontLink> old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        old.swap(m_link);
        m_synced = false;
    }
    if (old)
        old->stop();

    FrontLink::Options options;
    // The old link has been taken down by now, so an unusable server address leaves the library
    // disconnected until the next connect().
    if (!LibrarySettings::parseServer(settings.marketDataServer, &options.host, &options.port)) {
        m_log.error(QStringLiteral("connectMarketDataCTP: marketDataServer \"%1\" is not host:port")
                        .arg(settings.marketDataServer));
        return;
    }
    options.connectTimeoutMs = settings.connectTimeoutMs;
    options.reconnectMs = settings.reconnectMs;
    auto link = std::make_shared<FrontLink>(
        options, [this](FrontLink& l) { return handshake(l); }, [this](const QJsonObject& e) { onEvent(e); },
        [this](bool up) {
            if (!up) {
                m_loggedIn = false;
                std::lock_guard<std::mutex> lock(m_mutex);
                m_synced = false;
            }
            m_log.info(up ? QStringLiteral("market-data front connected")
                          : QStringLiteral("market-data front disconnected"));
        });
    link->setLineFilter([this](const char* line, std::size_t size) {
        MarketTick tick;
        if (!TickEventReader::read(line, size, &tick))
            return false;
        queueTick(tick);
        return true;
    });
    link->setMalformedHandler([this](const QString& problem) {
        // Logs the 1st, 1001st, 2001st bad line and so on, which keeps a broken stream from
        // flooding the log. The counter is atomic because m_mutex is not held here.
        if (m_malformed++ % 1000 == 0)
            m_log.error(QStringLiteral("market-data front sent a line that is no JSON object (%1); it is ignored")
                            .arg(problem));
    });
    {
        // m_link is set before start(): otherwise the handshake could set m_synced while m_link is
        // still null, and a subscribe() in that gap would join the list without being sent on this
        // connection.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_link = link;
    }
    m_log.info(QStringLiteral("connectMarketDataCTP (%1): front %2:%3")
                   .arg(exchangeTag, QString::fromStdString(options.host))
                   .arg(options.port));
    link->start();
}

bool MarketDataLibrary::handshake(FrontLink& link)
{
    QJsonObject login;
    login.insert(QStringLiteral("op"), QStringLiteral("login"));
    int timeout;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        timeout = m_settings.requestTimeoutMs;
    }
    const FrontLink::Reply reply = link.callInHandshake(login, timeout);
    if (!reply || !reply->value(QStringLiteral("ok")).toBool()) {
        m_log.error(QStringLiteral("market-data login failed"));
        return false;
    }
    // The whole wanted list goes out under the lock that later changes take
    // too, so a subscription made meanwhile is neither lost nor overtaken.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    QStringList wanted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        wanted = m_wanted;
        QJsonObject request;
        request.insert(QStringLiteral("op"), QStringLiteral("setSubscriptions"));
        request.insert(QStringLiteral("instruments"), QJsonArray::fromStringList(wanted));
        // The flag is shared because the link may still hold the reply handler after a timeout has
        // ended this function.
        if (!link.post(request, [answered](const FrontLink::Reply&) { answered->store(true); }))
            return false;
        m_synced = true;
    }
    if (!link.pumpUntil([answered] { return answered->load(); }, timeout))
        return false;
    // Set only after the list was answered, so isConnected() turns true when login and
    // subscription are both done.
    m_loggedIn = true;
    m_log.info(QStringLiteral("market data subscribed: %1").arg(wanted.join(QLatin1Char(','))));
    return true;
}

void MarketDataLibrary::onEvent(const QJsonObject& event)
{
    if (event.value(QStringLiteral("event")).toString() != QLatin1String("tick"))
        return;
    queueTick(TickRecordFill::fromJson(event.value(QStringLiteral("tick")).toObject()));
}

void MarketDataLibrary::queueTick(const MarketTick& tick)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // At 20000 waiting ticks one is removed before one is added, so the size stays at the limit
    // and a slow reader keeps the newest ticks.
    if (m_ticks.size() >= kQueueLimit) {
        m_ticks.pop_front();
        if (m_dropped++ % 1000 == 0)
            m_log.error(QStringLiteral("tick queue full: the oldest ticks are dropped"));
    }
    m_ticks.push_back(tick);
}

bool MarketDataLibrary::isConnected() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_link && m_link->isConnected() && m_loggedIn;
}

void MarketDataLibrary::takeTick(MarketTick* tick)
{
    if (!tick)
        return;
    // Cleared first, so an empty queue hands back an all-zero record.
    std::memset(tick, 0, sizeof *tick);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ticks.empty())
        return;
    *tick = m_ticks.front();
    m_ticks.pop_front();
}

// Does nothing while the link is not synced. The change is kept all the same, because the callers
// update m_wanted first and the next handshake sends the whole list.
void MarketDataLibrary::sendSubscriptions(const QString& op, const QStringList& contracts)
{
    // Called with m_mutex held.
    if (!m_synced || !m_link)
        return;
    QJsonObject request;
    request.insert(QStringLiteral("op"), op);
    request.insert(QStringLiteral("instruments"), QJsonArray::fromStringList(contracts));
    m_link->post(request);
}

void MarketDataLibrary::subscribe(const QString& contract, const QString& token)
{
    if (!tokenAccepted(token)) {
        m_log.error(QStringLiteral("subscribeCTP refused: the library access token does not match"));
        return;
    }
    const QString code = contract.trimmed();
    if (code.isEmpty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_wanted.contains(code))
        return;
    m_wanted.append(code);
    sendSubscriptions(QStringLiteral("subscribe"), QStringList{code});
}

void MarketDataLibrary::setSubscribed(const QString& contractsCsv, const QString& token)
{
    if (!tokenAccepted(token)) {
        m_log.error(QStringLiteral("setSubscribedSymbol refused: the library access token does not match"));
        return;
    }
    // "rb2510, ,rb2601,rb2510" gives rb2510 and rb2601: blanks and repeats are dropped and the
    // order of first mention is kept. A text without codes gives an empty list, which still
    // replaces the old one.
    QStringList wanted;
    for (const QString& part : contractsCsv.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString code = part.trimmed();
        if (!code.isEmpty() && !wanted.contains(code))
            wanted.append(code);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_wanted = wanted;
    sendSubscriptions(QStringLiteral("setSubscriptions"), wanted);
}
