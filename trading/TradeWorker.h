#pragma once

#include "trading/OrderEntry.h"
#include "trading/OrderEventSequence.h"
#include "trading/TradeLibrary.h"
#include "trading/TradeMetaTypes.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class InstrumentConfig;
class QTimer;

// Binds the trading library and keeps the broker session alive on its own
// thread: connects and waits for the login, checks the connection once a
// second, releases the session when the trading hours end and connects again
// when they resume. Also carries the panel's orders, cancels and queries to
// the library. The six order functions are called directly on the
// user-interface thread; every slot runs on the worker's thread. Every wait
// goes through Clock::sleepMs, so tests run a whole attempt in milliseconds.
class TradeWorker : public QObject, public OrderEntry {
    Q_OBJECT
public:
    // Bounded retries of a refused account or position-detail request: the
    // first call and this many more, then the request is given up with an error.
    static constexpr int kMaxQueryRetries = 5;
    // More records than this from the order count is taken as a broken answer.
    static constexpr int kMaxOrderRecords = 100000;
    // The waits after the connect call and after the connection poll ask the
    // library this often, so that a fast front goes on at once.
    static constexpr int kReadyPollMs = 50;

    explicit TradeWorker(QObject* parent = nullptr);
    ~TradeWorker() override;

    // Order placing: 0 accepted, -1 library not loaded, -2 export missing,
    // anything else the library's own code. Each also emits orderResult.
    int sendOrderLimit(QString instrumentId, char buySell, char openClose, double price, int volume, QString orderRef,
                       char hedge) override;
    int sendOrderLimitFAK(QString instrumentId, char buySell, char openClose, double price, int volume,
                          QString orderRef, char hedge) override;
    int sendOrderLimitFOK(QString instrumentId, char buySell, char openClose, double price, int volume,
                          QString orderRef, char hedge) override;
    int sendOrderMarket(QString instrumentId, char buySell, char openClose, int volume, QString orderRef,
                        char hedge) override;
    int sendOrderMarketFAK(QString instrumentId, char buySell, char openClose, int volume, QString orderRef,
                           char hedge) override;
    int sendOrderMarketFOK(QString instrumentId, char buySell, char openClose, int volume, QString orderRef,
                           char hedge) override;

    bool isSessionActive() const override { return m_sessionActive.load(); }
    QObject* orderEntryObject() override { return this; }

    void setQueryPacingMs(unsigned int milliseconds) { m_queryPacingMs.store(milliseconds); }

    bool isRunning() const { return m_running.load(); }
    bool isLibraryLoaded() const { return m_library.isLoaded(); }
    // Attempts since the last one that got through (trade thread only).
    int connectAttempts() const { return m_connectAttempts; }

    // The numbering of the order callbacks that each order query reports at
    // its start (orderQueryStarted). Set before the worker's thread starts.
    void setOrderEventSequence(std::shared_ptr<OrderEventSequence> sequence) { m_orderSequence = std::move(sequence); }

public slots:
    void startWork();
    void stopWork();
    void reconnectCTP(QString symbolsCsvPath);
    void checkConnection();

    void cancelOrder(QString exchange, QString instrumentId, QString orderSysId);
    void queryAccount();
    void queryPositionDetail();
    void queryOrders();
    // Account, position details and orders again, as after a login (the
    // window's full requery). Skipped while the session is released or not
    // logged in: the login that follows runs the same three queries.
    void requeryAll();
    // The catalogue's rates come only from the rate datagrams: no action.
    void queryCommissionRate(QString symbol) override;
    void queryMarginRate(QString symbol);

signals:
    void finished();
    void connectionStatusChanged(bool isConnected);
    void userLoginStatus(bool isUserLogin);
    void resetAccountCloseProfitByTrade();
    // Emitted before the answer of each order query that has an order
    // sequence: the callbacks numbered above queryMarker came after it was asked.
    void orderQueryStarted(quint64 queryMarker);
    // The answer of an order query; an empty vector when the library holds no
    // order. A query the library fails (a negative count) gives no answer.
    void rtnOrdersReady(std::vector<mt5RtnOrder> rtnOrders);
    void orderResult(int result, QString message);
    // The library could not reach the front (its access token refused, or no
    // front), or the front refused the login: said once until it works again.
    void sessionRefused(QString text);

private:
    // The journal's line of one call to the library: its arguments and result.
    static void journalCall(TradeLibrary::Export which, const QString& instrumentId, char buySell, char openClose,
                            std::optional<double> price, int volume, const QString& orderRef, char hedge, int result);
    int placeLimitOrder(TradeLibrary::Export which, const QString& instrumentId, char buySell, char openClose,
                        double price, int volume, const QString& orderRef, char hedge);
    int placeMarketOrder(TradeLibrary::Export which, const QString& instrumentId, char buySell, char openClose,
                         int volume, const QString& orderRef, char hedge);
    // The common start of every order function: -1 / -2 with their message, or 0 with the address.
    int orderFunction(TradeLibrary::Export which, void** address);
    int finishOrder(TradeLibrary::Export which, int result, const QString& acceptedMessage);
    void runRequestWithRetries(TradeLibrary::Export which);
    void releaseSession();
    // After every login, first or not: account, position details and orders.
    void queryAfterLogin();
    // The library's own reconnection of an active session: a lost login is
    // noted, the login that follows it refreshes everything.
    void watchSessionLogin();
    void sleepMs(unsigned int milliseconds);
    // Asks ready() every kReadyPollMs until it is true or totalMs have been
    // waited; true when it came in time.
    bool waitUntil(const std::function<bool()>& ready, int totalMs);

    TradeLibrary m_library;
    InstrumentConfig* m_config = nullptr;
    QString m_accessToken;
    QTimer* m_checkTimer = nullptr;
    // The contract list still to be loaded: set by startWork, cleared once an
    // attempt has got connected and loaded it, so that a first attempt that
    // failed leaves the load to the attempt that gets through.
    QString m_pendingCsvPath;
    int m_connectAttempts = 0;
    bool m_sinksPublished = false;
    // The active session's login was seen lost and has not come back yet (trade thread only).
    bool m_loginLost = false;
    // A refusal said already; cleared once the step succeeds.
    bool m_connectRefusalSaid = false;
    bool m_loginRefusalSaid = false;
    std::shared_ptr<OrderEventSequence> m_orderSequence;
    std::atomic<bool> m_running{false};
    std::atomic<unsigned int> m_queryPacingMs{200};
    // Starts false: the session is active only once an attempt got through the
    // login phase, so a failed first attempt is retried by the next check.
    std::atomic<bool> m_sessionActive{false};
};
