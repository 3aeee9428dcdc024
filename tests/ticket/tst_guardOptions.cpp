// The guard's section of the options file: defaults, a round trip, and bad or
// unknown values each a problem line and the default.
#include "ticket/GuardOptions.h"

#include <QJsonDocument>
#include <QtTest>

// Reads the guard's options from JSON and checks the result together with the list of problems.
// fromJson() has no way to fail as a whole: a value it can't use adds one line to the list and
// leaves the default in place. toJson() and fromJson() have to agree on keys and ranges, which the
// round trip checks.
class GuardOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void defaults()
    {
        QStringList problems;
        // Keys that are absent take their defaults and are not problems.
        const GuardOptions options = GuardOptions::fromJson(QJsonObject(), &problems);
        QVERIFY(problems.isEmpty());
        QCOMPARE(options.maxLots, 100);
        QCOMPARE(options.throughTicks, 20);
        QCOMPARE(options.countWarnPercent, 80);
        QVERIFY(options.priceTick && options.priceLimits && options.closableLots && options.marginWarning);
        QVERIFY(options.selfTrade && options.selfTradeRefuses);
        QVERIFY(!options.confirmEveryOrder);
        QVERIFY(options.confirmCancelAll);
        QCOMPARE(options.maxLotsOf("rb"), 100);
    }

    void roundTrip()
    {
        GuardOptions options;
        options.maxLots = 30;
        options.maxLotsByProduct.insert("rb", 10);
        // 0 is the lowest value allowed here and must come back as 0, not as a missing value.
        options.throughTicks = 0;
        options.selfTradeRefuses = false;
        options.confirmEveryOrder = true;
        options.countWarnPercent = 90;
        QStringList problems;
        const GuardOptions back = GuardOptions::fromJson(options.toJson(), &problems);
        // Also shows that toJson() writes no key that fromJson() would call unknown.
        QVERIFY(problems.isEmpty());
        QVERIFY(back == options);
        QCOMPARE(back.maxLotsOf("rb"), 10);
        // A product without a limit of its own falls back on the maxLots set above, not on the
        // built-in 100.
        QCOMPARE(back.maxLotsOf("hc"), 30);
    }

    void badValues_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("problem");

        // 50 would be in range, but text is not converted; the quotes in the problem line show
        // why.
        QTest::newRow("lots as text") << R"({"maxLots":"50"})"
                                      << "guard.maxLots: \"50\" 不是 1..1000000 的整数，取默认值 100";
        // Lots start at 1, while ticks and percent may be 0.
        QTest::newRow("lots 0") << R"({"maxLots":0})"
                                << "guard.maxLots: 0 不是 1..1000000 的整数，取默认值 100";
        QTest::newRow("fractional ticks") << R"({"throughTicks":2.5})"
                                          << "guard.throughTicks: 2.5 不是 0..1000000 的整数，取默认值 20";
        QTest::newRow("percent over 100") << R"({"countWarnPercent":120})"
                                          << "guard.countWarnPercent: 120 不是 0..100 的整数，取默认值 80";
        QTest::newRow("a switch as a number") << R"({"selfTrade":1})"
                                              << "guard.selfTrade: 1 不是 true/false，取默认值 true";
        QTest::newRow("unknown key") << R"({"maxLot":5})"
                                     << "guard.maxLot: 未知选项，已忽略";
        QTest::newRow("a product's bad limit") << R"({"maxLotsByProduct":{"rb":-1}})"
                                               << "guard.maxLotsByProduct.rb: -1 不是 1..1000000 的整数，取默认值 100";
        QTest::newRow("products not an object") << R"({"maxLotsByProduct":[1]})"
                                                << "guard.maxLotsByProduct: (对象或数组) 不是对象，取默认值（无）";
    }
    void badValues()
    {
        QFETCH(QString, json);
        QFETCH(QString, problem);
        QStringList problems;
        const GuardOptions options = GuardOptions::fromJson(QJsonDocument::fromJson(json.toUtf8()).object(), &problems);
        // Compares the whole list, so a second line for the same value would fail too.
        QCOMPARE(problems, QStringList{problem});
        // Every bad value leaves the defaults.
        QVERIFY(options == GuardOptions());
    }
};

QTEST_APPLESS_MAIN(GuardOptionsTest)
#include "tst_guardOptions.moc"
