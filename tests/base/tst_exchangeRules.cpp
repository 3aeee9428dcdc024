// The rules of each exchange as the panel and the simulated broker read them,
// and the one default of an exchange the table does not list.
#include "base/ExchangeRules.h"

#include <QtTest>

// Pins down the table of exchange rules by looking up codes and comparing each field with values
// written out here. One table-driven test covers trading and margin rules, a second the limits on
// self-trades and cancels, some of which depend on the product. Codes outside the table must all
// lead to one shared default entry, checked by address as well as by value. The last test compares
// the table's codes with a fixed list, so a new exchange needs changes here too.
Q_DECLARE_METATYPE(ExchangeRules::OneSideMargin)

class ExchangeRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Each row states the full set of rules, so a change to one field of one exchange fails under
    // that exchange's name. The four rows at the end must agree on everything but the code, since
    // they all expect the default: no name, today's lots not told apart, FOK allowed, no margin
    // relief.
    void rulesOf_data()
    {
        using Margin = ExchangeRules::OneSideMargin;
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("chineseName");
        QTest::addColumn<bool>("tellsTodayApart");
        QTest::addColumn<bool>("fokAllowed");
        QTest::addColumn<bool>("marketAsLimit");
        // An enum can be a test column only because it is declared as a metatype above; without
        // that, addColumn and QFETCH do not compile in Qt 5.
        QTest::addColumn<Margin>("oneSideMargin");

        QTest::newRow("SHFE tells today apart, margin of the larger side")
            << "SHFE" << true << QStringLiteral("上期所") << true << true << false << Margin::Always;
        QTest::newRow("DCE relieves margin only without today's lots")
            << "DCE" << true << QStringLiteral("大商所") << false << true << false << Margin::WithoutTodayLots;
        QTest::newRow("CZCE refuses FOK")
            << "CZCE" << true << QStringLiteral("郑商所") << false << false << false << Margin::WithoutTodayLots;
        QTest::newRow("CFFEX sends market orders as limit orders")
            << "CFFEX" << true << QStringLiteral("中金所") << false << true << true << Margin::Always;
        QTest::newRow("INE tells today apart, no margin relief")
            << "INE" << true << QStringLiteral("上期能源") << true << true << false << Margin::Never;
        QTest::newRow("GFEX closes any lots, no margin relief")
            << "GFEX" << true << QStringLiteral("广期所") << false << true << false << Margin::Never;
        QTest::newRow("unknown exchange gets the default")
            << "XSGE" << false << QString() << false << true << false << Margin::Never;
        QTest::newRow("empty code (unknown contract) gets the default")
            << "" << false << QString() << false << true << false << Margin::Never;
        // The lookup is exact: "shfe" does not find "SHFE", so callers must pass the code in
        // capitals.
        QTest::newRow("codes are not case-folded")
            << "shfe" << false << QString() << false << true << false << Margin::Never;
        QTest::newRow("a Chinese name is not a code")
            << QStringLiteral("上期所") << false << QString() << false << true << false << Margin::Never;
    }
    void rulesOf()
    {
        QFETCH(QString, code);
        QFETCH(bool, known);
        QFETCH(QString, chineseName);
        QFETCH(bool, tellsTodayApart);
        QFETCH(bool, fokAllowed);
        QFETCH(bool, marketAsLimit);
        QFETCH(ExchangeRules::OneSideMargin, oneSideMargin);

        // Held by reference, because the address of the entry matters in the last check.
        const ExchangeRules& rules = ExchangeRules::of(code);
        QCOMPARE(rules.known, known);
        // The default entry does not take over the code that was asked for: looking up "XSGE"
        // gives an entry whose code is empty.
        QCOMPARE(rules.code, known ? code : QString());
        QCOMPARE(rules.chineseName, chineseName);
        QCOMPARE(rules.tellsTodayApart, tellsTodayApart);
        QCOMPARE(rules.fokAllowed, fokAllowed);
        QCOMPARE(rules.marketAsLimit, marketAsLimit);
        QCOMPARE(rules.oneSideMargin, oneSideMargin);
        // Comparing addresses shows that an unlisted code gets the very object unknown() returns,
        // not an equal copy, and that a listed code never does. Code may therefore recognise the
        // default by its address, as long as of() keeps returning references to lasting objects.
        QCOMPARE(&ExchangeRules::of(code) == &ExchangeRules::unknown(), !known);
    }

    // Zero stands for a line the exchange does not have, as in the DCE row, so it must not be read
    // as "none allowed". The large-order size goes with the large-cancel count: both are set or
    // both are zero.
    void abnormalTradingLines_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("selfTrades");
        QTest::addColumn<int>("cancels");
        QTest::addColumn<int>("largeCancels");
        QTest::addColumn<int>("largeOrderLots");
        QTest::addColumn<int>("limitHitCancels");

        QTest::newRow("SHFE counts large cancels of 300 lots") << "SHFE"
                                                               << "rb" << 5 << 500 << 50 << 300 << 0;
        QTest::newRow("INE as SHFE") << "INE"
                                     << "sc" << 5 << 500 << 50 << 300 << 0;
        QTest::newRow("DCE: no large-cancel line") << "DCE"
                                                   << "m" << 5 << 500 << 0 << 0 << 0;
        QTest::newRow("CZCE: 100 cancels after a limit hit") << "CZCE"
                                                             << "SR" << 5 << 500 << 0 << 0 << 100;
        QTest::newRow("GFEX") << "GFEX"
                              << "si" << 5 << 500 << 0 << 0 << 0;
        // The product decides the cancel limit within CFFEX: IF and IM have 400, while T and TL
        // have 500. The other limits are the same for all four.
        QTest::newRow("CFFEX index futures: 400 cancels") << "CFFEX"
                                                          << "IF" << 5 << 400 << 0 << 0 << 0;
        QTest::newRow("CFFEX CSI 1000 index futures") << "CFFEX"
                                                      << "IM" << 5 << 400 << 0 << 0 << 0;
        QTest::newRow("CFFEX treasury bond futures: 500 cancels") << "CFFEX"
                                                                  << "T" << 5 << 500 << 0 << 0 << 0;
        QTest::newRow("CFFEX 30-year treasury") << "CFFEX"
                                                << "TL" << 5 << 500 << 0 << 0 << 0;
        // IF has 400 cancels on CFFEX, but asked of SHFE it gets that exchange's 500, so an
        // override is not looked up by product alone.
        QTest::newRow("a product's override stays on its exchange") << "SHFE"
                                                                    << "IF" << 5 << 500 << 50 << 300 << 0;
        // With every limit at zero, an unlisted exchange sets no lines, even for a product such as
        // rb that has them on SHFE.
        QTest::newRow("unknown exchange has no lines") << "XSGE"
                                                       << "rb" << 0 << 0 << 0 << 0 << 0;
    }
    void abnormalTradingLines()
    {
        QFETCH(QString, code);
        QFETCH(QString, product);
        QFETCH(int, selfTrades);
        QFETCH(int, cancels);
        QFETCH(int, largeCancels);
        QFETCH(int, largeOrderLots);
        QFETCH(int, limitHitCancels);

        const ExchangeRules& rules = ExchangeRules::of(code);
        QCOMPARE(rules.selfTradeLimit, selfTrades);
        // Only the cancel limit is asked per product; the others are plain fields that hold for
        // the whole exchange.
        QCOMPARE(rules.cancelLimitOf(product), cancels);
        QCOMPARE(rules.largeCancelLimit, largeCancels);
        QCOMPARE(rules.largeOrderLots, largeOrderLots);
        QCOMPARE(rules.limitHitCancelLimit, limitHitCancels);
    }

    // A row added to the table without a row above fails here.
    void everyListedExchangeIsTested()
    {
        QStringList codes;
        for (const ExchangeRules& rules : ExchangeRules::all()) {
            // Entries in the table must be marked as known, and the default must stay out of it,
            // or rulesOf() could no longer tell the two apart.
            QVERIFY2(rules.known, qPrintable(rules.code));
            QVERIFY2(!rules.chineseName.isEmpty(), qPrintable(rules.code));
            codes << rules.code;
        }
        // Compares the order as well as the contents, so moving a row in the table fails just like
        // adding or removing one.
        QCOMPARE(codes, (QStringList{"SHFE", "DCE", "CZCE", "CFFEX", "INE", "GFEX"}));
        QVERIFY(!ExchangeRules::unknown().known);
    }
};

// Runs without an application object, so the table must be readable without one.
QTEST_APPLESS_MAIN(ExchangeRulesTest)
#include "tst_exchangeRules.moc"
