// The log grid's repeat rule and the log functions on several threads.
#include "base/AppPaths.h"
#include "base/PanelSettings.h"
#include "base/logging.h"
#include "widgets/logGrid.h"

#include <QTemporaryDir>

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <vector>

namespace {
// The counters are atomic because the sinks run on the worker threads. Nothing resets them: the
// fallback test expects zero calls and relies on running before the thread test, which is the
// declaration order Qt Test follows by default.
std::atomic<int> g_infoCalls{0};
std::atomic<int> g_errorCalls{0};
std::atomic<bool> g_badLine{false};

// Runs on whichever thread logged the line, so it reports through a flag that the main thread
// reads after all workers have ended. Both texts are read up to their terminating zero. The
// pattern is a local static, whose first initialisation C++ makes safe between threads.
void checkLine(const char16_t* message, const char16_t* token)
{
    const QString text = QString::fromUtf16(message);
    const QString t = QString::fromUtf16(token);
    // "[Thread: <hex>] <message>"
    static const QRegularExpression form(QStringLiteral("^\\[Thread: [0-9a-f]+\\] worker \\d+ line \\d+$"));
    if (!form.match(text).hasMatch() || t != QStringLiteral("test-token-0123456789"))
        g_badLine = true;
}
void infoSink(const char16_t* m, const char16_t* t)
{
    checkLine(m, t);
    ++g_infoCalls;
}
void errorSink(const char16_t* m, const char16_t* t)
{
    checkLine(m, t);
    ++g_errorCalls;
}
} // namespace

// The first tests drive a logGrid directly; the last two go through the global log functions,
// whose sinks are shared by the whole process. Their order matters: the fallback test needs a
// state in which no sink has been called yet.
class LoggingTest : public QObject {
    Q_OBJECT
private slots:
    void repeatRule_data();
    void repeatRule();
    void errorRowsAreRedAndNoRowLimit();
    void sameMillisecondKeepsArrival_data();
    void sameMillisecondKeepsArrival();
    void fallbackBeforeSinksAreBound();
    void sinksFromSeveralThreads();

private:
    QTemporaryDir m_dir;
};

// The rule goes by the whole second, not by the time that has passed. Against a first row at
// 01.005, the same text at 01.900 is dropped and leaves one row, while at 02.000, just 100 ms
// later, it makes a second one. A different text in the same second is kept.
void LoggingTest::repeatRule_data()
{
    QTest::addColumn<QString>("secondTime");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<int>("rows");
    QTest::newRow("same text, same second") << "20261220 09:30:01.900"
                                            << "rb2610 买入 开仓" << 1;
    QTest::newRow("same text, next second") << "20261220 09:30:02.000"
                                            << "rb2610 买入 开仓" << 2;
    QTest::newRow("other text, same second") << "20261220 09:30:01.100"
                                             << "rb2610 卖出 平仓" << 2;
}

void LoggingTest::repeatRule()
{
    QFETCH(QString, secondTime);
    QFETCH(QString, secondText);
    logGrid grid;
    grid.appendLogRow(QStringLiteral("20261220 09:30:01.005"), QStringLiteral("rb2610 买入 开仓"), false);
    grid.appendLogRow(secondTime, secondText, false);
    QTEST(grid.table()->rowCount(), "rows");
}

void LoggingTest::errorRowsAreRedAndNoRowLimit()
{
    logGrid grid;
    // The number in the text keeps the rows distinct; with one stamp for all of them, equal texts
    // would fall under the repeat rule. Odd numbers are logged as errors.
    for (int i = 0; i < 1500; ++i)
        grid.appendLogRow(QStringLiteral("20261220 09:30:01.005"), QStringLiteral("消息 %1").arg(i), i % 2 == 1);
    QCOMPARE(grid.table()->rowCount(), 1500);
    for (int row = 0; row < grid.table()->rowCount(); ++row) {
        const QTableWidgetItem* text = grid.table()->item(row, 1);
        // The prefix is two characters and a space, so mid(3) of the seventh message gives "7".
        // Reading the number from the cell means the check does not depend on how the grid orders
        // its rows.
        const int number = text->text().mid(3).toInt();
        QCOMPARE(text->foreground().color(), number % 2 == 1 ? QColor(Qt::red) : QColor(Qt::black));
    }
    QCOMPARE(grid.table()->horizontalHeaderItem(0)->text(), QStringLiteral("时间"));
    QCOMPARE(grid.table()->horizontalHeaderItem(1)->text(), QStringLiteral("交易所返回"));
}

// Three rows share a millisecond and the fourth is one later, so the stamp alone cannot settle
// their order. Sorting by text first breaks up the arrival order, so a later sort by time cannot
// lean on where the rows stood before; equal stamps still have to come out in arrival order, or
// exactly reversed.
void LoggingTest::sameMillisecondKeepsArrival_data()
{
    QTest::addColumn<QList<int>>("headerClicks");
    QTest::addColumn<QStringList>("texts");
    const QStringList arrival{"报单 a", "成交 b", "撤单 c", "下一毫秒 d"};
    const QStringList newestFirst{"下一毫秒 d", "撤单 c", "成交 b", "报单 a"};
    QTest::newRow("as built: newest first") << QList<int>{} << newestFirst;
    QTest::newRow("time column twice: oldest first") << QList<int>{0, 0} << arrival;
    QTest::newRow("text column, then time") << QList<int>{1, 0} << arrival;
    QTest::newRow("text column, then time twice") << QList<int>{1, 0, 0} << newestFirst;
}

void LoggingTest::sameMillisecondKeepsArrival()
{
    QFETCH(QList<int>, headerClicks);
    logGrid grid;
    const QString millisecond = QStringLiteral("20261220 09:30:01.005");
    grid.appendLogRow(millisecond, QStringLiteral("报单 a"), false);
    grid.appendLogRow(millisecond, QStringLiteral("成交 b"), false);
    grid.appendLogRow(millisecond, QStringLiteral("撤单 c"), true);
    grid.appendLogRow(QStringLiteral("20261220 09:30:01.006"), QStringLiteral("下一毫秒 d"), false);
    // The clicks are played by emitting the header's signal, so the grid need not be shown. With
    // an empty list the grid is read in the order it has from the start.
    for (int column : headerClicks)
        emit grid.table()->horizontalHeader()->sectionClicked(column);
    QStringList shown;
    for (int row = 0; row < grid.table()->rowCount(); ++row)
        shown << grid.table()->item(row, 1)->text();
    QTEST(shown, "texts");
    // The time column draws the time of day; the date is in the cell and its tooltip.
    auto* time = qobject_cast<QStyledItemDelegate*>(grid.table()->itemDelegateForColumn(0));
    QVERIFY(time);
    // The date and the space after it take nine characters, so mid(9) of "20261220 09:30:01.006"
    // leaves "09:30:01.006".
    QCOMPARE(time->displayText(grid.table()->item(0, 0)->text(), QLocale()), grid.table()->item(0, 0)->text().mid(9));
}

void LoggingTest::fallbackBeforeSinksAreBound()
{
    setLogSinks(nullptr, nullptr);
    QVERIFY(!logSinksBound());
    // Without sinks an error also goes out as a debug message, told apart by its prefix. The
    // expectation has to stand before the call, and the test fails if the message does not arrive.
    QTest::ignoreMessage(QtDebugMsg, "[ERROR] 合约列表打不开");
    logErrorMessage(QStringLiteral("合约列表打不开"));
    QTest::ignoreMessage(QtDebugMsg, "[INFO] pannel connectCTP");
    logInfoMessage(QStringLiteral("pannel connectCTP"));
    QCOMPARE(g_infoCalls.load(), 0);
}

void LoggingTest::sinksFromSeveralThreads()
{
    QVERIFY(m_dir.isValid());
    QFile ini(m_dir.filePath(QStringLiteral("korvelApp.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[panel]\nlibraryAccessToken=test-token-0123456789\n");
    // Closed before the settings are reloaded, so that the buffered text is on disk when they are
    // read.
    ini.close();
    // The folder has to be set before the reload, because the reload is what picks up the token
    // from the new file. checkLine expects that same token with each line.
    AppPaths::setProgramFolder(m_dir.path());
    PanelSettings::reload();

    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<QThread*> threads;
    // One thread binds the sinks while the others already log: every line goes
    // either to the debug output or whole to a sink, never to half a pair.
    for (int t = 0; t < kThreads; ++t) {
        threads.push_back(QThread::create([t] {
            for (int i = 0; i < kLines; ++i) {
                if (t == 0 && i == kLines / 2)
                    setLogSinks(&infoSink, &errorSink);
                const QString line = QStringLiteral("worker %1 line %2").arg(t).arg(i);
                if (i % 2)
                    logErrorMessage(line);
                else
                    logInfoMessage(line);
            }
        }));
    }
    // Lines logged before the binding go to the debug output; this empty handler swallows them. It
    // is in place before the first thread starts and is removed after the last one has ended.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        // A QThread must not be deleted while it is running, so the wait has to succeed before the
        // delete.
        QVERIFY(th->wait(20000));
        delete th;
    }
    qInstallMessageHandler(nullptr);
    QVERIFY(!g_badLine.load());
    QVERIFY(g_infoCalls.load() >= kLines / 4);
    QVERIFY(g_errorCalls.load() >= kLines / 4);
    QVERIFY(g_infoCalls.load() + g_errorCalls.load() <= kThreads * kLines);
    // Sinks, program folder and settings are global, so they are put back before the temporary
    // folder goes away.
    setLogSinks(nullptr, nullptr);
    AppPaths::setProgramFolder(QString());
    PanelSettings::reload();
}

QTEST_MAIN(LoggingTest)
#include "tst_logging.moc"
