// The direction, offset and order-type words of the library's codes, and what an unknown code shows.
#include "base/TradeWords.h"

#include <QtTest>

// Checks the tables that turn trade codes into words, each test fed by its own _data rows.
// Direction and offset are asked for twice per code: without a fallback, where a code that has no
// word comes back unchanged, and with a fallback, which is then shown instead. The order type
// depends on two codes together and comes out empty when they do not settle it. Codes are matched
// exactly, with no trimming. The functions are called directly and share no state between tests,
// so the order of the rows does not matter.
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
        // A word is not a code. Without a fallback it passes through unchanged, but with sell() as
        // the fallback even 买 comes out as 卖, so a caller must not convert twice.
        QTest::newRow("a word already") << QStringLiteral("买") << QStringLiteral("买") << QStringLiteral("卖");
        // The space is not trimmed, so " 0" is an unknown code and not a buy.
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
        // Code 2 is treated like an unknown one: it shows as "2", or as the fallback if one is
        // given.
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
        // Leaving the fallback out and passing an empty one are different requests: for "2" the
        // first gives "2", the second an empty text.
        QCOMPARE(TradeWords::offsetOfCode(code), shown);
        // Qt compares a null QString and an empty one as equal, so the "" in the rows matches
        // either.
        QCOMPARE(TradeWords::offsetOfCode(code, QString()), withEmptyFallback);
    }

    // Time condition 3 gives 普通 whatever the volume condition is. Time condition 1 needs the
    // volume condition as well: 1 or 2 gives FAK, 3 gives FOK. Other pairs give an empty text, not
    // the code as the direction and offset words do.
    void orderTypeOfConditions_data()
    {
        QTest::addColumn<QString>("timeCondition");
        QTest::addColumn<QString>("volumeCondition");
        QTest::addColumn<QString>("shown");
        QTest::newRow("day, any volume") << "3"
                                         << "1" << QStringLiteral("普通");
        QTest::newRow("day, whole volume") << "3"
                                           << "3" << QStringLiteral("普通");
        QTest::newRow("day, no volume condition") << "3"
                                                  << "" << QStringLiteral("普通");
        QTest::newRow("immediate, any volume") << "1"
                                               << "1"
                                               << "FAK";
        QTest::newRow("immediate, a least volume") << "1"
                                                   << "2"
                                                   << "FAK";
        QTest::newRow("immediate, whole volume") << "1"
                                                 << "3"
                                                 << "FOK";
        // Without the volume condition FAK and FOK cannot be told apart.
        QTest::newRow("immediate, no volume condition") << "1"
                                                        << ""
                                                        << "";
        QTest::newRow("immediate, unknown volume condition") << "1"
                                                             << "9"
                                                             << "";
        // The volume condition alone decides nothing: 3 leads to FOK only beside time condition 1.
        QTest::newRow("no time condition") << ""
                                           << "3"
                                           << "";
        QTest::newRow("good till a date") << "4"
                                          << "1"
                                          << "";
        // With the space trimmed this would be FOK; the exact match leaves it empty.
        QTest::newRow("padded code") << " 1"
                                     << "3"
                                     << "";
        // Catches arguments read in the wrong order: taken the other way round, the pair is time
        // condition 1 with volume condition 2, which would give FAK.
        QTest::newRow("conditions swapped") << "2"
                                            << "1"
                                            << "";
    }
    void orderTypeOfConditions()
    {
        QFETCH(QString, timeCondition);
        QFETCH(QString, volumeCondition);
        QFETCH(QString, shown);
        QCOMPARE(TradeWords::orderTypeOfConditions(timeCondition, volumeCondition), shown);
    }

    // The order words and the row words name the same sides.
    void orderWordsBeginWithTheRowWords()
    {
        // Holds the two sets of words together: 买入 begins with 买 and 卖出 with 卖, so changing one
        // set alone fails here. The comparisons below pin the exact words.
        QVERIFY(TradeWords::buyOrder().startsWith(TradeWords::buy()));
        QVERIFY(TradeWords::sellOrder().startsWith(TradeWords::sell()));
        QCOMPARE(TradeWords::buyOrder(), QStringLiteral("买入"));
        QCOMPARE(TradeWords::sellOrder(), QStringLiteral("卖出"));
    }
};

// No application object is created; the tests only pass strings in and compare strings.
QTEST_APPLESS_MAIN(TradeWordsTest)
#include "tst_tradeWords.moc"
