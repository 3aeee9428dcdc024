// The assembled window: frame, wiring rows that cross panels, callbacks over
// real UDP, and closing.
#include "app/PanelConfigFile.h"
#include "app/ProcessExit.h"
#include "app/callbacks/CallbackReceiver.h"
#include "app/korvelApp.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"
#include "catalogue/InstrumentConfig.h"
#include "catalogue/SymbolSelectorPanel.h"
#include "market/MarketMetaTypes.h"
#include "market/MarketWorker.h"
#include "market/marketWatch.h"
#include "orders/fillGrid.h"
#include "orders/orderTab.h"
#include "orders/pendingOrderGrid.h"
#include "ticket/placeOrder.h"
#include "ticket/placeOrderTab.h"
#include "trading/TradeMetaTypes.h"
#include "trading/TradeWorker.h"
#include "widgets/SoundSeam.h"
#include "widgets/logGrid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>

namespace {
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// A GBK datagram of `count` fields, the given ones set.
QByteArray datagram(const QString& type, int count, const QMap<int, QString>& fields)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << (i == 0 ? type : fields.value(i));
    return QTextCodec::codecForName("GBK")->fromUnicode(parts.join(QLatin1Char(',')));
}

QStringList boardContracts(const marketWatch* board)
{
    return board->contractList();
}
} // namespace

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void frameAndSplitters();
    void configReadByTheEntryIsNotReadAgain();
    void quoteReachesBoardAndTicketOnce();
    void pickingAContractAddsItToTheBoard();
    void callbacksOverUdpReachTheGrids();
    void unusableCallbackPortIsShown_data();
    void unusableCallbackPortIsShown();
    void pickerSelectionIsConnectedOnce();
    void followUpQueryAfterTheTradeWorkerEnded();
    void closeSavesTheListAndEndsWithZero();

private:
    std::unique_ptr<korvelApp> makeWindow();
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QList<int> m_exits;
};

void WindowTest::initTestCase()
{
    registerTradeMetaTypes();
    registerMarketMetaTypes();
    qRegisterMetaType<QMap<QString, QString>>();
}

void WindowTest::init()
{
    QVERIFY(m_dir.isValid());
    InstrumentConfig::instance()->resetForTesting();
    AppPaths::setProgramFolder(m_dir.path());
    PanelSettings::reload();
    m_port = freeUdpPort();
    QVERIFY(writeFile(m_dir.filePath("korvelApp.ini"), "[panel]\nlaunchToken=t\nsimulationServer=10.9.8.7\n"));
    const QByteArray json = QStringLiteral(R"({"userId":"win-test","tdCallbackQt":"%1","sendOrderAlert":"500",
        "cancelOrderAlert":"500"})")
                                .arg(m_port)
                                .toUtf8();
    QVERIFY(writeFile(m_dir.filePath("korvel.json"), json));
    const QByteArray csv = "code,exchange,name,x,product,a,b,c,d,e,f,g,multiplier,tick\n"
                           "rb9999,SHFE,螺纹钢主连,,rb,,,,,,,,10,1\n"
                           "rb2610,SHFE,螺纹钢2610,,rb,,,,,,,,10,1\n"
                           "rb2701,SHFE,螺纹钢2701,,rb,,,,,,,,10,1\n";
    QVERIFY(writeFile(m_dir.filePath("allContracts.csv"), csv));
    QVERIFY(InstrumentConfig::instance()->loadFromCsv(m_dir.filePath("allContracts.csv")));
    m_exits.clear();
    ProcessExit::setHandler([this](int status) { m_exits << status; });
    SoundSeam::setHandler([](const QString&) {});
}

void WindowTest::cleanup()
{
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
    auto window = std::make_unique<korvelApp>();
    window->resize(1400, 900);
    return window;
}

void WindowTest::frameAndSplitters()
{
    auto window = makeWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->splitterS1()->orientation(), Qt::Vertical);
    QCOMPARE(window->splitterS2()->orientation(), Qt::Vertical);
    QCOMPARE(window->splitterS3()->orientation(), Qt::Horizontal);
    QCOMPARE(window->splitterS4()->orientation(), Qt::Horizontal);
    QCOMPARE(window->splitterS1()->widget(0), static_cast<QWidget*>(window->quoteBoard()));
    QCOMPARE(window->splitterS3()->widget(0), static_cast<QWidget*>(window->ticketTabs()));
    QCOMPARE(window->splitterS3()->widget(1), static_cast<QWidget*>(window->orderTabs()));
    const QList<int> s4 = window->splitterS4()->sizes();
    QCOMPARE(s4.size(), 2);
    QVERIFY2(qAbs(s4.at(0) - s4.at(1)) <= 1, qPrintable(QStringLiteral("%1 vs %2").arg(s4.at(0)).arg(s4.at(1))));
    QCOMPARE(window->messageLabel()->text(), QStringLiteral("就绪"));
    QCOMPARE(window->tradeStatusLabel()->text(), QStringLiteral("🔵交易"));
    QCOMPARE(window->marketStatusLabel()->text(), QStringLiteral("🔵行情"));
    QCOMPARE(window->callbackReceiver()->localAddress(), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(window->callbackReceiver()->localPort(), m_port);
}

void WindowTest::configReadByTheEntryIsNotReadAgain()
{
    PanelConfig config;
    config.userId = QStringLiteral("from-entry");
    config.tdCallbackQt = m_port;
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
    auto* code = ticket->findChild<QLineEdit*>(QStringLiteral("m_symbolEdit"));
    QVERIFY(code);
    code->setText(QStringLiteral("rb2610")); // the ticket now shows this contract
    window->quoteBoard()->subscribeContract(QStringLiteral("rb2610"));

    QMap<QString, QString> record{{"contract", "rb2610"}, {"contractName", "螺纹钢2610"}, {"lastPrice", "3521"},
                                  {"bidPrice", "3520"},   {"askPrice", "3522"},           {"bidVolume", "5"},
                                  {"askVolume", "7"},     {"upperLimit", "3800"},         {"lowerLimit", "3200"},
                                  {"exchange", "SHFE"},   {"changePercent", "+0.57%"},    {"change", "20"}};
    auto ticketShows = [ticket](const QString& text) {
        const QList<QLabel*> labels = ticket->findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) { return l->text() == text; });
    };
    QVERIFY(!ticketShows(QStringLiteral("3522")));
    // The worker lives on its own thread: its ticks to the board and the ticket are queued to this one.
    emit window->marketWorker()->marketDataReady({record});
    QTRY_VERIFY(!window->quoteBoard()->table()->findItems(QStringLiteral("3521"), Qt::MatchExactly).isEmpty());
    QTRY_VERIFY(ticketShows(QStringLiteral("3522")));
    // Connected once each: one row on the board, and the placeholder the ticket
    // put there for its contract is the same row.
    QCOMPARE(window->quoteBoard()->table()->rowCount(), 1);
}

void WindowTest::pickingAContractAddsItToTheBoard()
{
    auto window = makeWindow();
    placeOrder* ticket = window->ticketTabs()->placeOrderWidget();
    QSignalSpy requests(window->quoteBoard(), &marketWatch::subscribeContractRequest);
    emit ticket->symbolSelector()->symbolSelected(QStringLiteral("rb2701"), QStringLiteral("螺纹钢2701"));
    QCOMPARE(boardContracts(window->quoteBoard()), QStringList{"rb2701"});
    QVERIFY(requests.count() >= 1);
    // The picker's selection is connected once: one request to the market worker per selection.
    requests.clear();
    emit ticket->symbolSelected(QStringLiteral("rb2610"), QStringLiteral("螺纹钢2610"));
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
    const QByteArray trade = datagram("OnRtnTrade", 23,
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
    QCOMPARE(sender.writeDatagram(order, QHostAddress::LocalHost, m_port), qint64(order.size()));
    QCOMPARE(sender.writeDatagram(trade, QHostAddress::LocalHost, m_port), qint64(trade.size()));

    QTRY_COMPARE(window->orderTabs()->fills()->table()->rowCount(), 1);
    QTRY_COMPARE(window->orderTabs()->pendingOrders()->table()->rowCount(), 1);
    QTRY_VERIFY(window->messageLabel()->text().contains(QStringLiteral("rb2610 买入 开仓 2手，价格3521")));
    QVERIFY(window->orderTabs()->logPanel()->table()->rowCount() >= 2);
}

void WindowTest::unusableCallbackPortIsShown_data()
{
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<QString>("configuredPort"); // empty: the free port of the fixture
    QTest::addColumn<QString>("shown");
    QTest::newRow("port taken by another socket first") << true << QString() << QStringLiteral("绑定失败");
    QTest::newRow("port 0 in korvel.json") << false << QStringLiteral("0") << QStringLiteral("tdCallbackQt");
    QTest::newRow("port as a JSON number 0") << false << QStringLiteral("0 ") << QStringLiteral("tdCallbackQt");
}

void WindowTest::unusableCallbackPortIsShown()
{
    QFETCH(bool, portTaken);
    QFETCH(QString, configuredPort);
    QFETCH(QString, shown);
    QUdpSocket thief;
    if (portTaken)
        QVERIFY(thief.bind(QHostAddress::AnyIPv4, m_port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    if (!configuredPort.isEmpty()) {
        const QByteArray json = configuredPort.endsWith(QLatin1Char(' '))
                                    ? QByteArray(R"({"userId":"win-test","tdCallbackQt":0})")
                                    : QByteArray(R"({"userId":"win-test","tdCallbackQt":"0"})");
        QVERIFY(writeFile(m_dir.filePath("korvel.json"), json));
    }
    auto window = makeWindow();
    QVERIFY(!window->callbackReceiver()->isListening());
    // Shown at start, before any order query, in red, with the port and the reason.
    const QString text = window->messageLabel()->text();
    QVERIFY2(text.contains(shown), qPrintable(text));
    QVERIFY(window->messageLabel()->styleSheet().contains(QStringLiteral("red")));
    if (portTaken) {
        QVERIFY2(text.contains(QString::number(m_port)), qPrintable(text));
        QVERIFY2(text.contains(window->callbackReceiver()->errorString()), qPrintable(text));
    }
    const QTableWidget* log = window->orderTabs()->logPanel()->table();
    QCOMPARE(log->rowCount(), 1);
    QVERIFY(log->findItems(shown, Qt::MatchContains).size() >= 1);

    // Quotes still reach the board.
    window->quoteBoard()->subscribeContract(QStringLiteral("rb2610"));
    QMap<QString, QString> record{{"contract", "rb2610"}, {"lastPrice", "3521"}, {"exchange", "SHFE"}};
    emit window->marketWorker()->marketDataReady({record});
    QTRY_VERIFY(!window->quoteBoard()->table()->findItems(QStringLiteral("3521"), Qt::MatchExactly).isEmpty());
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
    QTRY_VERIFY(worker.isNull());

    // A fill still arrives on the callback port and asks for the follow-up queries.
    InstrumentConfig::instance()->setLastOrderQueryTime(QStringLiteral("20261220090000"));
    const QByteArray trade = datagram("OnRtnTrade", 23,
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
    window->processUdpData(trade);
    QVERIFY(window->dispatcher().accountRequeryMarkMs() > 0);
    // Neither query may be handed to the deleted worker.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("trade worker has ended")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("trade worker has ended")));
    window->onRequestQueryAccountPositionDetail();
    QTest::qWait(400);
}

void WindowTest::closeSavesTheListAndEndsWithZero()
{
    const QString saved = m_dir.filePath("korvelAppSymbol.json");
    QVERIFY(writeFile(saved, R"({"marketWatchContracts":["rb2610"," rb2701 "]})"));
    {
        auto window = makeWindow();
        QCOMPARE(boardContracts(window->quoteBoard()), (QStringList{"rb2610", "rb2701"}));
        window->quoteBoard()->subscribeContract(QStringLiteral("rb9999"));
        QElapsedTimer t;
        t.start();
        window->close();
        QVERIFY(t.elapsed() >= 100);
        QCOMPARE(m_exits, QList<int>{0});
    }
    QFile f(saved);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject object = QJsonDocument::fromJson(f.readAll()).object();
    const QStringList list = object.value("marketWatchContracts").toVariant().toStringList();
    QCOMPARE(list, (QStringList{"rb2610", "rb2701", "rb9999"}));
    // The next start reads the same list back.
    auto again = makeWindow();
    QCOMPARE(boardContracts(again->quoteBoard()), list);
}

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
