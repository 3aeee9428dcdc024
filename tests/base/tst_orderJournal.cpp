// The order journal: one JSON line per entry in journal/<tradingDay>.jsonl,
// on disk as soon as it is written, a new file for a new day, 30 days kept;
// writes from two threads never mix their lines.
#include "base/Clock.h"
#include "base/OrderJournal.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {
// A file that can't be opened gives an empty list, so a size check fails on it. The empty piece
// after the last newline is skipped; a line that is not valid JSON still counts, as an empty
// object.
QList<QJsonObject> linesOf(const QString& path)
{
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    }
    return lines;
}
} // namespace

// Each test writes through the one shared journal and reads the file back by its path, apart from
// the journal's own handle. init() and cleanup() give each test a reset journal, a fixed clock and
// an empty place for its folder.
class OrderJournalTest : public QObject {
    Q_OBJECT
private slots:
    // The reset comes first because it also drops the folder. No trading day is set here: tests
    // that need one set it themselves.
    void init()
    {
        QVERIFY(m_dir.isValid());
        OrderJournal::instance()->resetForTesting();
        OrderJournal::instance()->setFolder(m_dir.path() + "/journal");
        Clock::setNowFunction([] { return QDateTime(QDate(2027, 1, 4), QTime(10, 0, 1, 250)); });
    }
    // Runs after a failed test too. m_dir outlives the single test, so the journal folder is
    // removed here, or the next test would count old lines.
    void cleanup()
    {
        OrderJournal::instance()->resetForTesting();
        Clock::reset();
        QDir(m_dir.path() + "/journal").removeRecursively();
    }

    void linesAreOnDiskAtOnce()
    {
        OrderJournal* journal = OrderJournal::instance();
        journal->setTradingDay("20270104");
        QVERIFY(journal->write(QJsonObject{{"kind", "gate"}, {"contract", "rb2705"}}));
        // Read while the journal still holds the file open: flushed per line.
        const QList<QJsonObject> lines = linesOf(journal->filePath("20270104"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().value("kind").toString(), QStringLiteral("gate"));
        QCOMPARE(lines.first().value("tradingDay").toString(), QStringLiteral("20270104"));
        QCOMPARE(lines.first().value("time").toString(), QStringLiteral("2027-01-04 10:00:01.250"));
    }

    // With no trading day set, the file name comes from the clock that init() fixed at 2027-01-04.
    void beforeADayIsKnownTheClocksDate()
    {
        QVERIFY(OrderJournal::instance()->write(QJsonObject{{"kind", "call"}}));
        QCOMPARE(linesOf(OrderJournal::instance()->filePath("20270104")).size(), 1);
    }

    void aNewDayANewFile()
    {
        OrderJournal* journal = OrderJournal::instance();
        journal->setTradingDay("20270104");
        journal->write(QJsonObject{{"n", 1}});
        journal->setTradingDay("20270105");
        journal->write(QJsonObject{{"n", 2}});
        journal->write(QJsonObject{{"n", 3}});
        // The day in force at the time of a write picks the file: entry 1 goes to the 4th, entries
        // 2 and 3 to the 5th.
        QCOMPARE(linesOf(journal->filePath("20270104")).size(), 1);
        QCOMPARE(linesOf(journal->filePath("20270105")).size(), 2);
    }

    void thirtyDaysKept()
    {
        const QString folder = m_dir.path() + "/journal";
        QVERIFY(QDir().mkpath(folder));
        // Three names are dates around the limit; "notes" and "2026" are not full eight-digit
        // dates and must be left alone.
        for (const char* name : {"20261204.jsonl", "20261205.jsonl", "20261230.jsonl", "notes.jsonl", "2026.jsonl"}) {
            QFile file(folder + "/" + QString::fromLatin1(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        OrderJournal::instance()->setTradingDay("20270104");
        OrderJournal::instance()->write(QJsonObject{{"n", 1}});
        // Listed after the day is set and an entry written, so the new day's file is there too. By
        // name "2026.jsonl" comes first, since a dot sorts before a digit.
        QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
        // 30 days before 2027-01-04 is 2026-12-05: that day stays, the one before goes; other files stay.
        QCOMPARE(left,
                 (QStringList{"2026.jsonl", "20261205.jsonl", "20261230.jsonl", "20270104.jsonl", "notes.jsonl"}));
    }

    void twoThreadsNeverMixLines()
    {
        OrderJournal* journal = OrderJournal::instance();
        journal->setTradingDay("20270104");
        // Long entries make it likelier that two writes without a lock would show up as a broken
        // line.
        const QString padding(200, QLatin1Char('x'));
        // Captures by reference, so both threads must be joined before this function returns. The
        // result of write() is not checked here; a lost entry shows in the count of 600.
        auto writer = [&](const QString& who) {
            for (int i = 0; i < 300; ++i)
                journal->write(QJsonObject{{"who", who}, {"i", i}, {"padding", padding}});
        };
        std::thread ui(writer, QStringLiteral("ui"));
        std::thread trade(writer, QStringLiteral("trade"));
        ui.join();
        trade.join();
        const QList<QJsonObject> lines = linesOf(journal->filePath("20270104"));
        QCOMPARE(lines.size(), 600);
        // The last number read from each thread; -1 makes 0 the first one expected. The threads
        // may alternate freely, but each must keep its own order: ui 0, trade 0, ui 1 passes,
        // while ui 0, ui 2 fails.
        int last[2] = {-1, -1};
        for (const QJsonObject& line : lines) {
            QCOMPARE(line.value("padding").toString(), padding);
            const int who = line.value("who").toString() == QLatin1String("ui") ? 0 : 1;
            QCOMPARE(line.value("i").toInt(), last[who] + 1);
            last[who] = line.value("i").toInt();
        }
    }

    void unwritableFolderIsFalseNotACrash()
    {
        // A plain file stands where the journal's parent folder would have to be, so the folder
        // cannot be created.
        const QString blocker = m_dir.path() + "/blocked";
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        OrderJournal::instance()->setFolder(blocker + "/journal");
        QVERIFY(!OrderJournal::instance()->write(QJsonObject{{"n", 1}}));
        // A second try must fail in the same way, not trip over what the first one left behind.
        QVERIFY(!OrderJournal::instance()->write(QJsonObject{{"n", 2}}));
        // The blocker lies beside the journal folder, so cleanup() would not remove it.
        QFile::remove(blocker);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(OrderJournalTest)
#include "tst_orderJournal.moc"
