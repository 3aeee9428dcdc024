// The account figures and the account panel.
#include "positions/AmountFormat.h"
#include "positions/accountCalculator.h"
#include "positions/accountInfo.h"
#include "widgets/ThemeColours.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {
using Record = QMap<QString, QString>;
// Gives the record of the latest signal the spy caught: at(0) is the signal's first argument,
// stored as a QVariant and unpacked with value(). With no signal it returns an empty record,
// because last() must not be called on an empty spy. Lookups then give empty strings, so the
// comparison fails with a readable message instead of a crash.
Record lastRecord(const QSignalSpy& spy)
{
    return spy.isEmpty() ? Record() : spy.last().at(0).value<Record>();
}
} // namespace

// Two objects are exercised: accountCalculator, which takes amounts through setters and sends
// records of formatted text, and accountInfo, which shows such records in a one-row table. Some
// tests read the records through a spy, some call the panel's slot directly, and some connect the
// two. Everything runs in one thread, so a connected slot has finished when the setter returns and
// the cells can be read without an event loop. Each test builds its own objects, so no amount
// carries over.
class AccountTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. QSignalSpy keeps signal arguments as QVariant, so the map type
    // must be known to the meta-type system before a spy is set on accountDataUpdated.
    void initTestCase() { qRegisterMetaType<QMap<QString, QString>>(); }
    void amountTextGroupsDigits_data();
    void amountTextGroupsDigits();

    void equityFromTheAccountAnswer();
    void riskRateFromMarginAndStaticEquity();
    void commissionAloneChangesNothing();
    void resetKeepsTheShownCloseProfitUntilTheNextRecalculation();
    void riskRateAgainstEquity_data();
    void riskRateAgainstEquity();
    void riskRateComesBackWithEquity();
    void closeProfitOfTwoPositionDetailAnswers();
    void positionTotalsReplaceTheAnsweredMargin();

    void signColoursOfTheProfitColumns_data();
    void signColoursOfTheProfitColumns();
    void frozenPremiumAlwaysZeroAndAbsentKeysKept();
    void panelLook();
    void calculatorFeedsThePanel();
};

// QtTest runs this first and then calls amountTextGroupsDigits() once per row; QFETCH reads the
// columns by name.
void AccountTest::amountTextGroupsDigits_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // The value is rounded, not cut: -1234567.8 becomes -1,234,568.
    QTest::newRow("negative millions, no decimals") << -1234567.8 << 0 << "-1,234,568";
    QTest::newRow("two decimals") << 1002154.4 << 2 << "1,002,154.40";
    QTest::newRow("below a thousand") << 999.0 << 0 << "999";
    // The sign follows the rounded value: -0.3 rounds to 0, and "-0" would look like a loss. The
    // next row is the same case at two decimals.
    QTest::newRow("small loss rounds to zero without a sign") << -0.3 << 0 << "0";
    QTest::newRow("float noise below zero") << -1e-9 << 2 << "0.00";
}

void AccountTest::amountTextGroupsDigits()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(amountText(value, decimals), text);
}

// Equity is static equity plus close profit plus position profit minus commission: 1000000 - 300 +
// 2500 - 45.6 = 1002154.4. Available funds take margin and frozen money off that: 1002154.4 -
// 150000 - 1203.5 = 850950.9. The floating profit of -1250 is shown but enters neither sum.
void AccountTest::equityFromTheAccountAnswer()
{
    accountCalculator calculator;
    QSignalSpy updates(&calculator, &accountCalculator::accountDataUpdated);
    // The arguments are floating profit, position profit and margin, in that order. The margin of
    // 0 is replaced by setMargin() below.
    calculator.onTotalPositionDataUpdated(-1250, 2500, 0);
    // The account answer's order: static equity, close profit, margin, commission, frozen.
    calculator.setStaticEquity(1000000);
    calculator.setCloseProfit(-300);
    calculator.setMargin(150000);
    calculator.setCommission(45.6);
    calculator.setFrozenMargin(1200 + 3.5);
    // Six calls give five signals: setCommission() sends none, and its value goes out with the
    // record that setFrozenMargin() triggers.
    QCOMPARE(updates.count(), 5);

    const Record record = lastRecord(updates);
    // The exact size makes the test fail when a key is added to the record or dropped from it.
    QCOMPARE(record.size(), 12);
    QCOMPARE(record.value(QStringLiteral("dynamicEquity")), QStringLiteral("1,002,154.40"));
    QCOMPARE(record.value(QStringLiteral("marketEquity")), QStringLiteral("1,002,154"));
    QCOMPARE(record.value(QStringLiteral("available")), QStringLiteral("850,950.90"));
    QCOMPARE(record.value(QStringLiteral("staticEquity")), QStringLiteral("1,000,000"));
    QCOMPARE(record.value(QStringLiteral("closeProfit")), QStringLiteral("-300"));
    QCOMPARE(record.value(QStringLiteral("positionProfit")), QStringLiteral("2,500"));
    QCOMPARE(record.value(QStringLiteral("floatProfit")), QStringLiteral("-1,250"));
    QCOMPARE(record.value(QStringLiteral("margin")), QStringLiteral("150,000.00"));
    QCOMPARE(record.value(QStringLiteral("frozenMargin")), QStringLiteral("1,203.50"));
    QCOMPARE(record.value(QStringLiteral("commission")), QStringLiteral("45.60"));
    QCOMPARE(record.value(QStringLiteral("closeProfitByTrade")), QStringLiteral("0"));
    // 150000 / 1002154.4 is 14.97 percent, shown with one decimal.
    QCOMPARE(record.value(QStringLiteral("riskRate")), QStringLiteral("15.0%"));
}

// Without profits or commission the equity equals the static equity, so 200000 / 1000000 gives
// 20.0%. The rate is not capped at 100: a margin of 1234567.8 gives 123.45678, shown as 123.5%.
void AccountTest::riskRateFromMarginAndStaticEquity()
{
    accountCalculator calculator;
    QSignalSpy updates(&calculator, &accountCalculator::accountDataUpdated);
    calculator.setStaticEquity(1000000);
    calculator.setMargin(200000);
    QCOMPARE(lastRecord(updates).value(QStringLiteral("riskRate")), QStringLiteral("20.0%"));
    calculator.setMargin(1234567.8);
    QCOMPARE(lastRecord(updates).value(QStringLiteral("riskRate")), QStringLiteral("123.5%"));
}

// The commission is stored without a recalculation and shows up with the next setter that does
// recalculate. Here setFrozenMargin(0) changes no amount itself but brings it in: 1000 - 45.6 =
// 954.40. The spy is created after setStaticEquity(), so that call's signal is not counted.
void AccountTest::commissionAloneChangesNothing()
{
    accountCalculator calculator;
    calculator.setStaticEquity(1000);
    QSignalSpy updates(&calculator, &accountCalculator::accountDataUpdated);
    calculator.setCommission(45.6);
    QCOMPARE(updates.count(), 0);
    // dynamicEquity() returns the result of the last recalculation, so it still reads 1000 after
    // the commission was stored.
    QCOMPARE(calculator.dynamicEquity(), 1000.0);
    calculator.setFrozenMargin(0);
    QCOMPARE(lastRecord(updates).value(QStringLiteral("dynamicEquity")), QStringLiteral("954.40"));
}

// The close profit by trade has two stages: addCloseProfitByTrade() gathers a pending sum and
// commitCloseProfitByTrade() publishes it. A reset clears both without sending a record, so the
// panel goes on showing 1,500 until setStaticEquity() sends the next one, with 0.
void AccountTest::resetKeepsTheShownCloseProfitUntilTheNextRecalculation()
{
    accountCalculator calculator;
    accountInfo panel;
    connect(&calculator, &accountCalculator::accountDataUpdated, &panel, &accountInfo::onAccountDataUpdated);
    QSignalSpy updates(&calculator, &accountCalculator::accountDataUpdated);
    calculator.addCloseProfitByTrade(1500);
    calculator.commitCloseProfitByTrade();
    QCOMPARE(panel.table()->item(0, accountInfo::CloseProfitByTrade)->text(), QStringLiteral("1,500"));

    calculator.addCloseProfitByTrade(70); // pending, dropped by the reset as well
    calculator.resetCloseProfitByTrade();
    // The one signal is the commit's; neither adding nor resetting sends a record.
    QCOMPARE(updates.count(), 1);
    QCOMPARE(panel.table()->item(0, accountInfo::CloseProfitByTrade)->text(), QStringLiteral("1,500"));
    QCOMPARE(calculator.pendingCloseProfitByTrade(), 0.0);

    calculator.setStaticEquity(1000);
    QCOMPARE(panel.table()->item(0, accountInfo::CloseProfitByTrade)->text(), QStringLiteral("0"));
}

// The first five columns are inputs, the last two the expected texts. The rate is margin / (static
// equity + position profit + close profit - commission), and "--" stands for an equity of zero or
// less, where the ratio would tell nothing.
void AccountTest::riskRateAgainstEquity_data()
{
    QTest::addColumn<double>("staticEquity");
    QTest::addColumn<double>("positionProfit");
    QTest::addColumn<double>("closeProfit");
    QTest::addColumn<double>("commission");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QString>("equity");
    QTest::addColumn<QString>("riskRate");

    // 800000 / (1000000 - 300000) is 1.142857, hence 114.3%.
    QTest::newRow("floating loss raises the risk") << 1000000.0 << -300000.0 << 0.0 << 0.0 << 800000.0 << "700,000.00"
                                                   << "114.3%";
    QTest::newRow("no profit: against the static equity")
        << 1000000.0 << 0.0 << 0.0 << 0.0 << 200000.0 << "1,000,000.00"
        << "20.0%";
    QTest::newRow("floating profit lowers it") << 1000000.0 << 250000.0 << 0.0 << 0.0 << 500000.0 << "1,250,000.00"
                                               << "40.0%";
    // 1000000 - 100000 - 20000 leaves 880000, and 440000 is half of it.
    QTest::newRow("close profit and commission count")
        << 1000000.0 << 0.0 << -100000.0 << 20000.0 << 440000.0 << "880,000.00"
        << "50.0%";
    QTest::newRow("loss beyond the equity") << 1000000.0 << -1200000.0 << 0.0 << 0.0 << 800000.0 << "-200,000.00"
                                            << "--";
    // Zero belongs to the "--" side, as the rate would divide by it.
    QTest::newRow("equity exactly zero") << 1000000.0 << -1000000.0 << 0.0 << 0.0 << 800000.0 << "0.00"
                                         << "--";
    QTest::newRow("no account answer yet") << 0.0 << 0.0 << 0.0 << 0.0 << 50000.0 << "0.00"
                                           << "--";
    // The full equity decides, not the static part: 50000 / 200 is 250, shown as 25000.0%.
    QTest::newRow("static equity zero, close profit above it") << 0.0 << 0.0 << 200.0 << 0.0 << 50000.0 << "200.00"
                                                               << "25000.0%";
}

// The calculator first gets amounts that give 1000000 / 4000000 = 25.0%, then the row's amounts.
// Only the record of the last call is compared, so the states in between do not matter to the
// texts.
void AccountTest::riskRateAgainstEquity()
{
    QFETCH(double, staticEquity);
    QFETCH(double, positionProfit);
    QFETCH(double, closeProfit);
    QFETCH(double, commission);
    QFETCH(double, margin);
    QFETCH(QString, equity);
    QFETCH(QString, riskRate);

    accountCalculator calculator;
    accountInfo panel;
    connect(&calculator, &accountCalculator::accountDataUpdated, &panel, &accountInfo::onAccountDataUpdated);
    QSignalSpy updates(&calculator, &accountCalculator::accountDataUpdated);
    // A ratio first, so the case shows it changes (and its colour with it).
    calculator.setStaticEquity(4000000);
    calculator.setMargin(1000000);
    QCOMPARE(panel.table()->item(0, accountInfo::RiskRate)->text(), QStringLiteral("25.0%"));

    // The account answer's order, then the positions' totals.
    calculator.setStaticEquity(staticEquity);
    calculator.setCloseProfit(closeProfit);
    calculator.setMargin(margin);
    calculator.setCommission(commission);
    calculator.setFrozenMargin(0);
    // The margin is passed a second time because these totals overwrite the one from setMargin();
    // a different value here would change the expected rate.
    calculator.onTotalPositionDataUpdated(0, positionProfit, margin);

    const Record record = lastRecord(updates);
    QCOMPARE(record.value(QStringLiteral("dynamicEquity")), equity);
    QCOMPARE(record.value(QStringLiteral("riskRate")), riskRate);
    const QTableWidgetItem* cell = panel.table()->item(0, accountInfo::RiskRate);
    QCOMPARE(cell->text(), riskRate);
    // "--" is painted in the Up colour, while a real rate must have no foreground data at all. The
    // last row also shows the colour being taken away, since setting its static equity of 0 leads
    // through "--" first.
    if (riskRate == QLatin1String("--"))
        QCOMPARE(cell->foreground().color(), ThemeColours::colour(ThemeColour::Up));
    else
        QVERIFY(!cell->data(Qt::ForegroundRole).isValid());
}

// Equity falls to 100000 - 150000 = -50000, so there is no rate, yet available funds still come
// out as -50000 - 50000 = -100000. Once the loss is gone, 50000 / 100000 gives 50.0% and the
// warning colour must disappear.
void AccountTest::riskRateComesBackWithEquity()
{
    accountCalculator calculator;
    accountInfo panel;
    connect(&calculator, &accountCalculator::accountDataUpdated, &panel, &accountInfo::onAccountDataUpdated);
    calculator.setStaticEquity(100000);
    calculator.onTotalPositionDataUpdated(0, -150000, 50000);
    QCOMPARE(panel.table()->item(0, accountInfo::RiskRate)->text(), QStringLiteral("--"));
    QCOMPARE(panel.table()->item(0, accountInfo::RiskRate)->foreground().color(),
             ThemeColours::colour(ThemeColour::Up));
    QVERIFY(!calculator.hasRiskRate());
    // Available funds are still computed while the risk cannot be.
    QCOMPARE(panel.table()->item(0, accountInfo::Available)->text(), QStringLiteral("-100,000.00"));

    calculator.onTotalPositionDataUpdated(0, 0, 50000);
    QCOMPARE(panel.table()->item(0, accountInfo::RiskRate)->text(), QStringLiteral("50.0%"));
    QVERIFY(!panel.table()->item(0, accountInfo::RiskRate)->data(Qt::ForegroundRole).isValid());
    // riskRate() is in percent, not a fraction of 1.
    QCOMPARE(calculator.riskRate(), 50.0);
}

// Each commit replaces the published sum and starts the pending one from zero: 10 - 4 gives 6, and
// the second round gives 5, not 11. Adding sends nothing, so the two signals are the two commits.
void AccountTest::closeProfitOfTwoPositionDetailAnswers()
{
    accountCalculator calculator;
    QSignalSpy updates(&calculator, &accountCalculator::accountDataUpdated);
    calculator.addCloseProfitByTrade(10);
    calculator.addCloseProfitByTrade(-4);
    QCOMPARE(updates.count(), 0);
    calculator.commitCloseProfitByTrade();
    QCOMPARE(lastRecord(updates).value(QStringLiteral("closeProfitByTrade")), QStringLiteral("6"));

    calculator.addCloseProfitByTrade(5);
    calculator.commitCloseProfitByTrade();
    QCOMPARE(lastRecord(updates).value(QStringLiteral("closeProfitByTrade")), QStringLiteral("5"));
    QCOMPARE(updates.count(), 2);
    // Enters no formula.
    QCOMPARE(lastRecord(updates).value(QStringLiteral("dynamicEquity")), QStringLiteral("0.00"));
}

// The margin has two sources and the latest call wins; they are never added up. Equity is 100000 -
// 500 = 99500, so 20000 of margin leaves 79500, and a later setMargin(25000) leaves 74500.
void AccountTest::positionTotalsReplaceTheAnsweredMargin()
{
    accountCalculator calculator;
    QSignalSpy updates(&calculator, &accountCalculator::accountDataUpdated);
    calculator.setStaticEquity(100000);
    calculator.setMargin(30000);
    calculator.onTotalPositionDataUpdated(0, -500, 20000);
    QCOMPARE(lastRecord(updates).value(QStringLiteral("margin")), QStringLiteral("20,000.00"));
    QCOMPARE(lastRecord(updates).value(QStringLiteral("available")), QStringLiteral("79,500.00"));
    calculator.setMargin(25000);
    QCOMPARE(lastRecord(updates).value(QStringLiteral("available")), QStringLiteral("74,500.00"));
}

// The colour column holds just what the cell must return for Qt::ForegroundRole. Zero is given the
// Text colour explicitly, which differs from the invalid QVariant that means no colour is set.
void AccountTest::signColoursOfTheProfitColumns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("colour");
    QTest::newRow("loss") << "-1,250" << QVariant(QBrush(ThemeColours::colour(ThemeColour::Down)));
    QTest::newRow("zero") << "0" << QVariant(QBrush(ThemeColours::colour(ThemeColour::Text)));
    QTest::newRow("gain") << "3" << QVariant(QBrush(ThemeColours::colour(ThemeColour::Up)));
    // The group commas must not stop the text from being read as a number, or the cell would end
    // up uncoloured like the "--" row.
    QTest::newRow("gain with groups") << "1,234,567" << QVariant(QBrush(ThemeColours::colour(ThemeColour::Up)));
    QTest::newRow("not a number") << "--" << QVariant();
}

void AccountTest::signColoursOfTheProfitColumns()
{
    QFETCH(QString, text);
    QFETCH(QVariant, colour);

    accountInfo panel;
    // A number first, so the test also sees a colour taken away again.
    panel.onAccountDataUpdated({{QStringLiteral("floatProfit"), QStringLiteral("-1")},
                                {QStringLiteral("closeProfitByTrade"), QStringLiteral("-1")},
                                {QStringLiteral("positionProfit"), QStringLiteral("-1")}});
    panel.onAccountDataUpdated({{QStringLiteral("floatProfit"), text},
                                {QStringLiteral("closeProfitByTrade"), text},
                                {QStringLiteral("positionProfit"), text},
                                {QStringLiteral("dynamicEquity"), QStringLiteral("-5.00")}});
    // The same text goes into three columns, so one row checks that they share the colour rule.
    for (int column : {accountInfo::CloseProfitByTrade, accountInfo::PositionProfit, accountInfo::FloatProfit}) {
        QCOMPARE(panel.table()->item(0, column)->text(), text);
        QCOMPARE(panel.table()->item(0, column)->data(Qt::ForegroundRole), colour);
    }
    // Equity has no sign colour.
    QVERIFY(!panel.table()->item(0, accountInfo::DynamicEquity)->data(Qt::ForegroundRole).isValid());
}

// The panel writes only the cells whose keys a record brings, so partial records are allowed. The
// frozen premium is the exception: the 99.00 sent for it is ignored, and the cell merely changes
// from "0" to "0.00".
void AccountTest::frozenPremiumAlwaysZeroAndAbsentKeysKept()
{
    accountInfo panel;
    QCOMPARE(panel.table()->item(0, accountInfo::FrozenPremium)->text(), QStringLiteral("0"));
    panel.onAccountDataUpdated({{QStringLiteral("available"), QStringLiteral("12.00")},
                                {QStringLiteral("frozenPremium"), QStringLiteral("99.00")}});
    QCOMPARE(panel.table()->item(0, accountInfo::FrozenPremium)->text(), QStringLiteral("0.00"));
    QCOMPARE(panel.table()->item(0, accountInfo::Available)->text(), QStringLiteral("12.00"));
    QCOMPARE(panel.table()->item(0, accountInfo::DynamicEquity)->text(), QStringLiteral("0"));
    // This record has no "available" key, so the 12.00 from the record before must stay.
    panel.onAccountDataUpdated({{QStringLiteral("margin"), QStringLiteral("5.00")}});
    QCOMPARE(panel.table()->item(0, accountInfo::Available)->text(), QStringLiteral("12.00"));
    QCOMPARE(panel.table()->item(0, accountInfo::Margin)->text(), QStringLiteral("5.00"));
}

// Looks at a panel that has received no record yet. The headers are compared exactly, including
// the leading space in one of them.
void AccountTest::panelLook()
{
    accountInfo panel;
    QTableWidget* table = panel.table();
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    QCOMPARE(headers,
             QStringList({QStringLiteral("静态权益"), QStringLiteral("权益"), QStringLiteral("逐笔平仓盈亏"),
                          QStringLiteral("盯市浮盈"), QStringLiteral(" 逐笔浮盈"), QStringLiteral("占用保证金"),
                          QStringLiteral("下单冻结"), QStringLiteral("冻结权利金"), QStringLiteral("手续费"),
                          QStringLiteral("可用资金"), QStringLiteral("参考风险度")}));
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(table->isColumnHidden(accountInfo::StaticEquity));
    QCOMPARE(panel.minimumHeight(), 56);
    QCOMPARE(panel.maximumHeight(), 56);
    QCOMPARE(panel.palette().color(QPalette::Inactive, QPalette::Window), ThemeColours::colour(ThemeColour::Window));
    QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(table->focusPolicy(), Qt::NoFocus);
    QCOMPARE(table->horizontalHeader()->height(), 26);
    QCOMPARE(table->rowHeight(0), 28);
    for (int column = accountInfo::DynamicEquity; column < table->columnCount(); ++column) {
        const bool wide = column == accountInfo::DynamicEquity || column == accountInfo::FloatProfit ||
                          column == accountInfo::Available;
        // Interactive columns keep the width they were given, so 180 can be checked. Stretched
        // ones share what is left, so their width depends on the panel's and is not compared.
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(column),
                 wide ? QHeaderView::Interactive : QHeaderView::Stretch);
        if (wide)
            QCOMPARE(table->columnWidth(column), 180);
        QCOMPARE(table->item(0, column)->text(), QStringLiteral("0"));
        QCOMPARE(table->item(0, column)->textAlignment(), int(Qt::AlignCenter));
    }
    QCOMPARE(table->item(0, accountInfo::FloatProfit)->font().pointSize(), 18);
}

// Equity is 1000000 + 2500 = 1002500. The rate is 200000 / 1002500 = 19.95 percent, shown as
// 20.0%, and 802500 remains available.
void AccountTest::calculatorFeedsThePanel()
{
    accountCalculator calculator;
    accountInfo panel;
    connect(&calculator, &accountCalculator::accountDataUpdated, &panel, &accountInfo::onAccountDataUpdated);
    calculator.setStaticEquity(1000000);
    calculator.onTotalPositionDataUpdated(-1250, 2500, 200000);
    QCOMPARE(panel.table()->item(0, accountInfo::DynamicEquity)->text(), QStringLiteral("1,002,500.00"));
    QCOMPARE(panel.table()->item(0, accountInfo::FloatProfit)->text(), QStringLiteral("-1,250"));
    QCOMPARE(panel.table()->item(0, accountInfo::FloatProfit)->foreground().color(),
             ThemeColours::colour(ThemeColour::Down));
    QCOMPARE(panel.table()->item(0, accountInfo::RiskRate)->text(), QStringLiteral("20.0%"));
    QCOMPARE(panel.table()->item(0, accountInfo::Available)->text(), QStringLiteral("802,500.00"));
}

// Supplies main() with an application object, which a widget such as the panel needs before it can
// be constructed. The .moc include after it is required because the Q_OBJECT class is declared in
// a .cpp file.
QTEST_MAIN(AccountTest)
#include "tst_account.moc"
