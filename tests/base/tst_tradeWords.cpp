// The direction and offset words of the library's codes, and what an unknown code shows.
#include "base/TradeWords.h"

#include <QtTest>

// Each code is looked up in two ways: without a fallback an unknown code comes back unchanged, and
// with one the fallback replaces it. The data rows carry both expected results side by side.
class TradeWordsTest : public QObject {
    Q_OBJECT
private slots:
    void directionOfCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("withSellFallback");
        QTest::newRow("buy") << "0" << QStringLiteral("买") << QStringLiteral("买");
        QTest::newRow("sell") << "1" << QStringLiteral("卖") << QStringLiteral("卖");
        QTest::newRow("unknown code") << "2"
                                      << "2" << QStringLiteral("卖");
        // The lookup takes codes only. A word passed in is unknown like any other text, so with
        // the sell fallback even the buy word turns into the sell word.
        QTest::newRow("a word already") << QStringLiteral("买") << QStringLiteral("买") << QStringLiteral("卖");
        // Codes are matched without trimming, so a leading space is enough to make "0" unknown.
        QTest::newRow("padded code") << " 0"
                                     << " 0" << QStringLiteral("卖");
        QTest::newRow("empty") << ""
                               << "" << QStringLiteral("卖");
    }
    void directionOfCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QFETCH(QString, withSellFallback);
        QCOMPARE(TradeWords::directionOfCode(code), shown);
        QCOMPARE(TradeWords::directionOfCode(code, TradeWords::sell()), withSellFallback);
    }

    void offsetOfCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("withEmptyFallback");
        QTest::newRow("open") << "0" << QStringLiteral("开仓") << QStringLiteral("开仓");
        QTest::newRow("close") << "1" << QStringLiteral("平仓") << QStringLiteral("平仓");
        // Code "2" lies between known codes yet is treated as unknown: it shows as itself, or as
        // nothing with the empty fallback.
        QTest::newRow("forced close has no word") << "2"
                                                  << "2"
                                                  << "";
        QTest::newRow("close today") << "3" << QStringLiteral("平今") << QStringLiteral("平今");
        QTest::newRow("close yesterday") << "4" << QStringLiteral("平昨") << QStringLiteral("平昨");
        QTest::newRow("a word already") << QStringLiteral("平今") << QStringLiteral("平今") << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void offsetOfCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QFETCH(QString, withEmptyFallback);
        QCOMPARE(TradeWords::offsetOfCode(code), shown);
        // A null QString equals the empty text in the data column, so this compares as intended.
        QCOMPARE(TradeWords::offsetOfCode(code, QString()), withEmptyFallback);
    }

    // The order words and the row words name the same sides.
    void orderWordsBeginWithTheRowWords()
    {
        QVERIFY(TradeWords::buyOrder().startsWith(TradeWords::buy()));
        QVERIFY(TradeWords::sellOrder().startsWith(TradeWords::sell()));
        // The prefix checks would accept any ending, so the full order words are pinned as well.
        QCOMPARE(TradeWords::buyOrder(), QStringLiteral("买入"));
        QCOMPARE(TradeWords::sellOrder(), QStringLiteral("卖出"));
    }
};

QTEST_APPLESS_MAIN(TradeWordsTest)
#include "tst_tradeWords.moc"
