// The contract list that ships with the simulated broker loads whole, with
// the exchanges' real figures.
#include "CatalogueTestSupport.h"

#include "catalogue/InstrumentConfig.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {
InstrumentConfig* cfg()
{
    return InstrumentConfig::instance();
}
// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time.
const QString kListPath = QStringLiteral(KORVEL_CONTRACTS_CSV);
} // namespace

class ShippedContractsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and again before each data row, so no test sees
    // tables changed by another. When the load fails here, the test body is not run.
    void init()
    {
        cfg()->resetForTesting();
        MessageCapture quiet;
        QVERIFY2(cfg()->loadFromCsv(kListPath), qPrintable(kListPath));
    }
    void cleanup() { cfg()->resetForTesting(); }

    void everyExchangeAndProductIsThere()
    {
        const auto t = cfg()->tables();
        QMap<QString, QSet<QString>> products; // exchange -> products of its contracts
        // Joins two maps on the contract code. The sets collapse months, so rb2701 and rb2702
        // leave a single rb under SHFE. A contract without an exchange would land under an empty
        // key and fail the key comparison below.
        for (auto it = t->m_contractProducts.cbegin(); it != t->m_contractProducts.cend(); ++it)
            products[t->m_contractExchanges.value(it.key())].insert(it.value());
        const QMap<QString, QStringList> expected{
            {QStringLiteral("SHFE"), {"cu", "al", "zn", "pb", "ni", "sn", "ao", "ad", "au", "ag",
                                      "rb", "wr", "hc", "ss", "fu", "bu", "ru", "br", "sp", "op"}},
            {QStringLiteral("INE"), {"sc", "lu", "nr", "bc", "ec"}},
            {QStringLiteral("DCE"), {"a",  "b",  "m",  "y", "p",  "c", "cs", "jd", "lh", "l",  "pp", "v",
                                     "eg", "eb", "pg", "j", "jm", "i", "fb", "bb", "rr", "lg", "bz"}},
            {QStringLiteral("CZCE"),
             {"WH", "PM", "RI", "LR", "JR", "CF", "CY", "SR", "OI", "RM", "RS", "TA", "MA", "FG",
              "SA", "UR", "SF", "SM", "ZC", "AP", "CJ", "PK", "PF", "SH", "PX", "PR", "PL"}},
            {QStringLiteral("CFFEX"), {"IF", "IH", "IC", "IM", "TS", "TF", "T", "TL"}},
            {QStringLiteral("GFEX"), {"si", "lc", "ps", "pt", "pd"}},
        };
        // QMap keeps its keys sorted, so both lists come in the order CFFEX, CZCE, DCE, GFEX, INE,
        // SHFE whatever the order of insertion.
        QCOMPARE(QStringList(products.keys()), QStringList(expected.keys()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QSet<QString> want(it.value().cbegin(), it.value().cend());
            // Set equality fails on a missing product as well as on an extra one, and it is
            // case-sensitive. The message names only the exchange.
            QVERIFY2(products.value(it.key()) == want, qPrintable(it.key()));
        }
    }

    void wellKnownFigures_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("exchange");
        QTest::addColumn<int>("multiplier");
        QTest::addColumn<double>("tick");
        QTest::addColumn<QString>("category");
        QTest::newRow("rb") << "rb2705"
                            << "SHFE" << 10 << 1.0 << "螺纹钢";
        QTest::newRow("cu") << "cu2702"
                            << "SHFE" << 5 << 10.0 << "铜";
        QTest::newRow("au") << "au2706"
                            << "SHFE" << 1000 << 0.02 << "黄金";
        QTest::newRow("ag") << "ag2706"
                            << "SHFE" << 15 << 1.0 << "白银";
        QTest::newRow("ni") << "ni2705"
                            << "SHFE" << 1 << 10.0 << "镍";
        QTest::newRow("sc") << "sc2703"
                            << "INE" << 1000 << 0.1 << "原油";
        QTest::newRow("ec") << "ec2704"
                            << "INE" << 50 << 0.1 << "集运指数（欧线）";
        QTest::newRow("m") << "m2705"
                           << "DCE" << 10 << 1.0 << "豆粕";
        QTest::newRow("i") << "i2705"
                           << "DCE" << 100 << 0.5 << "铁矿石";
        QTest::newRow("jm") << "jm2705"
                            << "DCE" << 60 << 0.5 << "焦煤";
        QTest::newRow("lh") << "lh2705"
                            << "DCE" << 16 << 5.0 << "生猪";
        // CZCE codes carry one year digit, so SR705 is the May 2027 contract where the other
        // exchanges write 2705.
        QTest::newRow("SR") << "SR705"
                            << "CZCE" << 10 << 1.0 << "白糖";
        QTest::newRow("MA") << "MA705"
                            << "CZCE" << 10 << 1.0 << "甲醇";
        QTest::newRow("FG") << "FG705"
                            << "CZCE" << 20 << 1.0 << "玻璃";
        QTest::newRow("ZC") << "ZC705"
                            << "CZCE" << 100 << 0.2 << "动力煤";
        QTest::newRow("IF") << "IF2703"
                            << "CFFEX" << 300 << 0.2 << "沪深300";
        QTest::newRow("IM") << "IM2703"
                            << "CFFEX" << 200 << 0.2 << "中证1000";
        QTest::newRow("T") << "T2703"
                           << "CFFEX" << 10000 << 0.005 << "10年期国债";
        QTest::newRow("TS") << "TS2703"
                            << "CFFEX" << 20000 << 0.002 << "2年期国债";
        QTest::newRow("lc") << "lc2707"
                            << "GFEX" << 1 << 50.0 << "碳酸锂";
        QTest::newRow("si") << "si2705"
                            << "GFEX" << 5 << 5.0 << "工业硅";
        QTest::newRow("ps") << "ps2705"
                            << "GFEX" << 3 << 5.0 << "多晶硅";
    }
    void wellKnownFigures()
    {
        QFETCH(QString, contract);
        QFETCH(QString, exchange);
        QFETCH(int, multiplier);
        QFETCH(double, tick);
        QFETCH(QString, category);
        QCOMPARE(cfg()->exchangeOf(contract), exchange);
        // QCOMPARE needs one type on both sides, hence the wrapped expectation. An empty optional
        // equals none of the figures, so an absent value cannot pass as a number.
        QCOMPARE(cfg()->contractMultiplier(contract), std::optional<int>(multiplier));
        // Optionals are compared with plain ==, without the tolerance QCOMPARE gives bare doubles,
        // so the tick must be exactly the double that a literal such as 0.02 yields.
        QCOMPARE(cfg()->contractTick(contract), std::optional<double>(tick));
        QCOMPARE(cfg()->categoryOf(contract), category);
        QVERIFY(cfg()->contractsOf(category).contains(contract));
    }

    void everyProductHasItsMainRowAndChineseNames()
    {
        // A product without a main row would fall back to 10 / 0.01 and use its code as category.
        const auto t = cfg()->tables();
        // One character from this range anywhere in the text is enough: 沪深300 passes, while a bare
        // product code such as rb does not.
        const QRegularExpression chinese(QStringLiteral("[\\x{4E00}-\\x{9FFF}]"));
        for (auto it = t->m_contractMultipliers.cbegin(); it != t->m_contractMultipliers.cend(); ++it) {
            const QString& k = it.key();
            const QString product = t->m_contractProducts.value(k);
            // value() returns a default-constructed entry for an unknown product, so a missing
            // main row gives 0 against, say, 10 and fails. The comparison also holds each contract
            // to its product's figure.
            QVERIFY2(t->m_productMultipliers.value(product) == it.value(), qPrintable(k));
            QVERIFY2(t->m_productTicks.value(product) == t->m_contractTicks.value(k), qPrintable(k));
            QVERIFY2(chinese.match(t->m_contractCategories.value(k)).hasMatch(), qPrintable(k));
            QVERIFY2(chinese.match(t->m_contractNames.value(k)).hasMatch(), qPrintable(k));
            // Main rows such as rb9999 describe the product and must not appear among the
            // contracts.
            QVERIFY2(!k.contains(QStringLiteral("999")), qPrintable(k));
        }
        // 88 is the sum of the products expected per exchange: 20 + 5 + 23 + 27 + 8 + 5. Two
        // products sharing a category name would make the map smaller.
        QCOMPARE(t->m_categoryProducts.size(), 88);
    }

    void codesAreSpelledAsTheExchangesSpellThem()
    {
        // Years 26 to 29 and months 01 to 12: rb2705 matches, rb2713 and RB2705 do not.
        const QRegularExpression lower(QStringLiteral("^[a-z]{1,2}2[6-9](0[1-9]|1[0-2])$"));
        // One year digit only: SR705 matches, SR2705 fails because 2 is not within 6 to 9.
        const QRegularExpression czce(QStringLiteral("^[A-Z]{2}[6-9](0[1-9]|1[0-2])$"));
        const QRegularExpression cffex(QStringLiteral("^[A-Z]{1,2}2[6-9](0[1-9]|1[0-2])$"));
        const auto t = cfg()->tables();
        for (auto it = t->m_contractMultipliers.cbegin(); it != t->m_contractMultipliers.cend(); ++it) {
            const QString exchange = t->m_contractExchanges.value(it.key());
            // Exchanges other than CZCE and CFFEX, and also an empty one, get the lower-case rule.
            const QRegularExpression& rule = exchange == QLatin1String("CZCE")    ? czce
                                             : exchange == QLatin1String("CFFEX") ? cffex
                                                                                  : lower;
            QVERIFY2(rule.match(it.key()).hasMatch(), qPrintable(exchange + QLatin1Char(' ') + it.key()));
        }
    }

    void listedMonths()
    {
        QStringList rb;
        for (int m = 1; m <= 12; ++m)
            rb << QStringLiteral("rb27%1").arg(m, 2, 10, QLatin1Char('0'));
        // Whole lists are compared, so the order counts and an extra entry such as rb9999 would
        // fail.
        QCOMPARE(cfg()->contractsOf(QStringLiteral("螺纹钢")), rb);
        QCOMPARE(cfg()->contractsOf(QStringLiteral("白糖")),
                 (QStringList{"SR701", "SR703", "SR705", "SR707", "SR709", "SR711"}));
        // Index futures list the current month, the next one and two quarter months; with January
        // in front that gives 01, 02, 03 and 06.
        QCOMPARE(cfg()->contractsOf(QStringLiteral("沪深300")), (QStringList{"IF2701", "IF2702", "IF2703", "IF2706"}));
    }

    // These expire on the last trading day of the month before delivery, so in
    // late December the January contract is still the front month.
    void frontMonthBeforeDeliveryMonth_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("product");
        QTest::newRow("fu") << "燃料油"
                            << "fu";
        QTest::newRow("lu") << "低硫燃料油"
                            << "lu";
        QTest::newRow("sc") << "原油"
                            << "sc";
    }
    void frontMonthBeforeDeliveryMonth()
    {
        QFETCH(QString, category);
        QFETCH(QString, product);
        QStringList consecutive;
        for (int m = 1; m <= 12; ++m)
            consecutive << product + QStringLiteral("27%1").arg(m, 2, 10, QLatin1Char('0'));
        QCOMPARE(cfg()->contractsOf(category).mid(0, 12), consecutive);
        // after the twelve consecutive months only quarter months follow
        const QStringList rest = cfg()->contractsOf(category).mid(12);
        // The last two digits are the month: 03, 06, 09 and 12 leave no remainder, while 04 leaves
        // 1. An empty rest passes.
        for (const QString& k : rest)
            QVERIFY2(k.rightRef(2).toInt() % 3 == 0, qPrintable(k));
    }

    void fileShape()
    {
        QFile file(kListPath);
        // Opened without the Text flag, so carriage returns reach the check below unchanged.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!bytes.contains('\r'));
        const QString text = QString::fromUtf8(bytes);
        // fromUtf8 puts U+FFFD in place of invalid bytes, which encodes back to different bytes.
        QCOMPARE(text.toUtf8(), bytes); // valid UTF-8 throughout
        // Dropping empty parts keeps the final newline from counting as a row with too few
        // columns.
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.first().startsWith(QStringLiteral("code,exchange,name,")));
        const int columns = lines.first().count(QLatin1Char(',')) + 1;
        QVERIFY(columns >= 14);
        // Commas are counted without regard to quotes, so no field may contain one.
        for (const QString& line : lines)
            QVERIFY2(line.count(QLatin1Char(',')) + 1 == columns, qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(ShippedContractsTest)
#include "tst_shippedContracts.moc"
