/*
 * Runs the trading session on top of the loaded library: connection, login, orders, cancels and
 * queries. startWork loads the library, makes the first attempt and starts a one-second timer; on
 * each tick checkConnection reconnects, watches the login or releases the session outside trading
 * hours. After a login the account, the positions and the orders are queried in that order, with
 * blocking waits between them. Orders take a separate path of address lookup, library call,
 * journal entry and orderResult signal. m_sessionActive and m_loginLost carry the session's state
 * from tick to tick.
 */
#include "trading/TradeWorker.h"

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/OrderJournal.h"
#include "base/PanelSettings.h"
#include "base/logging.h"
#include "catalogue/InstrumentConfig.h"

#include <QDebug>
#include <QJsonObject>
#include <QLocale>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {
const korvel_char16* wide(const QString& text)
{
    // The pointer belongs to the QString and is valid until that string is changed or destroyed.
    // Pass it straight into a call and do not store it.
    return reinterpret_cast<const korvel_char16*>(text.utf16());
}

// Unlike the function of the same name in RtnOrderRecord.cpp, this one turns a NUL into a text of
// one character, not into an empty text.
QString codeText(char code)
{
    return QString(QChar::fromLatin1(code));
}

// Waits of the order count while the library holds none yet: six calls in all.
const unsigned int kOrderCountWaitsMs[] = {1000, 1500, 2000, 2500, 3000};
} // namespace

TradeWorker::TradeWorker(QObject* parent)
    : QObject(parent), m_config(InstrumentConfig::instance()), m_accessToken(PanelSettings::libraryAccessToken())
{
    // rtnOrdersReady is queued to the user-interface thread; registering here as
    // well keeps it deliverable whoever creates the worker.
    registerTradeMetaTypes();
}

TradeWorker::~TradeWorker()
{
    if (m_checkTimer) {
        m_checkTimer->stop();
        delete m_checkTimer;
        m_checkTimer = nullptr;
    }
    // Once the library's log functions are the panel's log sinks, any thread may
    // be inside one of them: the library then stays mapped until the process ends.
    if (!m_sinksPublished)
        m_library.unload();
}

void TradeWorker::sleepMs(unsigned int milliseconds)
{
    Clock::sleepMs(static_cast<int>(milliseconds));
}

bool TradeWorker::waitUntil(const std::function<bool()>& ready, int totalMs)
{
    return Clock::waitUntil(ready, totalMs, kReadyPollMs);
}

// ---------------------------------------------------------------- lifecycle

void TradeWorker::startWork()
{
    // A second start would connect again and create a second timer. After a failed load the
    // library is not marked as loaded, so startWork can be called once more.
    if (m_library.isLoaded()) {
        qDebug().noquote() << QStringLiteral("TradeWorker 已启动，忽略重复的 startWork");
        return;
    }
    QString loadError;
    const bool loaded = m_library.load(AppPaths::filePath(TradeLibrary::fileName()), &loadError);
    m_running.store(true);
    if (!loaded) {
        qDebug().noquote() << QStringLiteral("加载 korvel.dll 失败");
        qDebug().noquote() << loadError;
        emit finished();
        return;
    }

    const auto info = m_library.function<korvel_log_fn>(TradeLibrary::LogInfo);
    const auto error = m_library.function<korvel_log_fn>(TradeLibrary::LogError);
    // Both functions are needed before either is published. From then on m_sinksPublished keeps
    // the destructor from unloading the library.
    if (info && error) {
        setLogSinks(info, error);
        m_sinksPublished = true;
    } else {
        qDebug().noquote() << QStringLiteral("获取日志函数指针失败");
    }

    const auto getPath = m_library.function<korvel_getMT5FilePath_fn>(TradeLibrary::GetMT5FilePath);
    // These exports are the minimum for a session. Without them the worker ends here, before a
    // timer exists, and reports finished().
    if (!getPath || !m_library.address(TradeLibrary::ConnectCTP) || !m_library.address(TradeLibrary::GetIsConnectCTP)) {
        qDebug().noquote() << QStringLiteral("获取DLL函数指针失败");
        emit finished();
        return;
    }

    QString folder;
    // A null path leaves folder empty, which is treated like an empty path below.
    if (const korvel_char16* path = getPath())
        folder = QString::fromUtf16(path);
    if (folder.isEmpty()) {
        // A relative "allContracts.csv" would depend on the current folder.
        qDebug().noquote() << QStringLiteral("getMT5FilePath 未给出合约列表所在目录，不加载合约列表");
    } else {
        // Either kind of separator is accepted at the end, so "C:/data" and "C:/data/" both lead
        // to "C:/data/allContracts.csv".
        if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        // Kept in the member because the list is loaded only once a connection stands; until then
        // each retry from checkConnection passes this path again.
        m_pendingCsvPath = folder + QStringLiteral("allContracts.csv");
    }
    reconnectCTP(m_pendingCsvPath);

    // The timer is a child of the worker and a QTimer can be started only from its own thread, so
    // startWork has to run on the thread the worker lives on. The first attempt above is over
    // before the timer exists.
    m_checkTimer = new QTimer(this);
    m_checkTimer->setInterval(1000);
    connect(m_checkTimer, &QTimer::timeout, this, &TradeWorker::checkConnection);
    m_checkTimer->start();
    qDebug().noquote() << QStringLiteral("TradeWorker 启动成功，定时器已创建，线程ID:") << QThread::currentThreadId();
}

void TradeWorker::stopWork()
{
    // The flag covers a timeout that still gets through after the timer is stopped:
    // checkConnection reads it first and returns.
    m_running.store(false);
    if (m_checkTimer)
        m_checkTimer->stop();
}

// Makes one complete attempt and blocks its thread meanwhile: connect, poll for the front, load
// the contract list, poll for the login, then query. A failed connection ends early with
// connectionStatusChanged(false); the next attempt comes from the timer.
void TradeWorker::reconnectCTP(QString symbolsCsvPath)
{
    const auto connectFn = m_library.function<korvel_connectCTP_fn>(TradeLibrary::ConnectCTP);
    if (!connectFn)
        return;
    const auto isConnect = m_library.function<korvel_getByte_fn>(TradeLibrary::GetIsConnectCTP);

    ++m_connectAttempts;
    qDebug().noquote() << QStringLiteral("尝试连接CTP... 尝试次数:") << m_connectAttempts;

    // Cleared before connecting, so a query time from the former session does not count for the
    // new one; queryOrders sets it again.
    m_config->setLastOrderQueryTime(QString());
    connectFn(wide(m_accessToken), u"Qt");
    logInfoMessage(QStringLiteral("pannel connectCTP"));
    // Up to a second for the front to answer; the polls below follow at once when it has.
    if (isConnect)
        waitUntil([&isConnect] { return isConnect() == 1; }, 1000);
    else
        sleepMs(1000);

    // Four polls, 2000 ms apart: 1 ends at once, another non-zero answer after its wait.
    unsigned char state = 0;
    // Answers of 0, 0, 1 end the loop at the third poll after 4000 ms of waiting; four zeros end
    // it after 6000 ms. An answer of 2 at the first poll waits 2000 ms, leaves the loop and counts
    // as connected below.
    if (isConnect) {
        for (int poll = 1; poll <= 4; ++poll) {
            state = isConnect();
            if (state == 1 || poll == 4)
                break;
            sleepMs(2000);
            if (state != 0)
                break;
        }
    }
    // Without the export state is still 0, so the attempt counts as failed.
    const bool connected = state != 0;
    logInfoMessage(QStringLiteral("isConnected:") + (connected ? QStringLiteral("true") : QStringLiteral("false")));
    // Up to a second for the login; the login polls below follow at once when it is in.
    const auto isLogin = m_library.function<korvel_getByte_fn>(TradeLibrary::GetIsLoginCTP);
    // The fixed wait also runs after a failed connection, so a failed attempt takes at least this
    // second longer.
    if (connected && isLogin)
        waitUntil([&isLogin] { return isLogin() == 1; }, 1000);
    else
        sleepMs(1000);

    if (!connected) {
        qDebug().noquote() << QStringLiteral("CTP连接失败，将在10秒后重试");
        // The library tells no reason; its own log (korvel.log) does.
        if (!m_connectRefusalSaid) {
            // A series of failed attempts is told to the user once. The flag is cleared as soon as
            // a connection stands, so a later outage is told again.
            m_connectRefusalSaid = true;
            emit sessionRefused(QStringLiteral(
                "交易库未能连接交易前置（访问口令被交易库拒绝或前置不可达，详见 korvel.log），将自动重试"));
        }
        emit connectionStatusChanged(false);
        return;
    }
    m_connectRefusalSaid = false;

    if (!symbolsCsvPath.isEmpty()) {
        m_config->loadFromCsv(symbolsCsvPath);
        // Forgetting the path after the load keeps later reconnects from reading the same list
        // again: they then pass an empty path and skip this block.
        if (symbolsCsvPath == m_pendingCsvPath)
            m_pendingCsvPath.clear();
    }

    if (isLogin) {
        bool loggedIn = false;
        // At most five polls, each miss followed by a second's wait. Five zeros give up after
        // about 5 seconds with the timeout message. An answer other than 0 and 1 ends the loop
        // after its own wait, without that message unless it comes at the fifth poll.
        for (int poll = 1;; ++poll) {
            const unsigned char login = isLogin();
            emit userLoginStatus(login == 1);
            if (login == 1) {
                logInfoMessage(QStringLiteral("getIsLoginCTP,true"));
                loggedIn = true;
                break;
            }
            sleepMs(1000);
            logInfoMessage(QStringLiteral("getIsLoginCTP,try %1").arg(poll));
            if (poll >= 5) {
                logErrorMessage(QStringLiteral("getIsLoginCTP timeout"));
                break;
            }
            if (login != 0)
                break;
        }
        // Told once until a login succeeds, even if several attempts fail in between.
        if (!loggedIn && !m_loginRefusalSaid) {
            m_loginRefusalSaid = true;
            emit sessionRefused(QStringLiteral("交易前置未接受账号 %1 的登录（账号无效或被拒绝，详见 korvel.log）")
                                    .arg(m_config->userId()));
        } else if (loggedIn) {
            m_loginRefusalSaid = false;
        }

        qDebug().noquote() << QStringLiteral("CTP连接成功！");
        m_connectAttempts = 0;
        m_loginLost = false;
        // Set once the login phase is over, also when no poll saw a login. From then on
        // checkConnection stops reconnecting and leaves the session to watchSessionLogin, which
        // notes the missing login on a later tick and queries again when it arrives.
        m_sessionActive.store(true);
        queryAfterLogin();
    }

    // Sent after the login polls and the queries, so a receiver hears of the connection when this
    // round of requests has been made.
    emit connectionStatusChanged(true);
}

void TradeWorker::checkConnection()
{
    if (!m_running.load())
        return;
    const auto isConnect = m_library.function<korvel_getByte_fn>(TradeLibrary::GetIsConnectCTP);
    if (!isConnect || !m_library.address(TradeLibrary::ReleaseCTP))
        return;

    // releaseSession clears m_sessionActive, so the session is released once and the following
    // ticks outside trading hours just return.
    if (!m_config->isTradingTime()) {
        if (m_sessionActive.load())
            releaseSession();
        return;
    }

    const bool connected = isConnect() != 0;
    emit connectionStatusChanged(connected);
    if (m_sessionActive.load()) {
        // The library restores a lost connection of an active session itself.
        watchSessionLogin();
        return;
    }

    if (!connected) {
        qDebug().noquote() << QStringLiteral("CTP连接状态变化:") << QStringLiteral("断开");
        logInfoMessage(QStringLiteral("检测到CTP断开，开始重连..."));
    } else if (m_library.address(TradeLibrary::GetIsLoginCTP)) {
        // The library got through on its own after an attempt had given up:
        // without this attempt the day would go on with no login wait, no
        // queries and no order query time (so no status messages).
        qDebug().noquote() << QStringLiteral("CTP连接状态变化:") << QStringLiteral("已连接，会话未建立");
        logInfoMessage(QStringLiteral("检测到CTP已连接但会话未建立，重新连接..."));
    } else {
        // Connected, but with no login export there is no session to establish. Without this
        // return each tick would start another connection attempt.
        return;
    }
    m_config->resetSessionCounters();
    reconnectCTP(m_pendingCsvPath);
}

void TradeWorker::queryAfterLogin()
{
    // The pacing is read anew for each wait, so a changed value applies from the next pause on.
    // These pauses hold up the worker's thread.
    queryAccount();
    sleepMs(m_queryPacingMs.load());
    queryPositionDetail();
    sleepMs(m_queryPacingMs.load());
    queryOrders();
}

void TradeWorker::requeryAll()
{
    const auto isLogin = m_library.function<korvel_getByte_fn>(TradeLibrary::GetIsLoginCTP);
    // Demands a login answer of exactly 1 in an active session; otherwise nothing is queued for
    // later, since the queries after the login bring the same data.
    if (!m_sessionActive.load() || !isLogin || isLogin() != 1) {
        qDebug().noquote() << QStringLiteral("交易会话未登录，本次重新查询跳过（登录后会查询）");
        return;
    }
    logInfoMessage(QStringLiteral("重新查询资金、持仓和报单"));
    queryAfterLogin();
}

void TradeWorker::watchSessionLogin()
{
    const auto isLogin = m_library.function<korvel_getByte_fn>(TradeLibrary::GetIsLoginCTP);
    if (!isLogin)
        return;
    const auto isConnect = m_library.function<korvel_getByte_fn>(TradeLibrary::GetIsConnectCTP);
    // isConnect is not tested for null here: checkConnection returns before this call when that
    // export is missing. Another caller would have to make the same check.
    const bool loggedIn = isConnect() != 0 && isLogin() != 0;
    if (!loggedIn) {
        // The loss is handled on the first tick that sees it; m_loginLost keeps the following
        // ticks from repeating the signal and the log line.
        if (!m_loginLost) {
            m_loginLost = true;
            emit userLoginStatus(false);
            // What the broker did meanwhile is known only from the queries
            // after the next login: until its order query, order callbacks
            // only count, as after a connect.
            m_config->setLastOrderQueryTime(QString());
            logInfoMessage(QStringLiteral("CTP会话已断开，等待交易库重新登录"));
        }
        return;
    }
    if (!m_loginLost)
        return;
    // Cleared before the signal and the queries, so one return of the login brings one round of
    // queries.
    m_loginLost = false;
    emit userLoginStatus(true);
    logInfoMessage(QStringLiteral("CTP重新登录，重新查询资金、持仓和报单"));
    queryAfterLogin();
}

void TradeWorker::releaseSession()
{
    // As with isConnect above, checkConnection has already made sure that the release export
    // exists.
    const auto release = m_library.function<korvel_releaseCTP_fn>(TradeLibrary::ReleaseCTP);
    logInfoMessage(QStringLiteral("release CTP"));
    release(wide(m_accessToken));
    m_config->resetSessionCounters();
    // The session is marked inactive before the signals go out, so a slot that runs directly sees
    // isSessionActive() as false.
    m_sessionActive.store(false);
    emit connectionStatusChanged(false);
    emit resetAccountCloseProfitByTrade();
}

// ---------------------------------------------------------------- orders

int TradeWorker::orderFunction(TradeLibrary::Export which, void** address)
{
    *address = nullptr;
    // Both refusals below emit orderResult themselves. The callers therefore return the code at
    // once and do not go through finishOrder, which would report the same order twice.
    if (!m_library.isLoaded()) {
        qDebug().noquote() << QStringLiteral("DLL未加载");
        emit orderResult(-1, QStringLiteral("DLL未加载"));
        return -1;
    }
    *address = m_library.addressOrResolve(which);
    if (!*address) {
        qDebug().noquote() << QStringLiteral("获取下单函数指针失败:") << TradeLibrary::exportName(which);
        emit orderResult(-2, QStringLiteral("获取下单函数失败"));
        return -2;
    }
    return 0;
}

int TradeWorker::finishOrder(TradeLibrary::Export which, int result, const QString& acceptedMessage)
{
    qDebug().noquote() << TradeLibrary::exportName(which) << QStringLiteral("返回:") << result;
    // OrderRefusal::statusText compares this message with its own head to drop the repetition, so
    // the wording must match codeHead there, character for character.
    emit orderResult(result, result == 0 ? acceptedMessage : QStringLiteral("下单失败，错误码: %1").arg(result));
    return result;
}

void TradeWorker::journalCall(TradeLibrary::Export which, const QString& instrumentId, char buySell, char openClose,
                              std::optional<double> price, int volume, const QString& orderRef, char hedge, int result)
{
    QJsonObject entry{{QStringLiteral("kind"), QStringLiteral("call")},
                      {QStringLiteral("function"), QString::fromLatin1(TradeLibrary::exportName(which))},
                      {QStringLiteral("contract"), instrumentId},
                      {QStringLiteral("direction"), codeText(buySell)},
                      {QStringLiteral("offset"), codeText(openClose)},
                      {QStringLiteral("volume"), volume},
                      {QStringLiteral("orderRef"), orderRef},
                      {QStringLiteral("hedge"), codeText(hedge)},
                      {QStringLiteral("result"), result}};
    // A market order passes std::nullopt and its entry has no "price" key at all, which keeps it
    // apart from a limit order with a price of 0.
    if (price)
        entry.insert(QStringLiteral("price"), *price);
    OrderJournal::instance()->write(entry);
}

int TradeWorker::placeLimitOrder(TradeLibrary::Export which, const QString& instrumentId, char buySell, char openClose,
                                 double price, int volume, const QString& orderRef, char hedge)
{
    void* address = nullptr;
    // A non-zero code means that the library was not called; such an order leaves no journal
    // entry.
    if (const int refused = orderFunction(which, &address))
        return refused;
    qDebug().noquote() << TradeLibrary::exportName(which) << QStringLiteral("合约:") << instrumentId
                       << QStringLiteral("买卖:") << codeText(buySell) << QStringLiteral("开平:") << codeText(openClose)
                       << QStringLiteral("价格:") << price << QStringLiteral("数量:") << volume
                       << QStringLiteral("报单引用:") << orderRef << QStringLiteral("投机套保:") << codeText(hedge);
    // The cast is unchecked, so which has to name one of the limit exports. The market functions
    // take no price, and calling one through this type would be undefined behaviour.
    const auto send = reinterpret_cast<korvel_sendOrderLimit_fn>(address);
    const int result = send(wide(instrumentId), buySell, openClose, price, volume, wide(orderRef), hedge);
    // Written before finishOrder emits orderResult, so the call is handed to the journal before
    // any directly connected slot reacts to the result. Refused orders are written too, with their
    // code.
    journalCall(which, instrumentId, buySell, openClose, price, volume, orderRef, hedge, result);
    return finishOrder(
        which, result,
        // One multi-argument arg(): a "%2" in the contract text must stay text.
        QStringLiteral("订单已提交: %1 %2手@%3")
            .arg(instrumentId, QString::number(volume), QString::number(price, 'g', QLocale::FloatingPointShortest)));
}

int TradeWorker::placeMarketOrder(TradeLibrary::Export which, const QString& instrumentId, char buySell, char openClose,
                                  int volume, const QString& orderRef, char hedge)
{
    void* address = nullptr;
    if (const int refused = orderFunction(which, &address))
        return refused;
    qDebug().noquote() << TradeLibrary::exportName(which) << QStringLiteral("合约:") << instrumentId
                       << QStringLiteral("买卖:") << codeText(buySell) << QStringLiteral("开平:") << codeText(openClose)
                       << QStringLiteral("数量:") << volume << QStringLiteral("报单引用:") << orderRef
                       << QStringLiteral("投机套保:") << codeText(hedge);
    // The counterpart of the cast in placeLimitOrder: only exports with the market signature,
    // without a price, may come here.
    const auto send = reinterpret_cast<korvel_sendOrderMarket_fn>(address);
    const int result = send(wide(instrumentId), buySell, openClose, volume, wide(orderRef), hedge);
    journalCall(which, instrumentId, buySell, openClose, std::nullopt, volume, orderRef, hedge, result);
    return finishOrder(which, result,
                       QStringLiteral("订单已提交: %1 %2手@市价").arg(instrumentId, QString::number(volume)));
}

// This and the five functions after it differ in the export they name and in having a price or
// not. Checks, journal and result stay in the two place functions, so a change there reaches all
// six.
int TradeWorker::sendOrderLimit(QString instrumentId, char buySell, char openClose, double price, int volume,
                                QString orderRef, char hedge)
{
    return placeLimitOrder(TradeLibrary::SendOrderLimit, instrumentId, buySell, openClose, price, volume, orderRef,
                           hedge);
}

int TradeWorker::sendOrderLimitFAK(QString instrumentId, char buySell, char openClose, double price, int volume,
                                   QString orderRef, char hedge)
{
    return placeLimitOrder(TradeLibrary::SendOrderLimitFAK, instrumentId, buySell, openClose, price, volume, orderRef,
                           hedge);
}

int TradeWorker::sendOrderLimitFOK(QString instrumentId, char buySell, char openClose, double price, int volume,
                                   QString orderRef, char hedge)
{
    return placeLimitOrder(TradeLibrary::SendOrderLimitFOK, instrumentId, buySell, openClose, price, volume, orderRef,
                           hedge);
}

int TradeWorker::sendOrderMarket(QString instrumentId, char buySell, char openClose, int volume, QString orderRef,
                                 char hedge)
{
    return placeMarketOrder(TradeLibrary::SendOrderMarket, instrumentId, buySell, openClose, volume, orderRef, hedge);
}

int TradeWorker::sendOrderMarketFAK(QString instrumentId, char buySell, char openClose, int volume, QString orderRef,
                                    char hedge)
{
    return placeMarketOrder(TradeLibrary::SendOrderMarketFAK, instrumentId, buySell, openClose, volume, orderRef,
                            hedge);
}

int TradeWorker::sendOrderMarketFOK(QString instrumentId, char buySell, char openClose, int volume, QString orderRef,
                                    char hedge)
{
    return placeMarketOrder(TradeLibrary::SendOrderMarketFOK, instrumentId, buySell, openClose, volume, orderRef,
                            hedge);
}

// ---------------------------------------------------------------- cancels and queries

void TradeWorker::cancelOrder(QString exchange, QString instrumentId, QString orderSysId)
{
    const auto cancel = m_library.functionOrResolve<korvel_cancelOrderCTP_fn>(TradeLibrary::CancelOrderCTP);
    // A missing export ends the cancel with a log line; neither the journal nor the account query
    // is reached.
    if (!cancel) {
        qDebug().noquote() << QStringLiteral("获取 cancelOrderCTP 函数指针失败");
        return;
    }
    qDebug().noquote() << QStringLiteral("撤单请求 - 交易所:") << exchange << QStringLiteral("合约:") << instrumentId
                       << QStringLiteral("报单编号:") << orderSysId;
    cancel(wide(exchange), wide(instrumentId), wide(orderSysId));
    OrderJournal::instance()->write(QJsonObject{{QStringLiteral("kind"), QStringLiteral("call")},
                                                {QStringLiteral("function"), QStringLiteral("cancelOrderCTP")},
                                                {QStringLiteral("exchange"), exchange},
                                                {QStringLiteral("contract"), instrumentId},
                                                {QStringLiteral("orderSysId"), orderSysId}});
    // The account is queried again after the pacing wait, so the funds are refreshed after a
    // cancel. The thread is held for that time.
    sleepMs(m_queryPacingMs.load());
    queryAccount();
}

// Sends one request and repeats it while the answer is not 0, waiting 1 s, 2 s, 3 s and so on.
// There are kMaxQueryRetries + 1 calls at most: a limit of 3 would mean four calls and 6 s of
// waiting. An answer of 0 ends the loop; nothing is returned to the caller either way.
void TradeWorker::runRequestWithRetries(TradeLibrary::Export which)
{
    const char* name = TradeLibrary::exportName(which);
    const auto request = m_library.functionOrResolve<korvel_getInt_fn>(which);
    if (!request) {
        qDebug().noquote() << QStringLiteral("获取 %1 函数指针失败，本次请求结束").arg(QLatin1String(name));
        return;
    }
    int result = request();
    for (int retry = 1; result != 0; ++retry) {
        if (retry > kMaxQueryRetries) {
            // Refused for good: give the thread back to the checks and the queued requests.
            logErrorMessage(QStringLiteral("%1 连续%2次被拒绝（最后返回 %3），放弃本次请求")
                                .arg(QLatin1String(name))
                                .arg(kMaxQueryRetries + 1)
                                .arg(result));
            return;
        }
        sleepMs(1000u * static_cast<unsigned int>(retry));
        result = request();
    }
}

void TradeWorker::queryAccount()
{
    runRequestWithRetries(TradeLibrary::GetAccountCTP);
}

void TradeWorker::queryPositionDetail()
{
    logInfoMessage(QStringLiteral("getPositionDetailCTP"));
    runRequestWithRetries(TradeLibrary::GetPositionDetailCTP);
}

void TradeWorker::queryOrders()
{
    // The time is set before the records are fetched and stays set even if the query is given up
    // further down.
    m_config->setLastOrderQueryTime(Clock::now().toString(QStringLiteral("yyyyMMddhhmmss")));
    // Taken after the query time is set and before the library's records are
    // copied: every callback numbered up to here is in the answer already.
    if (m_orderSequence)
        emit orderQueryStarted(m_orderSequence->current());

    const auto countFn = m_library.functionOrResolve<korvel_getInt_fn>(TradeLibrary::GetReturnOrdersCountCTP);
    if (!countFn) {
        qDebug().noquote() << QStringLiteral("获取 getReturnOrdersCountCTP 函数指针失败，本次查询结束");
        return;
    }
    int count = countFn();
    // Answers of 0, 0, 4 end the loop after 1000 + 1500 ms with a count of 4. Zeros throughout
    // cost 10 s before the list is taken as empty. A negative answer is not 0 either, so an error
    // ends the waiting at once.
    for (unsigned int wait : kOrderCountWaitsMs) {
        if (count != 0)
            break;
        sleepMs(wait);
        count = countFn();
    }
    if (count < 0) {
        // A library error says nothing about the orders: the grids keep what
        // they show, and 撤单/全撤 keep their targets.
        logErrorMessage(
            QStringLiteral("getReturnOrdersCountCTP 返回错误 %1，本次报单查询放弃，保留当前报单显示").arg(count));
        return;
    }
    if (count == 0) {
        // No order at all is an answer too: orders listed before have ended or gone.
        qDebug().noquote() << QStringLiteral("查询报单：交易库没有报单记录");
        emit rtnOrdersReady(std::vector<mt5RtnOrder>());
        return;
    }
    // The count sizes the vector below, so an absurd value is stopped before memory is allocated
    // for it.
    if (count > kMaxOrderRecords) {
        logErrorMessage(
            QStringLiteral("getReturnOrdersCountCTP 返回的报单数量不可信: %1，本次报单查询放弃，保留当前报单显示")
                .arg(count));
        return;
    }

    const auto fetch = m_library.functionOrResolve<korvel_getReturnOrders_fn>(TradeLibrary::GetReturnOrdersCTP);
    if (!fetch) {
        qDebug().noquote() << QStringLiteral("获取 getReturnOrdersCTP 函数指针失败，本次查询结束");
        return;
    }
    // The records start zeroed, so an entry that fetch does not fill reads as empty texts and
    // zeros, not as stray memory.
    std::vector<mt5RtnOrder> orders(static_cast<std::size_t>(count), mt5RtnOrder{});
    fetch(orders.data(), count);
    emit rtnOrdersReady(orders);
}

void TradeWorker::queryCommissionRate(QString symbol)
{
    // OrderEntry declares this function pure, so the worker needs a body to be usable as one. It
    // sends no request and emits nothing.
    Q_UNUSED(symbol);
}

void TradeWorker::queryMarginRate(QString symbol)
{
    Q_UNUSED(symbol);
}
