// The contract picker: filtering, delivery digits, the two views and placement.
#include "TicketTestSupport.h"

#include "catalogue/MarketQuote.h"
#include "catalogue/SymbolSelectorPanel.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <memory>

using namespace TicketTest;

// Drives the contract picker through its public calls, clicks and keys, and checks what its grid
// then shows. Catalogue tests load the standard contracts into the shared InstrumentConfig, reload
// a panel from it, switch the view and compare the cells as flattened by gridCells. The catalogue
// must be loaded before the reload, or the panel has nothing to list. Because InstrumentConfig is
// a single instance, init and cleanup reset it around each test or data row. The filtering, digit
// and placement rules are static functions and are checked without a panel.
class SymbolSelectorTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filterCategories_data();
    void filterCategories();
    void deliveryDigits_data();
    void deliveryDigits();
    void emptyCatalogueShowsNoData();
    void categoriesFourPerRow();
    void contractsSortedWithToolTips();
    void navigationAndChoice();
    void unknownCategoryShowsNoContracts();
    void searchFindsContracts_data();
    void searchFindsContracts();
    void mainContractIsMarked();
    void placeBelow_data();
    void placeBelow();
    void openedNearBottomRightStaysOnScreen();

private:
    // Texts of the grid's cells as "row,column:text[|tooltip]".
    static QStringList gridCells(const QGridLayout* grid);

    // Made anew for each test or row. Destroying it also removes the directory from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SymbolSelectorTest::init()
{
    // Reset before the test as well as after it, so the first test does not depend on what the
    // process did earlier.
    InstrumentConfig::instance()->resetForTesting();
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test skip the test function, so no test runs without its directory.
    QVERIFY(m_dir->isValid());
}

void SymbolSelectorTest::cleanup()
{
    // Called after a failed test too, so neither files nor catalogue entries reach the next one.
    m_dir.reset();
    InstrumentConfig::instance()->resetForTesting();
}

QStringList SymbolSelectorTest::gridCells(const QGridLayout* grid)
{
    QStringList cells;
    // Cells come in the layout's item order, which is the order of adding and not sorted by
    // position. The comparisons therefore fix that order as well.
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        // The spans are fetched because the call fills four values, but they are not part of the
        // text.
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        // An item without a widget gives null here. Both casts then fail and the cell is listed
        // with empty text, so it still counts.
        QWidget* widget = grid->itemAt(i)->widget();
        QString text;
        // The bar appears only when a button has a tooltip. The search test relies on this to tell
        // a contract from a message.
        if (auto* button = qobject_cast<QPushButton*>(widget))
            text = button->text() + (button->toolTip().isEmpty() ? QString() : QLatin1Char('|') + button->toolTip());
        else if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        cells << QStringLiteral("%1,%2:%3").arg(row).arg(column).arg(text);
    }
    return cells;
}

void SymbolSelectorTest::filterCategories_data()
{
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("excluded names") << QStringList{"IF", "SCFIS欧线", "生猪9999", "烧碱999", "bc", "螺纹钢"}
                                    << QStringList{"螺纹钢"};
    // The digits must end the name: 10年期国债 has them in front and stays, as does 上证50 with just
    // two. 沪深300 and 中证1000 are dropped.
    QTest::newRow("three or four trailing digits")
        << QStringList{"沪深300", "中证1000", "中证500", "上证50", "10年期国债"} << QStringList{"10年期国债", "上证50"};
    QTest::newRow("wide digits count too") << QStringList{"中证５００", "上证５０"} << QStringList{"上证５０"};
    // Each of these digits takes two UTF-16 units. Counted by unit, the two digits after 上证 would
    // be four and the name would be dropped by mistake, so the rule has to count whole characters.
    QTest::newRow("digits beyond the basic plane count once each")
        << QStringList{QString::fromUtf8("中证\xF0\x9D\x9F\x93\xF0\x9D\x9F\x8E\xF0\x9D\x9F\x8E"),
                       QString::fromUtf8("上证\xF0\x9D\x9F\x93\xF0\x9D\x9F\x8E")}
        << QStringList{QString::fromUtf8("上证\xF0\x9D\x9F\x93\xF0\x9D\x9F\x8E")};
    // ABCDE is kept for its fifth letter. PTA2 is kept because a digit makes it more than bare
    // letters, and one trailing digit is too few for the other rule.
    QTest::newRow("bare Latin codes up to four letters")
        << QStringList{"sc", "PTA", "ABCD", "ABCDE", "PTA2"} << QStringList{"ABCDE", "PTA2"};
    // This order is by character value: 螺纹钢 comes before 黄金. The grid later puts them the other
    // way round, by pinyin.
    QTest::newRow("sorted by code unit") << QStringList{"黄金", "白糖", "Z字", "螺纹钢"}
                                         << QStringList{"Z字", "白糖", "螺纹钢", "黄金"};
}

void SymbolSelectorTest::filterCategories()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, kept);
    QCOMPARE(SymbolSelectorPanel::filterCategories(categories), kept);
}

void SymbolSelectorTest::deliveryDigits_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("digits");
    // Three digits get a 2 in front, so 601 becomes 2601. Other lengths in this table are returned
    // as found.
    QTest::newRow("CZCE three digits get the decade") << "SR601"
                                                      << "2601";
    QTest::newRow("four digits as they are") << "rb2510"
                                             << "2510";
    QTest::newRow("one-letter product") << "m2509"
                                        << "2509";
    QTest::newRow("no digits") << "IF"
                               << "";
    QTest::newRow("two digits") << "ab12"
                                << "12";
    // The added 2 is a plain ASCII digit, while the wide digits of the code are kept as they are
    // and not converted.
    QTest::newRow("wide digits") << "rb２５１"
                                 << "2２５１";
    // Mathematical bold digits lie outside the basic plane: three of them are three digits.
    QTest::newRow("digits beyond the basic plane")
        << QString::fromUtf8("rb\xF0\x9D\x9F\x90\xF0\x9D\x9F\x93\xF0\x9D\x9F\x8F")
        << QString::fromUtf8("2\xF0\x9D\x9F\x90\xF0\x9D\x9F\x93\xF0\x9D\x9F\x8F");
}

void SymbolSelectorTest::deliveryDigits()
{
    QFETCH(QString, code);
    QFETCH(QString, digits);
    QCOMPARE(SymbolSelectorPanel::deliveryDigits(code), digits);
}

void SymbolSelectorTest::emptyCatalogueShowsNoData()
{
    SymbolSelectorPanel panel;
    QVERIFY(panel.windowFlags() & Qt::Popup);
    // The placement tests below work with this same size, so a new panel size means new expected
    // positions there.
    QCOMPARE(panel.size(), QSize(501, 370));
    // init has emptied the catalogue, so the reload must leave one message cell and not a blank
    // grid.
    panel.reloadFromCatalogue();
    QCOMPARE(gridCells(panel.gridLayout()), QStringList{QStringLiteral("0,0:无数据")});
}

void SymbolSelectorTest::categoriesFourPerRow()
{
    // Must come before the reload, which is where the panel takes over the catalogue's contents.
    QVERIFY(loadCatalogue(*m_dir, standardContracts()));
    SymbolSelectorPanel panel;
    panel.reloadFromCatalogue();
    // 沪深300 and 中证500 end in three digits, sc has no Chinese name. Each exchange
    // under its name in the exchange table's order, its products in pinyin order
    // (黄金 huangjin before 螺纹钢 luowengang).
    QCOMPARE(gridCells(panel.gridLayout()),
             QStringList({QStringLiteral("0,0:上期所"), QStringLiteral("1,0:黄金"), QStringLiteral("1,1:螺纹钢"),
                          QStringLiteral("2,0:大商所"), QStringLiteral("3,0:豆粕"), QStringLiteral("4,0:郑商所"),
                          QStringLiteral("5,0:白糖"), QStringLiteral("6,0:中金所"), QStringLiteral("7,0:上证50")}));
    // The map leads from the shown Chinese name back to the product code.
    QCOMPARE(panel.categoryProducts().value(QStringLiteral("螺纹钢")), QStringLiteral("rb"));
}

void SymbolSelectorTest::contractsSortedWithToolTips()
{
    QVERIFY(loadCatalogue(*m_dir, standardContracts()));
    SymbolSelectorPanel panel;
    panel.reloadFromCatalogue();
    panel.showContracts(QStringLiteral("螺纹钢"));
    // Row 0 holds the way back, then one contract per row in code order. The tooltip joins the
    // category name and the delivery digits.
    QCOMPARE(gridCells(panel.gridLayout()),
             QStringList({QStringLiteral("0,0:← 返回"), QStringLiteral("1,0:rb2510|螺纹钢2510"),
                          QStringLiteral("2,0:rb2601|螺纹钢2601")}));
    // Same panel, second category: the cells of the first must be gone from the layout. SR601 gets
    // the tooltip 白糖2601, with the decade digit added.
    panel.showContracts(QStringLiteral("白糖"));
    QCOMPARE(gridCells(panel.gridLayout()),
             QStringList({QStringLiteral("0,0:← 返回"), QStringLiteral("1,0:SR601|白糖2601")}));
}

void SymbolSelectorTest::navigationAndChoice()
{
    SymbolSelectorPanel panel;
    QLineEdit anchor;
    anchor.show();
    // The first opening happens with an empty catalogue, so the second one below can show that
    // nothing from it is kept.
    panel.showBelow(&anchor);
    QCOMPARE(gridCells(panel.gridLayout()), QStringList{QStringLiteral("0,0:无数据")});

    // Each opening reads the catalogue afresh.
    QVERIFY(loadCatalogue(*m_dir, standardContracts()));
    panel.showBelow(&anchor);
    QVERIFY(panel.isVisible());
    // This pointer is used across the view changes that follow, so the panel must refill its
    // layout and not replace it.
    QGridLayout* grid = panel.gridLayout();
    auto* category = qobject_cast<QPushButton*>(grid->itemAtPosition(1, 1)->widget());
    QCOMPARE(category->text(), QStringLiteral("螺纹钢"));
    category->click();
    // Three cells are the back button and the two rebar contracts. After going back there are
    // nine: four exchange headings and five products.
    QCOMPARE(gridCells(grid).size(), 3);
    // Buttons are looked up again after each change of view, since the cells are refilled and an
    // older button pointer may no longer be valid.
    qobject_cast<QPushButton*>(grid->itemAtPosition(0, 0)->widget())->click();
    QCOMPARE(gridCells(grid).size(), 9);
    QCOMPARE(gridCells(grid).first(), QStringLiteral("0,0:上期所"));

    // Attached after the browsing and before the choice, so the count covers the contract click
    // alone.
    QSignalSpy selected(&panel, &SymbolSelectorPanel::symbolSelected);
    panel.onCategoryClicked(QStringLiteral("螺纹钢"));
    // Row 2 is the second contract, rb2601, as row 0 is the back button.
    qobject_cast<QPushButton*>(grid->itemAtPosition(2, 0)->widget())->click();
    QCOMPARE(selected.count(), 1);
    // The signal carries the code first and the display name second. Choosing also closes the
    // panel, as checked last.
    QCOMPARE(selected[0][0].toString(), QStringLiteral("rb2601"));
    QCOMPARE(selected[0][1].toString(), QStringLiteral("螺纹钢2601"));
    QVERIFY(!panel.isVisible());
}

void SymbolSelectorTest::unknownCategoryShowsNoContracts()
{
    SymbolSelectorPanel panel;
    panel.reloadFromCatalogue();
    // Has to stand before the call that logs. It also acts as a check: the test fails if this
    // exact message never comes.
    QTest::ignoreMessage(QtDebugMsg, "Category not found: \"螺纹钢\"");
    panel.showContracts(QStringLiteral("螺纹钢"));
    QCOMPARE(gridCells(panel.gridLayout()),
             QStringList({QStringLiteral("0,0:← 返回"), QStringLiteral("1,0:无合约数据")}));
}

void SymbolSelectorTest::searchFindsContracts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("cells");
    // Search results start at row 0, since this view has no back button, unlike the contract view
    // of a category.
    const QStringList rebar{QStringLiteral("0,0:rb2510|螺纹钢2510"), QStringLiteral("1,0:rb2601|螺纹钢2601")};
    QTest::newRow("code prefix") << "rb" << rebar;
    // The prefix covers digits too: RB26 rules out rb2510 and leaves one contract.
    QTest::newRow("code prefix, any case") << "RB26" << QStringList{QStringLiteral("0,0:rb2601|螺纹钢2601")};
    QTest::newRow("pinyin initials") << "lwg" << rebar;
    QTest::newRow("initials' start") << "LW" << rebar;
    // Unlike code and initials, this text is compared with the Chinese name.
    QTest::newRow("part of the name") << "螺纹" << rebar;
    QTest::newRow("CZCE code") << "sr" << QStringList{QStringLiteral("0,0:SR601|白糖2601")};
    // 中证500 is not offered, so it is not found either.
    QTest::newRow("a product not offered") << "IC" << QStringList{QStringLiteral("0,0:无匹配合约")};
    QTest::newRow("nothing") << "xyz" << QStringList{QStringLiteral("0,0:无匹配合约")};
}

void SymbolSelectorTest::searchFindsContracts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, cells);
    QVERIFY(loadCatalogue(*m_dir, standardContracts()));
    SymbolSelectorPanel panel;
    panel.reloadFromCatalogue();
    // setText emits textChanged but not textEdited, so the panel must follow the former for this
    // step to filter the grid.
    panel.searchBox()->setText(text);
    QCOMPARE(gridCells(panel.gridLayout()), cells);
    // Enter picks the first contract found.
    QSignalSpy selected(&panel, &SymbolSelectorPanel::symbolSelected);
    // The key goes straight to the search box, so the panel need not be shown or have focus.
    QTest::keyClick(panel.searchBox(), Qt::Key_Return);
    // A contract cell carries a tooltip after the bar and the message 无匹配合约 does not. Enter must
    // therefore give one signal for a match and none otherwise.
    QCOMPARE(selected.count(), cells.first().contains(QLatin1Char('|')) ? 1 : 0);
    // Emptied, the box shows the categories again.
    panel.searchBox()->clear();
    QCOMPARE(gridCells(panel.gridLayout()).first(), QStringLiteral("0,0:上期所"));
}

void SymbolSelectorTest::mainContractIsMarked()
{
    QVERIFY(loadCatalogue(*m_dir, standardContracts()));
    InstrumentConfig* config = InstrumentConfig::instance();
    SymbolSelectorPanel panel;
    panel.reloadFromCatalogue();
    // No quote yet: no contract is marked.
    panel.showContracts(QStringLiteral("螺纹钢"));
    // Index 1 is the first contract, after the back button. value() yields an empty string if the
    // cell is missing, so the test fails instead of crashing.
    QCOMPARE(gridCells(panel.gridLayout()).value(1), QStringLiteral("1,0:rb2510|螺纹钢2510"));
    // The largest open interest in the latest quotes is the main contract.
    for (const auto& [contract, interest] : {std::make_pair("rb2510", 120000.0), std::make_pair("rb2601", 1850000.0)}) {
        // Filled as a local object and then copied into a shared const one, so the stored quote
        // cannot be altered through this variable.
        MarketQuote quote;
        quote.contract = QString::fromLatin1(contract);
        quote.lastPrice = 3100;
        quote.openInterest = interest;
        config->storeQuote(std::make_shared<const MarketQuote>(quote));
    }
    // Both quotes are in place by now. rb2601 wins with 1850000 against 120000, although it comes
    // second in the list, and the mark goes on the button text and not into the tooltip.
    panel.reloadFromCatalogue();
    panel.showContracts(QStringLiteral("螺纹钢"));
    QCOMPARE(gridCells(panel.gridLayout()),
             QStringList({QStringLiteral("0,0:← 返回"), QStringLiteral("1,0:rb2510|螺纹钢2510"),
                          QStringLiteral("2,0:rb2601 主力|螺纹钢2601")}));
    // The search view must carry the same mark. Index 1 is the second result here, as there is no
    // back button.
    panel.searchBox()->setText(QStringLiteral("lwg"));
    QCOMPARE(gridCells(panel.gridLayout()).value(1), QStringLiteral("1,0:rb2601 主力|螺纹钢2601"));
}

void SymbolSelectorTest::placeBelow_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QPoint>("pos");
    const QSize anchorSize(120, 30);
    // The panel's top touches the anchor's lower edge: 100 + 30 = 130.
    QTest::newRow("room below") << QRect(QPoint(100, 100), anchorSize) << QPoint(100, 130);
    // 700 + 501 = 1201 would pass the right edge at 1024, so x moves back to 1024 - 501 = 523.
    QTest::newRow("near the right edge: shifted left")
        << QRect(QPoint(700, 100), anchorSize) << QPoint(1024 - 501, 130);
    // 600 + 30 + 370 = 1000 exceeds 768, so the panel's lower edge goes to the anchor's top: 600 -
    // 370 = 230.
    QTest::newRow("near the bottom: above") << QRect(QPoint(100, 600), anchorSize) << QPoint(100, 600 - 370);
    QTest::newRow("bottom-right corner: above and left")
        << QRect(QPoint(900, 700), anchorSize) << QPoint(1024 - 501, 700 - 370);
    // 523 + 501 = 1024 and 368 + 30 + 370 = 768: touching both edges still counts as fitting, so
    // nothing is moved.
    QTest::newRow("exactly fits") << QRect(QPoint(523, 368), anchorSize) << QPoint(523, 398);
}

void SymbolSelectorTest::placeBelow()
{
    QFETCH(QRect, anchor);
    QFETCH(QPoint, pos);
    // Anchor, panel size and screen are plain arguments, so these figures hold whatever display
    // the test runs on.
    QCOMPARE(SymbolSelectorPanel::placeBelow(anchor, QSize(501, 370), QRect(0, 0, 1024, 768)), pos);
}

void SymbolSelectorTest::openedNearBottomRightStaysOnScreen()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Frameless, so that no title bar or border moves the contents away from the geometry set
    // below.
    QWidget window(nullptr, Qt::FramelessWindowHint);
    // The anchor's lower edge ends up about 25 pixels above the screen's, and its left edge about
    // 140 from the right. A panel of 501 x 370 must therefore go both above and to the left.
    window.setGeometry(available.right() - 150, available.bottom() - 60, 140, 40);
    auto* anchor = new QLineEdit(&window);
    anchor->setGeometry(10, 5, 120, 30);
    window.show();
    // Waits until the window is really on screen, as the global position of the anchor is read
    // afterwards.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    SymbolSelectorPanel panel;
    panel.showBelow(anchor);
    const QRect anchorGlobal(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // Written as x plus width because QRect::right() is one less than that sum.
    QCOMPARE(panel.x() + panel.width(), available.x() + available.width());
    QCOMPARE(panel.y() + panel.height(), anchorGlobal.top());
    QVERIFY(panel.x() < anchorGlobal.left());
    QVERIFY(available.contains(panel.geometry()));
}

// Creates the full application object, which the widgets, the screen geometry and the key events
// here require.
QTEST_MAIN(SymbolSelectorTest)
#include "tst_symbolSelector.moc"
