// Chinese names of exchanges, directions and contracts, and the price text.
#include "CatalogueTestSupport.h"

#include "catalogue/DisplayNames.h"
#include "catalogue/InstrumentConfig.h"
#include "catalogue/PriceFormat.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Checks the functions that turn exchange codes, direction codes, contract codes and prices into
// the text shown to users. Each table-driven test has a function ending in _data that fills named
// rows, and Qt runs the function of the same name once per row. The exchange-by-contract and price
// tests first load a small CSV into the InstrumentConfig singleton, while the others run against
// an empty catalogue. Since that singleton outlives a test, it is reset before and after each run,
// so no row sees what another has loaded.
QString fromUcs4(std::initializer_list<char32_t> codePoints)
{
    QString s;
    // A code point above U+FFFF becomes two UTF-16 units here, so the string can be longer than
    // the list. U+1F600, for example, gives a string of size 2, which the digit index tests rely
    // on.
    for (char32_t c : codePoints)
        s += QString::fromUcs4(&c, 1);
    return s;
}
} // namespace

// The slots often carry the name of the free function they check. Inside the class that name finds
// the slot, which takes no arguments, so the calls need the leading :: to reach the function under
// test.
class DisplayNamesTest : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object and removes its folder when destroyed, so the CSV written
    // for one row is still there for the next and is simply written again.
    QTemporaryDir m_dir;

    // Called from the test bodies and not from init(), because the tests of plain table lookups
    // are meant to give their results with no contract list loaded.
    void loadCatalogue()
    {
        const QString file = m_dir.filePath(QStringLiteral("list.csv"));
        // The arguments are code, exchange, name, product, multiplier and tick. The ticks differ
        // so that the price rows cover zero to four decimals. LME is an exchange without a Chinese
        // name, and yy2601 has no exchange at all; both are needed by the exchange name rows.
        QVERIFY(writeCsv(file, {
                                   csvRow("rb2510", "SHFE", "螺纹钢2510", "rb", "10", "1"),
                                   csvRow("au2602", "SHFE", "黄金2602", "au", "1000", "0.02"),
                                   csvRow("i2601", "DCE", "铁矿石2601", "i", "100", "0.5"),
                                   csvRow("IF2601", "CFFEX", "沪深300股指2601", "IF", "300", "0.2"),
                                   csvRow("sc2602", "INE", "原油2602", "sc", "1000", "0.1"),
                                   csvRow("lc2601", "GFEX", "碳酸锂2601", "lc", "1", "50"),
                                   csvRow("TS2603", "CFFEX", "2年期国债2603", "TS", "20000", "0.002"),
                                   csvRow("xx2601", "LME", "外盘2601", "xx", "25", "0.0001"),
                                   csvRow("yy2601", "", "无交易所2601", "yy", "1", "1"),
                               }));
        QVERIFY(InstrumentConfig::instance()->loadFromCsv(file));
    }

private slots:
    // Qt calls this before each data row as well as before each plain test, so a row that needs
    // the catalogue has to load it again.
    void init()
    {
        QVERIFY(m_dir.isValid());
        InstrumentConfig::instance()->resetForTesting();
    }
    // Runs after a failed row too, so a failure cannot leave its contracts in the singleton.
    void cleanup() { InstrumentConfig::instance()->resetForTesting(); }

    // The codes that mean buy are matched exactly: 0, 2, Buy, 买 and 多. The other rows expect sell,
    // including the empty text, other letter cases, a code with a leading blank and the unknown
    // code 4. Sell is therefore the fallback and not a sign that the code was recognised.
    void directionText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        const QString buy = QStringLiteral("买");
        const QString sell = QStringLiteral("卖");
        QTest::newRow("0") << "0" << buy;
        QTest::newRow("1") << "1" << sell;
        QTest::newRow("2") << "2" << buy;
        QTest::newRow("3") << "3" << sell;
        QTest::newRow("Buy") << "Buy" << buy;
        QTest::newRow("buy is not Buy") << "buy" << sell;
        QTest::newRow("BUY is not Buy") << "BUY" << sell;
        QTest::newRow("Sell") << "Sell" << sell;
        QTest::newRow("买") << "买" << buy;
        QTest::newRow("卖") << "卖" << sell;
        QTest::newRow("多") << "多" << buy;
        QTest::newRow("空") << "空" << sell;
        QTest::newRow("empty") << "" << sell;
        QTest::newRow("0 with a blank") << " 0" << sell;
        QTest::newRow("4") << "4" << sell;
    }
    void directionText()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(::directionText(code), text);
    }

    // The six known codes map to Chinese names, and a text that is not one of these codes comes
    // back unchanged. The match is case-sensitive, so shfe stays shfe.
    void exchangeNameOfCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("SHFE") << "SHFE"
                              << "上期所";
        QTest::newRow("DCE") << "DCE"
                             << "大商所";
        QTest::newRow("CZCE") << "CZCE"
                              << "郑商所";
        QTest::newRow("CFFEX") << "CFFEX"
                               << "中金所";
        QTest::newRow("INE") << "INE"
                             << "上期能源";
        QTest::newRow("GFEX") << "GFEX"
                              << "广期所";
        // A name that is already Chinese must survive the call, so callers may pass either form
        // and may convert twice without harm.
        for (const char* name : {"上期所", "大商所", "郑商所", "中金所", "上期能源", "广期所"})
            QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(name);
        QTest::newRow("lower case shfe unchanged") << "shfe"
                                                   << "shfe";
        QTest::newRow("unknown code unchanged") << "NYMEX"
                                                << "NYMEX";
        QTest::newRow("empty") << ""
                               << "";
    }
    void exchangeNameOfCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(::exchangeNameOfCode(code), name);
    }

    // Two steps are tested together: the contract gives its exchange code, and the code gives the
    // name. rb2510 leads to SHFE and then 上期所. With xx2601 the second step finds nothing and LME
    // is shown as it is, while an unknown contract fails at the first step and gives an empty
    // text.
    void exchangeDisplayName_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("name");
        QTest::newRow("SHFE contract") << "rb2510"
                                       << "上期所";
        QTest::newRow("GFEX contract") << "lc2601"
                                       << "广期所";
        QTest::newRow("exchange the table lacks") << "xx2601"
                                                  << "LME";
        QTest::newRow("contract without exchange") << "yy2601"
                                                   << "";
        QTest::newRow("unknown contract") << "zz2601"
                                          << "";
        QTest::newRow("case of the code matters") << "RB2510"
                                                  << "";
    }
    void exchangeDisplayName()
    {
        QFETCH(QString, contract);
        QFETCH(QString, name);
        loadCatalogue();
        QCOMPARE(::exchangeDisplayName(contract), name);
        // The free function and the catalogue's own method must agree, so a change to one of them
        // has to be made for both.
        QCOMPARE(InstrumentConfig::instance()->exchangeDisplayName(contract), name);
    }

    // The code is split at its first decimal digit. The part before it is looked up as the
    // product, and the rest is appended to the name found. SR601 splits at index 2 into SR and
    // 601, which gives 白糖 and 白糖601. A product missing from the table stands for itself.
    void productAndContractNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("contract");
        QTest::newRow("ag2512") << "ag2512"
                                << "白银"
                                << "白银2512";
        QTest::newRow("rb2510") << "rb2510"
                                << "螺纹钢"
                                << "螺纹钢2510";
        QTest::newRow("SR601") << "SR601"
                               << "白糖"
                               << "白糖601";
        QTest::newRow("IF without digits") << "IF"
                                           << "沪深300"
                                           << "沪深300";
        // Keys are case-sensitive and this one exists in upper case, so pp falls through to its
        // own text while PP2601 below is translated.
        QTest::newRow("pp2601 has no lower-case key") << "pp2601"
                                                      << "pp"
                                                      << "pp2601";
        QTest::newRow("PP2601") << "PP2601"
                                << "聚丙烯"
                                << "聚丙烯2601";
        QTest::newRow("V and PVC") << "V2605"
                                   << "聚氯乙烯"
                                   << "聚氯乙烯2605";
        QTest::newRow("PVC2605") << "PVC2605"
                                 << "聚氯乙烯"
                                 << "聚氯乙烯2605";
        QTest::newRow("one-letter i") << "i2601"
                                      << "铁矿石"
                                      << "铁矿石2601";
        QTest::newRow("T is not TF") << "T2603"
                                     << "10年期国债"
                                     << "10年期国债2603";
        QTest::newRow("TF2603") << "TF2603"
                                << "5年期国债"
                                << "5年期国债2603";
        QTest::newRow("TA keeps its Latin name") << "TA601"
                                                 << "PTA"
                                                 << "PTA601";
        // With the digit at index 0 the product part is empty, and the contract name is then the
        // whole code.
        QTest::newRow("starts with a digit") << "2601"
                                             << ""
                                             << "2601";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("unknown without digits") << "xyz"
                                                << "xyz"
                                                << "xyz";
        QTest::newRow("split at the first digit only") << "rb25a10"
                                                       << "螺纹钢"
                                                       << "螺纹钢25a10";
        // Decimal digits of other scripts split the code as well, and they are appended as
        // written, without conversion to ASCII.
        QTest::newRow("full-width digits") << "rb２５１０"
                                           << "螺纹钢"
                                           << "螺纹钢２５１０";
        QTest::newRow("Arabic-Indic digits") << "rb٢٥١٠"
                                             << "螺纹钢"
                                             << "螺纹钢٢٥١٠";
        const QString boldDigits = fromUcs4({U'\U0001D7D0', U'\U0001D7D3'}); // mathematical bold 2, 5
        // The outer QString keeps the streamed type equal to the column type even where + yields a
        // string builder. The split must fall before the first surrogate, or half a character
        // would end up in the product key.
        QTest::newRow("digits outside the basic plane")
            << QString(QStringLiteral("rb") + boldDigits) << "螺纹钢" << QString(QStringLiteral("螺纹钢") + boldDigits);
        // Superscripts and Roman numerals are number characters but not decimal digits in Unicode.
        // No split happens, the whole text is the key, and being unknown it comes back unchanged.
        QTest::newRow("superscripts are not decimal digits") << "rb²⁵"
                                                             << "rb²⁵"
                                                             << "rb²⁵";
        QTest::newRow("Roman numeral is not a decimal digit") << "rbⅫ"
                                                              << "rbⅫ"
                                                              << "rbⅫ";
    }
    void productAndContractNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, product);
        QFETCH(QString, contract);
        QCOMPARE(productChineseName(code), product);
        QCOMPARE(contractDisplayName(code), contract);
    }

    void everyProductOfTheTable()
    {
        // The 62 keys, each spelled as the exchanges list them in this table.
        const QStringList keys{"rb", "hc", "i",  "jm",  "j",  "sm", "sf",  "m",  "rm", "y",  "oi", "p",  "a",
                               "b",  "c",  "cs", "jd",  "lh", "ap", "pk",  "SR", "CF", "CY", "TA", "MA", "FG",
                               "SA", "UR", "PF", "EG",  "EB", "PP", "PVC", "V",  "L",  "sc", "fu", "lu", "bu",
                               "ru", "nr", "br", "lpg", "pg", "cu", "al",  "zn", "pb", "ni", "sn", "ao", "bc",
                               "au", "ag", "IF", "IC",  "IM", "IH", "T",   "TF", "TS", "TL"};
        QCOMPARE(keys.size(), 62);
        QSet<QString> names;
        for (const QString& key : keys) {
            const QString name = productChineseName(key + QStringLiteral("2601"));
            // An unknown product comes back as its own code, so a name that differs from the key
            // proves that the key is in the table. This would not work for a product whose name
            // equals its code.
            QVERIFY2(name != key, qPrintable(key));
            // The set drops repeated names, so its size shows whether two products were given the
            // same name by mistake: 62 keys less the two intended pairs leave 60.
            names.insert(name);
        }
        QCOMPARE(names.size(), 60); // PVC/V and lpg/pg share a name
        // EG and L are keys in upper case only, so their lower-case forms are not translated.
        QCOMPARE(productChineseName(QStringLiteral("eg2601")), QStringLiteral("eg"));
        QCOMPARE(productChineseName(QStringLiteral("l2601")), QStringLiteral("l"));
    }

    // The index counts UTF-16 units, not characters, so that it can be used directly to cut a
    // QString. No digit gives -1.
    void firstDecimalDigitIndex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("rb2510") << "rb2510" << 2;
        QTest::newRow("no digit") << "IF" << -1;
        QTest::newRow("leading digit") << "2510" << 0;
        QTest::newRow("after a surrogate pair") << QString(fromUcs4({U'\U0001F600'}) + QStringLiteral("7")) << 2;
        // For a digit made of two units the index is that of the first one, here 1, right after
        // the letter.
        QTest::newRow("digit outside the basic plane") << QString(QStringLiteral("a") + fromUcs4({U'\U0001D7CE'})) << 1;
        // A high surrogate without its partner counts as one ordinary unit. The scan must not
        // swallow the following 1 as its second half, so the digit is found at index 1.
        QTest::newRow("lone high surrogate then digit") << QString(QChar(0xD835) + QStringLiteral("1")) << 1;
    }
    void firstDecimalDigitIndex()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(::firstDecimalDigitIndex(text), index);
    }

    // The contract's tick decides the number of decimals: 0.02 gives two, 50 gives none. The value
    // is rounded to that many, so 3500.6 with tick 1 becomes 3501. Trailing zeros are kept, as
    // 0.00 shows, and no group separators appear.
    void priceText_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("tick 1") << "rb2510" << 3500.0 << "3500";
        QTest::newRow("tick 1 rounds") << "rb2510" << 3500.6 << "3501";
        QTest::newRow("tick 0.02") << "au2602" << 512.34 << "512.34";
        QTest::newRow("tick 0.5") << "i2601" << 812.5 << "812.5";
        QTest::newRow("tick 0.2") << "IF2601" << 3912.4 << "3912.4";
        QTest::newRow("tick 0.1") << "sc2602" << 512.3 << "512.3";
        QTest::newRow("tick 50") << "lc2601" << 75050.0 << "75050";
        QTest::newRow("tick 0.002") << "TS2603" << 102.402 << "102.402";
        QTest::newRow("tick 0.0001") << "xx2601" << 1.23456 << "1.2346";
        QTest::newRow("unknown contract: 2 decimals") << "zz2601" << 12345.678 << "12345.68";
        QTest::newRow("no group separators") << "i2601" << 1234567.5 << "1234567.5";
        QTest::newRow("negative") << "zz2601" << -1234.5 << "-1234.50";
        QTest::newRow("zero") << "au2602" << 0.0 << "0.00";
    }
    void priceText()
    {
        QFETCH(QString, contract);
        QFETCH(double, price);
        QFETCH(QString, text);
        loadCatalogue();
        QCOMPARE(::priceText(contract, price), text);
    }

    // The overload for text parses the price, ignoring blanks around it, and then formats it like
    // the overload for numbers. Text that gives no finite number is returned as it came.
    void priceTextFromText_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("datagram price") << "rb2510"
                                        << "3500.000000"
                                        << "3500";
        QTest::newRow("blanks") << "au2602"
                                << " 512.3 "
                                << "512.30";
        QTest::newRow("not a number stays") << "rb2510"
                                            << "abc"
                                            << "abc";
        QTest::newRow("empty stays") << "rb2510"
                                     << ""
                                     << "";
        QTest::newRow("infinite stays") << "rb2510"
                                        << "inf"
                                        << "inf";
        // The value is beyond the 32-bit integer range and must still be written out in full,
        // without an exponent.
        QTest::newRow("huge price") << "zz2601"
                                    << "12345678901.5"
                                    << "12345678901.50";
    }
    void priceTextFromText()
    {
        QFETCH(QString, contract);
        QFETCH(QString, price);
        QFETCH(QString, text);
        loadCatalogue();
        QCOMPARE(::priceText(contract, price), text);
    }

    // The result is the number of decimals needed to write the tick: 0.05 needs two and 0.999
    // needs three, while a whole number needs none.
    void tickDecimals_data()
    {
        QTest::addColumn<double>("tick");
        QTest::addColumn<int>("decimals");
        QTest::newRow("0.5") << 0.5 << 1;
        QTest::newRow("0.05") << 0.05 << 2;
        QTest::newRow("0.005") << 0.005 << 3;
        QTest::newRow("0.0001") << 0.0001 << 4;
        QTest::newRow("1") << 1.0 << 0;
        QTest::newRow("0.999") << 0.999 << 3;
        // NaN compares false with any number, so this row fixes a definite result for a tick that
        // no range check would catch.
        QTest::newRow("NaN") << qQNaN() << 0;
    }
    void tickDecimals()
    {
        QFETCH(double, tick);
        QFETCH(int, decimals);
        QCOMPARE(::tickDecimals(tick), decimals);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below belongs here
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DisplayNamesTest)
#include "tst_displayNames.moc"
