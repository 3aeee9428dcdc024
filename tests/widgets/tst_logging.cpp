// The log grid's repeat rule and the log functions on several threads.
#include "GridCells.h"
#include "base/AppPaths.h"
#include "base/PanelSettings.h"
#include "base/logging.h"
#include "widgets/ThemeColours.h"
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
// File-scope counters because setLogSinks() takes plain functions, which have no object to keep
// state in. They are atomic because the sinks can be entered from several logging threads at once.
// Nothing resets them between tests.
std::atomic<int> g_infoCalls{0};
std::atomic<int> g_errorCalls{0};
std::atomic<bool> g_badLine{false};

// Reports a bad line by setting g_badLine instead of using a QtTest check, since it runs wherever
// a sink is called. The test thread reads the flag after the workers have ended. The pattern is
// anchored at both ends, so a cut or merged line fails it, and the token must equal the one
// sinksFromSeveralThreads() writes into its ini file.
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

class LoggingTest : public QObject {
    Q_OBJECT
private slots:
    void repeatRule_data();
    void repeatRule();
    void errorRowsAreRedAndNoRowLimit();
    void repeatAfterRowsWentBehindTheGrid();
    void sameMillisecondKeepsArrival_data();
    void sameMillisecondKeepsArrival();
    void rowLimitKeepsTheNewestRows_data();
    void rowLimitKeepsTheNewestRows();
    // QtTest runs the slots in the order they are declared. This one has to stay before
    // sinksFromSeveralThreads(), because it expects an info count of 0 and the counters are never
    // set back.
    void fallbackBeforeSinksAreBound();
    void sinksFromSeveralThreads();

private:
    // A member rather than a local, so the folder with the ini file lasts as long as the test
    // object.
    QTemporaryDir m_dir;
};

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

// All 1500 rows share one timestamp, so they survive the repeat rule only because their texts
// differ. The count also stays below the 10,000 rows expected when no limit is set.
void LoggingTest::errorRowsAreRedAndNoRowLimit()
{
    logGrid grid;
    for (int i = 0; i < 1500; ++i)
        grid.appendLogRow(QStringLiteral("20261220 09:30:01.005"), QStringLiteral("消息 %1").arg(i), i % 2 == 1);
    QCOMPARE(grid.table()->rowCount(), 1500);
    for (int row = 0; row < grid.table()->rowCount(); ++row) {
        const QTableWidgetItem* text = grid.table()->item(row, logGrid::TextColumn);
        // The row's number is read back from its text, after the three characters of the prefix,
        // so the colour check does not depend on where sorting put the row. Odd numbers were
        // logged as errors.
        const int number = text->text().mid(3).toInt();
        QCOMPARE(text->foreground().color(),
                 number % 2 == 1 ? ThemeColours::colour(ThemeColour::Error) : ThemeColours::colour(ThemeColour::Text));
    }
    QCOMPARE(grid.table()->horizontalHeaderItem(logGrid::TimeColumn)->text(), QStringLiteral("时间"));
    QCOMPARE(grid.table()->horizontalHeaderItem(logGrid::TextColumn)->text(), QStringLiteral("交易所返回"));
}

void LoggingTest::rowLimitKeepsTheNewestRows_data()
{
    QTest::addColumn<QString>("setting"); // the logRows line of korvelApp.ini, empty: none
    QTest::addColumn<int>("expectedLimit");
    QTest::addColumn<int>("sortColumn"); // -1: as built
    // A Qt::SortOrder as an int: 0 ascending, 1 descending. It is used only when sortColumn is not
    // -1.
    QTest::addColumn<int>("sortOrder");
    QTest::newRow("no setting: 10,000") << "" << 10000 << -1 << 0;
    QTest::newRow("50 rows, newest first as built") << "logRows=50" << 50 << -1 << 0;
    QTest::newRow("50 rows, sorted by text") << "logRows=50" << 50 << int(logGrid::TextColumn) << 0;
    QTest::newRow("7 rows, oldest first") << "logRows=7" << 7 << int(logGrid::TimeColumn) << 0;
    QTest::newRow("0: every row") << "logRows=0" << 0 << -1 << 0;
    QTest::newRow("not a count: 10,000") << "logRows=many" << 10000 << -1 << 0;
    QTest::newRow("negative: 10,000") << "logRows=-5" << 10000 << int(logGrid::TextColumn) << 1;
}

void LoggingTest::rowLimitKeepsTheNewestRows()
{
    QFETCH(QString, setting);
    QFETCH(int, expectedLimit);
    QFETCH(int, sortColumn);
    QFETCH(int, sortOrder);
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("korvelApp.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[panel]\n" + setting.toUtf8() + "\n");
    // Closing writes the buffered text out, so that reload() finds it in the file.
    ini.close();
    AppPaths::setProgramFolder(dir.path());
    PanelSettings::reload();
    logGrid grid;
    // The folder is put back before the first check on the grid, because a failing QCOMPARE
    // returns at once and would leave this ini in force for later tests. It also means the grid
    // must have taken its limit while it was constructed.
    AppPaths::setProgramFolder(QString());
    PanelSettings::reload();
    QCOMPARE(grid.rowLimit(), expectedLimit);
    // The limit itself is the setting's; a smaller one shows the rule in a few rows.
    const int limit = expectedLimit == 10000 ? 40 : expectedLimit;
    grid.setRowLimit(limit);
    if (sortColumn >= 0)
        grid.restoreSort(grid.table(), sortColumn, Qt::SortOrder(sortOrder), true);

    // Ten rows per second, from 09:30:10.000 to 09:30:21.009. Texts recur every 60 rows, which is
    // six seconds apart, so none counts as a repeat: rows 0 and 60 both end in 000 but fall in
    // seconds 10 and 16.
    const int appended = 120;
    for (int i = 0; i < appended; ++i) {
        const QString time = QStringLiteral("20261220 09:30:%1.%2")
                                 .arg(10 + i / 10, 2, 10, QLatin1Char('0'))
                                 .arg(i % 10, 3, 10, QLatin1Char('0'));
        grid.appendLogRow(time, QStringLiteral("消息 %1").arg(i % 60, 3, 10, QLatin1Char('0')), i % 3 == 0);
    }
    const int kept = limit == 0 ? appended : qMin(appended, limit);
    QCOMPARE(grid.table()->rowCount(), kept);
    QStringList shown;
    QStringList expected;
    for (int row = 0; row < kept; ++row)
        shown << grid.table()->item(row, logGrid::TimeColumn)->text();
    // The newest rows, in the grid's order.
    for (int i = appended - kept; i < appended; ++i)
        expected << QStringLiteral("20261220 09:30:%1.%2")
                        .arg(10 + i / 10, 2, 10, QLatin1Char('0'))
                        .arg(i % 10, 3, 10, QLatin1Char('0'));
    // Sorting both lists makes this a check of which rows were kept, whatever the grid's sort. The
    // times are zero-padded to a fixed width, so they compare correctly as strings.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
    // The rows are in the order the grid's sort gives.
    QStringList before;
    for (int row = 0; row < grid.table()->rowCount(); ++row)
        before << grid.table()->item(row, logGrid::TimeColumn)->text() +
                      grid.table()->item(row, logGrid::TextColumn)->text();
    const QHeaderView* header = grid.table()->horizontalHeader();
    // Sorting again by the header's own column and order must change nothing if each appended row
    // was already put in its place.
    grid.table()->sortItems(header->sortIndicatorSection(), header->sortIndicatorOrder());
    QStringList after;
    for (int row = 0; row < grid.table()->rowCount(); ++row)
        after << grid.table()->item(row, logGrid::TimeColumn)->text() +
                     grid.table()->item(row, logGrid::TextColumn)->text();
    QCOMPARE(before, after);
    // A repeat within its second is still refused; the repeat of a dropped row is not.
    const int rows = grid.table()->rowCount();
    // Same second and text as the last row appended, number 119 at 09:30:21.009, which every limit
    // keeps.
    grid.appendLogRow(QStringLiteral("20261220 09:30:21.999"), QStringLiteral("消息 059"), false);
    QCOMPARE(grid.table()->rowCount(), rows);
    // Matches row 0, at 09:30:10.000. With a limit that row is gone, so this one is accepted and
    // must stay, although its time is older than every other row's: the newest rows are those that
    // arrived last, not those with the latest time. Without a limit row 0 is still there and the
    // repeat is refused.
    grid.appendLogRow(QStringLiteral("20261220 09:30:10.500"), QStringLiteral("消息 000"), false);
    const QStringList times = [&] {
        QStringList t;
        for (int row = 0; row < grid.table()->rowCount(); ++row)
            t << grid.table()->item(row, logGrid::TimeColumn)->text();
        return t;
    }();
    QCOMPARE(times.contains(QStringLiteral("20261220 09:30:10.500")), limit != 0);
    QCOMPARE(grid.table()->rowCount(), limit == 0 ? rows : limit);
}

// Rows are removed through the table itself, not through the grid. A record of past texts kept
// only by appendLogRow() would go on refusing them.
void LoggingTest::repeatAfterRowsWentBehindTheGrid()
{
    logGrid grid;
    const QString second = QStringLiteral("20261220 09:30:01");
    grid.appendLogRow(second + ".001", QStringLiteral("报单 a"), false);
    grid.appendLogRow(second + ".002", QStringLiteral("报单 b"), false);
    grid.appendLogRow(second + ".003", QStringLiteral("报单 a"), false); // a repeat: no row
    QCOMPARE(grid.table()->rowCount(), 2);
    // Once its row is gone, the text is new again; the other row still repeats.
    grid.table()->removeRow(GridCells::rowWith(grid.table(), logGrid::TextColumn, QStringLiteral("报单 a")));
    grid.appendLogRow(second + ".004", QStringLiteral("报单 a"), false);
    grid.appendLogRow(second + ".005", QStringLiteral("报单 b"), false);
    // One row was left after the removal; "a" adds the second and "b" is refused.
    QCOMPARE(grid.table()->rowCount(), 2);
    grid.table()->setRowCount(0);
    grid.appendLogRow(second + ".006", QStringLiteral("报单 b"), false);
    QCOMPARE(grid.table()->rowCount(), 1);
}

// The first three rows share a millisecond, so only arrival can order them. Newest first must
// reverse them as well, to c, b, a. Two clicks on the time column give oldest first from the built
// state but newest first after the text column, so the result depends on the sort before them.
void LoggingTest::sameMillisecondKeepsArrival_data()
{
    QTest::addColumn<QList<int>>("headerClicks");
    QTest::addColumn<QStringList>("texts");
    const QStringList arrival{"报单 a", "成交 b", "撤单 c", "下一毫秒 d"};
    const QStringList newestFirst{"下一毫秒 d", "撤单 c", "成交 b", "报单 a"};
    QTest::newRow("as built: newest first") << QList<int>{} << newestFirst;
    QTest::newRow("time column twice: oldest first") << QList<int>{logGrid::TimeColumn, logGrid::TimeColumn} << arrival;
    QTest::newRow("text column, then time") << QList<int>{logGrid::TextColumn, logGrid::TimeColumn} << arrival;
    QTest::newRow("text column, then time twice")
        << QList<int>{logGrid::TextColumn, logGrid::TimeColumn, logGrid::TimeColumn} << newestFirst;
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
    // Emitting the signal runs whatever is connected to it, without showing the table or sending
    // mouse events.
    for (int column : headerClicks)
        emit grid.table()->horizontalHeader()->sectionClicked(column);
    QStringList shown;
    for (int row = 0; row < grid.table()->rowCount(); ++row)
        shown << grid.table()->item(row, logGrid::TextColumn)->text();
    QTEST(shown, "texts");
    // The time column draws the time of day; the date is in the cell and its tooltip.
    auto* time = qobject_cast<QStyledItemDelegate*>(grid.table()->itemDelegateForColumn(logGrid::TimeColumn));
    QVERIFY(time);
    // mid(9) drops the eight date digits and the space, leaving for example 09:30:01.006.
    QCOMPARE(time->displayText(grid.table()->item(0, logGrid::TimeColumn)->text(), QLocale()),
             grid.table()->item(0, logGrid::TimeColumn)->text().mid(9));
}

void LoggingTest::fallbackBeforeSinksAreBound()
{
    setLogSinks(nullptr, nullptr);
    QVERIFY(!logSinksBound());
    // The expected message has to be registered before the call that logs it. QtTest fails the
    // test if it never comes, which proves the line reached the debug output.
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
    ini.close();
    AppPaths::setProgramFolder(m_dir.path());
    PanelSettings::reload();

    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    std::vector<QThread*> threads;
    // One thread binds the sinks while the others already log: every line goes
    // either to the debug output or whole to a sink, never to half a pair.
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop variable changes and is gone while the threads
        // run.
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
    // Swallows the debug output of lines logged before the sinks are bound. It is installed before
    // any thread starts and taken out after all have ended.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    for (QThread* th : threads)
        th->start();
    for (QThread* th : threads) {
        // A QThread must have finished before it is deleted.
        QVERIFY(th->wait(20000));
        delete th;
    }
    qInstallMessageHandler(nullptr);
    QVERIFY(!g_badLine.load());
    QVERIFY(g_infoCalls.load() >= kLines / 4);
    QVERIFY(g_errorCalls.load() >= kLines / 4);
    QVERIFY(g_infoCalls.load() + g_errorCalls.load() <= kThreads * kLines);
    // Sinks, folder and settings are shared by the whole process, so they are put back here.
    setLogSinks(nullptr, nullptr);
    AppPaths::setProgramFolder(QString());
    PanelSettings::reload();
}

// Provides the application object that the grid's widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(LoggingTest)
#include "tst_logging.moc"
