// The counts against the exchanges' abnormal-trading lines, over a day of
// orders as the broker answers them: immediate orders' remainders and the
// day-end expiries are not the trader's cancels; large cancels by size;
// self-trades by trade number on both sides.
#include "ticket/AbnormalTradingCounts.h"

#include <QtTest>

namespace {

using Record = AbnormalTradingCounts::Record;

Record orderRecord(const QString& id, const QString& status, int volume = 1, const QString& timeCondition = "3",
                   const QString& cancelTime = "10:01:02", const QString& contract = "rb2705",
                   const QString& exchange = "SHFE")
{
    return Record{{"OrderSysID", id},
                  {"InstrumentID", contract},
                  {"ExchangeID", exchange},
                  {"OrderStatus", status},
                  {"VolumeTotalOriginal", QString::number(volume)},
                  {"TimeCondition", timeCondition},
                  {"CancelTime", status == "5" ? cancelTime : QString()}};
}

Record trade(const QString& id, const QString& direction, const QString& contract = "rb2705")
{
    return Record{{"TradeID", id}, {"Direction", direction}, {"InstrumentID", contract}};
}

} // namespace

class AbnormalTradingCountsTest : public QObject {
    Q_OBJECT
private slots:
    void whatCountsAsCancel_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("timeCondition");
        QTest::addColumn<QString>("cancelTime");
        QTest::addColumn<bool>("counts");

        QTest::newRow("a day order the trader cancelled") << "5"
                                                          << "3"
                                                          << "10:01:02" << true;
        QTest::newRow("a night-session cancel") << "5"
                                                << "3"
                                                << "22:30:00" << true;
        QTest::newRow("a cancel in the small hours") << "5"
                                                     << "3"
                                                     << "01:10:00" << true;
        QTest::newRow("treasury futures' last minutes") << "5"
                                                        << "3"
                                                        << "15:14:59" << true;
        QTest::newRow("FAK/FOK/market remainder") << "5"
                                                  << "1"
                                                  << "10:01:02" << false;
        QTest::newRow("expired after the day session") << "5"
                                                       << "3"
                                                       << "15:30:00" << false;
        QTest::newRow("expired at the simulated roll") << "5"
                                                       << "3"
                                                       << "18:00:00" << false;
        QTest::newRow("still working") << "3"
                                       << "3"
                                       << "" << false;
        QTest::newRow("filled") << "0"
                                << "3"
                                << "" << false;
    }
    void whatCountsAsCancel()
    {
        QFETCH(QString, status);
        QFETCH(QString, timeCondition);
        QFETCH(QString, cancelTime);
        QFETCH(bool, counts);
        Record r = orderRecord("1", status, 1, timeCondition, cancelTime);
        r.insert("CancelTime", cancelTime);
        QCOMPARE(AbnormalTradingCounts::countsAsCancel(r), counts);
    }

    void aDayOfOrders()
    {
        AbnormalTradingCounts counts;
        counts.setTradingDay("20270104");
        // 3 trader cancels, one of them large (300 lots); a FAK remainder; an expiry; a fill; one still working.
        counts.addOrder(orderRecord("1", "5"));
        counts.addOrder(orderRecord("2", "5", 300));
        counts.addOrder(orderRecord("3", "5", 299));
        counts.addOrder(orderRecord("4", "5", 500, "1"));
        counts.addOrder(orderRecord("5", "5", 400, "3", "18:00:00"));
        counts.addOrder(orderRecord("6", "0"));
        counts.addOrder(orderRecord("7", "3", 300));
        // Another contract and another exchange count on their own; DCE has no large-cancel size.
        counts.addOrder(orderRecord("8", "5", 300, "3", "10:00:00", "m2705", "DCE"));

        QCOMPARE(counts.of("rb2705").cancels, 3);
        QCOMPARE(counts.of("rb2705").largeCancels, 1);
        QCOMPARE(counts.of("m2705").cancels, 1);
        QCOMPARE(counts.of("m2705").largeCancels, 0);
        QCOMPARE(counts.of("ag2706").cancels, 0);

        // Seen again (a callback after a query, a second query): counted once.
        counts.addOrder(orderRecord("2", "5", 300));
        counts.addOrder(orderRecord("1", "5"));
        QCOMPARE(counts.of("rb2705").cancels, 3);
        QCOMPARE(counts.of("rb2705").largeCancels, 1);
        // A working order later cancelled counts; an older record of a cancelled order does not undo it.
        counts.addOrder(orderRecord("7", "5", 300));
        counts.addOrder(orderRecord("7", "3", 300));
        QCOMPARE(counts.of("rb2705").cancels, 4);
        QCOMPARE(counts.of("rb2705").largeCancels, 2);
    }

    void queryKeysAndCatalogueExchange()
    {
        AbnormalTradingCounts counts;
        counts.setExchangeOf([](const QString&) { return QStringLiteral("INE"); });
        Record r = orderRecord("1", "5", 300);
        r.remove("ExchangeID");
        counts.addOrder(r);
        QCOMPARE(counts.of("rb2705").largeCancels, 1);
        // The order query's record names the exchange as "ExchangeId".
        Record q = orderRecord("2", "5", 300, "3", "10:00:00", "sc2707", "");
        q.remove("ExchangeID");
        q.insert("ExchangeId", "DCE");
        counts.addOrder(q);
        QCOMPARE(counts.of("sc2707").largeCancels, 0);
        QCOMPARE(counts.of("sc2707").cancels, 1);
    }

    void selfTrades()
    {
        AbnormalTradingCounts counts;
        counts.addTrade(trade("100", "0"));
        QCOMPARE(counts.of("rb2705").selfTrades, 0);
        counts.addTrade(trade("100", "1"));
        QCOMPARE(counts.of("rb2705").selfTrades, 1);
        // The same fill told again, or a trade number of another contract.
        counts.addTrade(trade("100", "1"));
        counts.addTrade(trade("100", "0", "hc2705"));
        QCOMPARE(counts.of("rb2705").selfTrades, 1);
        QCOMPARE(counts.of("hc2705").selfTrades, 0);
    }

    void newTradingDayStartsAgain()
    {
        AbnormalTradingCounts counts;
        // An order query may answer before the day is known.
        counts.addOrder(orderRecord("1", "5"));
        counts.setTradingDay("20270104");
        QCOMPARE(counts.of("rb2705").cancels, 1);
        counts.setTradingDay("20270104");
        QCOMPARE(counts.of("rb2705").cancels, 1);
        counts.setTradingDay("20270105");
        QCOMPARE(counts.of("rb2705").cancels, 0);
        // Order numbers start again on a new day.
        counts.addOrder(orderRecord("1", "5"));
        QCOMPARE(counts.of("rb2705").cancels, 1);
    }
};

QTEST_APPLESS_MAIN(AbnormalTradingCountsTest)
#include "tst_abnormalTradingCounts.moc"
