// The counts of order callbacks whose time condition comes apart from the
// record equal the counts of the same records carrying it, and a record that
// changes no count says so (the ticket is then not told).
#include "ticket/AbnormalTradingCounts.h"

#include <QtTest>

namespace {

using Record = AbnormalTradingCounts::Record;

// One order callback as a test row writes it; rows fill the fields by position, so their order
// here matters. recordOf turns a step into the record a counter takes, with the time condition
// inside it or left out to be passed beside it. The steps of a row go in order into two counters,
// one for each way, and after every step both must give the same answer and the same counts.
struct Step {
    QString id;
    QString status;
    QString timeCondition;
    int volume;
    // Empty in the steps that are no cancel; those with status "5" carry a time.
    QString cancelTime;
};

// Contract and exchange are fixed, so all steps of a row count towards rb2705.
Record recordOf(const Step& step, bool withCondition)
{
    Record record{{"OrderSysID", step.id},
                  {"InstrumentID", "rb2705"},
                  {"ExchangeID", "SHFE"},
                  {"OrderStatus", step.status},
                  {"VolumeTotalOriginal", QString::number(step.volume)},
                  {"CancelTime", step.cancelTime}};
    // The key is left out altogether, not inserted empty, so the counter can take the condition
    // only from its second argument.
    if (withCondition)
        record.insert("TimeCondition", step.timeCondition);
    return record;
}

} // namespace

// Needed for addColumn and QFETCH to carry these types. It stands outside the unnamed namespace
// because the macro specialises a Qt template at global scope.
Q_DECLARE_METATYPE(QVector<Step>)
Q_DECLARE_METATYPE(QVector<bool>)

class CountsOfCallbacksTest : public QObject {
    Q_OBJECT
private slots:
    void conditionApartCountsTheSame_data()
    {
        QTest::addColumn<QVector<Step>>("steps");
        // One answer for each step, read by the same index, so both vectors of a row need the same
        // length.
        QTest::addColumn<QVector<bool>>("changed");
        QTest::newRow("placed, then cancelled")
            << QVector<Step>{{"1", "3", "3", 1, ""}, {"1", "5", "3", 1, "10:00:01"}} << QVector<bool>{false, true};
        // A callback that comes again must not count again: the first cancel answers true, its
        // repeat false.
        QTest::newRow("the same cancel twice")
            << QVector<Step>{{"1", "5", "3", 1, "10:00:01"}, {"1", "5", "3", 1, "10:00:01"}}
            << QVector<bool>{true, false};
        // The steps of the first row under another id and with time condition 1 in place of 3; the
        // cancel then changes no count. A condition lost on the way would turn the last answer to
        // true.
        QTest::newRow("an immediate order's remainder")
            << QVector<Step>{{"2", "3", "1", 1, ""}, {"2", "5", "1", 1, "10:00:01"}} << QVector<bool>{false, false};
        QTest::newRow("a large cancel") << QVector<Step>{{"3", "5", "3", 300, "10:00:01"}} << QVector<bool>{true};
        // At 10:00:01 the same record would count, as the repeated cancel above shows; here the
        // time alone keeps it out.
        QTest::newRow("a day-end expiry") << QVector<Step>{{"4", "5", "3", 1, "15:30:00"}} << QVector<bool>{false};
        // The late record has no cancel time and an earlier status, and must not take the counted
        // cancel back.
        QTest::newRow("an older record after the cancel")
            << QVector<Step>{{"5", "5", "3", 1, "10:00:01"}, {"5", "3", "3", 1, ""}} << QVector<bool>{true, false};
        QTest::newRow("fills of a day") << QVector<Step>{{"6", "3", "3", 1, ""},
                                                         {"6", "1", "3", 1, ""},
                                                         {"6", "0", "3", 1, ""}}
                                        << QVector<bool>{false, false, false};
    }
    void conditionApartCountsTheSame()
    {
        QFETCH(QVector<Step>, steps);
        QFETCH(QVector<bool>, changed);
        AbnormalTradingCounts apart;
        AbnormalTradingCounts within;
        for (int i = 0; i < steps.size(); ++i) {
            // A copy taken before the step, so the difference below is that of this step alone.
            const AbnormalTradingCounts::Counts before = within.of("rb2705");
            const bool saidApart = apart.addOrder(recordOf(steps.at(i), false), steps.at(i).timeCondition);
            const bool saidWithin = within.addOrder(recordOf(steps.at(i), true));
            const AbnormalTradingCounts::Counts after = within.of("rb2705");
            QCOMPARE(saidApart, changed.at(i));
            QCOMPARE(saidWithin, changed.at(i));
            // Holds the answer against the counts themselves: true must mean that one of them
            // moved, false that neither did.
            QCOMPARE(after.cancels != before.cancels || after.largeCancels != before.largeCancels, changed.at(i));
            QCOMPARE(apart.of("rb2705").cancels, after.cancels);
            QCOMPARE(apart.of("rb2705").largeCancels, after.largeCancels);
        }
    }

    void aSelfTradeIsSaidOnce()
    {
        AbnormalTradingCounts counts;
        // Both sides of a self-trade share trade id and contract and differ in direction, so only
        // these last two vary here.
        const auto trade = [](const QString& direction, const QString& contract) {
            return Record{{"TradeID", "77"}, {"Direction", direction}, {"InstrumentID", contract}};
        };
        QVERIFY(!counts.addTrade(trade("0", "rb2705")));
        // The same side again is a repeat and not the counterpart, so it makes no pair.
        QVERIFY(!counts.addTrade(trade("0", "rb2705")));
        QVERIFY(!counts.addTrade(trade("1", "hc2705"))); // another contract's trade 77
        QVERIFY(counts.addTrade(trade("1", "rb2705")));
        // The pair is already counted; its second side coming again leaves selfTrades at 1.
        QVERIFY(!counts.addTrade(trade("1", "rb2705")));
        QCOMPARE(counts.of("rb2705").selfTrades, 1);
        QCOMPARE(counts.of("hc2705").selfTrades, 0);
    }
};

QTEST_GUILESS_MAIN(CountsOfCallbacksTest)
#include "tst_countsOfCallbacks.moc"
