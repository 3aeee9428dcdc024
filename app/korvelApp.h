#pragma once

#include "app/PanelConfigFile.h"
#include "app/RequeryThrottle.h"
#include "app/TradingDayWatch.h"
#include "app/WindowLayout.h"
#include "app/callbacks/CallbackDispatcher.h"
#include "app/callbacks/CallbackLossRepair.h"
#include "app/status/ConnectionNotice.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ConnectionProbe;
class InstrumentConfig;
class MarketWorker;
class QAction;
class QCloseEvent;
class QLabel;
class QScrollArea;
class QSplitter;
class QThread;
class QTimer;
class TradeWorker;
class CallbackPump;
class GuardContext;
class CallbackReceiver;
class accountCalculator;
class accountInfo;
class marketWatch;
class orderTab;
class placeOrderTab;
class positionGrid;
class positionGridDetail;

// The panel's one window: builds every panel, both workers and the callback
// socket, wires them, and owns the status bar and the follow-up timer.
class korvelApp : public QMainWindow {
    Q_OBJECT
public:
    explicit korvelApp(QWidget* parent = nullptr);
    // With korvel.json already read by the entry (it needs the user id for the
    // single-instance guard first), so the file is read once per process.
    explicit korvelApp(const PanelConfig& config, QWidget* parent = nullptr);
    ~korvelApp() override;

    void loadConfig();
    void loadSavedContracts();
    void saveContracts();
    void setupStatusBar();
    void showStatusMessage(const QString& message, bool isError);

    // The desk's layout, kept beside the panel in a file of its own: read by the
    // constructor, written on close; the default layout is the built-in one.
    void loadLayout();
    void saveLayout();
    void restoreDefaultLayout();
    // Splitter sizes from the panels' needs at the window's size (WindowLayout).
    void applyDefaultSplitterSizes();
    // Whether the kept layout brought the window's geometry (else the entry sizes it).
    bool layoutRestored() const { return m_geometryRestored; }
    static QSize defaultWindowSize();
    QAction* defaultLayoutAction() const { return m_defaultLayoutAction; }
    // "刷新" (F5), also in every grid's menu: the full requery.
    QAction* refreshAction() const { return m_refreshAction; }
    const TradingDayWatch& tradingDayWatch() const { return m_tradingDayWatch; }

    // Reachable for tests of the assembled window.
    QSplitter* splitterS1() const { return m_splitterS1; }
    QSplitter* splitterS2() const { return m_splitterS2; }
    QSplitter* splitterS3() const { return m_splitterS3; }
    QSplitter* splitterS4() const { return m_splitterS4; }
    QLabel* messageLabel() const { return m_messageLabel; }
    QLabel* tradeStatusLabel() const { return m_tradeStatusLabel; }
    QLabel* marketStatusLabel() const { return m_marketStatusLabel; }
    CallbackReceiver* callbackReceiver() const { return m_callbackReceiver; }
    // The status bar's note while the board's quotes are old.
    QLabel* staleQuotesLabel() const { return m_staleQuotesLabel; }
    static QString staleQuotesText();
    marketWatch* quoteBoard() const { return m_marketWatch; }
    orderTab* orderTabs() const { return m_orderTab; }
    placeOrderTab* ticketTabs() const { return m_placeOrderTab; }
    // The ticket tabs' scroll area, the left part of S3.
    QScrollArea* ticketScroll() const { return m_ticketScroll; }
    positionGrid* positionSummary() const { return m_positionGrid; }
    positionGridDetail* positionDetails() const { return m_positionGridDetail; }
    accountInfo* accountPanel() const { return m_accountInfo; }
    CallbackDispatcher& dispatcher() { return m_dispatcher; }
    GuardContext* guard() const { return m_guard; }
    QAction* optionsAction() const { return m_optionsAction; }
    TradeWorker* tradeWorker() const;
    MarketWorker* marketWorker() const;

public slots:
    void onReadyRead();
    void processUdpData(QByteArray datagram);
    void onTradeConnectionStatusChanged(bool isConnected);
    void onMarketDataConnectionStatusChanged(bool isConnected);
    void onRequestQueryAccountPositionDetail();
    void checkMarketConnection();
    void checkTradeConnection();
    void getTradeConnectionStatus(bool isTradeConnected);
    void getUserLoginStatus(bool isUserLogin);
    void onQuotesStaleChanged(bool stale);
    // A refused order shows its reason, as an error, also while the session is down.
    void onOrderResult(int result, QString message);
    // A red line in the status bar and the log grid, shown at once (also before
    // the first order query): refusals and faults that must never go unseen.
    void showErrorLine(const QString& message);
    // The one full requery: account, position details and orders again, as
    // after a login, at most once a second (a request within the second runs
    // when it is over). F5, the grids' "刷新" and every sign of a new trading
    // day come here; so may any other reason to distrust what the grids show.
    void requeryAll();
    // Callbacks were lost on the way in: said, and the grids brought back to the
    // broker's state by a full requery, at most once a second.
    void onCallbacksLost(quint64 count);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    // The trade worker moved to its thread, not started yet (build ends by starting it).
    void makeTradeWorker();
    // The rest of the trade worker's wiring.
    void setupTradeWorker();
    void setupMarketWorker();
    void setupDispatcher();
    // The ticket's fast paths: the working orders they read and cancel, the
    // position grids' 平仓 / 反手 / 清仓, and their status lines.
    void setupFastEntry();
    // Binds the callback socket; what went wrong, to be said once the status bar exists.
    QString setupCallbackReceiver();
    // A fault of the panel's own set-up, shown at once in the status bar and the log grid.
    void showStartupError(const QString& message);
    // The trade indicator, from the probes; a status text about the connection
    // goes when the connection changes.
    void setTradeIndicator(bool connected);
    // A red line in the status bar and the log grid, also before the first order
    // query, and the same line in the trading library's log.
    void showPanelAlert(const QString& message);
    void repairLostCallbacks();
    void setupLayout();
    // A sign that the broker may have moved to a new trading day.
    void onTradingDaySeen(const QString& tradingDay);
    void postRequeryToWorker();
    // The order guard: its context fed from the callbacks, the queries and the account, its options.
    void setupGuard();
    void applyGuardOptions();
    // The "fastEntry" section to the ticket: its keys, click-to-trade and 自动.
    void applyFastEntryOptions();
    // The "display" section on the running panel (theme, font size).
    void applyDisplayOptions();
    void openOptions();

    InstrumentConfig* m_config = nullptr;
    std::optional<PanelConfig> m_preloadedConfig;

    accountInfo* m_accountInfo = nullptr;
    marketWatch* m_marketWatch = nullptr;
    positionGrid* m_positionGrid = nullptr;
    positionGridDetail* m_positionGridDetail = nullptr;
    placeOrderTab* m_placeOrderTab = nullptr;
    QScrollArea* m_ticketScroll = nullptr;
    orderTab* m_orderTab = nullptr;
    accountCalculator* m_accountCalculator = nullptr;
    GuardContext* m_guard = nullptr;
    QAction* m_optionsAction = nullptr;

    QSplitter* m_splitterS1 = nullptr;
    QSplitter* m_splitterS2 = nullptr;
    QSplitter* m_splitterS3 = nullptr;
    QSplitter* m_splitterS4 = nullptr;

    // Guarded: the thread deletes itself once it finishes (a worker without its library).
    QPointer<QThread> m_tradeThread;
    // Guarded too: a worker is deleted on its thread when that thread finishes.
    QPointer<TradeWorker> m_tradeWorker;
    QPointer<QThread> m_marketThread;
    QPointer<MarketWorker> m_marketWorker;

    // Reads and decodes the callbacks on a thread of its own.
    CallbackReceiver* m_callbackReceiver = nullptr;
    CallbackPump* m_callbackPump = nullptr;
    QTimer* m_requeryTimer = nullptr;
    // Decodes and dispatches the callbacks; it keeps the two requery marks.
    CallbackDispatcher m_dispatcher;
    // Whether the trade worker still exists, under the lock that every post to it holds.
    struct TradeWorkerLife;
    std::shared_ptr<TradeWorkerLife> m_tradeWorkerLife;
    TradingDayWatch m_tradingDayWatch;
    RequeryThrottle m_requeryThrottle;
    QAction* m_refreshAction = nullptr;
    CallbackLossRepair m_lossRepair;
    QTimer* m_lossRepairTimer = nullptr;
    // The saved list could not be read: an empty board is not the trader's list.
    bool m_savedListDamaged = false;
    bool m_savedListKeptAside = false;

    QLabel* m_messageLabel = nullptr;
    QLabel* m_tradeStatusLabel = nullptr;
    QLabel* m_marketStatusLabel = nullptr;
    QLabel* m_staleQuotesLabel = nullptr;
    ConnectionProbe* m_tradeProbe = nullptr;
    ConnectionProbe* m_marketProbe = nullptr;
    QTimer* m_marketCheckTimer = nullptr;
    QTimer* m_tradeCheckTimer = nullptr;
    bool m_tradeConnected = true;
    bool m_userLoggedIn = true;
    ConnectionNotice m_connectionNotice;

    WindowLayout m_layout;
    QAction* m_defaultLayoutAction = nullptr;
    bool m_geometryRestored = false;
    bool m_splittersRestored = false;
    // The trader dragged a splitter: a resize keeps the split as it is.
    bool m_splittersMoved = false;
    bool m_shownOnce = false;
    // The default layout waits for the window to reach its default size.
    bool m_defaultSplittersDue = false;
};
