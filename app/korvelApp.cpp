#include "app/korvelApp.h"

#include "app/DisplayOptionsPage.h"
#include "app/FastEntryOptionsPage.h"
#include "app/GuardOptionsPage.h"
#include "app/OptionsDialog.h"
#include "app/PanelConfigFile.h"
#include "app/ProcessExit.h"
#include "app/StartupTrace.h"
#include "app/callbacks/CallbackPump.h"
#include "app/callbacks/CallbackReceiver.h"
#include "app/status/ConnectionProbe.h"
#include "app/status/ServerAddress.h"
#include "app/status/StatusIndicators.h"
#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/Clock.h"
#include "base/OrderJournal.h"
#include "base/PanelOptions.h"
#include "base/PanelSettings.h"
#include "base/ThreadPost.h"
#include "base/logging.h"
#include "catalogue/InstrumentConfig.h"
#include "catalogue/SymbolSelectorPanel.h"
#include "market/MarketWorker.h"
#include "market/marketWatch.h"
#include "orders/OrderCallbackHooks.h"
#include "orders/OrderViewChain.h"
#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "positions/PositionCallbackHooks.h"
#include "positions/PositionChain.h"
#include "positions/accountCalculator.h"
#include "positions/accountInfo.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"
#include "ticket/GuardContext.h"
#include "ticket/OrderSubmission.h"
#include "ticket/TicketRules.h"
#include "ticket/placeOrder.h"
#include "ticket/placeOrderTab.h"
#include "trading/OrderRefusal.h"
#include "trading/TradeWorker.h"
#include "widgets/DisplayStyle.h"
#include "widgets/SoundSeam.h"
#include "widgets/TimeOnlyDelegate.h"
#include "widgets/logGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <mutex>

struct korvelApp::TradeWorkerLife {
    std::mutex mutex;
    bool alive = true;
    TradeWorker* worker = nullptr; // set once, before the first post
};

korvelApp::korvelApp(QWidget* parent) : QMainWindow(parent)
{
    build();
}

korvelApp::korvelApp(const PanelConfig& config, QWidget* parent) : QMainWindow(parent), m_preloadedConfig(config)
{
    build();
}

void korvelApp::build()
{
    // Shared state first: the panels read the catalogue as they are built; the dispatcher
    // starts with both requery marks at 0.
    m_config = InstrumentConfig::instance();
    m_tradeConnected = true;
    m_userLoggedIn = true;

    // korvel.json before any panel: the thresholds and the callback port come from it.
    loadConfig();
    // The callback socket is bound before the trade thread can start: the
    // library's login already sends datagrams (the trading day, the day's
    // orders and fills again), which a port not bound yet would lose. They are
    // dispatched from the event loop, once every target exists; a fault is said
    // once the status bar is there.
    const QString callbackProblem = setupCallbackReceiver();
    makeTradeWorker();

    // Frame and panels.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setSpacing(3);
    layout->setContentsMargins(2, 2, 2, 2);

    m_accountInfo = new accountInfo(central);
    layout->addWidget(m_accountInfo);

    m_splitterS1 = new QSplitter(Qt::Vertical, central);
    m_marketWatch = new marketWatch(m_splitterS1);
    m_splitterS1->addWidget(m_marketWatch);
    m_splitterS2 = new QSplitter(Qt::Vertical);
    m_splitterS3 = new QSplitter(Qt::Horizontal);
    // The ticket scrolls in a window lower than it needs, so its height never
    // comes out of the board and the positions.
    m_ticketScroll = new QScrollArea(m_splitterS3);
    m_ticketScroll->setObjectName(QStringLiteral("ticketScroll"));
    m_ticketScroll->setFrameShape(QFrame::NoFrame);
    m_ticketScroll->setWidgetResizable(true);
    m_ticketScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_placeOrderTab = new placeOrderTab(m_ticketScroll);
    m_ticketScroll->setWidget(m_placeOrderTab);
    m_orderTab = new orderTab(m_splitterS3);
    m_splitterS3->addWidget(m_ticketScroll);
    m_splitterS3->addWidget(m_orderTab);
    m_splitterS3->setSizes({360, 780});
    m_splitterS4 = new QSplitter(Qt::Horizontal);
    m_positionGrid = new positionGrid(m_splitterS4);
    m_positionGridDetail = new positionGridDetail(m_splitterS4);
    m_splitterS4->addWidget(m_positionGrid);
    m_splitterS4->addWidget(m_positionGridDetail);

    m_accountCalculator = new accountCalculator(this);

    // The account chain (detail grid -> summary -> calculator -> account panel) is wired before
    // the first answer can arrive, then the splitter sizes.
    connectPositionChain(*m_positionGridDetail, *m_positionGrid, m_accountCalculator, m_accountInfo);
    // Emitted on the thread that loaded the contract list.
    connect(m_config, &InstrumentConfig::cataloguePublished, m_positionGridDetail,
            &positionGridDetail::onCataloguePublished, Qt::QueuedConnection);
    connect(m_config, &InstrumentConfig::cataloguePublished, m_positionGrid, &positionGrid::onCataloguePublished,
            Qt::QueuedConnection);
    const int half = m_splitterS4->width() / 2;
    m_splitterS4->setSizes({half, half});
    m_splitterS2->addWidget(m_splitterS3);
    m_splitterS2->addWidget(m_splitterS4);
    m_splitterS2->setSizes({500, 300});
    m_splitterS1->addWidget(m_splitterS2);
    m_splitterS1->setSizes({200, 650});
    layout->addWidget(m_splitterS1);
    setCentralWidget(central);

    // The status bar exists before either worker can report a connection change.
    setupStatusBar();
    if (!callbackProblem.isEmpty())
        showStartupError(callbackProblem);
    setupTradeWorker();
    setupMarketWorker();
    // After the market worker: the saved contracts are subscribed through it.
    loadSavedContracts();

    // The ticket calls the order functions directly, on this thread.
    placeOrder* ticket = m_placeOrderTab->placeOrderWidget();
    ticket->setTradeWorker(m_tradeWorker);
    // Declared by the ticket for a queued order path; the ticket never emits it.
    connect(ticket, &placeOrder::sendOrderLimit, m_tradeWorker, &TradeWorker::sendOrderLimit);
    connect(ticket->symbolSelector(), &SymbolSelectorPanel::symbolSelected, m_marketWatch,
            [this](const QString& symbol, const QString&) { m_marketWatch->subscribeContract(symbol); });
    connect(ticket, &placeOrder::symbolSelected, m_marketWatch,
            [this](const QString& symbol, const QString&) { m_marketWatch->subscribeContract(symbol); });
    connect(m_marketWatch, &marketWatch::contractSelected, ticket, &placeOrder::onContractSelected);
    connect(m_positionGrid, &positionGrid::positionClickedWithOffsetInfo, ticket,
            &placeOrder::onPositionClickedWithOffsetInfo);
    // The ticket shows the available money before and after its order.
    connect(m_accountCalculator, &accountCalculator::accountDataUpdated, ticket, &placeOrder::onAccountDataUpdated);
    // A fill that opens or closes lots changes which closes the ticket can offer.
    connect(m_config, &InstrumentConfig::positionSnapshotChanged, ticket, &placeOrder::onPositionSnapshotChanged);
    connect(m_tradeWorker, &TradeWorker::orderQueryStarted, m_orderTab->orderHistory(),
            &orderGrid::onOrderQueryStarted);
    connect(m_tradeWorker, &TradeWorker::rtnOrdersReady, m_orderTab->orderHistory(), &orderGrid::updateOrdersFromQuery);
    connectOrderViews(*m_orderTab->orderHistory(), *m_orderTab->pendingOrders());
    // Emitted on the publishing thread (the trade thread loads the list): queued to the grids.
    connect(m_config, &InstrumentConfig::cataloguePublished, m_orderTab->fills(), &fillGrid::refreshFallbackRows,
            Qt::QueuedConnection);
    connect(m_config, &InstrumentConfig::cataloguePublished, m_orderTab->orderHistory(),
            &orderGrid::refreshFallbackRows, Qt::QueuedConnection);
    connect(m_config, &InstrumentConfig::cataloguePublished, m_orderTab->pendingOrders(),
            &pendingOrderGrid::refreshFallbackRows, Qt::QueuedConnection);
    // The ticket calls the order functions on this thread, so this runs at once.
    connect(m_tradeWorker, &TradeWorker::orderResult, this, &korvelApp::onOrderResult);
    // The ticket's own refusals: its checks and the codes it explains in a box.
    connect(ticket, &placeOrder::orderRefused, this, &korvelApp::showErrorLine);
    // A refused connection or login is said to the trader, not only in the library's log.
    connect(m_tradeWorker, &TradeWorker::sessionRefused, this, &korvelApp::showPanelAlert);
    connect(m_tradeWorker, &TradeWorker::resetAccountCloseProfitByTrade, m_accountCalculator,
            &accountCalculator::resetCloseProfitByTrade);

    setupGuard();
    setupDispatcher();
    setupFastEntry();

    // Loaded on the trade thread: a refused list is said here.
    connect(m_config, &InstrumentConfig::contractListRefused, this, &korvelApp::showPanelAlert, Qt::QueuedConnection);

    // Follow-up queries after fills and trades.
    m_requeryTimer = new QTimer(this);
    connect(m_requeryTimer, &QTimer::timeout, this, &korvelApp::onRequestQueryAccountPositionDetail);
    m_requeryTimer->start(1000);

    setupLayout();
    StartupTrace::watchPaints(this, m_accountInfo->table(), m_positionGrid->table(), m_positionGridDetail->table());
    // Every signal of the trade worker is wired before its thread starts it:
    // nothing it says at its first attempt goes unheard.
    m_tradeThread->start(QThread::InheritPriority);
    qDebug().noquote() << QStringLiteral("交易工作线程已启动，线程ID:") << QThread::currentThreadId();
}

void korvelApp::setupGuard()
{
    // The journal beside the panel, of the trading day once one is known.
    OrderJournal::instance()->setFolder(AppPaths::filePath(QStringLiteral("journal")));
    m_guard = new GuardContext(m_config, this);
    placeOrder* ticket = m_placeOrderTab->placeOrderWidget();
    OrderSubmission* submission = ticket->submission();
    submission->setGuard(m_guard);
    ticket->setGuard(m_guard);
    connect(submission, &OrderSubmission::guardNotice, this,
            [this](const QString& text) { showStatusMessage(text, false); });
    pendingOrderGrid* pending = m_orderTab->pendingOrders();
    pending->setCancelChecks(
        [submission](const QString& exchange, const QString& contract, const QString& id) {
            return submission->approveCancel(exchange, contract, id);
        },
        [submission](int orders) { return submission->approveCancelAll(orders); });
    // The working orders the gate checks come from where the grid's come from.
    connect(m_orderTab->orderHistory(), &orderGrid::addPendingOrder, m_guard, &GuardContext::onWorkingOrderRecord);
    connect(m_orderTab->orderHistory(), &orderGrid::workingOrdersListed, m_guard, &GuardContext::retainWorkingOrders);
    // The day's orders of every order query rebuild the counts.
    connect(m_tradeWorker, &TradeWorker::rtnOrdersReady, m_guard, &GuardContext::countQueriedOrders);
    // The quotes tell when a contract first hits its price limit.
    connect(m_marketWorker, &MarketWorker::marketDataReady, m_guard, &GuardContext::onMarketData);
    connect(m_accountCalculator, &accountCalculator::accountDataUpdated, m_guard,
            [this](const QMap<QString, QString>& account) {
                const auto it = account.constFind(QStringLiteral("available"));
                if (it != account.constEnd())
                    m_guard->setAvailable(TicketRules::amountValue(*it));
            });

    PanelOptions* options = PanelOptions::instance();
    options->load();
    applyGuardOptions();
    applyFastEntryOptions();
    applyDisplayOptions();
    connect(options, &PanelOptions::changed, this, [this](const QString& section) {
        if (section == QLatin1String("guard"))
            applyGuardOptions();
        else if (section == FastEntryOptions::sectionName())
            applyFastEntryOptions();
        else if (section == QLatin1String("display"))
            applyDisplayOptions();
    });
}

void korvelApp::applyGuardOptions()
{
    QStringList problems;
    m_guard->setOptions(GuardOptions::fromJson(PanelOptions::instance()->section(QStringLiteral("guard")), &problems));
    PanelOptions::logProblems(problems);
}

void korvelApp::applyFastEntryOptions()
{
    QStringList problems;
    m_placeOrderTab->placeOrderWidget()->setFastEntryOptions(
        FastEntryOptions::fromJson(PanelOptions::instance()->section(FastEntryOptions::sectionName()), &problems));
    PanelOptions::logProblems(problems);
}

void korvelApp::applyDisplayOptions()
{
    QStringList problems;
    DisplayStyle::apply(
        DisplayOptions::fromJson(PanelOptions::instance()->section(QStringLiteral("display")), &problems));
    PanelOptions::logProblems(problems);
}

void korvelApp::openOptions()
{
    OptionsDialog dialog(this);
    // One page per subject; fast entry has two, 快捷键 and 下单.
    dialog.addPage(new GuardOptionsPage);
    const auto fastEntry = FastEntryOptionsPage::makePages();
    dialog.addPage(fastEntry.first);
    dialog.addPage(fastEntry.second);
    dialog.addPage(new DisplayOptionsPage);
    dialog.exec();
}

void korvelApp::setupLayout()
{
    m_layout.addSplitter(QStringLiteral("S1"), m_splitterS1);
    m_layout.addSplitter(QStringLiteral("S2"), m_splitterS2);
    m_layout.addSplitter(QStringLiteral("S3"), m_splitterS3);
    m_layout.addSplitter(QStringLiteral("S4"), m_splitterS4);
    m_layout.addGrid(QStringLiteral("quoteBoard"), m_marketWatch, m_marketWatch->table());
    m_layout.addGrid(QStringLiteral("pendingOrders"), m_orderTab->pendingOrders(),
                     m_orderTab->pendingOrders()->table());
    m_layout.addGrid(QStringLiteral("orderHistory"), m_orderTab->orderHistory(), m_orderTab->orderHistory()->table());
    m_layout.addGrid(QStringLiteral("fills"), m_orderTab->fills(), m_orderTab->fills()->table());
    m_layout.addGrid(QStringLiteral("log"), m_orderTab->logPanel(), m_orderTab->logPanel()->table());
    m_layout.addGrid(QStringLiteral("positionSummary"), m_positionGrid, m_positionGrid->table());
    m_layout.addGrid(QStringLiteral("positionDetails"), m_positionGridDetail, m_positionGridDetail->table());
    m_layout.keepBuiltInGrids();
    // Until the trader drags a splitter the desk keeps its default split at every window size.
    for (QSplitter* splitter : {m_splitterS1, m_splitterS2, m_splitterS3, m_splitterS4})
        connect(splitter, &QSplitter::splitterMoved, this, [this] { m_splittersMoved = true; });

    // A window action: every grid's right-click menu lists it too.
    m_defaultLayoutAction = new QAction(QStringLiteral("恢复默认布局"), this);
    m_defaultLayoutAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    m_defaultLayoutAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_defaultLayoutAction, &QAction::triggered, this, &korvelApp::restoreDefaultLayout);
    addAction(m_defaultLayoutAction);
    // Among the window's actions, so every grid's menu offers it too.
    m_refreshAction = new QAction(QStringLiteral("刷新"), this);
    m_refreshAction->setShortcut(QKeySequence(Qt::Key_F5));
    m_refreshAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_refreshAction, &QAction::triggered, this, &korvelApp::requeryAll);
    addAction(m_refreshAction);
    // The trader's options: a window action, so every grid's menu lists it.
    m_optionsAction = new QAction(QStringLiteral("选项"), this);
    m_optionsAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    m_optionsAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_optionsAction, &QAction::triggered, this, &korvelApp::openOptions);
    addAction(m_optionsAction);

    loadLayout();
}

QSize korvelApp::defaultWindowSize()
{
    return QSize(1400, 900);
}

void korvelApp::loadLayout()
{
    const QString path = AppPaths::filePath(PanelLayoutFile::fileName());
    if (!QFileInfo::exists(path))
        return;
    PanelLayout layout;
    QString error;
    if (!PanelLayoutFile::read(path, &layout, &error)) {
        qWarning().noquote() << "布局文件已忽略:" << path << error;
        showPanelAlert(QStringLiteral("布局文件无法使用，已按默认布局显示：%1（%2）").arg(path, error));
        return;
    }
    const WindowLayout::Applied applied = m_layout.apply(this, layout);
    m_geometryRestored = applied.geometry;
    m_splittersRestored = applied.splitters;
}

void korvelApp::saveLayout()
{
    QString error;
    if (!PanelLayoutFile::write(AppPaths::filePath(PanelLayoutFile::fileName()), m_layout.capture(this), &error))
        qWarning().noquote() << "布局文件写入失败:" << error;
}

void korvelApp::restoreDefaultLayout()
{
    m_layout.applyBuiltInGrids();
    m_splittersRestored = false;
    m_splittersMoved = false;
    if (isMaximized() || isFullScreen())
        showNormal();
    if (size() == defaultWindowSize()) {
        applyDefaultSplitterSizes();
        return;
    }
    m_defaultSplittersDue = true;
    resize(defaultWindowSize());
    // A screen smaller than the default size may leave the window as it is: no resize comes.
    QTimer::singleShot(500, this, [this] {
        if (m_defaultSplittersDue) {
            m_defaultSplittersDue = false;
            applyDefaultSplitterSizes();
        }
    });
}

void korvelApp::applyDefaultSplitterSizes()
{
    WindowLayout::applyDefaultSplitters({m_splitterS1, m_splitterS2, m_splitterS3, m_splitterS4}, m_placeOrderTab,
                                        {m_positionGrid->table(), m_positionGridDetail->table()},
                                        m_marketWatch->table());
}

void korvelApp::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Laid out at its first size by now; a kept layout brought its own sizes.
    if (!m_splittersRestored)
        applyDefaultSplitterSizes();
}

void korvelApp::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The first resize after the request: the default size, or what the screen allows.
    if (m_defaultSplittersDue) {
        m_defaultSplittersDue = false;
        applyDefaultSplitterSizes();
    } else if (m_shownOnce && !m_splittersRestored && !m_splittersMoved) {
        applyDefaultSplitterSizes();
    }
}

korvelApp::~korvelApp()
{
    // The panel itself never gets here (closing ends the process); a window that
    // is destroyed, in a test, stops its threads before they lose their owner.
    for (const QPointer<QThread>& thread : {m_tradeThread, m_marketThread}) {
        if (thread) {
            thread->quit();
            thread->wait();
        }
    }
    // A worker whose thread ended before (a worker without its library) still waits for the deferred delete
    // that a finished thread never runs; its thread is gone, so it is deleted here.
    delete m_tradeWorker.data();
    delete m_marketWorker.data();
}

TradeWorker* korvelApp::tradeWorker() const
{
    return m_tradeWorker;
}

MarketWorker* korvelApp::marketWorker() const
{
    return m_marketWorker;
}

void korvelApp::loadConfig()
{
    if (m_preloadedConfig) {
        PanelConfigFile::store(*m_preloadedConfig, m_config);
        return;
    }
    PanelConfig config;
    if (PanelConfigFile::read(AppPaths::filePath(QStringLiteral("korvel.json")), PanelSettings::simulationServer(),
                              &config))
        PanelConfigFile::store(config, m_config);
}

void korvelApp::loadSavedContracts()
{
    const QString path = AppPaths::filePath(QStringLiteral("korvelAppSymbol.json"));
    // A save cut short by a kill leaves its temporary file; the saved list itself is whole.
    AtomicFile::removeLeftovers(path);
    const SavedContracts saved = PanelConfigFile::loadSavedContracts(path);
    if (saved.state == SavedContracts::Damaged) {
        // The trader's board is in that file: it is kept, never written over by an empty list.
        m_savedListDamaged = true;
        const QString aside = PanelConfigFile::keepAside(path, Clock::now());
        m_savedListKeptAside = !aside.isEmpty();
        showPanelAlert(
            m_savedListKeptAside
                ? QStringLiteral("自选合约文件无法读取（%1），已另存为 %2，报价表从空开始")
                      .arg(saved.problem, QFileInfo(aside).fileName())
                : QStringLiteral("自选合约文件无法读取（%1），也无法另存；关闭时不会改写它").arg(saved.problem));
    }
    if (!saved.contracts.isEmpty())
        m_marketWatch->loadContracts(saved.contracts);
}

void korvelApp::saveContracts()
{
    const QStringList contracts = m_marketWatch->contractList();
    // After a damaged read: an empty board is not a list the trader made, and a
    // file that could not be moved aside is still the trader's.
    if (m_savedListDamaged && (contracts.isEmpty() || !m_savedListKeptAside)) {
        qDebug().noquote() << QStringLiteral("[korvelApp] 自选合约文件读取失败过，本次不写入");
        return;
    }
    PanelConfigFile::writeSavedContracts(AppPaths::filePath(QStringLiteral("korvelAppSymbol.json")), contracts,
                                         Clock::now());
}

void korvelApp::setupStatusBar()
{
    const StatusIndicators::StatusBarLabels labels =
        StatusIndicators::buildStatusBar(statusBar(), m_config->isWebsite(), PanelSettings::websiteUrl());
    m_messageLabel = labels.message;
    m_tradeStatusLabel = labels.trade;
    m_marketStatusLabel = labels.market;
    // Beside the message area, shown only while the board's quotes are old.
    m_staleQuotesLabel = new QLabel(staleQuotesText(), statusBar());
    m_staleQuotesLabel->setStyleSheet(
        DisplayStyle::themed(QStringLiteral("color: #666666; font-size: 14px; font-weight: bold;")));
    m_staleQuotesLabel->setVisible(false);
    statusBar()->addWidget(m_staleQuotesLabel);
}

QString korvelApp::staleQuotesText()
{
    return QStringLiteral("行情中断，报价未更新");
}

void korvelApp::showStatusMessage(const QString& message, bool isError)
{
    StatusIndicators::presentStatusMessage(m_messageLabel, m_orderTab->logPanel(), m_config->lastOrderQueryTime(),
                                           message, isError, Clock::now());
}

void korvelApp::makeTradeWorker()
{
    m_tradeThread = new QThread(this);
    m_tradeWorker = new TradeWorker;
    m_tradeWorker->moveToThread(m_tradeThread);
    // Thread lifetime; a worker without its library ends its thread.
    connect(m_tradeThread, &QThread::started, m_tradeWorker, &TradeWorker::startWork);
    connect(m_tradeWorker, &TradeWorker::finished, m_tradeThread, &QThread::quit);
    connect(m_tradeThread, &QThread::finished, m_tradeWorker, &QObject::deleteLater);
    connect(m_tradeThread, &QThread::finished, m_tradeThread, &QObject::deleteLater);
    StartupTrace::watchTradeWorker(m_tradeWorker);
    m_tradeThread->setObjectName(QStringLiteral("trade"));
}

void korvelApp::setupTradeWorker()
{
    // Each order query tells the order history where the callbacks stood when
    // it was asked. Set before the worker's thread starts, which reads it.
    m_tradeWorker->setOrderEventSequence(m_orderTab->orderHistory()->orderBook().sequence());
    // Connection state and the cancel path.
    connect(m_tradeWorker, &TradeWorker::connectionStatusChanged, this, &korvelApp::getTradeConnectionStatus);
    connect(m_tradeWorker, &TradeWorker::userLoginStatus, this, &korvelApp::getUserLoginStatus);
    connect(m_orderTab->pendingOrders(), &pendingOrderGrid::cancelOrder, m_tradeWorker, &TradeWorker::cancelOrder);
}

void korvelApp::setupMarketWorker()
{
    m_marketThread = new QThread(this);
    m_marketWorker = new MarketWorker;
    m_marketWorker->moveToThread(m_marketThread);
    placeOrder* ticket = m_placeOrderTab->placeOrderWidget();
    // Thread lifetime, ticks to the board, ticket and positions, and subscriptions.
    connect(m_marketThread, &QThread::started, m_marketWorker, &MarketWorker::startWork);
    connect(m_marketWorker, &MarketWorker::finished, m_marketThread, &QThread::quit);
    connect(m_marketThread, &QThread::finished, m_marketWorker, &QObject::deleteLater);
    connect(m_marketThread, &QThread::finished, m_marketThread, &QObject::deleteLater);
    connect(m_marketWorker, &MarketWorker::marketDataReady, m_marketWatch, &marketWatch::onMarketDataReady);
    connect(m_marketWorker, &MarketWorker::marketDataReady, ticket, &placeOrder::onMarketDataReady);
    connect(ticket, &placeOrder::marketDataReadyQuick, m_marketWatch, &marketWatch::addRowQuick);
    connect(m_positionGrid, &positionGrid::positionClicked, ticket, &placeOrder::fillFromPosition);
    connect(m_positionGridDetail, &positionGridDetail::positionClicked, ticket, &placeOrder::fillFromPosition);
    connect(m_marketWatch, &marketWatch::subscribeContractRequest, m_marketWorker, &MarketWorker::onSubscribeContract);
    connect(m_marketWorker, &MarketWorker::latestPricesReady, m_positionGridDetail,
            &positionGridDetail::updateLatestPrices);
    connect(m_marketWorker, &MarketWorker::connectionStatusChanged, this,
            &korvelApp::onMarketDataConnectionStatusChanged);
    // While the feed is down the ticket's ladder shows that its numbers are old.
    connect(m_marketWorker, &MarketWorker::connectionStatusChanged, ticket, &placeOrder::onMarketDataConnectionChanged);
    // Old quotes look old: the board greys them while the connection is down,
    // the status bar says so, both until the first fresh tick.
    connect(m_marketWorker, &MarketWorker::connectionStatusChanged, m_marketWatch,
            &marketWatch::onConnectionStatusChanged);
    connect(m_marketWatch, &marketWatch::quotesStaleChanged, this, &korvelApp::onQuotesStaleChanged);
    m_marketThread->setObjectName(QStringLiteral("market"));
    m_marketThread->start(QThread::InheritPriority);
    qDebug().noquote() << QStringLiteral("行情工作线程已启动，线程ID:") << QThread::currentThreadId();

    // The reachability probes of both servers, once a second.
    m_tradeProbe = new ConnectionProbe(ConnectionProbe::Trade, this);
    m_tradeProbe->setAddress(parseServerAddress(m_config->tradeServer()));
    m_marketProbe = new ConnectionProbe(ConnectionProbe::Market, this);
    m_marketProbe->setAddress(parseServerAddress(m_config->marketDataServer()));
    connect(m_tradeProbe, &ConnectionProbe::reachable, this, [this] { onTradeConnectionStatusChanged(true); });
    connect(m_tradeProbe, &ConnectionProbe::unreachable, this, [this] { setTradeIndicator(false); });
    connect(m_marketProbe, &ConnectionProbe::reachable, this,
            [this] { StatusIndicators::applyMarketIndicator(m_marketStatusLabel, true); });
    connect(m_marketProbe, &ConnectionProbe::unreachable, this,
            [this] { StatusIndicators::applyMarketIndicator(m_marketStatusLabel, false); });

    m_marketCheckTimer = new QTimer(this);
    connect(m_marketCheckTimer, &QTimer::timeout, this, &korvelApp::checkMarketConnection);
    m_marketCheckTimer->start(1000);
    m_tradeCheckTimer = new QTimer(this);
    connect(m_tradeCheckTimer, &QTimer::timeout, this, &korvelApp::checkTradeConnection);
    m_tradeCheckTimer->start(1000);
}

void korvelApp::setupDispatcher()
{
    CallbackDispatcher::Targets t;
    hookPositionDetails(t, *m_positionGridDetail);
    hookOrderViews(t, *m_orderTab->orderHistory(), *m_orderTab->pendingOrders());
    hookFills(t, *m_orderTab->fills());
    hookAccountFigures(t, *m_accountCalculator);
    t.isIgnored = [this](const QString& c) { return m_marketWatch->isIgnored(c); };
    t.subscribeContract = [this](const QString& c) { m_marketWatch->subscribeContract(c); };
    // The order guard follows the records the working-orders grid and the detail book get.
    const auto completeAnswer = t.completePositionDetailAnswer;
    t.completePositionDetailAnswer = [this, completeAnswer] {
        if (completeAnswer)
            completeAnswer();
        m_guard->setPositionsKnown(true);
    };
    const auto updateOrder = t.updateOrder;
    t.updateOrder = [this, updateOrder](const CallbackDispatcher::Record& r) {
        if (updateOrder)
            updateOrder(r);
        m_guard->onWorkingOrderRecord(r);
    };
    t.orderSeen = [this](const CallbackDispatcher::Record& r, const QString& timeCondition) {
        m_guard->countOrder(r, timeCondition);
    };
    t.tradeSeen = [this](const CallbackDispatcher::Record& r) { m_guard->countTrade(r); };
    t.showStatusMessage = [this](const QString& m, bool e) { showStatusMessage(m, e); };
    t.playSound = [](const QString& resource) { SoundSeam::play(resource); };
    // Run on the trade thread by the dispatcher's single-shot timers.
    t.tradeContext = m_tradeWorker;
    TradeWorker* worker = m_tradeWorker;
    t.queryAccount = [worker] { worker->queryAccount(); };
    t.queryPositionDetail = [worker] { worker->queryPositionDetail(); };

    t.tradingDaySeen = [this](const QString& day) { onTradingDaySeen(day); };
    StartupTrace::watchAnswers(t);
    m_dispatcher.setTargets(std::move(t));

    // The worker is deleted on its own thread once that thread finishes (rows
    // 6-8; a worker without its library ends at once), while fills may still
    // arrive. Its end is noted under the lock that the scheduling holds, so a
    // query is never handed to a deleted worker, nor set up while it is deleted.
    m_tradeWorkerLife = std::make_shared<TradeWorkerLife>();
    m_tradeWorkerLife->worker = worker;
    auto life = m_tradeWorkerLife;
    connect(m_tradeWorker, &QObject::destroyed, [life] {
        std::lock_guard<std::mutex> lock(life->mutex);
        life->alive = false;
    });
    m_dispatcher.setScheduler([life](int delayMs, QObject* context, std::function<void()> work) {
        std::lock_guard<std::mutex> lock(life->mutex);
        if (!life->alive || !postLater(delayMs, context, std::move(work)))
            qDebug() << "trade worker has ended: follow-up query skipped";
    });
}

QString korvelApp::setupCallbackReceiver()
{
    m_callbackReceiver = new CallbackReceiver(this);
    m_callbackPump = new CallbackPump(
        &m_dispatcher, [this] { return m_callbackReceiver->takePending(); }, this);
    connect(m_callbackReceiver, &CallbackReceiver::datagramsReady, this, &korvelApp::onReadyRead);
    // Only this process's trading library is believed, unless the settings say otherwise.
    m_callbackReceiver->setAcceptOtherSenders(PanelSettings::acceptOtherSenders());
    connect(m_callbackReceiver, &CallbackReceiver::senderRefused, this, &korvelApp::showPanelAlert);
    connect(m_callbackReceiver, &CallbackReceiver::callbacksLost, this, &korvelApp::onCallbacksLost);
    m_lossRepairTimer = new QTimer(this);
    m_lossRepairTimer->setSingleShot(true);
    m_lossRepairTimer->setTimerType(Qt::PreciseTimer);
    connect(m_lossRepairTimer, &QTimer::timeout, this, &korvelApp::repairLostCallbacks);
    const int port = m_config->tdCallbackQt();
    // Port 0 would bind one of the system's choosing, where no callback ever arrives.
    if (port <= 0 || port > 65535)
        return QStringLiteral("回报端口 tdCallbackQt 未配置或无效（%1），收不到交易回报").arg(port);
    // Loopback only and exclusive: the sender is the trading library on this machine; a socket open to the
    // network would let anyone inject orders and fills, and a shared port would let another socket take them.
    if (!m_callbackReceiver->start(static_cast<quint16>(port)))
        return QStringLiteral("回报端口 127.0.0.1:%1 绑定失败：%2，收不到交易回报")
            .arg(port)
            .arg(m_callbackReceiver->errorString());
    return QString();
}

void korvelApp::setupFastEntry()
{
    placeOrder* ticket = m_placeOrderTab->placeOrderWidget();
    pendingOrderGrid* working = m_orderTab->pendingOrders();
    ticket->setWorkingOrdersSource([working] { return working->workingOrders(); });
    connect(working, &pendingOrderGrid::workingOrdersChanged, ticket, &placeOrder::onWorkingOrdersChanged);
    // Esc and Ctrl+Esc go through the grid's own cancel path and its warning.
    connect(ticket, &placeOrder::cancelLastOrderRequested, working, &pendingOrderGrid::cancelLastOrderOf);
    connect(ticket, &placeOrder::cancelContractOrdersRequested, working, &pendingOrderGrid::cancelOrdersOf);
    connect(ticket, &placeOrder::fastEntryStatus, this,
            [this](const QString& text) { showStatusMessage(text, false); });
    connect(m_positionGrid, &positionGrid::closePositionRequested, ticket, &placeOrder::closePositionOf);
    connect(m_positionGrid, &positionGrid::reversePositionRequested, ticket, &placeOrder::reversePositionOf);
    connect(m_positionGrid, &positionGrid::closeAllPositionsRequested, ticket, &placeOrder::closeAllPositions);
    connect(m_positionGridDetail, &positionGridDetail::closePositionRequested, ticket, &placeOrder::closePositionOf);
    connect(m_positionGridDetail, &positionGridDetail::reversePositionRequested, ticket,
            &placeOrder::reversePositionOf);
    connect(m_positionGridDetail, &positionGridDetail::closeAllPositionsRequested, ticket,
            &placeOrder::closeAllPositions);
}

void korvelApp::showStartupError(const QString& message)
{
    showPanelAlert(message);
}

void korvelApp::showPanelAlert(const QString& message)
{
    logErrorMessage(message);
    showErrorLine(message);
}

void korvelApp::showErrorLine(const QString& message)
{
    StatusIndicators::writeStatusMessage(m_messageLabel, m_orderTab->logPanel(), message, true, Clock::now());
}

void korvelApp::setTradeIndicator(bool connected)
{
    StatusIndicators::applyTradeIndicator(m_tradeStatusLabel, connected);
    const QString replacement = m_connectionNotice.connectionChanged(connected, m_messageLabel->text());
    if (replacement.isEmpty())
        return;
    StatusIndicators::writeStatusMessage(m_messageLabel, m_orderTab->logPanel(), replacement, !connected, Clock::now());
    m_connectionNotice.noteShown(m_messageLabel->text());
}

void korvelApp::onCallbacksLost(quint64 count)
{
    const qint64 wait = m_lossRepair.noteLoss(count, Clock::currentMSecsSinceEpoch());
    if (wait == 0)
        repairLostCallbacks();
    else if (!m_lossRepairTimer->isActive())
        m_lossRepairTimer->start(static_cast<int>(wait));
}

void korvelApp::repairLostCallbacks()
{
    const qint64 now = Clock::currentMSecsSinceEpoch();
    const quint64 lost = m_lossRepair.takeDue(now);
    if (lost == 0) {
        // Woken a little early: the rest of the second.
        if (m_lossRepair.pending() > 0 && !m_lossRepairTimer->isActive())
            m_lossRepairTimer->start(static_cast<int>(std::max<qint64>(1, m_lossRepair.noteLoss(0, now))));
        return;
    }
    showPanelAlert(CallbackLossRepair::lossText(lost));
    // The answers of the full requery replace what the lost callbacks would have changed.
    requeryAll();
}

void korvelApp::onReadyRead()
{
    // Batches decoded on the receiver's thread, in order of arrival, dispatched
    // in slices with the event loop running between them.
    m_callbackPump->onDatagramsReady();
}

void korvelApp::processUdpData(QByteArray datagram)
{
    m_dispatcher.processDatagram(datagram);
}

void korvelApp::onTradeConnectionStatusChanged(bool isConnected)
{
    setTradeIndicator(StatusIndicators::tradeIndicatorConnected(isConnected, m_tradeConnected, m_userLoggedIn));
}

void korvelApp::onMarketDataConnectionStatusChanged(bool isConnected)
{
    StatusIndicators::applyMarketIndicator(m_marketStatusLabel, isConnected);
}

void korvelApp::onQuotesStaleChanged(bool stale)
{
    m_staleQuotesLabel->setVisible(stale);
}

void korvelApp::onRequestQueryAccountPositionDetail()
{
    m_dispatcher.onRequestQueryAccountPositionDetail();
    // A session that opens after the market's pause may belong to a new day
    // that no datagram has told of yet.
    if (m_tradingDayWatch.noteTime(Clock::now())) {
        qDebug().noquote() << QStringLiteral("开盘集合竞价开始，重新查询资金、持仓和报单");
        requeryAll();
    }
}

void korvelApp::onTradingDaySeen(const QString& tradingDay)
{
    const QString before = m_tradingDayWatch.tradingDay();
    const bool later = m_tradingDayWatch.noteTradingDay(tradingDay);
    // The journal's file and the exchanges' counts follow the day known.
    OrderJournal::instance()->setTradingDay(m_tradingDayWatch.tradingDay());
    m_guard->setTradingDay(m_tradingDayWatch.tradingDay());
    if (m_tradingDayWatch.tradingDay() != TimeOnlyDelegate::currentTradingDay()) {
        // Time-only cells of another day show their date from now on.
        TimeOnlyDelegate::setCurrentTradingDay(m_tradingDayWatch.tradingDay());
        for (QTableWidget* table : findChildren<QTableWidget*>())
            table->viewport()->update();
    }
    if (!later)
        return;
    logInfoMessage(QStringLiteral("新交易日 %1（原 %2），重新查询资金、持仓和报单").arg(tradingDay, before));
    requeryAll();
}

void korvelApp::requeryAll()
{
    const qint64 delay = m_requeryThrottle.request(Clock::currentMSecsSinceEpoch());
    if (delay == RequeryThrottle::kAlreadyDue)
        return;
    if (delay == 0) {
        postRequeryToWorker();
        return;
    }
    QTimer::singleShot(static_cast<int>(delay), this, [this] {
        m_requeryThrottle.fire(Clock::currentMSecsSinceEpoch());
        postRequeryToWorker();
    });
}

void korvelApp::postRequeryToWorker()
{
    if (!m_tradeWorkerLife)
        return;
    std::lock_guard<std::mutex> lock(m_tradeWorkerLife->mutex);
    TradeWorker* worker = m_tradeWorkerLife->worker;
    if (!m_tradeWorkerLife->alive || !worker || !postLater(0, worker, [worker] { worker->requeryAll(); }))
        qDebug() << "trade worker has ended: full requery skipped";
}

void korvelApp::checkMarketConnection()
{
    m_marketProbe->check();
}

void korvelApp::checkTradeConnection()
{
    m_tradeProbe->check();
}

void korvelApp::getTradeConnectionStatus(bool isTradeConnected)
{
    m_tradeConnected = isTradeConnected;
}

void korvelApp::getUserLoginStatus(bool isUserLogin)
{
    m_userLoggedIn = isUserLogin;
}

void korvelApp::onOrderResult(int result, QString message)
{
    // The ticket tells the codes whose limits only the order's own figures show.
    if (result == 0 || OrderRefusal::ticketExplains(result))
        return;
    showErrorLine(OrderRefusal::statusText(result, message, m_config->isTradingTime()));
    if (OrderRefusal::concernsConnection(result))
        m_connectionNotice.noteShown(m_messageLabel->text());
}

void korvelApp::closeEvent(QCloseEvent* event)
{
    saveContracts();
    // Before the end below: the process goes at once.
    saveLayout();
    QThread::msleep(100);
    event->accept();
    // The workers are still running: end without running destructors under them.
    ProcessExit::request(0);
}
