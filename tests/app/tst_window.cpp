// The assembled window: frame, wiring rows that cross panels, callbacks over
// real UDP, and closing.
#include "CallbackDatagrams.h"
#include "TestCatalogue.h"
#include "app/DisplayOptionsPage.h"
#include "app/OptionsDialog.h"
#include "app/PanelConfigFile.h"
#include "app/ProcessExit.h"
#include "app/WindowLayout.h"
#include "app/callbacks/CallbackReceiver.h"
#include "app/korvelApp.h"
#include "app/status/StatusIndicators.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelOptions.h"
#include "base/PanelSettings.h"
#include "catalogue/InstrumentConfig.h"
#include "catalogue/SymbolSelectorPanel.h"
#include "market/MarketMetaTypes.h"
#include "market/MarketWorker.h"
#include "market/marketWatch.h"
#include "orders/fillGrid.h"
#include "orders/orderGrid.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "positions/accountInfo.h"
#include "positions/positionGrid.h"
#include "positions/positionGridDetail.h"
#include "ticket/placeOrder.h"
#include "ticket/placeOrderTab.h"
#include "trading/TradeMetaTypes.h"
#include "trading/TradeWorker.h"
#include "widgets/DisplayStyle.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/SoundSeam.h"
#include "widgets/ThemeColours.h"
#include "widgets/TimeOnlyDelegate.h"
#include "widgets/baseWidget.h"
#include "widgets/logGrid.h"

#include "TestThreadMessages.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>
#include <functional>

using TestDatagrams::datagram;

namespace {
// A quote of the contract as the market worker hands it on, its prices shown
// with the contract's decimals from the catalogue.
MarketQuoteBatch quoteOf(const QString& contract, double last, double bid = 0, double ask = 0, double preSettle = 0)
{
    auto quote = std::make_shared<MarketQuote>();
    quote->contract = contract;
    // The name and the decimals come from the catalogue, so a contract has to be loaded there
    // before its quote is built; init() loads rb9999, rb2610 and rb2701.
    quote->contractName = InstrumentConfig::instance()->displayName(contract);
    quote->exchange = QStringLiteral("SHFE");
    quote->tradeTime = QStringLiteral("09:30:01.000");
    quote->decimals = InstrumentConfig::instance()->priceDecimals(contract);
    quote->lastPrice = last;
    quote->preSettlement = preSettle;
    // Only the first level is filled. A caller that leaves out bid and ask gets zero prices there,
    // which is enough for tests that look at the last price alone.
    quote->levels[0] = {bid, 5, ask, 7};
    quote->upperLimit = 3800;
    quote->lowerLimit = 3200;
    return {quote};
}
bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening for writing empties an older file first, and the file is closed on return, so
    // whoever reads the path next finds the new bytes complete. A short write counts as a failure.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The fill T1 of order 880001 (order reference 12): 2 lots of rb2610 bought at 3521.
QByteArray fillOfOrder880001()
{
    // The pairs are field positions with their texts, so only the fields that matter to a test are
    // spelled out. Two tests use this fill: one sends it over UDP, the other hands it to the
    // window directly.
    return datagram("OnRtnTrade", 23,
                    {{3, "rb2610"},
                     {4, "12"},
                     {6, "SHFE"},
                     {7, "T1"},
                     {8, "0"},
                     {9, "880001"},
                     {14, "0"},
                     {16, "3521"},
                     {17, "2"},
                     {19, "09:30:02"}});
}

quint16 freeUdpPort()
{
    // Binding to port 0 lets the system pick a free port. The probe closes when the function
    // returns, which leaves the port for the window to bind.
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

QStringList boardContracts(const marketWatch* board)
{
    return board->contractList();
}
} // namespace

// init() writes a fresh configuration into the shared folder before each slot, and cleanup() puts
// the process-wide settings back. A slot then builds the real window and drives it through worker
// signals, datagrams or clicks, and reads the result from the widgets. Signals from worker threads
// and datagrams arrive through the event loop, so those results are waited for with the QTRY
// macros; processUdpData() works at once and its results are read directly.
class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void frameAndSplitters();
    void configReadByTheEntryIsNotReadAgain();
    void quoteReachesBoardAndTicketOnce();
    void accountAnswerReachesTheTicket();
    void lostMarketDataShowsOldQuotes();
    void pickingAContractAddsItToTheBoard();
    void callbacksOverUdpReachTheGrids();
    void unusableCallbackPortIsShown_data();
    void unusableCallbackPortIsShown();
    void pickerSelectionIsConnectedOnce();
    void positionAnswersPricesAndCatalogueReachThePositions();
    void followUpQueryAfterTheTradeWorkerEnded();
    void lateCatalogueRefreshesTheOrderViewsOnce();
    void refusedOrdersShowTheirReason_data();
    void refusedOrdersShowTheirReason();
    void ticketRefusalsReachTheStatusBarAndTheLogOnce_data();
    void ticketRefusalsReachTheStatusBarAndTheLogOnce();
    void connectionTextGoesWhenTheConnectionChanges_data();
    void connectionTextGoesWhenTheConnectionChanges();
    void closeSavesTheListAndEndsWithZero();
    void damagedSavedListIsKeptAside_data();
    void damagedSavedListIsKeptAside();
    void defaultSizesShowTheGrids();
    void deskAtEveryWindowSize_data();
    void deskAtEveryWindowSize();
    void deskHeightsShareTheRows_data();
    void darkThemeReachesEveryText();
    void timesOfAnotherDayShowTheirDate();
    void displaySectionAppliesAtOnce();
    void deskHeightsShareTheRows();
    void layoutSavedOnCloseAndRestored();
    void damagedLayoutIsIgnored_data();
    void damagedLayoutIsIgnored();
    void defaultLayoutRestoresTheBuiltInSizes();
    void columnChoiceSavedAndRestored();
    void layoutOfFewerColumnsIsRestored();
    void orderHistoryChoiceOfFewerColumnsIsRestored();
    void everyGridHasTheMenu();
    void refreshAndRollSignsShareOneRequeryASecond();

private:
    // Builds a window of 1400x900 without showing it, enough for tests that read texts, rows and
    // signals.
    std::unique_ptr<korvelApp> makeWindow();
    // Builds and shows a window, keeping the size of a restored layout; for tests that depend on
    // real geometry. It gives null when the window never gets on screen.
    std::unique_ptr<korvelApp> showWindow();
    QString layoutPath() const { return m_dir.filePath(QStringLiteral("korvelAppLayout.json")); }
    // One folder serves all slots, so a file that one test leaves is found by the next window.
    // init() rewrites the configuration and deletes the layout; a test that saves other files has
    // to mind them itself.
    QTemporaryDir m_dir;
    // Chosen anew before each slot and written into korvel.json, so the window listens where the
    // test sends.
    quint16 m_port = 0;
    // The exit statuses the window asked for, recorded instead of ending the test process.
    QList<int> m_exits;
    // The sound resources the window wanted to play, in order, recorded instead of being played.
    QStringList m_sounds;
};

void WindowTest::initTestCase()
{
    // Qt can queue a signal between threads only when its argument types are registered. Without
    // these calls the batches emitted from the worker's thread would be dropped with a warning,
    // and the waits on them would run out.
    registerTradeMetaTypes();
    registerMarketMetaTypes();
    qRegisterMetaType<QMap<QString, QString>>();
    TestThreadMessages::install();
}

void WindowTest::init()
{
    QVERIFY(m_dir.isValid());
    // The catalogue is one object for the whole process, so limits, rates and query times set by
    // the previous slot are cleared here, before the contracts are loaded again below.
    InstrumentConfig::instance()->resetForTesting();
    AppPaths::setProgramFolder(m_dir.path());
    PanelSettings::reload();
    // Picked before korvel.json is written, because the port goes into that file.
    m_port = freeUdpPort();
    QVERIFY(writeFile(m_dir.filePath("korvelApp.ini"), "[panel]\nlaunchToken=t\nsimulationServer=10.9.8.7\n"));
    // The two alert limits of 500 are far above what a test sends;
    // configReadByTheEntryIsNotReadAgain also relies on them being different from its own limit of
    // 9.
    const QByteArray json = QStringLiteral(R"({"userId":"win-test","tdCallbackQt":"%1","sendOrderAlert":"500",
        "cancelOrderAlert":"500"})")
                                .arg(m_port)
                                .toUtf8();
    QVERIFY(writeFile(m_dir.filePath("korvel.json"), json));
    QVERIFY(TestCatalogue::load(m_dir.path(), {"rb9999", "rb2610", "rb2701"}));
    m_exits.clear();
    // A test that closes its window saves a layout. Left in place, it would give the next window
    // that test's sizes and columns instead of the built-in ones.
    QFile::remove(layoutPath());
    // Closing the window ends the process through ProcessExit; with this handler the status is
    // only noted and the test goes on.
    ProcessExit::setHandler([this](int status) { m_exits << status; });
    m_sounds.clear();
    SoundSeam::setHandler([this](const QString& resource) { m_sounds << resource; });
}

// Runs after failed slots too. Options, display style, trading day, handlers, program folder and
// clock all outlive a window, so what one test sets would otherwise change the next.
void WindowTest::cleanup()
{
    PanelOptions::instance()->resetForTesting();
    DisplayStyle::apply(DisplayOptions());
    TimeOnlyDelegate::setCurrentTradingDay(QString());
    // The handlers set in init() capture this object and write to its members, so they are taken
    // out again rather than left behind for calls made after the last test.
    ProcessExit::setHandler({});
    SoundSeam::setHandler({});
    AppPaths::setProgramFolder(QString());
    PanelSettings::reload();
    Clock::reset();
}

std::unique_ptr<korvelApp> WindowTest::makeWindow()
{
    // The workers find no libraries in the test folder and stay idle.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*")));
    // The pattern above swallows one debug message, whatever its text. QTest fails a test when an
    // expected message never comes, so building the window has to print at least one.
    auto window = std::make_unique<korvelApp>();
    window->resize(1400, 900);
    return window;
}

void WindowTest::frameAndSplitters()
{
    auto window = makeWindow();
    window->show();
    // The splitters share out their space when the window is laid out on screen, so their sizes
    // are read only after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->splitterS1()->orientation(), Qt::Vertical);
    QCOMPARE(window->splitterS2()->orientation(), Qt::Vertical);
    QCOMPARE(window->splitterS3()->orientation(), Qt::Horizontal);
    QCOMPARE(window->splitterS4()->orientation(), Qt::Horizontal);
    QCOMPARE(window->splitterS1()->widget(0), static_cast<QWidget*>(window->quoteBoard()));
    // The ticket tabs scroll in the left part of S3.
    QCOMPARE(window->splitterS3()->widget(0), static_cast<QWidget*>(window->ticketScroll()));
    QCOMPARE(window->ticketScroll()->widget(), static_cast<QWidget*>(window->ticketTabs()));
    QCOMPARE(window->splitterS3()->widget(1), static_cast<QWidget*>(window->orderTabs()));
    const QList<int> s4 = window->splitterS4()->sizes();
    QCOMPARE(s4.size(), 2);
    // One pixel of difference is allowed, because an odd width cannot be split into equal halves.
    QVERIFY2(qAbs(s4.at(0) - s4.at(1)) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(s4.at(0)).arg(s4.at(1))));
    QCOMPARE(window->messageLabel()->text(), QStringLiteral("就绪"));
    QCOMPARE(window->tradeStatusLabel()->text(), QStringLiteral("🔵交易"));
    QCOMPARE(window->marketStatusLabel()->text(), QStringLiteral("🔵行情"));
    // The receiver listens on the loopback address, so it takes datagrams from this machine only;
    // the tests send theirs to the same address.
    QCOMPARE(window->callbackReceiver()->localAddress(), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(window->callbackReceiver()->localPort(), m_port);
}

void WindowTest::configReadByTheEntryIsNotReadAgain()
{
    PanelConfig config;
    config.userId = QStringLiteral("from-entry");
    config.tdCallbackQt = m_port;
    // User name and limit both differ from the file, which says win-test and 500, so the checks
    // below tell which of the two the window took.
    config.sendOrderAlert = 9;
    // The file on disk says otherwise: the window must take what the entry read.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*")));
    korvelApp window(config);
    QCOMPARE(InstrumentConfig::instance()->userId(), QStringLiteral("from-entry"));
    QCOMPARE(InstrumentConfig::instance()->orderCountLimit(), 9);
    QCOMPARE(window.callbackReceiver()->localPort(), m_port);
}

void WindowTest::quoteReachesBoardAndTicketOnce()
{
    auto window = makeWindow();
    placeOrder* ticket = window->ticketTabs()->placeOrderWidget();
    // Child widgets are found by object name, and a renamed one gives null; checking it here ends
    // the test instead of crashing on the next use.
    auto* code = ticket->findChild<QLineEdit*>(QStringLiteral("m_symbolEdit"));
    QVERIFY(code);
    code->setText(QStringLiteral("rb2610")); // the ticket now shows this contract
    window->quoteBoard()->subscribeContract(QStringLiteral("rb2610"));

    // Last, bid and ask are three different prices, so 3521 on the board is the last price and
    // 3522 on the ticket is the ask.
    const MarketQuoteBatch quotes = quoteOf(QStringLiteral("rb2610"), 3521, 3520, 3522, 3501);
    // Looks through all labels of the ticket for the exact text, so the test does not depend on
    // which label carries the ask price.
    auto ticketShows = [ticket](const QString& text) {
        const QList<QLabel*> labels = ticket->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) { return l->text() == text; });
    };
    // Makes sure that no label shows this text beforehand; otherwise the wait after the signal
    // would succeed without any quote.
    QVERIFY(!ticketShows(QStringLiteral("3522")));
    // The worker lives on its own thread: its ticks to the board and the ticket are queued to this one.
    emit window->marketWorker()->marketDataReady(quotes);
    // The wait keeps the event loop running, which is what delivers the queued quote to this
    // thread.
    QTRY_VERIFY(!window->quoteBoard()->table()->findItems(QStringLiteral("3521"), Qt::MatchExactly).isEmpty());
    QTRY_VERIFY(ticketShows(QStringLiteral("3522")));
    // Connected once each: one row on the board, and the placeholder the ticket
    // put there for its contract is the same row.
    QCOMPARE(window->quoteBoard()->table()->rowCount(), 1);
}

void WindowTest::accountAnswerReachesTheTicket()
{
    auto window = makeWindow();
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20261220090000"));
    // The first rate, 0.07, is the one the expected margin of a bought lot uses. The 0.08 beside
    // it differs, so taking the wrong side would change the result.
    InstrumentConfig::instance()->addMarginRate(QStringLiteral("rb2610"), {0.07, 0.0, 0.08, 0.0});
    InstrumentConfig::instance()->setCommissionRate(QStringLiteral("rb2610"), {0.0001, 0.0, 0.0001, 0.0, 0.0001, 0.0});
    placeOrder* ticket = window->ticketTabs()->placeOrderWidget();
    ticket->findChild<QLineEdit*>(QStringLiteral("m_symbolEdit"))->setText(QStringLiteral("rb2610"));
    ticket->showMarketRecords(
        {{{"contract", "rb2610"}, {"lastPrice", "3521"}, {"bidPrice", "3520"}, {"askPrice", "3522"}}});
    auto* available = ticket->findChild<QLabel*>(QStringLiteral("m_availableValue"));
    QVERIFY(available);
    // The amount must not be there yet, so that it can only come from the account answer sent
    // below.
    QVERIFY(!available->text().contains(QStringLiteral("1,000,000.00")));

    // The account answer goes through the calculator to the strip and to the ticket.
    QUdpSocket sender;
    const QByteArray answer = datagram("OnRspQryTradingAccount", 25, {{6, "1000000"}, {24, "20261220"}});
    QCOMPARE(sender.writeDatagram(answer, QHostAddress::LocalHost, m_port), qint64(answer.size()));
    // One lot bought at the ask: margin 0.07 x 3522 x 10, fee 0.0001 x 3522 x 10.
    QTRY_COMPARE(available->text(), QStringLiteral("可用 1,000,000.00 → 997,531.08"));
}

void WindowTest::lostMarketDataShowsOldQuotes()
{
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    MarketWorker* worker = window->marketWorker();
    // The last price 3521 lies above the previous settlement of 3500, so the cell starts in the
    // colour for a rise and must come back to it at the end.
    const MarketQuoteBatch quotes = quoteOf(QStringLiteral("rb2610"), 3521, 0, 0, 3500);
    emit worker->marketDataReady(quotes);
    QTRY_COMPARE(window->quoteBoard()->table()->rowCount(), 1);
    QLabel* note = window->staleQuotesLabel();
    // The note is asked for its own hidden flag, which does not depend on whether the window
    // around it is on screen.
    QVERIFY(note->isHidden());
    // The item is kept through the whole test, so the board has to recolour this very cell when
    // the data goes stale and fresh again, not put a new one in its place.
    QTableWidgetItem* last = window->quoteBoard()->table()->item(0, QuoteColumns::lastPriceColumn);
    QCOMPARE(last->foreground().color(), ThemeColours::colour(ThemeColour::Up));

    // The worker reports the loss: board grey, a note in the status bar.
    emit worker->connectionStatusChanged(false);
    QTRY_VERIFY(window->quoteBoard()->isStale());
    QCOMPARE(last->foreground().color(), ThemeColours::colour(ThemeColour::Stale));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), korvelApp::staleQuotesText());
    QCOMPARE(window->marketStatusLabel()->text(), QStringLiteral("⛔行情已断开"));

    // Connected again, but the numbers are still the old ones until a tick comes.
    emit worker->connectionStatusChanged(true);
    // The status text is waited for first. Once it has changed, the reconnection has been handled,
    // and a note still visible after it was left there on purpose.
    QTRY_COMPARE(window->marketStatusLabel()->text(), QStringLiteral("🔵行情已连接"));
    QVERIFY(note->isVisible());
    // The same quote as before: an arriving tick ends the stale state, even when its numbers have
    // not changed.
    emit worker->marketDataReady(quotes);
    QTRY_VERIFY(!window->quoteBoard()->isStale());
    QVERIFY(note->isHidden());
    QCOMPARE(last->foreground().color(), ThemeColours::colour(ThemeColour::Up));
}

void WindowTest::pickingAContractAddsItToTheBoard()
{
    auto window = makeWindow();
    placeOrder* ticket = window->ticketTabs()->placeOrderWidget();
    // Counts the requests the board passes on for subscription, which is where a doubled
    // connection would show although the list of contracts stays right.
    QSignalSpy requests(window->quoteBoard(), &marketWatch::subscribeContractRequest);
    emit ticket->symbolSelector()->symbolSelected(QStringLiteral("rb2701"), QStringLiteral("螺纹钢2701"));
    QCOMPARE(boardContracts(window->quoteBoard()), QStringList{"rb2701"});
    // At least one, because the picker's own signal and the ticket's follow-up may each ask for
    // the contract; pickerSelectionIsConnectedOnce counts the picker's part alone.
    QVERIFY(requests.count() >= 1);
    // The picker's selection is connected once: one request to the market worker per selection.
    requests.clear();
    // Emitting the ticket's signal directly leaves the picker out, so exactly one request can be
    // expected.
    emit ticket->symbolSelected(QStringLiteral("rb2610"), QStringLiteral("螺纹钢2610"));
    // The new contract goes to the end, so the rows already on the board keep their places.
    QCOMPARE(boardContracts(window->quoteBoard()), (QStringList{"rb2701", "rb2610"}));
    QCOMPARE(requests.count(), 1);
}

void WindowTest::callbacksOverUdpReachTheGrids()
{
    auto window = makeWindow();
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20261220090000"));
    QUdpSocket sender;
    // An order resting in the book, then a fill of it.
    const QByteArray order = datagram("OnRtnOrder", 52,
                                      {{3, "rb2610"},
                                       {4, "12"},
                                       {7, "0"},
                                       {8, "0"},
                                       {9, "1"},
                                       {10, "3521"},
                                       {11, "2"},
                                       {23, "SHFE"},
                                       {33, "   880001"},
                                       {35, "3"},
                                       {37, "0"},
                                       {39, "20261220"},
                                       {40, "09:30:01"},
                                       {43, "09:30:01"},
                                       {51, "未成交"}});
    const QByteArray trade = fillOfOrder880001();
    // Two datagrams, sent in the order in which they would come: first the order, then its fill.
    // Each write has to take the whole message, since a datagram cut short would be a different
    // message.
    QCOMPARE(sender.writeDatagram(order, QHostAddress::LocalHost, m_port), qint64(order.size()));
    QCOMPARE(sender.writeDatagram(trade, QHostAddress::LocalHost, m_port), qint64(trade.size()));

    QTRY_COMPARE(window->orderTabs()->fills()->table()->rowCount(), 1);
    // The fill covers both lots, yet the order stays among the working ones: a fill alone does not
    // take its row away.
    QTRY_COMPARE(window->orderTabs()->pendingOrders()->table()->rowCount(), 1);
    // The message area ends with the fill, described by contract, side, lots and price.
    QTRY_VERIFY(window->messageLabel()->text().contains(QStringLiteral("rb2610 买入 开仓 2手，价格3521")));
    QVERIFY(window->orderTabs()->logPanel()->table()->rowCount() >= 2);
    // The dispatcher's sound reaches the window's player: one for the order, none for the fill.
    QCOMPARE(m_sounds, QStringList{QStringLiteral(":/korvelApp/ok.wav")});
}

void WindowTest::unusableCallbackPortIsShown_data()
{
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<QString>("configuredPort"); // empty: the free port of the fixture
    QTest::addColumn<QString>("shown");
    QTest::newRow("port taken by another socket first") << true << QString() << QStringLiteral("绑定失败");
    // The same unusable port in its two forms, as text and as a number. The number is asked for by
    // a blank after the 0, which the test slot looks for and never writes to the file.
    QTest::newRow("port 0 in korvel.json") << false << QStringLiteral("0") << QStringLiteral("tdCallbackQt");
    QTest::newRow("port as a JSON number 0") << false << QStringLiteral("0 ") << QStringLiteral("tdCallbackQt");
}

void WindowTest::unusableCallbackPortIsShown()
{
    QFETCH(bool, portTaken);
    QFETCH(QString, configuredPort);
    QFETCH(QString, shown);
    QUdpSocket thief;
    // The other socket has to bind before the window is built. It is declared outside this block
    // because it would close, and free the port, at the end of its scope. It offers to share the
    // address, and the window's bind is still expected to fail.
    if (portTaken)
        QVERIFY(thief.bind(QHostAddress::AnyIPv4, m_port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    if (!configuredPort.isEmpty()) {
        // The trailing blank chooses the JSON number; without it the port is written as a string.
        const QByteArray json = configuredPort.endsWith(QLatin1Char(' '))
                                    ? QByteArray(R"({"userId":"win-test","tdCallbackQt":0})")
                                    : QByteArray(R"({"userId":"win-test","tdCallbackQt":"0"})");
        QVERIFY(writeFile(m_dir.filePath("korvel.json"), json));
    }
    auto window = makeWindow();
    QVERIFY(!window->callbackReceiver()->isListening());
    // Shown at start, before any order query, in red, with the port and the reason.
    const QString text = window->messageLabel()->text();
    // The text names the cause: the failed bind, or the setting to correct.
    QVERIFY2(text.contains(shown), qPrintable(text));
    QVERIFY(window->messageLabel()->styleSheet().contains(QStringLiteral("red")));
    if (portTaken) {
        QVERIFY2(text.contains(QString::number(m_port)), qPrintable(text));
        QVERIFY2(text.contains(window->callbackReceiver()->errorString()), qPrintable(text));
    }
    const QTableWidget* log = window->orderTabs()->logPanel()->table();
    // Exactly one row: the failure is logged once at start and nothing else has been logged by
    // then.
    QCOMPARE(log->rowCount(), 1);
    QVERIFY(log->findItems(shown, Qt::MatchContains).size() >= 1);

    // Quotes still reach the board.
    window->quoteBoard()->subscribeContract(QStringLiteral("rb2610"));
    // The callback port and the market data are independent, so a window that cannot receive
    // callbacks still has to show prices.
    emit window->marketWorker()->marketDataReady(quoteOf(QStringLiteral("rb2610"), 3521));
    QTRY_VERIFY(!window->quoteBoard()->table()->findItems(QStringLiteral("3521"), Qt::MatchExactly).isEmpty());
}

void WindowTest::positionAnswersPricesAndCatalogueReachThePositions()
{
    auto window = makeWindow();
    QUdpSocket sender;
    // Builds one row of a position detail answer. The last flag marks the row that completes the
    // answer, and what belongs to the answer can only be known once it has come.
    const auto detail = [](const QString& tradeId, const QString& contract, const QString& direction,
                           const QString& lots, const QString& margin, bool last) {
        return datagram("OnRspQryInvestorPositionDetail", 31,
                        {{3, "1"},
                         {4, direction},
                         {5, "20261220"},
                         {6, tradeId},
                         {7, lots},
                         {8, "3500"},
                         {9, "20261220"},
                         {12, "SHFE"},
                         {17, margin},
                         {21, "3500"},
                         {28, contract},
                         {30, last ? "true" : "false"}});
    };
    const auto send = [&](const QByteArray& bytes) {
        QCOMPARE(sender.writeDatagram(bytes, QHostAddress::LocalHost, m_port), qint64(bytes.size()));
    };
    QTableWidget* details = window->positionDetails()->table();
    QTableWidget* summary = window->positionSummary()->table();
    QTableWidget* account = window->accountPanel()->table();

    // Two rows of one answer: two long lots of rb2610 and one short lot of rb2701, both opened at
    // 3500. Only the second one completes it.
    send(detail("T1", "rb2610", "0", "2", "7000", false));
    send(detail("T2", "rb2701", "1", "1", "3600", true));
    QTRY_COMPARE(details->rowCount(), 2);
    QTRY_COMPARE(summary->rowCount(), 2);

    // A price batch from the market worker's thread: one fold, one set of totals.
    QSignalSpy totals(window->positionSummary(), &positionGrid::totalPositionDataUpdated);
    // Both prices travel in one batch and have to give one new total. A total per price would show
    // a sum in between, with one contract revalued and the other not.
    emit window->marketWorker()->latestPricesReady(
        {{QStringLiteral("rb2610"), 3510.0}, {QStringLiteral("rb2701"), 3590.0}});
    QTRY_COMPARE(totals.count(), 1);
    // Gives a second, unwanted total the chance to arrive before the count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(totals.count(), 1);
    // Long +200, short -900; SHFE keeps only the larger side's margin.
    QCOMPARE(totals.first(), QVariantList({-700.0, -700.0, 7000.0}));
    QCOMPARE(account->item(0, accountInfo::PositionProfit)->text(), QStringLiteral("-700"));

    // The next answer lacks T2: its rows go.
    send(detail("T1", "rb2610", "0", "2", "7000", true));
    QTRY_COMPARE(details->rowCount(), 1);
    QTRY_COMPARE(summary->rowCount(), 1);
    QCOMPARE(summary->item(0, positionGrid::ContractColumn)->text(), QStringLiteral("rb2610"));

    // Nothing held any more: the answer is its end marker alone.
    send(datagram("OnRspQryInvestorPositionDetail", 31, {{30, "true"}}));
    QTRY_COMPARE(details->rowCount(), 0);
    QTRY_COMPARE(summary->rowCount(), 0);
    QCOMPARE(account->item(0, accountInfo::Margin)->text(), QStringLiteral("0.00"));

    // A contract the catalogue lacks, then a catalogue that has it.
    send(detail("T3", "rb2799", "0", "1", "3500", true));
    QTRY_COMPARE(details->rowCount(), 1);
    // Without a catalogue entry the contract code stands in for the name, so the row is still
    // readable.
    QCOMPARE(details->item(0, positionGridDetail::NameColumn)->text(), QStringLiteral("rb2799"));
    // Loading the catalogue while the window runs has to refresh rows that are already shown; no
    // new position answer is sent after this.
    QVERIFY(TestCatalogue::load(m_dir.path(), {"rb2799"}));
    QTRY_COMPARE(details->item(0, positionGridDetail::NameColumn)->text(), QStringLiteral("螺纹钢2799"));
    QTRY_COMPARE(summary->item(0, positionGrid::NameColumn)->text(), QStringLiteral("螺纹钢2799"));
    // The answer carried the code SHFE; the grid shows the name of the exchange.
    QCOMPARE(details->item(0, positionGridDetail::ExchangeColumn)->text(), QStringLiteral("上期所"));
}

void WindowTest::pickerSelectionIsConnectedOnce()
{
    auto window = makeWindow();
    placeOrder* ticket = window->ticketTabs()->placeOrderWidget();
    QSignalSpy requests(window->quoteBoard(), &marketWatch::subscribeContractRequest);
    // The ticket's own follow-up is held back: only the picker's selection may reach the board.
    const QSignalBlocker quietTicket(ticket);
    emit ticket->symbolSelector()->symbolSelected(QStringLiteral("rb2701"), QStringLiteral("螺纹钢2701"));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toString(), QStringLiteral("rb2701"));
}

void WindowTest::followUpQueryAfterTheTradeWorkerEnded()
{
    auto window = makeWindow();
    // No trading library in the test folder: the worker ends and its thread
    // deletes it. Its quit is queued to this thread, so it is alive here.
    QPointer<QObject> worker(window->tradeWorker());
    QVERIFY(worker);
    // The wait runs the event loop, which the worker's end needs in order to be carried through.
    QTRY_VERIFY(worker.isNull());

    // A fill still arrives on the callback port and asks for the follow-up queries.
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20261220090000"));
    const QByteArray trade = fillOfOrder880001();
    // Handed over directly instead of through the socket, so the fill has been dealt with when the
    // call returns.
    window->processUdpData(trade);
    // The mark shows that the fill did ask for a requery; without this check the two skipped
    // queries below would prove little.
    QVERIFY(window->dispatcher().accountRequeryMarkMs() > 0);
    // Neither query may be handed to the deleted worker: both are skipped at
    // once, so nothing is left to wait for (a missing message fails the test).
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("trade worker has ended")));
    // Expected twice, once for each of the two queries. One message missing would mean that a
    // query was dropped in silence or handed on.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("trade worker has ended")));
    window->onRequestQueryAccountPositionDetail();
}

void WindowTest::lateCatalogueRefreshesTheOrderViewsOnce()
{
    // A fill replayed before the trade worker loaded the contract list.
    InstrumentConfig::instance()->clearCatalogue();
    auto window = makeWindow();
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20261220090000"));
    window->processUdpData(datagram(
        "OnRtnTrade", 23,
        {{3, "rb2610"}, {6, "SHFE"}, {7, "T1"}, {8, "0"}, {14, "0"}, {16, "3521"}, {17, "2"}, {19, "09:30:02"}}));
    QTableWidget* fills = window->orderTabs()->fills()->table();
    // Without the catalogue the code stands for the name and the price gets two decimals. With it
    // the contract has none, so 3521.00 becomes 3521.
    QCOMPARE(fills->item(0, fillGrid::Name)->text() + "|" + fills->item(0, fillGrid::Price)->text(),
             QString("rb2610|3521.00"));

    QVERIFY(InstrumentConfig::instance()->loadFromCsv(m_dir.filePath("allContracts.csv")));
    // The refresh is queued, so the new name appears only after the event loop has run.
    QTRY_COMPARE(fills->item(0, fillGrid::Name)->text(), QStringLiteral("螺纹钢2610"));
    QCOMPARE(fills->item(0, fillGrid::Price)->text(), QString("3521"));
    // Refreshed rows are no longer marked: a second publication leaves the cell as it is.
    QTableWidgetItem* refreshed = fills->item(0, fillGrid::Name);
    QVERIFY(InstrumentConfig::instance()->loadFromCsv(m_dir.filePath("allContracts.csv")));
    QCoreApplication::processEvents(); // the queued refresh
    QCOMPARE(fills->item(0, fillGrid::Name), refreshed);
}

void WindowTest::refusedOrdersShowTheirReason_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("tradingTime"); // the clock inside or outside the trading hours
    QTest::addColumn<QString>("shown");    // empty: nothing in the status bar or the log
    QTest::newRow("not logged in (front down)")
        << -103 << true << QStringLiteral("下单失败，错误码: -103（交易未登录，交易前置可能已断开）");
    // Outside the trading hours a missing login is what one expects, so the reason names the hours
    // instead of a lost connection. The same holds for -104 below.
    QTest::newRow("not logged in outside the trading hours")
        << -103 << false << QStringLiteral("下单失败，错误码: -103（非交易时间）");
    QTest::newRow("no answer") << -104 << true << QStringLiteral("下单失败，错误码: -104（交易前置无应答）");
    QTest::newRow("no answer outside the trading hours")
        << -104 << false << QStringLiteral("下单失败，错误码: -104（非交易时间）");
    QTest::newRow("position short") << -105 << true << QStringLiteral("下单失败，错误码: -105（可平手数不足）");
    QTest::newRow("money short") << -106 << true << QStringLiteral("下单失败，错误码: -106（资金不足）");
    // The hours replace the reason only for the two connection codes; missing money stays missing
    // money at any time of day.
    QTest::newRow("money short outside the trading hours")
        << -106 << false << QStringLiteral("下单失败，错误码: -106（资金不足）");
    // For this code and for -100 to -102 the ticket tells the trader itself, so the window must
    // add nothing and the refusal is not shown twice.
    QTest::newRow("the ticket's line: price outside the band") << -107 << true << QString();
    QTest::newRow("invalid order") << -108 << true << QStringLiteral("下单失败，错误码: -108（报单参数无效）");
    QTest::newRow("a code without a reason") << -3 << true << QStringLiteral("下单失败，错误码: -3（未知错误）");
    // The code stands alone here. The slot compares the end of the text, so a reason added after
    // it would fail the row.
    QTest::newRow("a library code that clashes with not loaded")
        << -1 << true << QStringLiteral("下单失败，错误码: -1");
    QTest::newRow("the ticket's own box") << -100 << true << QString();
    QTest::newRow("the ticket's own box: lots") << -101 << true << QString();
    QTest::newRow("the ticket's own box: contract") << -102 << true << QString();
    QTest::newRow("accepted") << 0 << true << QString();
}

void WindowTest::refusedOrdersShowTheirReason()
{
    QFETCH(int, result);
    QFETCH(bool, tradingTime);
    QFETCH(QString, shown);
    // A Wednesday morning, or a Sunday; the test's trade server has no "40001".
    const QDateTime now =
        tradingTime ? QDateTime(QDate(2026, 12, 16), QTime(10, 0)) : QDateTime(QDate(2026, 12, 20), QTime(10, 0));
    // Set before the window is built, so its construction already sees the chosen time.
    Clock::setNowFunction([now] { return now; });
    auto window = makeWindow();
    // Checks the premise of the row: the catalogue's trading hours have to agree with the clock
    // just set.
    QCOMPARE(InstrumentConfig::instance()->isTradingTime(), tradingTime);
    // No order query yet (the session is down): a refusal is still shown.
    QVERIFY(InstrumentConfig::instance()->lastOrderQueryTime().isEmpty());
    // Kept so that the silent rows can show that the message area was left as it was.
    const QString before = window->messageLabel()->text();
    // The text handed over carries at most the code. The reason in the expected line is added by
    // the window.
    window->onOrderResult(result, result == 0 ? QStringLiteral("订单已提交: rb2510 1手@3500")
                                              : QStringLiteral("下单失败，错误码: %1").arg(result));
    QTableWidget* log = window->orderTabs()->logPanel()->table();
    // Covers the accepted order and the codes the ticket reports itself: neither the message area
    // nor the log may change.
    if (shown.isEmpty()) {
        QCOMPARE(window->messageLabel()->text(), before);
        QCOMPARE(log->rowCount(), 0);
        return;
    }
    // The message area puts a prefix and a bar before the text, so only the end is compared; the
    // log cell below holds the bare line.
    QVERIFY2(window->messageLabel()->text().endsWith(QStringLiteral(" | ") + shown),
             qPrintable(window->messageLabel()->text()));
    QCOMPARE(window->messageLabel()->styleSheet(), StatusIndicators::statusMessageStyle(true));
    QCOMPARE(log->rowCount(), 1);
    QCOMPARE(log->item(0, logGrid::TextColumn)->text(), shown);
    QCOMPARE(log->item(0, logGrid::TextColumn)->foreground().color(), ThemeColours::colour(ThemeColour::Error));
}

void WindowTest::ticketRefusalsReachTheStatusBarAndTheLogOnce_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<double>("price");
    // Title and text of the message box, joined by a bar in the same way as the slot's handler
    // records them.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("line");
    QTest::newRow("empty contract") << "" << 3500.0 << QStringLiteral("报单失败|合约不能为空")
                                    << QStringLiteral("下单失败（合约不能为空）");
    QTest::newRow("price zero") << "rb2610" << 0.0 << QStringLiteral("报单失败|价格无效：0")
                                << QStringLiteral("下单失败（rb2610 价格无效：0）");
}

void WindowTest::ticketRefusalsReachTheStatusBarAndTheLogOnce()
{
    QFETCH(QString, contract);
    QFETCH(double, price);
    QFETCH(QString, box);
    QFETCH(QString, line);
    QStringList boxes;
    // A real message box would wait for a click and block the test. The handler notes title and
    // text and answers OK in its place.
    MessageBoxSeam::setHandler(
        [&boxes](QWidget*, QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons) {
            boxes << title + QLatin1Char('|') + text;
            return QMessageBox::Ok;
        });
    auto window = makeWindow();
    placeOrder* ticket = window->ticketTabs()->placeOrderWidget();
    ticket->findChild<QLineEdit*>(QStringLiteral("m_symbolEdit"))->setText(contract);
    ticket->findChild<QDoubleSpinBox*>(QStringLiteral("m_priceSpin"))->setValue(price);
    // Calls the slot of the submit button directly, so the refusal comes from the ticket's own
    // checks and needs no trade worker.
    ticket->onSubmitOrderClicked();
    // The handler writes to a list on this stack frame, so it is removed before the checks, any of
    // which can leave the slot early.
    MessageBoxSeam::setHandler({});

    // The box stays, and the line is in the status bar and once in the log.
    QCOMPARE(boxes, QStringList{box});
    QVERIFY2(window->messageLabel()->text().endsWith(QStringLiteral(" | ") + line),
             qPrintable(window->messageLabel()->text()));
    QCOMPARE(window->messageLabel()->styleSheet(), StatusIndicators::statusMessageStyle(true));
    QTableWidget* log = window->orderTabs()->logPanel()->table();
    // The window hears of the refusal from the ticket; two connections to the same signal would
    // give two rows.
    QCOMPARE(log->rowCount(), 1);
    QCOMPARE(log->item(0, logGrid::TextColumn)->text(), line);
}

void WindowTest::connectionTextGoesWhenTheConnectionChanges_data()
{
    // Steps: "up"/"down" the trade indicator (a probe's answer), a refusal code,
    // "msg" another status message. Then what the message area and the log end with.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("red");
    QTest::addColumn<int>("logRows");
    const QString back = QStringLiteral("交易前置已连接");
    const QString gone = QStringLiteral("交易前置已断开");
    const QString notLoggedIn = QStringLiteral("下单失败，错误码: -103（交易未登录，交易前置可能已断开）");
    // Two log rows, the refusal and the text that replaced it. The first down adds none, as there
    // was no connection text to replace.
    QTest::newRow("-103 goes when the front is back") << QStringList{"down", "-103", "up"} << back << false << 2;
    QTest::newRow("-104 goes when the front is back") << QStringList{"down", "-104", "up"} << back << false << 2;
    // Before the first probe the state is not known, so even a first answer of connected counts as
    // a change and clears the refusal.
    QTest::newRow("-103 before any probe goes at the first") << QStringList{"-103", "up"} << back << false << 2;
    // The refusal goes in the other direction as well: the text now says that the front is gone,
    // which is the newer knowledge, and it stays red.
    QTest::newRow("-103 while shown connected, then the front goes")
        << QStringList{"up", "-103", "down"} << gone << true << 2;
    // The replacement is a connection text too, so the next change replaces it in turn: refusal,
    // gone and back make three rows.
    QTest::newRow("the replacement goes in turn") << QStringList{"up", "-103", "down", "up"} << back << false << 3;
    // A probe that repeats the known state changes nothing, so the refusal is still the latest
    // news and no row is added.
    QTest::newRow("no change, -103 stays") << QStringList{"down", "-103", "down"} << notLoggedIn << true << 1;
    QTest::newRow("money short is no connection text")
        << QStringList{"down", "-106", "up"} << QStringLiteral("下单失败，错误码: -106（资金不足）") << true << 1;
    // The order message has already taken the refusal's place, so the returning connection must
    // leave it alone. The two rows are the refusal and that message.
    QTest::newRow("a later message stays")
        << QStringList{"down", "-103", "msg", "up"} << QStringLiteral("rb2610 买入 开仓 1手") << false << 2;
    // With the first text still showing there is no refusal to clear, and neither change writes a
    // log row.
    QTest::newRow("nothing to replace") << QStringList{"down", "up"} << StatusIndicators::initialMessageText() << false
                                        << 0;
}

void WindowTest::connectionTextGoesWhenTheConnectionChanges()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    QFETCH(bool, red);
    QFETCH(int, logRows);
    // A Wednesday morning within the trading hours; outside them -103 would carry the other reason
    // and the expected texts would not fit.
    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
    Clock::setNowFunction([now] { return now; });
    auto window = makeWindow();
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20261216090000"));
    for (const QString& step : steps) {
        bool isCode = false;
        // Steps that read as a number are refusal codes; the flag separates them from the words,
        // for which toInt() gives 0.
        const int code = step.toInt(&isCode);
        if (isCode)
            window->onOrderResult(code, QStringLiteral("下单失败，错误码: %1").arg(code));
        else if (step == QLatin1String("msg"))
            window->showStatusMessage(QStringLiteral("rb2610 买入 开仓 1手"), false);
        else
            window->onTradeConnectionStatusChanged(step == QLatin1String("up"));
    }
    const QString label = window->messageLabel()->text();
    // The first text stands alone, later ones follow a prefix and a bar, so both forms are
    // accepted.
    QVERIFY2(label == shown || label.endsWith(QStringLiteral(" | ") + shown), qPrintable(label));
    QCOMPARE(window->messageLabel()->styleSheet(), StatusIndicators::statusMessageStyle(red));
    QCOMPARE(window->orderTabs()->logPanel()->table()->rowCount(), logRows);
}

void WindowTest::closeSavesTheListAndEndsWithZero()
{
    const QString saved = m_dir.filePath("korvelAppSymbol.json");
    // The blanks around rb2701 are in the file on purpose: reading has to strip them, and the list
    // written on closing has to be free of them.
    QVERIFY(writeFile(saved, R"({"marketWatchContracts":["rb2610"," rb2701 "]})"));
    {
        auto window = makeWindow();
        QCOMPARE(boardContracts(window->quoteBoard()), (QStringList{"rb2610", "rb2701"}));
        window->quoteBoard()->subscribeContract(QStringLiteral("rb9999"));
        QElapsedTimer t;
        t.start();
        window->close();
        // Closing takes at least 100 ms. The clock starts just before close(), so building the
        // window does not count towards it.
        QVERIFY(t.elapsed() >= 100);
        QCOMPARE(m_exits, QList<int>{0});
    }
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject object = QJsonDocument::fromJson(f.readAll()).object();
    const QStringList list = object.value("marketWatchContracts").toVariant().toStringList();
    // The contract added while the window was open comes last, and the two from the file keep
    // their order.
    QCOMPARE(list, (QStringList{"rb2610", "rb2701", "rb9999"}));
    // The next start reads the same list back.
    auto again = makeWindow();
    QCOMPARE(boardContracts(again->quoteBoard()), list);
}

void WindowTest::damagedSavedListIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("traderAddsOne");
    QTest::newRow("cut short, closed with the empty board") << QByteArray(R"({"marketWatchContracts":["rb26)") << false;
    // This one is valid JSON with a number where the list belongs, so a check of the syntax alone
    // would let it pass as an empty board.
    QTest::newRow("not a list, closed with the empty board") << QByteArray(R"({"marketWatchContracts":7})") << false;
    QTest::newRow("cut short, the trader builds a new board")
        << QByteArray(R"({"marketWatchContracts":["rb26)") << true;
}

void WindowTest::damagedSavedListIsKeptAside()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, traderAddsOne);
    const QString saved = m_dir.filePath("korvelAppSymbol.json");
    QVERIFY(writeFile(saved, bytes));
    // The name of the file set aside carries the time, so the clock is fixed to make it known: 4
    // January 2027, 08:55:01.
    Clock::setNowFunction([] { return QDateTime(QDate(2027, 1, 4), QTime(8, 55, 1)); });
    const QString aside = saved + QStringLiteral(".bad-20270104-085501");
    // All rows use the same folder and the same time, so a file left by a failed row would be in
    // the way of this one.
    QFile::remove(aside);
    {
        auto window = makeWindow();
        // Said in red at once (before any order query), with where the file went.
        QVERIFY2(window->messageLabel()->text().contains(QStringLiteral("korvelAppSymbol.json.bad-20270104-085501")),
                 qPrintable(window->messageLabel()->text()));
        QVERIFY(window->messageLabel()->styleSheet().contains(QStringLiteral("red")));
        // The damaged file is reported once in the log as well, so the message survives when the
        // next one takes its place in the status bar.
        QCOMPARE(window->orderTabs()->logPanel()->table()->rowCount(), 1);
        QVERIFY(boardContracts(window->quoteBoard()).isEmpty());
        // Separates closing an untouched empty board from closing one the trader has started to
        // fill; only the second may create a new list.
        if (traderAddsOne)
            window->quoteBoard()->subscribeContract(QStringLiteral("rb2610"));
        window->close();
        QCOMPARE(m_exits, QList<int>{0});
    }
    // The trader's bytes, untouched, beside the panel.
    QFile kept(aside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Compared byte for byte, because the file may be the trader's one copy of the list and has to
    // stay repairable by hand.
    QCOMPARE(kept.readAll(), bytes);
    // An empty board is not written; a board the trader made is.
    QCOMPARE(QFileInfo::exists(saved), traderAddsOne);
    if (traderAddsOne)
        QCOMPARE(PanelConfigFile::readSavedContracts(saved), QStringList{"rb2610"});
    // init() does not delete these files, and the next window would start with this board.
    QFile::remove(saved);
    QFile::remove(aside);
}

std::unique_ptr<korvelApp> WindowTest::showWindow()
{
    // As the entry does: the default size unless a kept layout brought its own.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*")));
    auto window = std::make_unique<korvelApp>();
    // A restored layout has already given the window its size; setting the default here would
    // overwrite what the layout tests want to see.
    if (!window->layoutRestored())
        window->resize(korvelApp::defaultWindowSize());
    window->show();
    // Null instead of a failed check, because the QTest macros can only leave a function that
    // returns nothing. Callers verify the pointer first.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

namespace {
QList<QTableView*> gridsOf(korvelApp* window)
{
    // The order of this list counts: the default layout test compares the widths before and after
    // by position.
    return {window->quoteBoard()->table(),
            window->orderTabs()->pendingOrders()->table(),
            window->orderTabs()->orderHistory()->table(),
            window->orderTabs()->fills()->table(),
            window->orderTabs()->logPanel()->table(),
            window->positionSummary()->table(),
            window->positionDetails()->table()};
}

QList<int> widthsOf(const QTableView* table)
{
    QList<int> widths;
    // Walks the columns by their model index, so moving one does not change the list. A hidden
    // column counts with width 0, so a change in what is hidden shows as well.
    for (int c = 0; c < table->model()->columnCount(); ++c)
        widths << table->columnWidth(c);
    return widths;
}
} // namespace

void WindowTest::defaultSizesShowTheGrids()
{
    auto window = showWindow();
    QVERIFY(window);
    QCOMPARE(window->size(), QSize(1400, 900));
    // The ticket gets its width.
    placeOrderTab* tickets = window->ticketTabs();
    // The size hint is what the ticket needs to show its fields, so the splitter may not give it
    // less.
    QVERIFY(tickets->width() >= tickets->minimumSizeHint().width());
    // Beside it the working orders show their time and status columns whole,
    // also with a vertical scroll bar.
    pendingOrderGrid* pending = window->orderTabs()->pendingOrders();
    // Forty orders are more than the grid can show, which brings up the vertical scroll bar and
    // takes its width from the columns. Each has its own order number, so none updates the row of
    // another.
    for (int i = 0; i < 40; ++i)
        pending->updateOrder({{"OrderSysID", QString::number(1000 + i)},
                              {"OrderStatus", "3"},
                              {"InstrumentID", "rb2610"},
                              {"Direction", "0"},
                              {"Offset", "0"},
                              {"LimitPrice", "3500"},
                              {"VolumeTotalOriginal", "1"},
                              {"VolumeTraded", "0"},
                              {"InsertDate", "20261221"},
                              {"InsertTime", "09:30:01"}});
    // Long texts in the ticket (a contract with a long name and fees) do not widen it.
    placeOrder* ticket = tickets->placeOrderWidget();
    ticket->findChild<QLabel*>(QStringLiteral("m_contractInfoLabel"))
        ->setText(QStringLiteral("IF2612 沪深300股指期货2612 每跳0.2价值60元"));
    ticket->findChild<QLabel*>(QStringLiteral("m_feeValue"))
        ->setText(QStringLiteral("开平仓21.62 平今43.25 开平仓21.62 平今43.25"));
    QTableWidget* orders = pending->table();
    // The bar appears only after the grid has been laid out again, and the positions measured
    // below depend on it.
    QTRY_VERIFY(orders->verticalScrollBar()->isVisible());
    // Equal, not merely at least: the long texts set above must leave the split where it was.
    QCOMPARE(window->splitterS3()->sizes().value(0), tickets->minimumSizeHint().width());
    // These are the time and the status column. The right edge of each has to lie within the
    // viewport, so neither is cut off and no sideways scrolling is needed to read it.
    for (int column : {8, 9})
        QVERIFY2(orders->columnViewportPosition(column) + orders->columnWidth(column) <= orders->viewport()->width(),
                 qPrintable(QStringLiteral("column %1 ends at %2 of %3")
                                .arg(column)
                                .arg(orders->columnViewportPosition(column) + orders->columnWidth(column))
                                .arg(orders->viewport()->width())));
    // The time column draws the time; the row keeps its date.
    QCOMPARE(orders->item(0, pendingOrderGrid::InsertTime)->text(), QStringLiteral("20261221 09:30:01"));
    auto* time = qobject_cast<TimeOnlyDelegate*>(orders->itemDelegateForColumn(pendingOrderGrid::InsertTime));
    QVERIFY(time);
    // Asking the delegate for its text checks what would be drawn without painting the grid.
    QCOMPARE(time->displayText(orders->item(0, pendingOrderGrid::InsertTime)->text(), QLocale()),
             QStringLiteral("09:30:01"));
    // Three rows of each position grid at least.
    for (QTableWidget* positions : {window->positionSummary()->table(), window->positionDetails()->table()})
        QVERIFY2(positions->viewport()->height() >= 3 * positions->verticalHeader()->defaultSectionSize(),
                 qPrintable(QString::number(positions->viewport()->height())));
    // And the quote board at least five rows.
    const QTableWidget* board = window->quoteBoard()->table();
    QVERIFY(board->viewport()->height() >= 5 * board->verticalHeader()->defaultSectionSize());
}

namespace {
int rowsShown(const QTableWidget* table)
{
    // Whole rows only, as the division drops the rest: a viewport of 100 with rows of 30 counts as
    // 3.
    return table->viewport()->height() / table->verticalHeader()->defaultSectionSize();
}

QRect inWindow(const QWidget* widget, const QWidget* window)
{
    // Widgets with different parents have different coordinates; mapped to the window, their
    // rectangles can be compared.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}
} // namespace

void WindowTest::deskAtEveryWindowSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("ticketWhole");
    // The last column tells whether the ticket fits in full. It does at heights of 900 and more;
    // at 768 and below the ticket has to scroll.
    QTest::newRow("smallest, 1280x720") << QSize(1280, 720) << false;
    QTest::newRow("laptop, 1366x740") << QSize(1366, 740) << false;
    QTest::newRow("laptop, 1366x768") << QSize(1366, 768) << false;
    QTest::newRow("default, 1400x900") << QSize(1400, 900) << true;
    QTest::newRow("large, 1920x1080") << QSize(1920, 1080) << true;
}

void WindowTest::deskAtEveryWindowSize()
{
    QFETCH(QSize, size);
    QFETCH(bool, ticketWhole);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*")));
    auto window = std::make_unique<korvelApp>();
    window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The window system answers a resize in its own time, so the size is waited for before the
    // splitters are set from it.
    QTRY_COMPARE(window->size(), size);
    window->applyDefaultSplitterSizes();
    // Lets the pending layout events run, so that the heights and positions read below are the
    // final ones.
    QTest::qWait(0);

    const QTableWidget* board = window->quoteBoard()->table();
    QVERIFY2(window->quoteBoard()->height() >= 200, qPrintable(QString::number(window->quoteBoard()->height())));
    QVERIFY2(rowsShown(board) >= 5, qPrintable(QString::number(rowsShown(board))));
    for (const QTableWidget* positions : {window->positionSummary()->table(), window->positionDetails()->table()})
        QVERIFY2(rowsShown(positions) >= 3, qPrintable(QString::number(rowsShown(positions))));
    // The ticket keeps its size and scrolls when the window is lower than it needs.
    placeOrderTab* tickets = window->ticketTabs();
    // The ticket keeps its full height inside the scroll area even when less of it is visible;
    // squeezed fields would be harder to hit than scrolled ones.
    QVERIFY(tickets->height() >= tickets->minimumSizeHint().height());
    QVERIFY(tickets->width() >= tickets->minimumSizeHint().width());
    QScrollArea* scroll = window->ticketScroll();
    // Checked in both directions: the bar has to be there when the ticket does not fit and must be
    // away when it does.
    QCOMPARE(scroll->verticalScrollBar()->isVisible(), !ticketWhole);
    // A bar at the bottom would take height from the ticket and hide part of it to the side, so
    // the width always has to suffice.
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    // A splitter's handle, grab margin included, covers no grid header: a click there sorts.
    QList<const QHeaderView*> headers;
    for (const QTableWidget* table : window->findChildren<QTableWidget*>()) {
        // Grids on tabs that are not in front are not visible; their places say nothing about what
        // a handle covers.
        if (table->isVisible() && table->horizontalHeader()->isVisible())
            headers << table->horizontalHeader();
    }
    // With no headers found, the loops below would pass without comparing anything.
    QVERIFY(headers.size() >= 4);
    for (QSplitter* splitter :
         {window->splitterS1(), window->splitterS2(), window->splitterS3(), window->splitterS4()}) {
        // Starts at 1 because a splitter's handle 0 is always hidden; handle i lies before widget
        // i.
        for (int i = 1; i < splitter->count(); ++i) {
            const QRect handle = inWindow(splitter->handle(i), window.get());
            for (const QHeaderView* header : headers)
                QVERIFY2(!handle.intersects(inWindow(header, window.get())),
                         qPrintable(QStringLiteral("%1 handle %2 over a header at %3,%4")
                                        .arg(splitter == window->splitterS1()   ? "S1"
                                             : splitter == window->splitterS2() ? "S2"
                                             : splitter == window->splitterS3() ? "S3"
                                                                                : "S4")
                                        .arg(i)
                                        .arg(inWindow(header, window.get()).x())
                                        .arg(inWindow(header, window.get()).y())));
        }
    }
}

void WindowTest::deskHeightsShareTheRows_data()
{
    QTest::addColumn<int>("free");
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("ticket");
    QTest::addColumn<int>("positions");
    // Needs: the ticket 450, the board at least 200, the positions 120 to 260.
    QTest::newRow("room for all: the positions grow, the board takes the rest") << 1000 << 290 << 450 << 260;
    // 800 less 450 for the ticket and 200 for the board leaves 150, which lies between the limits
    // of the positions.
    QTest::newRow("the ticket whole, the positions between") << 800 << 200 << 450 << 150;
    // Here the ticket gives way: the board keeps 200 and the positions 120, which leaves 280 of
    // the 450 it needs.
    QTest::newRow("too low: the ticket scrolls") << 600 << 200 << 280 << 120;
    // 200 and 120 use up all 320, so nothing is left for the ticket.
    QTest::newRow("the board and the positions only") << 320 << 200 << 0 << 120;
    // The board comes first when not even its 200 are there: it gets the whole 150.
    QTest::newRow("lower than the board") << 150 << 150 << 0 << 0;
    // A negative height gives zeros, so no splitter is ever handed a negative size from it.
    QTest::newRow("nothing") << -4 << 0 << 0 << 0;
}

void WindowTest::deskHeightsShareTheRows()
{
    QFETCH(int, free);
    QFETCH(int, board);
    QFETCH(int, ticket);
    QFETCH(int, positions);
    // The arguments after the free height are the ticket's need, the board's minimum and the lower
    // and upper limit of the positions. The function works on plain numbers, so no window is
    // needed.
    const WindowLayout::DeskHeights h = WindowLayout::deskHeights(free, 450, 200, 120, 260);
    QCOMPARE(h.board, board);
    QCOMPARE(h.ticket, ticket);
    QCOMPARE(h.positions, positions);
}

void WindowTest::darkThemeReachesEveryText()
{
    auto window = showWindow();
    QVERIFY(window);
    // Added before the theme changes, so the check on its colour further down shows that existing
    // rows are recoloured and not only new ones.
    window->orderTabs()->logPanel()->appendLogRow(QStringLiteral("20261221 09:30:01.000"), QStringLiteral("拒单"),
                                                  true);
    DisplayOptions dark;
    dark.theme = Theme::Dark;
    dark.fontPx = 18;
    DisplayStyle::apply(dark);
    // The style applies to the whole application. The guard puts it back on each way out,
    // including the return of a failed check.
    const auto restore = qScopeGuard([] { DisplayStyle::apply(DisplayOptions()); });
    // Every text colour a sheet names is a text of the dark table (whose contrast
    // tst_themeColours checks); no light colour and no colour name is left.
    QSet<QRgb> darkTexts;
    for (const ThemeColours::Row& row : ThemeColours::table()) {
        // Backgrounds and lines of the table are left out: a sheet that used one of those as a
        // text colour should fail.
        if (row.kind == ThemeColours::Kind::Text || row.kind == ThemeColours::Kind::TextOnOwnBase)
            darkTexts.insert(ThemeColours::colour(row.colour, Theme::Dark).rgb());
    }
    // The part before color refuses a letter or a dash in front, so background-color and
    // selection-color are passed over and only the text colour is captured, as a number or as a
    // name.
    static const QRegularExpression textColour(QStringLiteral("(?<![-\\w])color:\\s*([#\\w]+)"));
    int sheets = 0;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const QString sheet = widget->styleSheet();
        QRegularExpressionMatchIterator it = textColour.globalMatch(sheet);
        while (it.hasNext()) {
            const QString colour = it.next().captured(1);
            // The colour is compared by value, and the failure text names the widget, the colour
            // and the sheet, since the loop runs over the whole window.
            QVERIFY2(darkTexts.contains(QColor(colour).rgb()),
                     qPrintable(QStringLiteral("%1: %2 in %3").arg(widget->objectName(), colour, sheet)));
            ++sheets;
        }
    }
    // Keeps the loop honest: if the sheets or the pattern changed so that nothing matched, it
    // would pass without looking at a single colour.
    QVERIFY(sheets > 20);
    // The grids' 16 px, and the ticket's sizes with them, at the chosen size.
    QVERIFY(window->quoteBoard()->table()->styleSheet().contains(QLatin1String("font-size: 18px")));
    QVERIFY(window->ticketTabs()->placeOrderWidget()->styleSheet().contains(QLatin1String("font-size: 18px")));
    // Larger letters need higher rows, so the board's row height has to follow the font size that
    // is now in force.
    QCOMPARE(window->quoteBoard()->table()->verticalHeader()->defaultSectionSize(), baseWidget::rowHeight());
    const QTableWidgetItem* error = window->orderTabs()->logPanel()->table()->item(0, 1);
    QCOMPARE(error->foreground().color(), ThemeColours::colour(ThemeColour::Error, Theme::Dark));
    QCOMPARE(window->palette().color(QPalette::Window), ThemeColours::colour(ThemeColour::Window, Theme::Dark));
    // Drawn dark too: an empty part of the board, whose sheet was polished on the new palette.
    const QImage board = window->quoteBoard()->table()->viewport()->grab().toImage();
    // The pixel lies five in from the lower right corner, where the empty board has neither a row
    // nor a grid line, so it shows the bare background.
    QCOMPARE(QColor(board.pixel(board.width() - 5, board.height() - 5)),
             ThemeColours::colour(ThemeColour::GridBase, Theme::Dark));
    const QImage account = window->accountPanel()->grab().toImage();
    // Lightness runs from 0 to 255. Below 80 is plainly dark, while a panel left on the light
    // palette would come out well above.
    QVERIFY2(QColor(account.pixel(8, account.height() * 3 / 4)).lightness() < 80,
             qPrintable(QColor(account.pixel(8, account.height() * 3 / 4)).name()));
}

void WindowTest::displaySectionAppliesAtOnce()
{
    auto window = showWindow();
    QVERIFY(window);
    // Needed even though the test returns to the defaults itself: a check that fails halfway would
    // leave the dark style on.
    const auto restore = qScopeGuard([] { DisplayStyle::apply(DisplayOptions()); });
    QCOMPARE(ThemeColours::current(), Theme::Light);
    // The 显示 page edits the section; writing it applies it to the running panel.
    OptionsDialog dialog(window.get());
    auto* page = new DisplayOptionsPage;
    dialog.addPage(page);
    QCOMPARE(dialog.page(QStringLiteral("display")), static_cast<OptionsPage*>(page));
    QCOMPARE(page->title(), QStringLiteral("显示"));
    // The page opens with the options in force, here the defaults, so applying it untouched
    // changes nothing.
    QCOMPARE(page->options(), DisplayOptions());
    auto* size = page->findChild<QSpinBox*>(QStringLiteral("displayFontSize"));
    QVERIFY(size);
    // The limits of the font size are part of what the page promises; 20, the size chosen below,
    // is the largest it allows.
    QCOMPARE(size->minimum(), 13);
    QCOMPARE(size->maximum(), 20);
    DisplayOptions chosen;
    chosen.theme = Theme::Dark;
    chosen.fontPx = 20;
    page->setOptions(chosen);
    // Applying goes through the options file's section, and the change of that section is what
    // restyles the window; the page does not touch the window itself.
    QVERIFY(dialog.apply());
    QCOMPARE(DisplayStyle::current(), chosen);
    QCOMPARE(ThemeColours::current(), Theme::Dark);
    QVERIFY(window->quoteBoard()->table()->styleSheet().contains(QLatin1String("font-size: 20px")));
    // Kept in the options file's own section.
    QCOMPARE(DisplayOptions::fromJson(PanelOptions::instance()->section(QStringLiteral("display")), nullptr), chosen);
    // A bad section (said in the log) falls back to the defaults.
    QVERIFY(PanelOptions::instance()->setSection(QStringLiteral("display"), {{"theme", "purple"}}));
    QCOMPARE(ThemeColours::current(), Theme::Light);
    QCOMPARE(DisplayStyle::current(), DisplayOptions());
}

void WindowTest::timesOfAnotherDayShowTheirDate()
{
    auto window = makeWindow();
    pendingOrderGrid* pending = window->orderTabs()->pendingOrders();
    for (const char* stamp : {"20261218 21:05:09", "20261221 09:30:01"}) {
        const QStringList parts = QString::fromLatin1(stamp).split(QLatin1Char(' '));
        // The time doubles as the order number, which gives the two orders different numbers and
        // therefore two rows.
        pending->updateOrder({{"OrderSysID", parts.at(1)},
                              {"OrderStatus", "3"},
                              {"InstrumentID", "rb2610"},
                              {"Direction", "0"},
                              {"Offset", "0"},
                              {"LimitPrice", "3500"},
                              {"VolumeTotalOriginal", "1"},
                              {"VolumeTraded", "0"},
                              {"InsertDate", parts.at(0)},
                              {"InsertTime", parts.at(1)}});
    }
    QTableWidget* orders = pending->table();
    auto* time = qobject_cast<TimeOnlyDelegate*>(orders->itemDelegateForColumn(8));
    QVERIFY(time);
    // Returns what the time column would draw, sorted, so the expected lists do not depend on how
    // the grid orders its rows.
    const auto shown = [&] {
        QStringList texts;
        for (int row = 0; row < orders->rowCount(); ++row)
            texts << time->displayText(orders->item(row, 8)->text(), QLocale());
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    // The trading library names the day: the night before it shows its date.
    window->processUdpData(datagram("OnRtnTradingDay", 2, {{1, "20261221"}}));
    QCOMPARE(TimeOnlyDelegate::currentTradingDay(), QStringLiteral("20261221"));
    // The evening of the 18th belongs to the trading day of the 21st but was entered on another
    // date, so its date is put before the time. The order of the 21st shows the time alone.
    QCOMPARE(shown(), (QStringList{"09:30:01", "12-18 21:05:09"}));
    // The next day's notice: now both are of another day.
    window->processUdpData(datagram("OnRtnTradingDay", 2, {{1, "20261222"}}));
    // The cells have not changed; only the day they are compared with has, so the order of the
    // 21st now gets its date as well.
    QCOMPARE(shown(), (QStringList{"12-18 21:05:09", "12-21 09:30:01"}));
}

void WindowTest::layoutSavedOnCloseAndRestored()
{
    QList<int> s1;
    QList<int> s3;
    QList<int> widths;
    QSize size;
    {
        auto window = showWindow();
        QVERIFY(window);
        QVERIFY(!window->layoutRestored());
        window->resize(1300, 860);
        QTRY_COMPARE(window->size(), QSize(1300, 860));
        // A splitter shares its space in proportion to the sizes it is given, so the two are
        // chosen to fill its whole height.
        window->splitterS1()->setSizes({300, window->splitterS1()->height() - 300});
        window->splitterS3()->setSizes({600, window->splitterS3()->width() - 600});
        QTableView* history = window->orderTabs()->orderHistory()->table();
        history->setColumnWidth(orderGrid::Name, 177);
        // moveSection() counts positions on screen. The column number can be used here because the
        // columns are still in their built-in order.
        history->horizontalHeader()->moveSection(orderGrid::InsertTime, 1); // the time beside the order number
        QTableWidget* positions = window->positionSummary()->table();
        // The header's signal is emitted directly, as a click would do it. The first click on this
        // column sorts upwards and the second one downwards.
        emit positions->horizontalHeader()->sectionClicked(positionGrid::TotalColumn);
        emit positions->horizontalHeader()->sectionClicked(positionGrid::TotalColumn); // descending
        // Read back instead of reusing the numbers set above, since a splitter adjusts them to
        // what its widgets need.
        s1 = window->splitterS1()->sizes();
        s3 = window->splitterS3()->sizes();
        widths = widthsOf(history);
        size = window->size();
        // Closing is what writes the layout, so everything worth restoring has to be in place
        // before this.
        window->close();
        QCOMPARE(m_exits, QList<int>{0});
    }
    QVERIFY(QFile::exists(layoutPath()));

    auto again = showWindow();
    QVERIFY(again);
    QVERIFY(again->layoutRestored());
    QTRY_COMPARE(again->size(), size);
    QCOMPARE(again->splitterS1()->sizes(), s1);
    QCOMPARE(again->splitterS3()->sizes(), s3);
    QTableView* history = again->orderTabs()->orderHistory()->table();
    // The widths are listed by column number, so they match although one column was moved; its
    // place on screen is checked on its own.
    QCOMPARE(widthsOf(history), widths);
    QCOMPARE(history->horizontalHeader()->visualIndex(orderGrid::InsertTime), 1);
    QTableWidget* positions = again->positionSummary()->table();
    QCOMPARE(positions->horizontalHeader()->sortIndicatorSection(), int(positionGrid::TotalColumn));
    QCOMPARE(positions->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The arrow is part of the header text, so the sort has to be restored there as well as in the
    // header's indicator.
    QCOMPARE(positions->horizontalHeaderItem(positionGrid::TotalColumn)->text(), QStringLiteral("总持仓 ▼"));
    // A grid the user did not sort keeps its built-in sort, without an arrow.
    QCOMPARE(history->horizontalHeader()->sortIndicatorSection(), int(orderGrid::InsertTime));
    QCOMPARE(history->model()->headerData(orderGrid::InsertTime, Qt::Horizontal).toString(),
             QStringLiteral("报单时间"));
}

void WindowTest::damagedLayoutIsIgnored_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // A small valid layout as the starting point; most rows spoil one thing in it, so the reason
    // they expect can only come from that.
    const QByteArray good =
        R"({"kind":"korvelAppLayout","version":1,"window":"","splitters":{"S1":[100,700]},)"
        R"("grids":{"fills":{"widths":[1,2],"order":[1,0],"sortColumn":-1,"sortOrder":"ascending"}}})";
    QTest::newRow("cut short") << good.left(good.size() / 2) << "not JSON";
    // The length is given because the first byte is zero and would otherwise end the text at once.
    QTest::newRow("binary junk") << QByteArray("\x00\xff\x10garbage", 10) << "not JSON";
    QTest::newRow("another program's file")
        << QByteArray(R"({"kind":"somethingElse","version":1})") << "not a panel layout";
    // The copy is needed because replace() changes the array it is called on, and the valid text
    // is used again by the rows below.
    QTest::newRow("a later version") << QByteArray(good).replace("\"version\":1", "\"version\":2")
                                     << "layout version 2";
    // Column 1 comes twice and column 0 not at all, so the list cannot place each column once.
    QTest::newRow("order not a permutation") << QByteArray(good).replace("[1,0]", "[1,1]") << "grid fills: order";
    QTest::newRow("negative splitter size") << QByteArray(good).replace("[100,700]", "[-5,700]") << "splitter S1";
    // The entry describes two columns, 0 and 1, so there is no column 9 to sort by.
    QTest::newRow("sort column out of range")
        << QByteArray(good).replace("\"sortColumn\":-1", "\"sortColumn\":9") << "grid fills: sortColumn";
}

void WindowTest::damagedLayoutIsIgnored()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QVERIFY(writeFile(layoutPath(), bytes));
    // The warning has to come, with the file and the reason, or QTest fails the row. The reason is
    // escaped so that its characters are matched as they are.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^布局文件已忽略: .*korvelAppLayout.json ") +
                                                          QRegularExpression::escape(reason)));
    auto window = showWindow();
    QVERIFY(window);
    // Nothing of a refused file may be used, not even the parts that were readable: the size and
    // the width below are the built-in ones.
    QVERIFY(!window->layoutRestored());
    QCOMPARE(window->size(), QSize(1400, 900));
    QCOMPARE(widthsOf(window->orderTabs()->fills()->table()).value(fillGrid::TradeId), 160);
    // Said to the trader too, with the reason.
    QVERIFY2(window->messageLabel()->text().contains(reason), qPrintable(window->messageLabel()->text()));
}

void WindowTest::defaultLayoutRestoresTheBuiltInSizes()
{
    auto window = showWindow();
    QVERIFY(window);
    // The built-in state is recorded from the fresh window, so the test holds whatever the default
    // sizes are on the machine it runs on.
    const QList<int> s1 = window->splitterS1()->sizes();
    const QList<int> s2 = window->splitterS2()->sizes();
    const QList<int> s3 = window->splitterS3()->sizes();
    QList<QList<int>> widths;
    for (QTableView* grid : gridsOf(window.get()))
        widths << widthsOf(grid);

    window->resize(1200, 800);
    QTRY_COMPARE(window->size(), QSize(1200, 800));
    // From here on size, splitter, width, order and sort are all disturbed, so that each has
    // something to be restored from.
    window->splitterS1()->setSizes({400, 300});
    QTableWidget* fills = window->orderTabs()->fills()->table();
    fills->setColumnWidth(fillGrid::TradeId, 33);
    fills->horizontalHeader()->moveSection(fillGrid::TradeTime, 0);
    emit fills->horizontalHeader()->sectionClicked(fillGrid::Price);
    // Confirms that the sort took effect; otherwise the missing arrow after the reset would prove
    // nothing.
    QCOMPARE(fills->horizontalHeaderItem(fillGrid::Price)->text(), QStringLiteral("成交价格 ▲"));

    QAction* reset = window->defaultLayoutAction();
    QVERIFY(reset);
    QCOMPARE(reset->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    reset->trigger();
    // The window's size returns through the window system and the splitters follow it, so both are
    // waited for.
    QTRY_COMPARE(window->size(), QSize(1400, 900));
    QTRY_COMPARE(window->splitterS1()->sizes(), s1);
    QCOMPARE(window->splitterS2()->sizes(), s2);
    QCOMPARE(window->splitterS3()->sizes(), s3);
    const QList<QTableView*> grids = gridsOf(window.get());
    for (int i = 0; i < grids.size(); ++i)
        QCOMPARE(widthsOf(grids.at(i)), widths.at(i));
    // In the built-in order a column's place on screen equals its number.
    QCOMPARE(fills->horizontalHeader()->visualIndex(fillGrid::TradeTime), int(fillGrid::TradeTime));
    QCOMPARE(fills->horizontalHeaderItem(fillGrid::Price)->text(), QStringLiteral("成交价格"));
    // The next header click starts afresh: column 0 first sorts descending.
    emit fills->horizontalHeader()->sectionClicked(fillGrid::TradeId);
    QCOMPARE(fills->horizontalHeaderItem(fillGrid::TradeId)->text(), QStringLiteral("成交编号 ▼"));
}

namespace {
// Toggles the column's entry of the grid's header menu.
void toggleColumn(baseWidget* panel, QTableView* table, const QString& header)
{
    // The menu is built anew for each call and belongs to the caller, so it is deleted on each way
    // out.
    std::unique_ptr<QMenu> menu(panel->columnMenu(table));
    for (QAction* action : menu->actions()) {
        if (action->text() == header) {
            // Toggling the entry stands for the trader's click: its signal makes the panel show or
            // hide the column.
            action->toggle();
            return;
        }
    }
    // QFAIL leaves only this helper. The test is marked as failed, but the calling slot runs on.
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + header));
}

// The saved layout file with one grid's entry changed by `edit`, written back.
bool rewriteSavedGrid(const QString& path, const QString& grid, const std::function<void(QJsonObject&)>& edit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The whole file is read and one entry changed, so window size, splitters and the other grids
    // stay as the panel wrote them.
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    QJsonObject grids = root.value(QStringLiteral("grids")).toObject();
    QJsonObject entry = grids.value(grid).toObject();
    edit(entry);
    // JSON objects are values in Qt: entry and grids are copies, so each changed one has to be put
    // back into the one around it.
    grids.insert(grid, entry);
    root.insert(QStringLiteral("grids"), grids);
    return writeFile(path, QJsonDocument(root).toJson());
}
} // namespace

void WindowTest::columnChoiceSavedAndRestored()
{
    {
        auto window = showWindow();
        QVERIFY(window);
        fillGrid* fills = window->orderTabs()->fills();
        QVERIFY(fills->table()->isColumnHidden(fillGrid::OrderSysId));
        // One toggle hides a column that is shown by default and the next shows one that is hidden
        // by default, so both directions of the choice go through the file.
        toggleColumn(fills, fills->table(), QStringLiteral("成交价格"));
        toggleColumn(fills, fills->table(), QStringLiteral("报单编号"));
        QVERIFY(fills->table()->isColumnHidden(fillGrid::Price));
        window->close();
        QCOMPARE(m_exits, QList<int>{0});
    }
    auto again = showWindow();
    QVERIFY(again);
    QVERIFY(again->layoutRestored());
    QTableWidget* fills = again->orderTabs()->fills()->table();
    QVERIFY(fills->isColumnHidden(fillGrid::Price));
    QVERIFY(!fills->isColumnHidden(fillGrid::OrderSysId));
    // The fee column was not touched; it stays hidden as it is by default.
    QVERIFY(fills->isColumnHidden(fillGrid::Fee));
    // A grid whose columns were not chosen keeps its own rule.
    QVERIFY(!again->orderTabs()->orderHistory()->columnsChosen(again->orderTabs()->orderHistory()->table()));

    // The default layout also takes back the choice itself, not just its effect, so the grid
    // follows its own rule again.
    again->defaultLayoutAction()->trigger();
    QVERIFY(!fills->isColumnHidden(fillGrid::Price));
    QVERIFY(fills->isColumnHidden(fillGrid::OrderSysId));
    QVERIFY(!again->orderTabs()->fills()->columnsChosen(fills));
}

void WindowTest::layoutOfFewerColumnsIsRestored()
{
    {
        auto window = showWindow();
        QVERIFY(window);
        window->close();
    }
    // The layout as a panel wrote it before the fills grid had its last column.
    bool hadHidden = true;
    QVERIFY(rewriteSavedGrid(layoutPath(), QStringLiteral("fills"), [&hadHidden](QJsonObject& fills) {
        hadHidden = fills.contains(QStringLiteral("hidden"));
        QJsonArray widths;
        QJsonArray order;
        // Stops before the order number column, the grid's last, so widths and order are one entry
        // short of what the grid has today.
        for (int column = 0; column < fillGrid::OrderSysId; ++column) {
            widths.append(column == fillGrid::TradeId ? 211 : 90);
            // Swaps the first column with the trade time and leaves the others in place, so each
            // column still appears once and the order is accepted.
            order.append(column == 0 ? int(fillGrid::TradeTime) : column == fillGrid::TradeTime ? 0 : column);
        }
        fills.insert(QStringLiteral("widths"), widths);
        fills.insert(QStringLiteral("order"), order);
    }));
    // A grid whose columns nobody chose is saved without a list of hidden ones, so this file looks
    // like one from before the choice existed.
    QVERIFY(!hadHidden);

    auto again = showWindow();
    QVERIFY(again);
    QVERIFY(again->layoutRestored());
    QTableWidget* table = again->orderTabs()->fills()->table();
    QCOMPARE(table->columnWidth(fillGrid::TradeId), 211);
    // A file with too few columns is used for the columns it knows, not thrown away as a whole.
    QCOMPARE(table->horizontalHeader()->visualIndex(fillGrid::TradeTime), 0);
    // The column the file does not know stays last and hidden.
    QCOMPARE(table->horizontalHeader()->visualIndex(fillGrid::OrderSysId), int(fillGrid::OrderSysId));
    QVERIFY(table->isColumnHidden(fillGrid::OrderSysId));
    QVERIFY(table->isColumnHidden(fillGrid::Fee));
}

void WindowTest::orderHistoryChoiceOfFewerColumnsIsRestored()
{
    {
        auto window = showWindow();
        QVERIFY(window);
        window->close();
    }
    // The trader's choice as a panel wrote it before the order history had its
    // order type: 买卖 hidden, the average price shown.
    QVERIFY(rewriteSavedGrid(layoutPath(), QStringLiteral("orderHistory"), [](QJsonObject& history) {
        QJsonArray widths;
        QJsonArray order;
        for (int column = 0; column < orderGrid::OrderType; ++column) {
            widths.append(column == orderGrid::Contract ? 123 : 90);
            order.append(column);
        }
        history.insert(QStringLiteral("widths"), widths);
        history.insert(QStringLiteral("order"), order);
        // The list is the full choice for the columns the file knows: the average price is not in
        // it and must therefore be shown, whatever the default says.
        history.insert(QStringLiteral("hidden"), QJsonArray{int(orderGrid::Direction), int(orderGrid::TradeTime)});
    }));

    auto again = showWindow();
    QVERIFY(again);
    QVERIFY(again->layoutRestored());
    QTableView* table = again->orderTabs()->orderHistory()->table();
    QCOMPARE(table->columnWidth(orderGrid::Contract), 123);
    QVERIFY(table->isColumnHidden(orderGrid::Direction));
    QVERIFY(!table->isColumnHidden(orderGrid::AveragePrice));
    // The column the file does not know stays last and hidden.
    QCOMPARE(table->horizontalHeader()->visualIndex(orderGrid::OrderType), int(orderGrid::OrderType));
    // The list of hidden columns does not name this one, but the file cannot know it, so being
    // absent must not count as a wish to see it.
    QVERIFY(table->isColumnHidden(orderGrid::OrderType));

    // Once shown, it is saved with the choice and comes back shown.
    toggleColumn(again->orderTabs()->orderHistory(), table, QStringLiteral("订单类型"));
    QVERIFY(!table->isColumnHidden(orderGrid::OrderType));
    again->close();
    // The window is destroyed before the next one is built, so the two never run side by side.
    again.reset();
    auto third = showWindow();
    QVERIFY(third);
    QVERIFY(third->layoutRestored());
    QTableView* restored = third->orderTabs()->orderHistory()->table();
    // The file now covers all columns, so this time being absent from the hidden list does mean
    // shown.
    QVERIFY(!restored->isColumnHidden(orderGrid::OrderType));
    QVERIFY(restored->isColumnHidden(orderGrid::Direction));
}

void WindowTest::everyGridHasTheMenu()
{
    auto window = showWindow();
    QVERIFY(window);
    for (QTableView* grid : gridsOf(window.get())) {
        // The grid's direct parent has to be the panel that builds its menu; a grid placed inside
        // another container would fail here.
        auto* panel = qobject_cast<baseWidget*>(grid->parentWidget());
        QVERIFY(panel);
        std::unique_ptr<QMenu> menu(panel->gridMenu(grid, QPoint(1, 1)));
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text();
        for (const char* entry : {"复制选中行", "导出CSV...", "恢复默认布局", "刷新"})
            QVERIFY2(texts.contains(QString::fromUtf8(entry)), qPrintable(texts.join(',')));
    }
}

namespace {
// A global, because a Qt message handler is a plain function and cannot carry state of its own.
// The test sets it to zero before it installs the handler.
int g_requeriesPosted = 0;
void countRequeries(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // Without a trading library the worker has ended: each requery that reaches it says so.
    if (message.contains(QLatin1String("full requery skipped")))
        ++g_requeriesPosted;
}
} // namespace

void WindowTest::refreshAndRollSignsShareOneRequeryASecond()
{
    auto window = showWindow();
    QVERIFY(window);
    QPointer<QObject> worker(window->tradeWorker());
    // The count below relies on the message that an ended worker causes, so nothing is requested
    // before the worker is gone.
    QTRY_VERIFY(worker.isNull());
    QAction* refresh = window->refreshAction();
    QCOMPARE(refresh->text(), QStringLiteral("刷新"));
    QCOMPARE(refresh->shortcut(), QKeySequence(Qt::Key_F5));
    QVERIFY(window->actions().contains(refresh));

    // The clock function shares this value, so the test moves time by changing it. Shared
    // ownership keeps it alive until cleanup() resets the clock, after this slot has returned.
    auto now = std::make_shared<qint64>(QDateTime(QDate(2026, 12, 16), QTime(10, 0)).toMSecsSinceEpoch());
    Clock::setNowFunction([now] { return QDateTime::fromMSecsSinceEpoch(*now); });
    g_requeriesPosted = 0;
    // While installed, this handler receives all messages and prints none. The previous one is
    // kept, to be put back at the end.
    const QtMessageHandler testLog = qInstallMessageHandler(countRequeries);
    const auto notice = [](const char* day) {
        return datagram(QStringLiteral("OnRtnTradingDay"), 3, {{1, QString::fromLatin1(day)}});
    };

    refresh->trigger(); // at once
    QCOMPARE(g_requeriesPosted, 1);
    *now += 999;
    // 999 ms after the first run one millisecond is left, so this request waits. The refresh, the
    // new day and the key press that follow have to end in one requery.
    refresh->trigger();                         // within the second: waits for its end
    window->processUdpData(notice("20261216")); // the day as the login told it: no sign
    window->processUdpData(notice("20261217")); // a new day, within the same second: joins the waiting one
    QTest::keyClick(window.get(), Qt::Key_F5);
    // Nothing may have run yet: the waiting requery needs the event loop, which is first entered
    // in the next line.
    QCOMPARE(g_requeriesPosted, 1);
    QTRY_COMPARE(g_requeriesPosted, 2);
    // Time for a further requery to come, in case one of the requests had started a wait of its
    // own.
    QTest::qWait(50);
    QCOMPARE(g_requeriesPosted, 2);
    QCOMPARE(window->tradingDayWatch().tradingDay(), QStringLiteral("20261217"));

    *now += 1000;
    // The waiting requery ran at the clock's reading of 999 ms, so 1000 more is exactly one second
    // and the key acts at once.
    QTest::keyClick(window.get(), Qt::Key_F5); // a second later: at once again
    QCOMPARE(g_requeriesPosted, 3);
    *now += 1000;
    // A full second has passed, so the throttle would let a requery through. That none comes is
    // due to the day being known already.
    window->processUdpData(notice("20261217")); // the same day again: nothing
    QCOMPARE(g_requeriesPosted, 3);
    // The row carries the trading day 20261218, one later than the known 20261217. No requery has
    // run within the last second, so the sign is acted on at once.
    window->processUdpData(datagram(QStringLiteral("OnRspQryInvestorPositionDetail"), 31,
                                    {{4, "0"},
                                     {5, "20261217"},
                                     {6, "T1"},
                                     {7, "1"},
                                     {8, "3500"},
                                     {9, "20261218"},
                                     {12, "SHFE"},
                                     {28, "rb2610"},
                                     {30, "true"}}));
    QCOMPARE(g_requeriesPosted, 4); // a detail of the next day is a sign too
    qInstallMessageHandler(testLog);
}

// The tests build real widgets, so they need the full application object with a platform to show
// windows on.
QTEST_MAIN(WindowTest)
#include "tst_window.moc"
