// The rates of a long contract list reach a panel that is busy for a while:
// the library paces its datagrams so that none is dropped.

#include "DatagramInbox.h"
#include "SimFrontProcess.h"
#include "SimLibraryFolder.h"
#include "TradeApi.h"

#include <QSettings>
#include <QThread>
#include <QtTest>

// One front, one library and one datagram inbox. The contract list is made long enough that the
// two rates per contract come to 800 datagrams.
class PacingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyRateArrivesAtABusyPanel();

private:
    static constexpr int kContracts = 400;
    SimLibraryFolder m_folder;
    SimFrontProcess m_front;
    TradeApi m_api;
};

void PacingTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QString csv = QStringLiteral("code,exchange,name,a,product,b,c,d,e,f,g,h,multiplier,tick\n");
    // Both %1 take the same number, padded to four digits: i = 7 gives t0007. The padding keeps
    // the codes in the same order by text as by number.
    for (int i = 0; i < kContracts; ++i)
        csv += QStringLiteral("t%1,DCE,测试%1,,t,1,,,100,1,1000,1,10,1\n").arg(i, 4, 10, QLatin1Char('0'));
    QVERIFY(m_folder.writeContracts(csv));
    // The pacing the build installs, not a test's own.
    QSettings shipped(SimFrontProcess::binPath(QStringLiteral("korvelSim.ini")), QSettings::IniFormat);
    const QString burst = shipped.value(QStringLiteral("datagrams/burst")).toString();
    const QString pause = shipped.value(QStringLiteral("datagrams/pauseMs")).toString();
    // Without this check a missing key would pass empty values on, and the test would no longer
    // measure the installed pacing.
    QVERIFY(!burst.isEmpty() && !pause.isEmpty());
    QVERIFY(
        m_folder.writeIni({{QStringLiteral("datagrams/burst"), burst}, {QStringLiteral("datagrams/pauseMs"), pause}}));
    QVERIFY(m_front.start(m_folder.filePath(QStringLiteral("allContracts.csv")),
                          m_folder.filePath(QStringLiteral("state.json"))));
    QVERIFY(m_api.load(m_folder.filePath(QStringLiteral("libkorvel.so"))));
}

void PacingTest::cleanupTestCase()
{
    m_front.terminate();
}

void PacingTest::everyRateArrivesAtABusyPanel()
{
    // A larger buffer would hide a library that sends too fast: UDP drops what does not fit, and
    // the sender is not told.
    DatagramInbox inbox; // the system's usual receive buffer
    QVERIFY(
        m_folder.writeConfig(QStringLiteral("pace001"), m_front.tradePort(), m_front.marketDataPort(), inbox.port()));
    m_api.connect(SimLibraryFolder::defaultToken());
    QVERIFY(m_api.waitLoggedIn());
    QCOMPARE(m_api.getAccountCTP(), 0);
    // The panel's user-interface thread is busy for a moment.
    QThread::msleep(150);
    // The wait is for the commission rates alone. The margin rates are then taken as they stand,
    // so all of them must have arrived by the time the last commission rate has.
    const QList<QStringList> fees =
        inbox.waitForType(QStringLiteral("OnRspQryInstrumentCommissionRate"), kContracts, 15000);
    const QList<QStringList> margins = inbox.ofType(QStringLiteral("OnRspQryInstrumentMarginRate"));
    QCOMPARE(margins.size(), kContracts);
    QCOMPARE(fees.size(), kContracts);
    // Position i must hold contract i in both lists, so a lost, repeated or reordered datagram
    // shows at the first place it shifts. The code is the last field of either type, 12 for
    // margins and 13 for commissions.
    for (int i = 0; i < kContracts; ++i) {
        const QString code = QStringLiteral("t%1").arg(i, 4, 10, QLatin1Char('0'));
        QCOMPARE(margins.at(i).value(12), code);
        QCOMPARE(fees.at(i).value(13), code);
    }
}

QTEST_GUILESS_MAIN(PacingTest)
#include "tst_pacing.moc"
