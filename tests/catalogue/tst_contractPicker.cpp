// The picker's offer without a widget: exchange groups and pinyin order, the
// search by code, name and pinyin initials, and the main contract rule.
#include "catalogue/ContractPicker.h"
#include "catalogue/DisplayNames.h"

#include <QtTest>

namespace {
// Builds one product of the fixture. A contract's display name is the category followed by the
// code past the product's length: "rb2701" with code "rb" gives 螺纹钢2701. The cut goes by length
// alone, so contracts passed here must begin with the product code.
ContractPicker::Product product(const QString& category, const QString& code, const QString& exchange,
                                const QStringList& contracts)
{
    ContractPicker::Product p;
    p.category = category;
    p.product = code;
    p.exchange = exchange;
    // The initials come from the real product table, so the search rows that type initials depend
    // on that table too.
    p.initials = productInitials(code);
    for (const QString& contract : contracts)
        p.contracts << ContractPicker::ContractEntry{contract, category + contract.mid(code.size())};
    return p;
}

// The SHFE products stand out of pinyin order and are mixed with other exchanges, so the order
// expected below has to come from group() and not from this list.
QVector<ContractPicker::Product> desk()
{
    return {
        product(QStringLiteral("豆粕"), "m", "DCE", {"m2605", "m2609"}),
        product(QStringLiteral("铜"), "cu", "SHFE", {"cu2702"}),
        product(QStringLiteral("螺纹钢"), "rb", "SHFE", {"rb2701", "rb2705"}),
        product(QStringLiteral("白糖"), "SR", "CZCE", {"SR701"}),
        product(QStringLiteral("白银"), "ag", "SHFE", {"ag2612"}),
        product(QStringLiteral("原油"), "sc", "INE", {"sc2703"}),
        product(QStringLiteral("铝"), "al", "SHFE", {"al2702"}),
        product(QStringLiteral("黄金"), "au", "SHFE", {"au2612"}),
        product(QStringLiteral("棕榈油"), "p", "DCE", {"p2705"}),
        product(QStringLiteral("新品"), "xx", "NEWX", {"xx2701"}),
    };
}

// Flattens each group to one string such as 大商所:豆粕,棕榈油, so a single comparison covers the exchange
// names, the order of groups and the order of products inside them.
QStringList shape(const QVector<ContractPicker::Group>& groups)
{
    QStringList out;
    for (const ContractPicker::Group& g : groups) {
        QStringList names;
        for (const ContractPicker::Product& p : g.products)
            names << p.category;
        out << g.exchangeName + QLatin1Char(':') + names.join(QLatin1Char(','));
    }
    return out;
}
} // namespace

class ContractPickerTest : public QObject {
    Q_OBJECT
private slots:
    void groupsInExchangeOrderAndPinyinOrder();
    void search_data();
    void search();
    void mainContract_data();
    void mainContract();
    void initialsAreProductTableData_data();
    void initialsAreProductTableData();
};

void ContractPickerTest::groupsInExchangeOrderAndPinyinOrder()
{
    // bai yin, huang jin, lv, luo wen gang, tong; an exchange the table lacks comes last, by its code.
    QCOMPARE(
        shape(ContractPicker::group(desk())),
        (QStringList{QStringLiteral("上期所:白银,黄金,铝,螺纹钢,铜"), QStringLiteral("大商所:豆粕,棕榈油"),
                     QStringLiteral("郑商所:白糖"), QStringLiteral("上期能源:原油"), QStringLiteral("NEWX:新品")}));
    // No products means no groups, not a row of empty exchange headings.
    QVERIFY(ContractPicker::group({}).isEmpty());
}

void ContractPickerTest::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("code prefix") << "rb" << QStringList{"rb2701", "rb2705"};
    QTest::newRow("longer code prefix") << "rb2705" << QStringList{"rb2705"};
    QTest::newRow("upper case") << "RB27" << QStringList{"rb2701", "rb2705"};
    QTest::newRow("initials") << "lwg" << QStringList{"rb2701", "rb2705"};
    // No product code here starts with "b"; the hits come from the initials of 白银 and 白糖. ag2612
    // leads because the SHFE group stands before the CZCE one.
    QTest::newRow("initials' start, across products in group order") << "b" << QStringList{"ag2612", "SR701"};
    QTest::newRow("name part") << QStringLiteral("白") << QStringList{"ag2612", "SR701"};
    // Group order follows the names 白银, 黄金, 铝, hence ag, au, al, where sorting by code would give
    // ag, al, au.
    QTest::newRow("codes in group order") << "a" << QStringList{"ag2612", "au2612", "al2702"};
    QTest::newRow("padded") << "  cu " << QStringList{"cu2702"};
    // The display names 螺纹钢2705 and 棕榈油2705 hold these digits as well, so a name match must not
    // reach past the category.
    QTest::newRow("a code in the middle is no prefix") << "2705" << QStringList{};
    // An empty text is a prefix of every code, so this case needs its own rule: it finds nothing.
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("spaces") << "   " << QStringList{};
    QTest::newRow("unknown") << "zz" << QStringList{};
}

void ContractPickerTest::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    QStringList codes;
    // Codes are gathered in the order returned, so the comparison checks the order as well as the
    // hits.
    for (const ContractPicker::ContractEntry& entry : ContractPicker::search(ContractPicker::group(desk()), query))
        codes << entry.first;
    QCOMPARE(codes, found);
}

void ContractPickerTest::mainContract_data()
{
    QTest::addColumn<QStringList>("contracts");
    // Runs parallel to contracts: the figure at an index belongs to the contract at that index.
    QTest::addColumn<QList<double>>("interest");
    QTest::addColumn<QString>("main");
    QTest::newRow("largest open interest")
        << QStringList{"rb2701", "rb2705", "rb2710"} << QList<double>{420000, 1850000, 96000} << "rb2705";
    // The later code is listed first, so taking the first maximum met would give rb2705 and fail.
    QTest::newRow("tie: the earlier code") << QStringList{"rb2705", "rb2701"} << QList<double>{500, 500} << "rb2701";
    // Zero open interest counts as no quote, so contracts that all have zero yield no main
    // contract rather than the earliest code.
    QTest::newRow("no quotes: none") << QStringList{"rb2701", "rb2705"} << QList<double>{0, 0} << "";
    QTest::newRow("no contracts: none") << QStringList{} << QList<double>{} << "";
    QTest::newRow("one quoted") << QStringList{"au2612", "au2702"} << QList<double>{0, 12} << "au2702";
}

void ContractPickerTest::mainContract()
{
    QFETCH(QStringList, contracts);
    QFETCH(QList<double>, interest);
    QFETCH(QString, main);
    // value() returns 0 for an index outside the list, including the -1 of indexOf, so a contract
    // that is not listed would read as having no interest.
    const auto openInterest = [&](const QString& contract) { return interest.value(contracts.indexOf(contract)); };
    QCOMPARE(ContractPicker::mainContract(contracts, openInterest), main);
    // Without a source of open interest there is no main contract, whatever the row lists. Qt
    // compares a null and an empty QString as equal, so the "" in the rows above matches too.
    QCOMPARE(ContractPicker::mainContract(contracts, nullptr), QString());
}

void ContractPickerTest::initialsAreProductTableData_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("initials");
    QTest::newRow("螺纹钢") << "rb"
                            << "lwg";
    QTest::newRow("铁矿石") << "i"
                            << "tks";
    QTest::newRow("棕榈油") << "p"
                            << "zly";
    QTest::newRow("PTA") << "TA"
                         << "pta";
    QTest::newRow("20号胶, digits kept") << "nr"
                                         << "20hj";
    QTest::newRow("沪深300") << "IF"
                             << "hs300";
    QTest::newRow("not in the table") << "ss"
                                      << "";
    // The table lookup is by exact code, unlike the picker's search, where "RB27" finds the rb
    // contracts.
    QTest::newRow("case matters") << "RB"
                                  << "";
}

void ContractPickerTest::initialsAreProductTableData()
{
    QFETCH(QString, product);
    QFETCH(QString, initials);
    QCOMPARE(productInitials(product), initials);
}

QTEST_MAIN(ContractPickerTest)
#include "tst_contractPicker.moc"
