// Cancels after a contract hit its price limit (CZCE's line of 100): when
// the quotes say the limit was hit, which of the day's cancels count, what the
// gate says at a cancel, and the hit's moment read back from the day's journal
// after a restart.
#include "TestCatalogue.h"
#include "base/OrderJournal.h"
#include "catalogue/InstrumentConfig.h"
#include "ticket/AbnormalTradingCounts.h"
#include "ticket/GuardContext.h"
#include "ticket/LimitHitJournal.h"
#include "ticket/OrderGate.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Feeds made-up order records, quotes and journal lines to the code that counts cancels after a
// limit hit, and compares the counts, the gate's verdict and its warning text with fixed answers.
// A hit reaches the counts in three ways here: told outright by setLimitHit, found by GuardContext
// in quotes, or read back from the journal file. The counts then go into a GateState, from which
// OrderGate decides. The journal and the instrument catalogue are single shared instances, so the
// tests that set them up also reset them.
Q_DECLARE_METATYPE(GateVerdict)

namespace {

using Record = AbnormalTradingCounts::Record;

// Builds a record with only the fields these tests rely on, all of them strings. The defaults make
// a plain CZCE cancel. A timeCondition of "1" makes the remainder of an immediate order instead,
// which must stay out of both cancel counts.
Record cancelled(const QString& id, const QString& cancelTime, const QString& exchange = "CZCE",
                 const QString& timeCondition = "3", const QString& contract = "CF705")
{
    return Record{{"OrderSysID", id},        {"InstrumentID", contract},   {"ExchangeID", exchange},
                  {"OrderStatus", "5"},      {"VolumeTotalOriginal", "1"}, {"TimeCondition", timeCondition},
                  {"CancelTime", cancelTime}};
}

// `n` cancels stamped from `first` on, a second apart.
void addCancels(AbnormalTradingCounts* counts, const QString& prefix, int n, const QString& first,
                const QString& exchange, const QString& timeCondition)
{
    // The stamps are worked out as QTime so that seconds carry into minutes: 120 cancels from
    // 10:00:00 end at 10:01:59, not at a 10:00:119 that would not parse.
    const QTime start = QTime::fromString(first, "hh:mm:ss");
    for (int i = 0; i < n; ++i) {
        // Each group brings its own prefix, so "b0" and "a0" are two different orders. Equal
        // OrderSysIDs would leave it unclear whether one cancel or two should be counted.
        counts->addOrder(
            cancelled(prefix + QString::number(i), start.addSecs(i).toString("hh:mm:ss"), exchange, timeCondition));
    }
}

// The default limits are those of the SR705 quotes below. The rb2705 quote passes its own, so that
// its last price, 3300, is exactly its upper limit.
MarketQuotePtr quote(const QString& contract, double last, const QString& time, double upper = 6264,
                     double lower = 5336)
{
    auto q = std::make_shared<MarketQuote>();
    q->contract = contract;
    q->lastPrice = last;
    q->upperLimit = upper;
    q->lowerLimit = lower;
    q->tradeTime = time;
    return q;
}

} // namespace

// QtTest runs each private slot as a test, and runs a slot ending in _data first to fill the rows
// of its namesake. A failed QVERIFY or QCOMPARE returns from the slot at once and skips the resets
// at its end, which is why the journal tests also reset the journal before they use it.
class LimitHitCancelsTest : public QObject {
    Q_OBJECT
private slots:
    void atPriceLimit_data()
    {
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("tick");
        QTest::addColumn<bool>("hit");

        QTest::newRow("at the upper limit") << 15735.0 << 15735.0 << 14265.0 << 5.0 << true;
        QTest::newRow("at the lower limit") << 14265.0 << 15735.0 << 14265.0 << 5.0 << true;
        QTest::newRow("one tick below the upper") << 15730.0 << 15735.0 << 14265.0 << 5.0 << false;
        // 0.1 + 0.2 is not 0.3 in doubles; in ticks it is.
        QTest::newRow("the same price in other bits") << 0.1 + 0.2 << 0.3 << 0.1 << 0.1 << true;
        // The price equals the upper limit, yet with a tick of 0 there is nothing to measure in,
        // so the answer must be no rather than a division by zero.
        QTest::newRow("no tick known") << 15735.0 << 15735.0 << 14265.0 << 0.0 << false;
        QTest::newRow("no limits known") << 15735.0 << 0.0 << 0.0 << 5.0 << false;
        // A price of 0 means none has come. Here it even equals the lower limit of 0, so a bare
        // comparison would report a hit.
        QTest::newRow("no last price") << 0.0 << 15735.0 << 0.0 << 5.0 << false;
        QTest::newRow("not a number") << qQNaN() << 15735.0 << 14265.0 << 5.0 << false;
    }
    void atPriceLimit()
    {
        QFETCH(double, last);
        QFETCH(double, upper);
        QFETCH(double, lower);
        QFETCH(double, tick);
        QFETCH(bool, hit);
        QCOMPARE(AbnormalTradingCounts::atPriceLimit(last, upper, lower, tick), hit);
    }

    void countsAndGate_data()
    {
        QTest::addColumn<QString>("hitTime");  // empty: no hit today
        QTest::addColumn<bool>("hitToldLate"); // the hit told after the orders were counted
        QTest::addColumn<QString>("exchange");
        // The four groups are stamped hours apart, so the hit time of a row decides which groups
        // lie after it. The values of a row are streamed in the order of these columns, and a new
        // column needs a value in every row.
        QTest::addColumn<int>("before");   // plain cancels before the hit, from 09:00:00
        QTest::addColumn<int>("after");    // plain cancels from 10:00:00
        QTest::addColumn<int>("fakAfter"); // immediate orders' remainders from 11:00:00
        QTest::addColumn<int>("expiries"); // cancels stamped at the day's end
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("cancels");
        QTest::addColumn<int>("limitHitCancels");
        QTest::addColumn<GateVerdict>("verdict");
        QTest::addColumn<QString>("text");

        // The text names the 99 cancels already made, though the warning is about the next one,
        // which would be the 100th.
        const QString line99 = "CF705 今日涨跌停后撤单 99 次，达 100 次构成异常交易";
        QTest::newRow("no hit: nothing after it")
            << "" << false << "CZCE" << 0 << 99 << 0 << 0 << 80 << 99 << 0 << GateVerdict::Pass << "";
        // A percent of 0 leaves only the line itself to warn at: 99 made plus the one being asked
        // about is 100. The rows with 49 and 50 under the same setting stay quiet.
        QTest::newRow("the last one before the line")
            << "09:30:00" << false << "CZCE" << 0 << 99 << 0 << 0 << 0 << 99 << 99 << GateVerdict::Warn << line99;
        QTest::newRow("the hit told after the orders came")
            << "09:30:00" << true << "CZCE" << 0 << 99 << 0 << 0 << 0 << 99 << 99 << GateVerdict::Warn << line99;
        QTest::newRow("cancels before the hit do not count")
            << "09:30:00" << false << "CZCE" << 50 << 49 << 0 << 0 << 0 << 99 << 49 << GateVerdict::Pass << "";
        QTest::newRow("the cancel of the hit's second counts")
            << "10:00:00" << false << "CZCE" << 0 << 99 << 0 << 0 << 0 << 99 << 99 << GateVerdict::Warn << line99;
        // The cancels run from 10:00:00 to 10:01:38. Those numbered 50 to 98 are stamped 10:00:50
        // or later, which makes 49 after the hit, while all 99 stay in the day's total.
        QTest::newRow("a hit late in the day leaves the earlier ones")
            << "10:00:50" << false << "CZCE" << 0 << 99 << 0 << 0 << 0 << 99 << 49 << GateVerdict::Pass << "";
        // The 49 remainders would bring the count to 99 and so to a warning. The expected 50 in
        // both counts shows that they are left out of the day's total too, not just of the count
        // after the hit.
        QTest::newRow("FAK remainders are the exchange's")
            << "09:30:00" << false << "CZCE" << 0 << 50 << 49 << 0 << 0 << 50 << 50 << GateVerdict::Pass << "";
        QTest::newRow("day-end expiries are the exchange's")
            << "09:30:00" << false << "CZCE" << 0 << 50 << 0 << 49 << 0 << 50 << 50 << GateVerdict::Pass << "";
        // 80 percent of the line of 100 is 80, and 79 made plus this one reaches it. The next row,
        // with 78, comes to 79 and passes.
        QTest::newRow("warned from the option's share")
            << "09:30:00" << false << "CZCE" << 0 << 79 << 0 << 0 << 80 << 79 << 79 << GateVerdict::Warn
            << "CF705 今日涨跌停后撤单 79 次，达 100 次构成异常交易";
        QTest::newRow("below the share is quiet")
            << "09:30:00" << false << "CZCE" << 0 << 78 << 0 << 0 << 80 << 78 << 78 << GateVerdict::Pass << "";
        QTest::newRow("past the line it still asks")
            << "09:30:00" << false << "CZCE" << 0 << 120 << 0 << 0 << 0 << 120 << 120 << GateVerdict::Warn
            << "CF705 今日涨跌停后撤单 120 次，达 100 次构成异常交易";
        // The cancels after the hit are still counted, 99 of them. It is the gate that looks at
        // the exchange and says nothing, so a count alone must not be taken for a warning.
        QTest::newRow("DCE draws no such line")
            << "09:30:00" << false << "DCE" << 0 << 99 << 0 << 0 << 0 << 99 << 99 << GateVerdict::Pass << "";
        QTest::newRow("SHFE draws no such line")
            << "09:30:00" << false << "SHFE" << 0 << 99 << 0 << 0 << 0 << 99 << 99 << GateVerdict::Pass << "";
    }
    void countsAndGate()
    {
        QFETCH(QString, hitTime);
        QFETCH(bool, hitToldLate);
        QFETCH(QString, exchange);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, fakAfter);
        QFETCH(int, expiries);
        QFETCH(int, percent);
        QFETCH(int, cancels);
        QFETCH(int, limitHitCancels);
        QFETCH(GateVerdict, verdict);
        QFETCH(QString, text);

        AbnormalTradingCounts counts;
        // The day is set before the hit is told, because moving to another trading day drops the
        // hits known so far.
        counts.setTradingDay("20270104");
        if (!hitTime.isEmpty() && !hitToldLate)
            QVERIFY(counts.setLimitHit("CF705", hitTime));
        addCancels(&counts, "b", before, "09:00:00", exchange, "3");
        addCancels(&counts, "a", after, "10:00:00", exchange, "3");
        addCancels(&counts, "f", fakAfter, "11:00:00", exchange, "1");
        addCancels(&counts, "e", expiries, "15:30:00", exchange, "3");
        // Told this late, the hit must still give the same 99 as when it was told first. The
        // counts therefore have to go by the stamp of each cancel already seen, not by a tally
        // begun when the hit became known.
        if (!hitTime.isEmpty() && hitToldLate)
            QVERIFY(counts.setLimitHit("CF705", hitTime));

        const AbnormalTradingCounts::Counts of = counts.of("CF705");
        QCOMPARE(of.limitHit, !hitTime.isEmpty());
        QCOMPARE(of.cancels, cancels);
        QCOMPARE(of.limitHitCancels, limitHitCancels);

        GateState state;
        state.product = "CF";
        // Set far beyond any row's count, so that the ordinary limit on cancels adds no warning of
        // its own: even 80 percent of it is 80000.
        state.cancelCountLimit = 100000;
        state.counts = of;
        state.options.countWarnPercent = percent;
        const GateDecision decision = OrderGate::decideCancel(GateCancel{"CF705", exchange, "x", 1}, state);
        QCOMPARE(decision.verdict, verdict);
        QCOMPARE(decision.warningText(), text);
        // The journal entry must carry the same count that the gate decided on. A missing key in
        // this chain reads as 0, which fails in the rows that expect more.
        const QJsonObject limits = OrderGate::journalEntry(GateCancel{"CF705", exchange, "x", 1}, state, decision)
                                       .value("limits")
                                       .toObject()
                                       .value("counts")
                                       .toObject();
        QCOMPARE(limits.value("limitHitCancels").toInt(), limitHitCancels);
    }

    // A new order is warned as well as a cancel: 85 cancels are past 80 percent of 100. The price
    // lies on a tick well inside the band, and the other limits are far off.
    void orderWarnsNearTheLine()
    {
        GateState state;
        state.tickKnown = true;
        state.lastPrice = 15000;
        state.upperLimit = 15735;
        state.lowerLimit = 14265;
        state.tickSize = 5;
        state.product = "CF";
        state.orderCountLimit = 100000;
        state.cancelCountLimit = 100000;
        state.counts.limitHit = true;
        state.counts.limitHitCancels = 85;
        state.options.countWarnPercent = 80;
        TicketOrder order;
        order.contract = "CF705";
        order.exchange = "CZCE";
        order.buySell = '0';
        order.openClose = '0';
        order.volume = 1;
        order.price = 15000;
        QCOMPARE(OrderGate::decide(order, state).verdict, GateVerdict::Warn);
        // The gate may have several warnings, one to a line, so the text is split and searched for
        // this one.
        const QStringList texts = OrderGate::decide(order, state).warningText().split('\n');
        QVERIFY2(texts.contains("CF705 今日涨跌停后撤单 85 次，达 100 次构成异常交易"), qPrintable(texts.join(" | ")));
        // The count stays at 85 and only the flag is cleared: without a hit the count must not be
        // mentioned.
        state.counts.limitHit = false;
        QVERIFY(!OrderGate::decide(order, state).warningText().contains("涨跌停后撤单"));
    }

    void earliestHitIsKept()
    {
        AbnormalTradingCounts counts;
        QVERIFY(counts.setLimitHit("CF705", "10:00:00"));
        // The night session came before the day session.
        QVERIFY(counts.setLimitHit("CF705", "21:30:00"));
        QCOMPARE(counts.limitHitTime("CF705"), QString("21:30:00"));
        // A later hit is accepted, so the call returns true, but the stored time stays. False is
        // kept for input that cannot be used, such as an unreadable time or an empty contract.
        QVERIFY(counts.setLimitHit("CF705", "22:00:00"));
        QCOMPARE(counts.limitHitTime("CF705"), QString("21:30:00"));
        QVERIFY(!counts.setLimitHit("CF705", "not a time"));
        QVERIFY(!counts.setLimitHit("", "10:00:00"));
        counts.setTradingDay("20270104");
        counts.setTradingDay("20270105");
        QCOMPARE(counts.limitHitTime("CF705"), QString());
    }

    void quotesMarkTheFirstHit()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        InstrumentConfig::instance()->resetForTesting();
        // The catalogue has to be loaded before quotes are fed: without a known tick no price
        // counts as being at the limit.
        QVERIFY(TestCatalogue::load(dir.path(), {"SR705", "rb2705"}));
        OrderJournal* journal = OrderJournal::instance();
        journal->resetForTesting();
        journal->setFolder(dir.path() + "/journal");
        journal->setTradingDay("20270104");

        GuardContext guard(InstrumentConfig::instance());
        guard.setTradingDay("20270104");
        QSignalSpy changed(&guard, &GuardContext::countsChanged);
        // A price one tick inside the band, then the limit in other bits, then the limit again.
        guard.onMarketData({quote("SR705", 6263, "09:10:00.500"), quote("rb2705", 3300, "09:10:00.000", 3300, 2900)});
        QVERIFY(guard.counts().limitHitTime("SR705").isEmpty());
        guard.onMarketData({quote("SR705", 6264.0000000001, "09:20:01.000")});
        guard.onMarketData({quote("SR705", 6264, "09:30:00.000")});
        // The first quote at the limit is 1e-10 off it and still counts, since prices are compared
        // in ticks. Its time is kept without the milliseconds, and the quote at 09:30:00 does not
        // move it.
        QCOMPARE(guard.counts().limitHitTime("SR705"), QString("09:20:01"));
        // SHFE draws no such line: its limit is not marked.
        QVERIFY(guard.counts().limitHitTime("rb2705").isEmpty());
        // Only the first hit is announced. The quotes inside the band, the rb2705 quote and the
        // repeated limit must not emit.
        QCOMPARE(changed.count(), 1);
        journal->resetForTesting();

        const QHash<QString, QString> hits = LimitHitJournal::read(dir.path() + "/journal/20270104.jsonl");
        QCOMPARE(hits, (QHash<QString, QString>{{"SR705", "09:20:01"}}));
        InstrumentConfig::instance()->resetForTesting();
    }

    void restartReadsTheHitBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OrderJournal* journal = OrderJournal::instance();
        journal->resetForTesting();
        journal->setFolder(dir.path() + "/journal");
        journal->setTradingDay("20270104");
        QVERIFY(LimitHitJournal::write("CF705", "CZCE", "upper", 15735, "10:15:02"));
        // The second hit, at the other limit, is later than the first, so reading back must still
        // give 10:15:02.
        QVERIFY(LimitHitJournal::write("CF705", "CZCE", "lower", 14265, "13:00:00"));
        const QString path = journal->filePath("20270104");
        journal->resetForTesting();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            // One line is cut off in the middle of its JSON, the other is whole but its quoteTime
            // is no time. Each must be reported as a problem and passed over, without losing the
            // good lines before them.
            file.write("{\"kind\":\"limitHit\",\"contract\":\"SR705\n");
            file.write("{\"kind\":\"limitHit\",\"contract\":\"SR705\",\"quoteTime\":\"later\"}\n");
        }
        QStringList problems;
        const QHash<QString, QString> hits = LimitHitJournal::read(path, &problems);
        QCOMPARE(hits, (QHash<QString, QString>{{"CF705", "10:15:02"}}));
        QCOMPARE(problems.size(), 2);
        QVERIFY(LimitHitJournal::read(dir.path() + "/missing.jsonl").isEmpty());

        // The panel starts again that day: the hit is known before the order query's answer.
        journal->setFolder(dir.path() + "/journal");
        // No quote is fed to this guard, so the hit it knows can only come from the journal.
        GuardContext guard(InstrumentConfig::instance());
        guard.setTradingDay("20270104");
        guard.countOrder(cancelled("1", "10:15:01"));
        guard.countOrder(cancelled("2", "10:15:02"));
        guard.countOrder(cancelled("3", "14:00:00"));
        guard.countOrder(cancelled("4", "14:00:01", "CZCE", "1"));
        QCOMPARE(guard.counts().limitHitTime("CF705"), QString("10:15:02"));
        // The order with time condition "1" is left out, which leaves three cancels. Of these the
        // one at 10:15:01 came a second before the hit, so two count after it.
        QCOMPARE(guard.countsOf("CF705").cancels, 3);
        QCOMPARE(guard.countsOf("CF705").limitHitCancels, 2);
        QVERIFY(!guard.countsOf("SR705").limitHit);

        // Another day's journal says nothing of this one.
        GuardContext nextDay(InstrumentConfig::instance());
        nextDay.setTradingDay("20270105");
        QVERIFY(!nextDay.countsOf("CF705").limitHit);
        journal->resetForTesting();
    }
};

// No widget is used here, so the test runs without a GUI application. The .moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(LimitHitCancelsTest)
#include "tst_limitHitCancels.moc"
