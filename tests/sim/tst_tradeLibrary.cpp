// The stand-in trading library through its C interface, loaded with QLibrary
// from a folder of its own, against a front started by the test.

#include "DatagramInbox.h"
#include "SimFrontProcess.h"
#include "SimLibraryFolder.h"
#include "TradeApi.h"

#include <QFile>
#include <QTextCodec>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

namespace {
const QString kOrder = QStringLiteral("OnRtnOrder");
const QString kTrade = QStringLiteral("OnRtnTrade");

QString recordText(const char* field, int width)
{
    return QTextCodec::codecForName("GBK")->toUnicode(QByteArray(field, static_cast<int>(strnlen(field, width))));
}
} // namespace

class TradeLibraryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusesAWrongAccessTokenWithoutLoggingIt();
    void connectAndLoginPolls();
    void limitOrderRestsThenTradesAsTheMarketMoves();
    void fakTradesPartlyAndCancelsTheRest();
    void fokIsRefusedWhole();
    void closeTodayOnShfeAgainstCloseOnDce();
    void refusalCodes_data();
    void refusalCodes();
    void cancelAndCancelError();
    void positionDetailsEndWithTheMarker();
    void accountFigures();
    void ratesFollowTheSessionsFirstAccountQuery();
    void orderQueryRecordsDecodeToTheOrdersPlaced();
    void secondConnectReplacesTheSession();
    void ordersFromSeveralThreadsAtOnce();
    void releaseEndsTheSession();
    void tradingDayToldAtLoginAndAtTheRoll_data();
    void tradingDayToldAtLoginAndAtTheRoll();

private:
    QString connectAsNewUser();
    void setPrice(const QString& contract, double price, int levelVolume = 10);
    QStringList waitOrder(const QString& contract, const QString& status);
    int countOf(const QString& type) const { return m_inbox->ofType(type).size(); }

    SimLibraryFolder m_folder;
    SimFrontProcess m_front;
    TradeApi m_api;
    std::unique_ptr<DatagramInbox> m_inbox;
    int m_users = 0;
};

void TradeLibraryTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(m_folder.writeContracts(SimLibraryFolder::smallContractList()));
    QVERIFY2(m_front.start(m_folder.filePath(QStringLiteral("allContracts.csv")),
                           m_folder.filePath(QStringLiteral("state.json"))),
             qPrintable(m_front.output()));
    QVERIFY2(m_api.load(m_folder.filePath(SimFrontProcess::libraryFile(QStringLiteral("korvel")))),
             qPrintable(m_api.errorString()));
}

void TradeLibraryTest::cleanupTestCase()
{
    m_front.terminate();
    QFile log(m_folder.filePath(QStringLiteral("korvel.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(!log.readAll().contains(SimLibraryFolder::defaultToken().toUtf8()), "the token never reaches the log");
}

QString TradeLibraryTest::connectAsNewUser()
{
    const QString user = QStringLiteral("trader%1").arg(++m_users);
    m_inbox = std::make_unique<DatagramInbox>();
    if (!m_folder.writeConfig(user, m_front.tradePort(), m_front.marketDataPort(), m_inbox->port()))
        return QString();
    m_api.connect(SimLibraryFolder::defaultToken());
    return m_api.waitLoggedIn() ? user : QString();
}

void TradeLibraryTest::setPrice(const QString& contract, double price, int levelVolume)
{
    const QJsonObject reply = m_front.request(
        {{"op", "control.setPrice"}, {"instrument", contract}, {"price", price}, {"levelVolume", levelVolume}});
    QVERIFY2(reply.value(QStringLiteral("ok")).toBool(), qPrintable(QJsonDocument(reply).toJson()));
}

QStringList TradeLibraryTest::waitOrder(const QString& contract, const QString& status)
{
    return m_inbox->waitForMatch(
        [&](const QStringList& f) { return f.value(0) == kOrder && f.value(3) == contract && f.value(35) == status; });
}

void TradeLibraryTest::refusesAWrongAccessTokenWithoutLoggingIt()
{
    m_inbox = std::make_unique<DatagramInbox>();
    QVERIFY(m_folder.writeConfig(QStringLiteral("tokencheck"), m_front.tradePort(), m_front.marketDataPort(),
                                 m_inbox->port()));
    const QString wrong = QStringLiteral("WrongToken0000000000");
    m_api.connect(wrong);
    QTest::qWait(200);
    QCOMPARE(int(m_api.getIsConnectCTP()), 0);
    QCOMPARE(int(m_api.getIsLoginCTP()), 0);
    QFile log(m_folder.filePath(QStringLiteral("korvel.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("connectCTP refused"));
    QVERIFY(!text.contains(wrong.toUtf8()));
}

void TradeLibraryTest::connectAndLoginPolls()
{
    const QString folder = QString::fromUtf16(m_api.getMT5FilePath());
    QCOMPARE(folder, m_folder.path() + QLatin1Char('/'));
    QVERIFY(QFile::exists(folder + QStringLiteral("allContracts.csv")));
    QVERIFY(!connectAsNewUser().isEmpty());
    QCOMPARE(int(m_api.getIsConnectCTP()), 1);
    QCOMPARE(int(m_api.getIsLoginCTP()), 1);

    const QString message = QStringLiteral("[Thread: 1] 测试日志");
    const QString token = SimLibraryFolder::defaultToken();
    m_api.logInfo(reinterpret_cast<const korvel_char16*>(message.utf16()),
                  reinterpret_cast<const korvel_char16*>(token.utf16()));
    QFile log(m_folder.filePath(QStringLiteral("korvel.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("[INFO] [Thread: 1] 测试日志")));
}

void TradeLibraryTest::limitOrderRestsThenTradesAsTheMarketMoves()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    setPrice(QStringLiteral("rb2705"), 3100);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '0', '0', 3095, 2), 0);
    const QStringList accepted = waitOrder(QStringLiteral("rb2705"), QStringLiteral("a"));
    const QStringList queued = waitOrder(QStringLiteral("rb2705"), QStringLiteral("3"));
    QVERIFY(!accepted.isEmpty() && !queued.isEmpty());
    QCOMPARE(queued.value(33), accepted.value(33));
    QVERIFY(!queued.value(33).isEmpty());
    QCOMPARE(queued.value(37), QStringLiteral("0"));
    m_inbox->settle(50);
    QCOMPARE(countOf(kTrade), 0);

    setPrice(QStringLiteral("rb2705"), 3094); // the asks come down to 3095
    const QStringList traded = waitOrder(QStringLiteral("rb2705"), QStringLiteral("0"));
    QCOMPARE(traded.value(33), accepted.value(33));
    QCOMPARE(traded.value(37), QStringLiteral("2"));
    const QList<QStringList> trades = m_inbox->waitForType(kTrade);
    QCOMPARE(trades.size(), 1);
    QCOMPARE(trades.first().value(3), QStringLiteral("rb2705"));
    QCOMPARE(trades.first().value(9), accepted.value(33));
    QCOMPARE(trades.first().value(16), QStringLiteral("3095"));
    QCOMPARE(trades.first().value(17), QStringLiteral("2"));
    QCOMPARE(trades.first().value(8), QStringLiteral("0"));
    QCOMPARE(trades.first().value(14), QStringLiteral("0"));
    QCOMPARE(trades.first().value(6), QStringLiteral("SHFE"));
    // Statuses in the order they happened.
    QStringList statuses;
    for (const QStringList& f : m_inbox->ofType(kOrder))
        statuses << f.value(35);
    QCOMPARE(statuses, (QStringList{"a", "3", "0"}));
}

void TradeLibraryTest::fakTradesPartlyAndCancelsTheRest()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    setPrice(QStringLiteral("m2709"), 2900, 4);
    QCOMPARE(m_api.limit(m_api.sendOrderLimitFAK, QStringLiteral("m2709"), '1', '0', 2899, 20), 0);
    const QStringList cancelled = waitOrder(QStringLiteral("m2709"), QStringLiteral("5"));
    QCOMPARE(cancelled.value(37), QStringLiteral("8")); // two bid levels of 4
    QVERIFY(!cancelled.value(44).isEmpty());
    const QList<QStringList> trades = m_inbox->ofType(kTrade);
    QCOMPARE(trades.size(), 2);
    QCOMPARE(trades.at(0).value(16), QStringLiteral("2900"));
    QCOMPARE(trades.at(1).value(16), QStringLiteral("2899"));
    QCOMPARE(m_inbox->ofType(kOrder).last().value(35), QStringLiteral("5"));
}

void TradeLibraryTest::fokIsRefusedWhole()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    setPrice(QStringLiteral("m2709"), 2900, 4);
    QCOMPARE(m_api.limit(m_api.sendOrderLimitFOK, QStringLiteral("m2709"), '0', '0', 2902, 9), 0);
    const QStringList cancelled = waitOrder(QStringLiteral("m2709"), QStringLiteral("5"));
    QCOMPARE(cancelled.value(37), QStringLiteral("0"));
    QCOMPARE(cancelled.value(14), QStringLiteral("3")); // volume condition: all
    m_inbox->settle(50);
    QCOMPARE(countOf(kTrade), 0);
    QCOMPARE(m_api.getPositionDetailCTP(), 0);
    // Nothing held: the answer is its end marker alone.
    const QList<QStringList> answer = m_inbox->waitForType(QStringLiteral("OnRspQryInvestorPositionDetail"));
    m_inbox->settle(100);
    QCOMPARE(countOf(QStringLiteral("OnRspQryInvestorPositionDetail")), 1);
    QCOMPARE(answer.size(), 1);
    QStringList expected;
    for (int i = 0; i < 31; ++i)
        expected << QString();
    expected[0] = QStringLiteral("OnRspQryInvestorPositionDetail");
    expected[30] = QStringLiteral("true");
    QCOMPARE(answer.first(), expected);

    QCOMPARE(m_api.limit(m_api.sendOrderLimitFOK, QStringLiteral("m2709"), '0', '0', 2902, 8), 0);
    QCOMPARE(waitOrder(QStringLiteral("m2709"), QStringLiteral("0")).value(37), QStringLiteral("8"));
}

void TradeLibraryTest::closeTodayOnShfeAgainstCloseOnDce()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    setPrice(QStringLiteral("rb2705"), 3100, 100);
    setPrice(QStringLiteral("m2709"), 2900, 100);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '0', '0', 3101, 2), 0);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("m2709"), '0', '0', 2901, 2), 0);
    m_inbox->waitForType(kTrade, 2);

    // SHFE keeps today's lots apart: a plain close looks for yesterday's.
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '1', '1', 3100, 2), -105);
    const QStringList error = m_inbox->waitForMatch([](const QStringList& f) {
        return f.value(0) == QLatin1String("OnErrRtnOrderInsert") && f.value(3) == QLatin1String("rb2705");
    });
    QCOMPARE(error.value(8), QStringLiteral("1"));
    QVERIFY(error.value(32).contains(QStringLiteral("平昨仓位不足")));
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '1', '3', 3100, 2), 0);
    // DCE closes with a plain close.
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("m2709"), '1', '1', 2900, 2), 0);
    const QList<QStringList> trades = m_inbox->waitForType(kTrade, 4);
    QCOMPARE(trades.size(), 4);
    QCOMPARE(trades.at(2).value(14), QStringLiteral("3"));
    QCOMPARE(trades.at(3).value(14), QStringLiteral("1"));
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("m2709"), '1', '1', 2900, 1), -105);
}

void TradeLibraryTest::refusalCodes_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("callback");
    QTest::newRow("price off the tick") << "IF2703" << 3900.1 << 1 << -100 << false;
    QTest::newRow("volume over the limit") << "IF2703" << 3900.0 << 21 << -101 << false;
    QTest::newRow("no such contract") << "zz2801" << 100.0 << 1 << -102 << false;
    QTest::newRow("money short") << "IF2703" << 3900.0 << 20 << -106 << true;
    QTest::newRow("outside the limits") << "IF2703" << 9000.0 << 1 << -107 << true;
}

void TradeLibraryTest::refusalCodes()
{
    QFETCH(QString, contract);
    QFETCH(double, price);
    QFETCH(int, volume);
    QFETCH(int, code);
    QFETCH(bool, callback);
    QVERIFY(!connectAsNewUser().isEmpty());
    setPrice(QStringLiteral("IF2703"), 3900);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, contract, '0', '0', price, volume), code);
    m_inbox->settle(100);
    QCOMPARE(countOf(kOrder), 0);
    const QList<QStringList> errors = m_inbox->ofType(QStringLiteral("OnErrRtnOrderInsert"));
    QCOMPARE(errors.size(), callback ? 1 : 0);
    if (callback) {
        QCOMPARE(errors.first().value(3), contract);
        QCOMPARE(errors.first().value(11), QString::number(volume));
        QVERIFY(!errors.first().value(32).isEmpty());
    }
}

void TradeLibraryTest::cancelAndCancelError()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    setPrice(QStringLiteral("SR705"), 5800);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("SR705"), '1', '0', 5810, 3), 0);
    const QString sysId = waitOrder(QStringLiteral("SR705"), QStringLiteral("3")).value(33);
    QVERIFY(!sysId.isEmpty());
    m_api.cancel(QStringLiteral("CZCE"), QStringLiteral("SR705"), sysId);
    const QStringList cancelled = waitOrder(QStringLiteral("SR705"), QStringLiteral("5"));
    QCOMPARE(cancelled.value(33), sysId);
    QVERIFY(!cancelled.value(44).isEmpty());
    QCOMPARE(cancelled.value(51), QStringLiteral("已撤单"));

    m_api.cancel(QStringLiteral("CZCE"), QStringLiteral("SR705"), sysId);
    const QList<QStringList> errors = m_inbox->waitForType(QStringLiteral("OnErrRtnOrderAction"));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().size(), 32);
    QCOMPARE(errors.first().value(25), QStringLiteral("SR705"));
    QCOMPARE(errors.first().value(9), sysId);
    QCOMPARE(errors.first().value(11), QStringLiteral("5810"));
    QVERIFY(errors.first().value(31).contains(QStringLiteral("不能再撤")));

    m_api.cancel(QStringLiteral("CZCE"), QStringLiteral("SR705"), QStringLiteral("999999"));
    QCOMPARE(m_inbox->waitForType(QStringLiteral("OnErrRtnOrderAction"), 2).size(), 2);
}

void TradeLibraryTest::positionDetailsEndWithTheMarker()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    setPrice(QStringLiteral("rb2705"), 3100, 100);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '0', '0', 3101, 2), 0);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '1', '0', 3100, 1), 0);
    const QList<QStringList> trades = m_inbox->waitForType(kTrade, 2);
    QCOMPARE(trades.size(), 2);

    QCOMPARE(m_api.getPositionDetailCTP(), 0);
    const QList<QStringList> details = m_inbox->waitForType(QStringLiteral("OnRspQryInvestorPositionDetail"), 2);
    QCOMPARE(details.size(), 2);
    QCOMPARE(details.at(0).size(), 31);
    QCOMPARE(details.at(0).value(30), QStringLiteral("false"));
    QCOMPARE(details.at(1).value(30), QStringLiteral("true"));
    const QStringList longLot = details.at(0);
    QCOMPARE(longLot.value(28), QStringLiteral("rb2705"));
    QCOMPARE(longLot.value(4), QStringLiteral("0"));
    QCOMPARE(longLot.value(6), trades.at(0).value(7)); // keyed by the opening trade
    QCOMPARE(longLot.value(7), QStringLiteral("2"));
    QCOMPARE(longLot.value(8), QStringLiteral("3101"));
    QCOMPARE(longLot.value(5), longLot.value(9)); // opened today
    QCOMPARE(longLot.value(12), QStringLiteral("SHFE"));
    QCOMPARE(longLot.value(3), QStringLiteral("1"));
    QCOMPARE(longLot.value(17).toDouble(), 3101 * 10 * 2 * 0.09);
    QCOMPARE(longLot.value(19), QStringLiteral("0.09"));
    QCOMPARE(details.at(1).value(4), QStringLiteral("1"));

    // Closing a lot entirely keeps it in the answer with 0 lots, so the panel removes its row.
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '0', '3', 3101, 1), 0);
    m_inbox->waitForType(kTrade, 3);
    m_inbox->clear();
    QCOMPARE(m_api.getPositionDetailCTP(), 0);
    const QList<QStringList> again = m_inbox->waitForType(QStringLiteral("OnRspQryInvestorPositionDetail"), 2);
    QCOMPARE(again.at(1).value(7), QStringLiteral("0"));
    QCOMPARE(again.at(1).value(14).toDouble(), -10.0); // sold at 3100, bought back at 3101
}

void TradeLibraryTest::accountFigures()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    setPrice(QStringLiteral("m2709"), 2900, 100);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("m2709"), '0', '0', 2901, 3), 0);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("m2709"), '0', '0', 2850, 1), 0); // rests
    waitOrder(QStringLiteral("m2709"), QStringLiteral("3"));
    m_inbox->waitForType(kTrade);
    QCOMPARE(m_api.getAccountCTP(), 0);
    const QList<QStringList> accounts = m_inbox->waitForType(QStringLiteral("OnRspQryTradingAccount"));
    QCOMPARE(accounts.size(), 1);
    const QStringList a = accounts.first();
    QVERIFY(a.size() >= 22);
    QCOMPARE(a.value(6), QStringLiteral("1000000"));
    QCOMPARE(a.value(15).toDouble(), 2901 * 10 * 3 * 0.09); // DCE m: 9% margin
    QCOMPARE(a.value(17).toDouble(), 4.5);                  // 1.5 yuan a lot
    QCOMPARE(a.value(12).toDouble(), 2850 * 10 * 0.09);     // the resting order's margin
    QCOMPARE(a.value(14).toDouble(), 1.5);
    QCOMPARE(a.value(18).toDouble(), 0.0);
}

void TradeLibraryTest::ratesFollowTheSessionsFirstAccountQuery()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    m_inbox->settle(150);
    QCOMPARE(countOf(QStringLiteral("OnRspQryInstrumentMarginRate")), 0);

    QCOMPARE(m_api.getAccountCTP(), 0);
    const QList<QStringList> margins = m_inbox->waitForType(QStringLiteral("OnRspQryInstrumentMarginRate"), 4);
    const QList<QStringList> fees = m_inbox->waitForType(QStringLiteral("OnRspQryInstrumentCommissionRate"), 4);
    QCOMPARE(margins.size(), 4);
    QCOMPARE(fees.size(), 4);
    // The login told the trading day; the account answer comes before any rate.
    QCOMPARE(m_inbox->all().first().value(0), QStringLiteral("OnRtnTradingDay"));
    QCOMPARE(m_inbox->all().value(1).value(0), QStringLiteral("OnRspQryTradingAccount"));
    QStringList contracts;
    for (const QStringList& f : margins)
        contracts << f.value(12);
    QCOMPARE(contracts, (QStringList{"rb2705", "m2709", "IF2703", "SR705"}));
    QCOMPARE(margins.at(2).mid(5, 4), (QStringList{"0.12", "0", "0.12", "0"}));
    QCOMPARE(fees.at(2).value(13), QStringLiteral("IF2703"));
    QCOMPARE(fees.at(2).mid(4, 6), (QStringList{"0.000023", "0", "0.000023", "0", "0.00023", "0"}));
    QCOMPARE(fees.at(1).mid(4, 6), (QStringList{"0", "1.5", "0", "1.5", "0", "1.5"}));

    QCOMPARE(m_api.getAccountCTP(), 0);
    m_inbox->waitForType(QStringLiteral("OnRspQryTradingAccount"), 2);
    m_inbox->settle(100);
    QCOMPARE(countOf(QStringLiteral("OnRspQryInstrumentMarginRate")), 4);

    // A traded contract's rates follow its first trade of the session.
    setPrice(QStringLiteral("m2709"), 2900, 100);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("m2709"), '0', '0', 2901, 1), 0);
    const QList<QStringList> after = m_inbox->waitForType(QStringLiteral("OnRspQryInstrumentMarginRate"), 5);
    QCOMPARE(after.size(), 5);
    QCOMPARE(after.last().value(12), QStringLiteral("m2709"));
}

void TradeLibraryTest::orderQueryRecordsDecodeToTheOrdersPlaced()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    QCOMPARE(m_api.getReturnOrdersCountCTP(), 0);
    setPrice(QStringLiteral("rb2705"), 3100, 100);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '1', '0', 3120, 4), 0); // rests
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '0', '0', 3101, 1), 0); // trades
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '0', '0', 3100.5, 1), -100);
    const QStringList resting = waitOrder(QStringLiteral("rb2705"), QStringLiteral("3"));
    const QStringList traded = waitOrder(QStringLiteral("rb2705"), QStringLiteral("0"));

    const std::vector<mt5RtnOrder> records = m_api.orders();
    QCOMPARE(records.size(), std::size_t(2));
    const mt5RtnOrder& first = records.at(0);
    const char* raw = reinterpret_cast<const char*>(&first);
    QCOMPARE(recordText(raw + 656, 81), QStringLiteral("rb2705"));
    QCOMPARE(raw[85], '1');
    QCOMPARE(recordText(raw + 86, 5), QStringLiteral("0"));
    double price;
    std::memcpy(&price, raw + 96, 8);
    QCOMPARE(price, 3120.0);
    qint32 volume, traded32, frontId, sessionId;
    std::memcpy(&volume, raw + 104, 4);
    std::memcpy(&traded32, raw + 320, 4);
    std::memcpy(&frontId, raw + 420, 4);
    std::memcpy(&sessionId, raw + 424, 4);
    QCOMPARE(volume, 4);
    QCOMPARE(traded32, 0);
    QVERIFY(frontId > 0 && sessionId > 0);
    QCOMPARE(recordText(raw + 185, 9), QStringLiteral("SHFE"));
    QCOMPARE(recordText(raw + 296, 21).trimmed(), resting.value(33));
    QCOMPARE(raw[318], '3');
    QCOMPARE(recordText(raw + 328, 9), resting.value(39));
    QCOMPARE(recordText(raw + 337, 9), resting.value(40));
    QCOMPARE(recordText(raw + 439, 81), QStringLiteral("未成交"));
    QCOMPARE(records.at(1).OrderStatus, '0');
    QCOMPARE(records.at(1).VolumeTraded, 1);
    QCOMPARE(QByteArray(records.at(1).OrderSysID).trimmed(), traded.value(33).toLatin1());

    // A smaller buffer gets as many records as it has room for, no more.
    std::vector<mt5RtnOrder> one(2);
    std::memset(one.data(), 0x7f, sizeof(mt5RtnOrder) * 2);
    QCOMPARE(m_api.getReturnOrdersCTP(one.data(), 1), 1);
    QCOMPARE(std::memcmp(&one[0], &records[0], sizeof(mt5RtnOrder)), 0);
    QCOMPARE(reinterpret_cast<const unsigned char*>(&one[1])[0], 0x7f);
    QCOMPARE(m_api.getReturnOrdersCTP(nullptr, 5), 0);
}

void TradeLibraryTest::secondConnectReplacesTheSession()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    DatagramInbox* first = m_inbox.release();
    std::unique_ptr<DatagramInbox> firstOwner(first);
    // Again without a release, as the panel does after failed attempts.
    QVERIFY(!connectAsNewUser().isEmpty());
    QJsonObject stats;
    QTRY_VERIFY_WITH_TIMEOUT((stats = m_front.request({{"op", "control.stats"}}),
                              stats.value(QStringLiteral("tradeConnections")).toInt() == 2),
                             3000); // the library's and this request's own
    QCOMPARE(stats.value(QStringLiteral("tradeSessions")).toInt(), 1);

    setPrice(QStringLiteral("SR705"), 5800);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("SR705"), '0', '0', 5700, 1), 0);
    QVERIFY(!waitOrder(QStringLiteral("SR705"), QStringLiteral("3")).isEmpty());
    first->settle(100);
    QCOMPARE(first->ofType(kOrder).size(), 0);
    m_api.cancel(QStringLiteral("CZCE"), QStringLiteral("SR705"), m_inbox->ofType(kOrder).first().value(33));
    QVERIFY(!waitOrder(QStringLiteral("SR705"), QStringLiteral("5")).isEmpty());
}

void TradeLibraryTest::ordersFromSeveralThreadsAtOnce()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    setPrice(QStringLiteral("m2709"), 2900);
    constexpr int kThreads = 4;
    constexpr int kOrders = 10;
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kOrders; ++i) {
                if (m_api.limit(m_api.sendOrderLimit, QStringLiteral("m2709"), '0', '0', 2800 - t, 1) != 0)
                    ++failures;
            }
        });
    }
    std::thread watcher([&] {
        while (!done) {
            if (m_api.getIsConnectCTP() != 1 || m_api.getReturnOrdersCountCTP() < 0)
                ++failures;
            std::vector<mt5RtnOrder> records = m_api.orders();
            (void)records;
        }
    });
    for (std::thread& t : threads)
        t.join();
    done = true;
    watcher.join();
    QCOMPARE(failures.load(), 0);
    const QList<QStringList> accepted = m_inbox->waitForType(kOrder, 2 * kThreads * kOrders);
    std::set<QString> ids;
    for (const QStringList& f : accepted)
        ids.insert(f.value(33));
    QCOMPARE(int(ids.size()), kThreads * kOrders);
    QCOMPARE(m_api.getReturnOrdersCountCTP(), kThreads * kOrders);
    for (const QString& id : ids)
        m_api.cancel(QStringLiteral("DCE"), QStringLiteral("m2709"), id);
    QCOMPARE(m_inbox->waitForType(kOrder, 3 * kThreads * kOrders).size(), 3 * kThreads * kOrders);
}

void TradeLibraryTest::releaseEndsTheSession()
{
    QVERIFY(!connectAsNewUser().isEmpty());
    const QString wrong = QStringLiteral("WrongToken0000000000");
    m_api.releaseCTP(reinterpret_cast<const korvel_char16*>(wrong.utf16()));
    QCOMPARE(int(m_api.getIsConnectCTP()), 1);
    const QString token = SimLibraryFolder::defaultToken();
    m_api.releaseCTP(reinterpret_cast<const korvel_char16*>(token.utf16()));
    QCOMPARE(int(m_api.getIsConnectCTP()), 0);
    QCOMPARE(int(m_api.getIsLoginCTP()), 0);
    QVERIFY(m_api.getAccountCTP() != 0);
    QVERIFY(m_api.getPositionDetailCTP() != 0);
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '0', '0', 3100, 1), -103);
    QVERIFY(!connectAsNewUser().isEmpty());
}

void TradeLibraryTest::tradingDayToldAtLoginAndAtTheRoll_data()
{
    QTest::addColumn<bool>("rollLogout");
    QTest::newRow("the front keeps the session: its notice is passed on") << false;
    QTest::newRow("the front ends the session: the next login tells the day") << true;
}

static void compareNoticeDays(const QList<QStringList>& notices, const QStringList& days)
{
    QStringList seen;
    for (const QStringList& fields : notices)
        seen << fields.value(1);
    QCOMPARE(seen, days);
}

void TradeLibraryTest::tradingDayToldAtLoginAndAtTheRoll()
{
    QFETCH(bool, rollLogout);
    // A front of its own: its clock moves, the shared one's stays.
    SimFrontProcess front;
    QStringList arguments{QStringLiteral("--now"), QStringLiteral("2026-12-16T10:00:00")};
    if (rollLogout)
        arguments << QStringLiteral("--roll-logout");
    QVERIFY2(front.start(m_folder.filePath(QStringLiteral("allContracts.csv")),
                         m_folder.filePath(QStringLiteral("roll%1.json").arg(int(rollLogout))), arguments),
             qPrintable(front.output()));
    m_inbox = std::make_unique<DatagramInbox>();
    const QString user = QStringLiteral("roller%1").arg(int(rollLogout));
    QVERIFY(m_folder.writeConfig(user, front.tradePort(), front.marketDataPort(), m_inbox->port()));
    m_api.connect(SimLibraryFolder::defaultToken());
    QVERIFY(m_api.waitLoggedIn());
    const QString kNotice = QStringLiteral("OnRtnTradingDay");
    compareNoticeDays(m_inbox->waitForType(kNotice, 1), {QStringLiteral("20261216")});
    // A resting order that the roll expires.
    QVERIFY(front.request({{"op", "control.setPrice"}, {"instrument", "rb2705"}, {"price", 3100}, {"levelVolume", 10}})
                .value(QStringLiteral("ok"))
                .toBool());
    QCOMPARE(m_api.limit(m_api.sendOrderLimit, QStringLiteral("rb2705"), '0', '0', 3050, 1), 0);
    QVERIFY(!waitOrder(QStringLiteral("rb2705"), QStringLiteral("3")).isEmpty());
    QCOMPARE(m_api.getReturnOrdersCountCTP(), 1);

    const QJsonObject rolled = front.request({{"op", "control.setClock"}, {"now", "2026-12-16T21:00:00"}});
    QCOMPARE(rolled.value(QStringLiteral("tradingDay")).toString(), QStringLiteral("20261217"));
    compareNoticeDays(m_inbox->waitForType(kNotice, 2, 10000),
                      {QStringLiteral("20261216"), QStringLiteral("20261217")});
    QVERIFY(m_api.waitLoggedIn());
    // The new day holds no order of the old one.
    QCOMPARE(m_api.getReturnOrdersCountCTP(), 0);
    const QJsonObject stats = front.request({{"op", "control.stats"}});
    QCOMPARE(stats.value(QStringLiteral("tradeSessions")).toInt(), 1);

    // Kept, the session hears of the expiry before the notice; ended, it hears of neither, only the new day.
    int expiredAt = -1;
    int noticeAt = -1;
    const QList<QStringList>& all = m_inbox->all();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).value(0) == kOrder && all.at(i).value(35) == QLatin1String("5"))
            expiredAt = i;
        if (all.at(i).value(0) == kNotice && all.at(i).value(1) == QLatin1String("20261217"))
            noticeAt = i;
    }
    QVERIFY(noticeAt >= 0);
    if (rollLogout)
        QCOMPARE(expiredAt, -1);
    else
        QVERIFY2(expiredAt >= 0 && expiredAt < noticeAt,
                 qPrintable(QStringLiteral("%1 %2").arg(expiredAt).arg(noticeAt)));
    QFile log(m_folder.filePath(QStringLiteral("korvel.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().contains(QByteArray("trade front 127.0.0.1:") + QByteArray::number(front.tradePort()) +
                                    " disconnected"),
             rollLogout);
    m_api.releaseCTP(reinterpret_cast<const korvel_char16*>(SimLibraryFolder::defaultToken().utf16()));
    front.terminate();
}

QTEST_GUILESS_MAIN(TradeLibraryTest)
#include "tst_tradeLibrary.moc"
