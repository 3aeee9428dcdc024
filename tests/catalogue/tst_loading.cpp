// Loading the contract list into the catalogue, its lookups and the small
// pieces of session state kept beside it.
#include "CatalogueTestSupport.h"

#include "catalogue/InstrumentConfig.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// The catalogue is one instance for the whole process, so what a test loads or stores stays there
// until it is reset.
InstrumentConfig* cfg()
{
    return InstrumentConfig::instance();
}
// The line of forty equals signs that opens and closes the load summary.
const QString kRule(40, QLatin1Char('='));
} // namespace

// Most tests write rows to a CSV file, load it into the shared catalogue and then check both the
// public lookups and the tables behind them. The later ones cover ticks, quotes, rates and order
// counts, which need no file.
class LoadingTest : public QObject {
    Q_OBJECT
private:
    // One folder serves the whole run, so files outlive the test that wrote them. Tests that need
    // two lists side by side pass different names to load().
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes the rows to a fresh file of this test and loads it.
    bool load(const QStringList& rows, const QString& name = QStringLiteral("list.csv"))
    {
        if (!writeCsv(path(name), rows))
            return false;
        return cfg()->loadFromCsv(path(name));
    }

private slots:
    // Runs before each test function and before each of its data rows, so no row sees contracts,
    // ticks, rates or counters left by another.
    void init()
    {
        QVERIFY(m_dir.isValid());
        cfg()->resetForTesting();
    }
    // Qt Test calls this after a failed check as well, since QVERIFY and QCOMPARE only return from
    // the test function.
    void cleanup() { cfg()->resetForTesting(); }

    void headerOnlyGivesEmptyCatalogueAndZeroSummary()
    {
        // Starts before the load, because the summary is written while loading.
        MessageCapture capture;
        QVERIFY(load({}));
        const auto t = cfg()->tables();
        QVERIFY(t->m_contractMultipliers.isEmpty());
        QVERIFY(t->m_categoryProducts.isEmpty());
        QVERIFY(t->m_contractNames.isEmpty());
        QVERIFY(cfg()->categories().isEmpty());
        const QStringList expected{kRule,
                                   QStringLiteral("InstrumentConfig loaded from CSV:"),
                                   QStringLiteral("  Categories: 0"),
                                   QStringLiteral("  Total contracts: 0"),
                                   QStringLiteral("  Chinese names: 0"),
                                   kRule};
        // Compares the whole list, so an extra message during the load fails the test just as a
        // missing one does.
        QCOMPARE(capture.messages(), expected);
    }

    void lineShapes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isContract");
        // This row is the base for the next three cases. The order of fields can be read off the
        // row with blanks below: code 0, exchange 1, name 2, product 4, multiplier 12 and tick 13,
        // counted from zero.
        const QString row = csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2510"),
                                   QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1"));
        QTest::newRow("14 fields") << row << true;
        // Cutting at the last comma drops the tick field. The line is then ignored whole: even its
        // exchange, which is still present, must not be found.
        QTest::newRow("13 fields") << row.left(row.lastIndexOf(QLatin1Char(','))) << false;
        QTest::newRow("more than 14 fields") << row + QStringLiteral(",extra,more") << true;
        QTest::newRow("blanks around fields")
            << QStringLiteral(" rb2510 , SHFE ,螺纹钢2510 ,f3, rb ,,,,,,,, 10 , 1 ") << true;
        QTest::newRow("empty code") << csvRow(QString(), QStringLiteral("SHFE"), QStringLiteral("x"),
                                              QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1"))
                                    << false;
        // A line without a product makes no contract, and with no earlier line for rb2510 its
        // exchange isn't kept either.
        QTest::newRow("empty product") << csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"),
                                                 QStringLiteral("螺纹钢2510"), QString(), QStringLiteral("10"),
                                                 QStringLiteral("1"))
                                       << false;
        QTest::newRow("only commas") << QStringLiteral(",,,,,,,,,,,,,") << false;
    }
    void lineShapes()
    {
        QFETCH(QString, line);
        QFETCH(bool, isContract);
        // An empty line and a line of blanks follow the tested one in each case; the size check at
        // the end shows that they add no contract.
        QVERIFY(load({line, QString(), QStringLiteral("   ")}));
        QCOMPARE(cfg()->contractMultiplier(QStringLiteral("rb2510")).has_value(), isContract);
        QCOMPARE(cfg()->exchangeOf(QStringLiteral("rb2510")), isContract ? QStringLiteral("SHFE") : QString());
        QCOMPARE(cfg()->categoryOf(QStringLiteral("rb2510")), isContract ? QStringLiteral("rb") : QString());
        QCOMPARE(cfg()->tables()->m_contractMultipliers.size(), isContract ? 1 : 0);
    }

    void emptyProductLineStillGivesExchangeAndName()
    {
        // The later line without a product overwrites exchange and name of the
        // contract that an earlier line made, and adds nothing else.
        QVERIFY(load({csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2510"),
                             QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1")),
                      csvRow(QStringLiteral("rb2510"), QStringLiteral("DCE"), QStringLiteral("改名2510"), QString(),
                             QStringLiteral("99"), QStringLiteral("9")),
                      csvRow(QStringLiteral("zz2510"), QStringLiteral("CZCE"), QStringLiteral("无品种"), QString(),
                             QStringLiteral("5"), QStringLiteral("1"))}));
        QCOMPARE(cfg()->exchangeOf(QStringLiteral("rb2510")), QStringLiteral("DCE"));
        QCOMPARE(cfg()->displayName(QStringLiteral("rb2510")), QStringLiteral("改名2510"));
        // The 99 and 9 of the second line are not taken over: multiplier and tick still come from
        // the line that had a product.
        QCOMPARE(cfg()->contractMultiplier(QStringLiteral("rb2510")), std::optional<int>(10));
        QCOMPARE(cfg()->contractTick(QStringLiteral("rb2510")), std::optional<double>(1.0));
        // zz2510 has no line with a product, so its exchange is not reported, although its line
        // names one.
        QCOMPARE(cfg()->exchangeOf(QStringLiteral("zz2510")), QString());
        QCOMPARE(cfg()->tables()->m_contractMultipliers.size(), 1);
    }

    void numbers_data()
    {
        // Each field falls back on its own, the multiplier to 10 and the tick to 0.01. So "5" with
        // "abc" gives 5 and 0.01, while "99999999999" with "1" gives 10 and 1.0.
        QTest::addColumn<QString>("multiplierField");
        QTest::addColumn<QString>("tickField");
        QTest::addColumn<int>("multiplier");
        QTest::addColumn<double>("tick");
        QTest::newRow("plain") << "300"
                               << "0.2" << 300 << 0.2;
        QTest::newRow("multiplier 10.5 is not an integer") << "10.5"
                                                           << "1" << 10 << 1.0;
        QTest::newRow("tick not a number") << "5"
                                           << "abc" << 5 << 0.01;
        QTest::newRow("both empty") << ""
                                    << "" << 10 << 0.01;
        QTest::newRow("integer tick") << "1"
                                      << "50" << 1 << 50.0;
        QTest::newRow("exponent tick") << "1000"
                                       << "2e-2" << 1000 << 0.02;
        // The value is above 2147483647, the largest 32-bit int, so the conversion fails and the
        // default is used instead of a wrapped number.
        QTest::newRow("multiplier too large for int") << "99999999999"
                                                      << "1" << 10 << 1.0;
        // A figure has to be above zero to count; zero and negative values are treated like a
        // missing field.
        QTest::newRow("zero multiplier and tick") << "0"
                                                  << "0" << 10 << 0.01;
        QTest::newRow("negative multiplier and tick") << "-5"
                                                      << "-0.5" << 10 << 0.01;
        QTest::newRow("tick not finite") << "5"
                                         << "inf" << 5 << 0.01;
        QTest::newRow("tick nan") << "5"
                                  << "nan" << 5 << 0.01;
    }
    void numbers()
    {
        QFETCH(QString, multiplierField);
        QFETCH(QString, tickField);
        QFETCH(int, multiplier);
        QFETCH(double, tick);
        // Both rows carry the same fields: xx9999 fills the product's figures and xx2601 the
        // contract's. One load thus checks the fallback in both places.
        QVERIFY(load({csvRow(QStringLiteral("xx9999"), QStringLiteral("SHFE"), QStringLiteral("测试主连"),
                             QStringLiteral("xx"), multiplierField, tickField),
                      csvRow(QStringLiteral("xx2601"), QStringLiteral("SHFE"), QStringLiteral("测试2601"),
                             QStringLiteral("xx"), multiplierField, tickField)}));
        QCOMPARE(cfg()->contractMultiplier(QStringLiteral("xx2601")), std::optional<int>(multiplier));
        // Optionals are compared with plain ==, without the tolerance QCOMPARE gives bare doubles.
        // That works because the text and the literal both become the nearest double to the same
        // number.
        QCOMPARE(cfg()->contractTick(QStringLiteral("xx2601")), std::optional<double>(tick));
        const auto t = cfg()->tables();
        QCOMPARE(t->m_productMultipliers.value(QStringLiteral("xx")), multiplier);
        QCOMPARE(t->m_productTicks.value(QStringLiteral("xx")), tick);
    }

    void volumeLimits_data()
    {
        QTest::addColumn<QString>("marketField"); // field 8: most lots of a market order
        QTest::addColumn<QString>("limitField");  // field 10: most lots of a limit order
        QTest::addColumn<int>("market");          // 0: no limit known
        QTest::addColumn<int>("limit");
        QTest::newRow("both given") << "30"
                                    << "500" << 30 << 500;
        QTest::newRow("only the limit order's") << ""
                                                << "20" << 0 << 20;
        // "1.5" is not cut down to 1: a field that is no whole number gives no limit.
        QTest::newRow("not numbers") << "many"
                                     << "1.5" << 0 << 0;
        // Zero must not come back as a limit of 0 lots; it reads as no limit known.
        QTest::newRow("zero and negative are no limits") << "0"
                                                         << "-5" << 0 << 0;
        QTest::newRow("blanks around") << " 10 "
                                       << " 200 " << 10 << 200;
    }
    void volumeLimits()
    {
        QFETCH(QString, marketField);
        QFETCH(QString, limitField);
        QFETCH(int, market);
        QFETCH(int, limit);
        // csvRow() takes no arguments for fields 8 and 10, so the finished row is split, patched
        // and joined again. This relies on no field containing a comma, which would shift the
        // indexes.
        const auto row = [&](const QString& code, const QString& name) {
            QStringList f = csvRow(code, QStringLiteral("SHFE"), name, QStringLiteral("xx"), QStringLiteral("10"),
                                   QStringLiteral("1"))
                                .split(QLatin1Char(','));
            f[8] = marketField;
            f[10] = limitField;
            return f.join(QLatin1Char(','));
        };
        QVERIFY(load({row(QStringLiteral("xx9999"), QStringLiteral("测试主连")),
                      row(QStringLiteral("xx2601"), QStringLiteral("测试2601"))}));
        // Turns the 0 of the data columns into an empty optional, the form in which the lookup
        // reports that no limit is known.
        const auto expected = [](int v) { return v > 0 ? std::optional<int>(v) : std::nullopt; };
        // The flag picks the kind of order: true reads the market order's limit from field 8,
        // false the limit order's from field 10. With "" and "20" the first is empty and the
        // second is 20, so neither stands in for the other.
        QCOMPARE(cfg()->maxOrderVolume(QStringLiteral("xx2601"), true), expected(market));
        QCOMPARE(cfg()->maxOrderVolume(QStringLiteral("xx2601"), false), expected(limit));
        // A main-contract row is no contract; an unknown contract has no limit.
        QCOMPARE(cfg()->maxOrderVolume(QStringLiteral("xx9999"), false), std::optional<int>());
        QCOMPARE(cfg()->maxOrderVolume(QStringLiteral("zz2601"), false), std::optional<int>());
    }

    void mainContractRowNamesProduct_data()
    {
        // A row counts as a main row by its code or by its name: rbZL is recognised by 主力连续 in the
        // name, rb999 with the plain name 螺纹钢 by its code. The category is what is left of the
        // name once such marks are removed.
        QTest::addColumn<QString>("mainCode");
        QTest::addColumn<QString>("mainName");
        QTest::addColumn<QString>("category");
        QTest::newRow("rb9999 螺纹钢主连") << "rb9999"
                                           << "螺纹钢主连"
                                           << "螺纹钢";
        QTest::newRow("主力连续 without 999 in code") << "rbZL"
                                                      << "螺纹钢主力连续"
                                                      << "螺纹钢";
        QTest::newRow("999 in code, plain name") << "rb999"
                                                 << "螺纹钢"
                                                 << "螺纹钢";
        QTest::newRow("9999 in the name removed") << "rb9999"
                                                  << "螺纹钢9999"
                                                  << "螺纹钢";
        // Taking 主连 out of this name leaves a blank behind 螺纹钢, so trimming the field as it is
        // read is not enough; the rest must be trimmed after the removal too.
        QTest::newRow("inner blank trimmed") << "rb9999"
                                             << " 螺纹钢 主连 "
                                             << "螺纹钢";
        // A category needs a name to be listed under, so when the removal leaves nothing the
        // product code steps in.
        QTest::newRow("nothing left gives product code") << "rb9999"
                                                         << "主连"
                                                         << "rb";
        QTest::newRow("code only") << "rb9999"
                                   << ""
                                   << "rb";
    }
    void mainContractRowNamesProduct()
    {
        QFETCH(QString, mainCode);
        QFETCH(QString, mainName);
        QFETCH(QString, category);
        // The two rows differ in their figures on purpose, 7 and 2 against 10 and 1, so the checks
        // below can tell which row fed which table.
        QVERIFY(load({csvRow(mainCode, QStringLiteral("SHFE"), mainName, QStringLiteral("rb"), QStringLiteral("7"),
                             QStringLiteral("2")),
                      csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"), QStringLiteral("rb2510"),
                             QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1"))}));
        QCOMPARE(cfg()->categories(), QStringList{category});
        QCOMPARE(cfg()->productOfCategory(category), QStringLiteral("rb"));
        QCOMPARE(cfg()->categoryOf(QStringLiteral("rb2510")), category);
        // the file's name has no Chinese character: category + the code after the product
        QCOMPARE(cfg()->displayName(QStringLiteral("rb2510")), category + QStringLiteral("2510"));
        // The main row shares the product code rb, yet it must not turn up among the contracts
        // offered for the category.
        QCOMPARE(cfg()->contractsOf(category), QStringList{QStringLiteral("rb2510")});
        // the main row is not a contract, but gives the product's own figures
        QCOMPARE(cfg()->exchangeOf(mainCode), QString());
        QCOMPARE(cfg()->categoryOf(mainCode), QString());
        QVERIFY(!cfg()->contractMultiplier(mainCode).has_value());
        const auto t = cfg()->tables();
        QCOMPARE(t->m_productMultipliers.value(QStringLiteral("rb")), 7);
        QCOMPARE(t->m_productTicks.value(QStringLiteral("rb")), 2.0);
        // The contract keeps its own 10; the product's 7 does not override it.
        QCOMPARE(cfg()->contractMultiplier(QStringLiteral("rb2510")), std::optional<int>(10));
        QCOMPARE(t->m_contractMultipliers.size(), 1);
    }

    void productWithoutMainRowUsesItsCode()
    {
        // Neither row is a main row, so nothing names the product. 原油2602 names only its own
        // contract, and the category stays "sc".
        QVERIFY(load({csvRow(QStringLiteral("sc2601"), QStringLiteral("INE"), QStringLiteral("sc2601"),
                             QStringLiteral("sc"), QStringLiteral("1000"), QStringLiteral("0.1")),
                      csvRow(QStringLiteral("sc2602"), QStringLiteral("INE"), QStringLiteral("原油2602"),
                             QStringLiteral("sc"), QStringLiteral("1000"), QStringLiteral("0.1"))}));
        QCOMPARE(cfg()->categories(), QStringList{QStringLiteral("sc")});
        QCOMPARE(cfg()->categoryOf(QStringLiteral("sc2601")), QStringLiteral("sc"));
        // The name has no Chinese character, so it is rebuilt from category and rest of code: "sc"
        // + "2601" gives the code again.
        QCOMPARE(cfg()->displayName(QStringLiteral("sc2601")), QStringLiteral("sc2601"));
        QCOMPARE(cfg()->displayName(QStringLiteral("sc2602")), QStringLiteral("原油2602"));
        const auto t = cfg()->tables();
        // Product figures come from a main row only. Without one they stay at the defaults 10 and
        // 0.01, although both contracts say 1000 and 0.1.
        QCOMPARE(t->m_productMultipliers.value(QStringLiteral("sc")), 10);
        QCOMPARE(t->m_productTicks.value(QStringLiteral("sc")), 0.01);
        QCOMPARE(cfg()->contractMultiplier(QStringLiteral("sc2601")), std::optional<int>(1000));
        QCOMPARE(cfg()->contractTick(QStringLiteral("sc2601")), std::optional<double>(0.1));
    }

    void namesFromChineseTextOrCategory_data()
    {
        // One character from U+4E00 to U+9FFF, both ends included, is enough to keep the file's
        // name. Otherwise the name is built from the category and the code after the product.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("Chinese name kept") << "螺纹2510合约"
                                           << "螺纹2510合约";
        QTest::newRow("Latin name replaced") << "RB2510"
                                             << "螺纹钢2510";
        QTest::newRow("empty name replaced") << ""
                                             << "螺纹钢2510";
        QTest::newRow("U+4E00 counts") << "rb一"
                                       << "rb一";
        // Built from its number, as the last code point of the range.
        QTest::newRow("U+9FFF counts") << QString(QStringLiteral("rb") + QChar(0x9FFF))
                                       << QString(QStringLiteral("rb") + QChar(0x9FFF));
        // ラ is U+30E9, below the range, so the name counts as having no Chinese text.
        QTest::newRow("kana outside the range") << "ラ2510"
                                                << "螺纹钢2510";
        // Full-width letters start at U+FF21, above the range, so they are treated like plain
        // Latin ones.
        QTest::newRow("full-width form outside the range") << "ｒｂ"
                                                           << "螺纹钢2510";
    }
    void namesFromChineseTextOrCategory()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, displayName);
        // The main row is needed here: it makes the category 螺纹钢, from which replaced names are
        // built. Without it the replacement would read rb2510.
        QVERIFY(load({csvRow(QStringLiteral("rb9999"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢主连"),
                             QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1")),
                      csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"), fileName, QStringLiteral("rb"),
                             QStringLiteral("10"), QStringLiteral("1"))}));
        QCOMPARE(cfg()->displayName(QStringLiteral("rb2510")), displayName);
    }

    void contractListedTwiceAppearsOnce()
    {
        QVERIFY(load({csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2510"),
                             QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1")),
                      csvRow(QStringLiteral("rb2601"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2601"),
                             QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1")),
                      csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2510"),
                             QStringLiteral("rb"), QStringLiteral("20"), QStringLiteral("2"))}));
        // With no main row the category is the product code. The contract keeps the place of its
        // first row, so rb2510 stays ahead of rb2601 although it is listed again after it.
        QCOMPARE(cfg()->contractsOf(QStringLiteral("rb")),
                 (QStringList{QStringLiteral("rb2510"), QStringLiteral("rb2601")}));
        QCOMPARE(cfg()->tables()->m_contractMultipliers.size(), 2);
        // the later row's figures win
        QCOMPARE(cfg()->contractMultiplier(QStringLiteral("rb2510")), std::optional<int>(20));
        QCOMPARE(cfg()->contractTick(QStringLiteral("rb2510")), std::optional<double>(2.0));
    }

    void categoryListKeepsFileOrderAndSharedNames()
    {
        // Two products with one display name share a category; the later
        // product (in code order) names it, their lists follow product order.
        QVERIFY(load({csvRow(QStringLiteral("pp2605"), QStringLiteral("DCE"), QStringLiteral("pp2605"),
                             QStringLiteral("pp"), QStringLiteral("5"), QStringLiteral("1")),
                      csvRow(QStringLiteral("pp2601"), QStringLiteral("DCE"), QStringLiteral("pp2601"),
                             QStringLiteral("pp"), QStringLiteral("5"), QStringLiteral("1")),
                      csvRow(QStringLiteral("pp9999"), QStringLiteral("DCE"), QStringLiteral("丙烯类主连"),
                             QStringLiteral("pp"), QStringLiteral("5"), QStringLiteral("1")),
                      csvRow(QStringLiteral("PL999"), QStringLiteral("CZCE"), QStringLiteral("丙烯类主连"),
                             QStringLiteral("PL"), QStringLiteral("20"), QStringLiteral("1")),
                      csvRow(QStringLiteral("PL701"), QStringLiteral("CZCE"), QStringLiteral("PL701"),
                             QStringLiteral("PL"), QStringLiteral("20"), QStringLiteral("1"))}));
        const QString category = QStringLiteral("丙烯类");
        QCOMPARE(cfg()->categories(), QStringList{category});
        // PL is handled first and pp then replaces it as the category's product. A shared category
        // thus answers with one product only; for a single contract productOf() is the exact
        // answer.
        QCOMPARE(cfg()->productOfCategory(category), QStringLiteral("pp")); // "PL" < "pp"
        // Products follow code order, but within a product the file order holds: pp2605 stays
        // before pp2601.
        QCOMPARE(cfg()->contractsOf(category),
                 (QStringList{QStringLiteral("PL701"), QStringLiteral("pp2605"), QStringLiteral("pp2601")}));
        // The Latin name is replaced by 丙烯类 and what follows "PL" in the code, "701".
        QCOMPARE(cfg()->displayName(QStringLiteral("PL701")), QStringLiteral("丙烯类701"));
        QCOMPARE(cfg()->productOf(QStringLiteral("PL701")), QStringLiteral("PL"));
        QCOMPARE(cfg()->categoryOf(QStringLiteral("pp2601")), category);
    }

    void reloadThatDropsAContract()
    {
        const QString keep = csvRow(QStringLiteral("rb2601"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2601"),
                                    QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1"));
        QVERIFY(load({keep, csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2510"),
                                   QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1"))},
                     QStringLiteral("first.csv")));
        // The rates go in between the two loads, for a contract that is in both lists. Their
        // absence at the end is then due to the reload and not to the contract being dropped.
        cfg()->addMarginRate(QStringLiteral("rb2601"), MarginRate{0.1, 0, 0.1, 0});
        cfg()->setCommissionRate(QStringLiteral("rb2601"), CommissionRate{0.0001, 0, 0, 0, 0, 0});

        QVERIFY(load({keep}, QStringLiteral("second.csv")));
        const QString dropped = QStringLiteral("rb2510");
        // Exchange and product of a dropped contract outlast the reload, while its category, name
        // and figures are rebuilt from the new file alone and are gone. Finding an exchange
        // therefore doesn't prove that a contract is in the current list.
        QCOMPARE(cfg()->exchangeOf(dropped), QStringLiteral("SHFE"));
        QCOMPARE(cfg()->productOf(dropped), QStringLiteral("rb"));
        QCOMPARE(cfg()->categoryOf(dropped), QString());
        // With no name on record the lookup gives back the code itself, not an empty text.
        QCOMPARE(cfg()->displayName(dropped), dropped);
        QVERIFY(!cfg()->contractMultiplier(dropped).has_value());
        QCOMPARE(cfg()->contractsOf(QStringLiteral("rb")), QStringList{QStringLiteral("rb2601")});
        // After the first load the contract's tick of 1 meant 0 decimals, so the 2 shows that the
        // old tick is really gone.
        QCOMPARE(cfg()->priceDecimals(dropped), 2); // unknown again
        // every rebuild starts from empty rate caches
        QVERIFY(!cfg()->marginRate(QStringLiteral("rb2601")).has_value());
        QVERIFY(!cfg()->commissionRate(QStringLiteral("rb2601")).has_value());
    }

    void reloadOverwritesExchangeOfListedContract()
    {
        QVERIFY(load({csvRow(QStringLiteral("ab2601"), QStringLiteral("SHFE"), QString(), QStringLiteral("ab"),
                             QStringLiteral("10"), QStringLiteral("1"))},
                     QStringLiteral("first.csv")));
        QVERIFY(load({csvRow(QStringLiteral("ab2601"), QStringLiteral("INE"), QString(), QStringLiteral("abc"),
                             QStringLiteral("10"), QStringLiteral("1"))},
                     QStringLiteral("second.csv")));
        // Kept entries are no obstacle to new ones: where the second file lists the contract
        // again, its exchange and product replace those of the first.
        QCOMPARE(cfg()->exchangeOf(QStringLiteral("ab2601")), QStringLiteral("INE"));
        QCOMPARE(cfg()->productOf(QStringLiteral("ab2601")), QStringLiteral("abc"));
        // The part after the product is cut by length, not by matching text. The product is now
        // "abc", so three characters go from "ab2601" and "601" is left, giving "abc601".
        QCOMPARE(cfg()->displayName(QStringLiteral("ab2601")), QStringLiteral("abc601"));
    }

    void unreadableFileLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("badPath");
        QTest::newRow("missing file") << "missing.csv";
        QTest::newRow("a folder") << "folder.csv";
#ifndef Q_OS_WIN
        // Neither may hang the trade thread or exhaust the memory.
        QTest::newRow("a FIFO") << "fifo.csv";
        QTest::newRow("a link to /dev/zero") << "zero.csv";
#endif
        QTest::newRow("larger than 64 MB") << "huge.csv";
    }
    void unreadableFileLeavesEverythingAsItWas()
    {
        QFETCH(QString, badPath);
        // mkpath() also succeeds when the folder is already there, which matters because the
        // temporary folder is shared by the data rows.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.csv")));
        // mkfifo() and link() fail when the name is taken, so it is freed first. The folder is
        // spared because it is itself the bad path of its case.
        if (badPath != QLatin1String("folder.csv"))
            QFile::remove(path(badPath));
#ifndef Q_OS_WIN
        // Opening a FIFO for reading normally blocks until something opens it for writing, and
        // nothing does here. A load that simply opened the path would never return.
        if (badPath == QLatin1String("fifo.csv"))
            QCOMPARE(::mkfifo(QFile::encodeName(path(badPath)).constData(), 0600), 0);
        // Reading /dev/zero never reaches an end, so a loader that reads until the file is
        // finished would keep filling memory.
        if (badPath == QLatin1String("zero.csv"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(badPath)));
#endif
        if (badPath == QLatin1String("huge.csv")) {
            QFile huge(path(badPath));
            // Sparse: the size without the disk.
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize((qint64(64) << 20) + 1));
        }
        // A good list goes in first, under its own file name, so there is something that the
        // failing load could damage.
        QVERIFY(load({csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2510"),
                             QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1"))}));
        cfg()->addMarginRate(QStringLiteral("rb2510"), MarginRate{0.1, 0, 0.1, 0});
        const auto before = cfg()->tables();

        // Starts after the good load, so its summary is not among the captured lines.
        MessageCapture capture;
        const QString full = path(badPath);
        QVERIFY(!cfg()->loadFromCsv(full));
        QCOMPARE(cfg()->tables(), before); // the very same published set
        QCOMPARE(cfg()->displayName(QStringLiteral("rb2510")), QStringLiteral("螺纹钢2510"));
        // A successful load empties the rate caches; a failed one has to leave them alone.
        QVERIFY(cfg()->marginRate(QStringLiteral("rb2510")).has_value());
        const QStringList lines = capture.messages();
        // The failure is reported in two lines, both ending in the full path. They must match
        // letter for letter, but other messages may stand beside them. On a mismatch the captured
        // lines are printed.
        QVERIFY2(lines.contains(QStringLiteral("Failed to open CSV file: ") + full), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains(QStringLiteral("[ERROR] Pannel failed to open CSV file: ") + full),
                 qPrintable(lines.join('\n')));
    }

    void firstFailedLoadLeavesCatalogueEmpty()
    {
        MessageCapture capture;
        // Unlike the test above, no good list was loaded before, so the lookups have to cope with
        // a catalogue that was never filled.
        QVERIFY(!cfg()->loadFromCsv(path(QStringLiteral("nothing-here.csv"))));
        QVERIFY(cfg()->categories().isEmpty());
        QCOMPARE(cfg()->exchangeOf(QStringLiteral("rb2510")), QString());
    }

    void windowsLineEndingsAndByteOrderMark()
    {
        QFile file(path(QStringLiteral("crlf.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString row = csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2510"),
                                   QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1"));
        // The bytes are written by hand to control the line ends. The tick is the last field, so a
        // carriage return left on the line would end up there. The hex escape ends at the "h" of
        // "header" because that is no hex digit; a word starting with a to f would be swallowed by
        // it.
        file.write("\xEF\xBB\xBFheader\r\n" + row.toUtf8() + "\r\n");
        file.close();
        QVERIFY(cfg()->loadFromCsv(file.fileName()));
        QCOMPARE(cfg()->contractTick(QStringLiteral("rb2510")), std::optional<double>(1.0));
        QCOMPARE(cfg()->displayName(QStringLiteral("rb2510")), QStringLiteral("螺纹钢2510"));
    }

    void firstLineIsAlwaysTheHeader()
    {
        QFile file(path(QStringLiteral("noheader.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The only line is a well-formed contract row, and the load still succeeds with no
        // contract. The first line is skipped without looking at its content, so a list without a
        // header loses its first row.
        file.write(csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢2510"),
                          QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1"))
                       .toUtf8());
        file.close();
        QVERIFY(cfg()->loadFromCsv(file.fileName()));
        QVERIFY(!cfg()->contractMultiplier(QStringLiteral("rb2510")).has_value());
    }

    void summaryShowsFifteenCategoriesThreeContractsEach()
    {
        QStringList rows;
        // Sixteen products with four contracts each go one past both limits of the summary,
        // fifteen categories and three contracts per category.
        for (int p = 0; p < 16; ++p) {
            // The letter runs from 'a' to 'p', giving products "pa" to "pp" and categories 品a to
            // 品p.
            const QString product = QStringLiteral("p%1").arg(QChar('a' + p));
            rows << csvRow(product + QStringLiteral("9999"), QStringLiteral("DCE"),
                           QStringLiteral("品%1主连").arg(QChar('a' + p)), product, QStringLiteral("5"),
                           QStringLiteral("0.5"));
            for (int k = 1; k <= 4; ++k)
                rows << csvRow(product + QStringLiteral("260%1").arg(k), QStringLiteral("DCE"), QString(), product,
                               QStringLiteral("5"), QStringLiteral("0.5"));
        }
        MessageCapture capture;
        QVERIFY(load(rows));
        const QStringList lines = capture.messages();
        // Five opening lines, then for each of 15 categories one heading and three contracts, then
        // the closing rule: 5 + 60 + 1 = 66.
        QCOMPARE(lines.size(), 5 + 15 * 4 + 1);
        QCOMPARE(lines.at(2), QStringLiteral("  Categories: 16"));
        // The totals count everything loaded, not just what is shown: 16 * 4 = 64, with the 16
        // main rows left out.
        QCOMPARE(lines.at(3), QStringLiteral("  Total contracts: 64"));
        // The contract rows have empty names, so all 64 names were built from the categories and
        // are counted as well.
        QCOMPARE(lines.at(4), QStringLiteral("  Chinese names: 64"));
        QCOMPARE(lines.at(5), QStringLiteral("  Category: 品a -> pa Contracts: 4"));
        QCOMPARE(lines.at(6), QStringLiteral("      pa2601 mult: 5 tick: 0.5 name: 品a2601"));
        QCOMPARE(lines.at(8), QStringLiteral("      pa2603 mult: 5 tick: 0.5 name: 品a2603"));
        // Index 9 is already the next category: the heading of 品a is at 5 and its contracts at 6
        // to 8, so pa2604 gets no line.
        QCOMPARE(lines.at(9), QStringLiteral("  Category: 品b -> pb Contracts: 4"));
        // The fifteenth letter is 'o', so the last contract shown, just before the closing rule,
        // is the third one of 品o.
        QCOMPARE(lines.at(lines.size() - 2), QStringLiteral("      po2603 mult: 5 tick: 0.5 name: 品o2603"));
        QCOMPARE(lines.last(), kRule);
        QVERIFY(!lines.join('\n').contains(QStringLiteral("品p")));
    }

    void clearCatalogueKeepsExchangesAndProducts()
    {
        QVERIFY(load({csvRow(QStringLiteral("rb9999"), QStringLiteral("SHFE"), QStringLiteral("螺纹钢主连"),
                             QStringLiteral("rb"), QStringLiteral("10"), QStringLiteral("1")),
                      csvRow(QStringLiteral("rb2510"), QStringLiteral("SHFE"), QString(), QStringLiteral("rb"),
                             QStringLiteral("10"), QStringLiteral("1"))}));
        // Default rates are enough, because the checks below ask only whether an entry exists, not
        // what it holds.
        cfg()->addMarginRate(QStringLiteral("rb2510"), MarginRate{});
        cfg()->setCommissionRate(QStringLiteral("rb2510"), CommissionRate{});
        cfg()->clearCatalogue();
        const auto t = cfg()->tables();
        QVERIFY(t->m_contractMultipliers.isEmpty() && t->m_contractTicks.isEmpty());
        QVERIFY(t->m_productMultipliers.isEmpty() && t->m_productTicks.isEmpty());
        QVERIFY(t->m_categoryProducts.isEmpty() && t->m_categoryContracts.isEmpty());
        QVERIFY(t->m_contractCategories.isEmpty() && t->m_contractNames.isEmpty());
        // Exchange and product stay known after clearing, just as they do for a contract that a
        // reload drops.
        QCOMPARE(cfg()->exchangeOf(QStringLiteral("rb2510")), QStringLiteral("SHFE"));
        QCOMPARE(cfg()->productOf(QStringLiteral("rb2510")), QStringLiteral("rb"));
        QVERIFY(!cfg()->marginRate(QStringLiteral("rb2510")).has_value());
        QVERIFY(!cfg()->commissionRate(QStringLiteral("rb2510")).has_value());
    }

    void priceDecimals_data()
    {
        // Decimals follow the value of the tick, not its spelling: "0.10000" needs one place, like
        // "0.1". Ticks of 1 and above in these rows need none, and 50 does not lead to a negative
        // count.
        QTest::addColumn<QString>("tick");
        QTest::addColumn<int>("decimals");
        QTest::newRow("0.5") << "0.5" << 1;
        QTest::newRow("0.2") << "0.2" << 1;
        QTest::newRow("0.01") << "0.01" << 2;
        QTest::newRow("0.02") << "0.02" << 2;
        QTest::newRow("0.002") << "0.002" << 3;
        QTest::newRow("0.0001") << "0.0001" << 4;
        QTest::newRow("0.1 written as 0.10000") << "0.10000" << 1;
        QTest::newRow("1") << "1" << 0;
        QTest::newRow("5") << "5" << 0;
        QTest::newRow("50") << "50" << 0;
        QTest::newRow("bad tick falls back to 0.01") << "x" << 2;
    }
    void priceDecimals()
    {
        QFETCH(QString, tick);
        QFETCH(int, decimals);
        // There is no main row, so the product's tick is the default 0.01. A tick of "0.5" must
        // give 1, which shows that the contract's own tick is used; the product's would give 2.
        QVERIFY(load({csvRow(QStringLiteral("ab2601"), QStringLiteral("DCE"), QString(), QStringLiteral("ab"),
                             QStringLiteral("10"), tick)}));
        QCOMPARE(cfg()->priceDecimals(QStringLiteral("ab2601")), decimals);
    }
    void priceDecimalsOfUnknownContract()
    {
        // An unknown contract gets the same 2 decimals as the default tick of 0.01.
        QCOMPARE(cfg()->priceDecimals(QStringLiteral("zz9999")), 2);
    }

    void latestTicks()
    {
        cfg()->storeTick({{QStringLiteral("contract"), QStringLiteral("rb2510")},
                          {QStringLiteral("lastPrice"), QStringLiteral("3500")}});
        // A record with an empty contract and one without the field are both ignored. If either
        // were filed under the empty code, the lookup for QString() below would find it.
        cfg()->storeTick({{QStringLiteral("contract"), QString()}, {QStringLiteral("lastPrice"), QStringLiteral("1")}});
        cfg()->storeTick({{QStringLiteral("lastPrice"), QStringLiteral("2")}});
        QCOMPARE(cfg()->latestTick(QStringLiteral("rb2510")).value(QStringLiteral("lastPrice")),
                 QStringLiteral("3500"));
        QVERIFY(cfg()->latestTick(QString()).isEmpty());
        cfg()->storeTick({{QStringLiteral("contract"), QStringLiteral("rb2510")},
                          {QStringLiteral("lastPrice"), QStringLiteral("3501")}});
        const MarketRecord latest = cfg()->latestTick(QStringLiteral("rb2510"));
        QCOMPARE(latest.size(), 2);
        QCOMPARE(latest.value(QStringLiteral("lastPrice")), QStringLiteral("3501"));
        QVERIFY(cfg()->latestTick(QStringLiteral("rb2601")).isEmpty());
    }

    void latestQuotes()
    {
        // The worker's quotes are kept as they are; their record is made on request.
        auto quote = std::make_shared<MarketQuote>();
        // Only a few fields are set; the rest keep their defaults and still appear in the record
        // made from the quote.
        quote->contract = QStringLiteral("rb2510");
        quote->decimals = 0;
        quote->lastPrice = 3502;
        quote->tradeTime = QStringLiteral("09:30:01.005");
        const MarketQuotePtr stored = quote;
        cfg()->storeQuote(stored);
        // Compares pointers, so the catalogue must hand back the very object it was given and not
        // an equal copy.
        QCOMPARE(cfg()->latestQuote(QStringLiteral("rb2510")), stored);
        const MarketRecord latest = cfg()->latestTick(QStringLiteral("rb2510"));
        QCOMPARE(latest, stored->toRecord());
        // With decimals set to 0 the price 3502 is written without a decimal point.
        QCOMPARE(latest.value(QStringLiteral("lastPrice")), QStringLiteral("3502"));
        QCOMPARE(latest.value(QStringLiteral("tradeTime")), QStringLiteral("09:30:01.005"));
        // A record made from a quote has every field of the quote, while the hand-made ones in
        // these tests have two. The size therefore tells further down which of the two is stored.
        QCOMPARE(latest.size(), int(MarketQuote::FieldCount));
        // A quote without a contract files nothing.
        cfg()->storeQuote(std::make_shared<MarketQuote>());
        // A null pointer is accepted and ignored, so callers needn't test for it first.
        cfg()->storeQuote(nullptr);
        QVERIFY(cfg()->latestTick(QString()).isEmpty());
        QVERIFY(!cfg()->latestQuote(QString()));
        // Whichever came last is the latest: a record replaces the quote and a quote the record.
        cfg()->storeTick({{QStringLiteral("contract"), QStringLiteral("rb2510")},
                          {QStringLiteral("lastPrice"), QStringLiteral("3503")}});
        // The record has no quote object behind it, so latestQuote() is null here although
        // latestTick() has an answer. Null does not mean that nothing arrived for the contract.
        QVERIFY(!cfg()->latestQuote(QStringLiteral("rb2510")));
        QCOMPARE(cfg()->latestTick(QStringLiteral("rb2510")).size(), 2);
        cfg()->storeQuote(stored);
        QCOMPARE(cfg()->latestTick(QStringLiteral("rb2510")).value(QStringLiteral("lastPrice")),
                 QStringLiteral("3502"));
        QVERIFY(!cfg()->latestQuote(QStringLiteral("rb2601")));
    }

    void rateCaches()
    {
        // The two caches differ in how they treat a second entry. For margins the first one stays
        // and the second call returns false; for commissions the last one wins.
        QVERIFY(cfg()->addMarginRate(QStringLiteral("rb2510"), MarginRate{0.1, 1, 0.2, 2}));
        QVERIFY(!cfg()->addMarginRate(QStringLiteral("rb2510"), MarginRate{0.9, 9, 0.9, 9}));
        // The third figure of the first entry; had the refused one been stored, this would be 0.9.
        QCOMPARE(cfg()->marginRate(QStringLiteral("rb2510"))->shortByMoney, 0.2);
        cfg()->setCommissionRate(QStringLiteral("rb2510"), CommissionRate{1, 2, 3, 4, 5, 6});
        cfg()->setCommissionRate(QStringLiteral("rb2510"), CommissionRate{6, 5, 4, 3, 2, 1});
        // The first figure of the second entry; the earlier entry would give 1.
        QCOMPARE(cfg()->commissionRate(QStringLiteral("rb2510"))->openByMoney, 6.0);
        QVERIFY(!cfg()->commissionRate(QStringLiteral("rb2601")).has_value());
    }

    void orderCounting()
    {
        cfg()->countOrderCallback(QString(), QStringLiteral("a")); // no order number yet: no order
        // Orders are counted once per number, so the second report for 100 adds nothing, while 101
        // makes the count 2. Status "5" counts a cancel: one for 100 and one for 102, which makes
        // 2 cancels.
        cfg()->countOrderCallback(QStringLiteral("100"), QStringLiteral("3"));
        cfg()->countOrderCallback(QStringLiteral("100"), QStringLiteral("1"));
        cfg()->countOrderCallback(QStringLiteral("101"), QStringLiteral("a"));
        cfg()->countOrderCallback(QStringLiteral("100"), QStringLiteral("5"));
        cfg()->countOrderCallback(QStringLiteral("102"), QStringLiteral("5"));
        QCOMPARE(cfg()->orderCount(), 2);
        QCOMPARE(cfg()->cancelCount(), 2);
        QVERIFY(!cfg()->isOrderCounted(QStringLiteral("102"))); // a first report as cancelled counts no order
        QVERIFY(!cfg()->isOrderCounted(QString()));
        // The reset has to forget the numbers already seen as well as the totals. Otherwise 100
        // would still pass for a known order, and the report after the reset would leave the count
        // at 0 instead of 1.
        cfg()->resetSessionCounters();
        QCOMPARE(cfg()->orderCount(), 0);
        QCOMPARE(cfg()->cancelCount(), 0);
        QVERIFY(!cfg()->isOrderCounted(QStringLiteral("100")));
        cfg()->countOrderCallback(QStringLiteral("100"), QStringLiteral("3"));
        QCOMPARE(cfg()->orderCount(), 1);
    }
};

QTEST_GUILESS_MAIN(LoadingTest)
#include "tst_loading.moc"
