// The grids' right-click menu from the table base: copy of the selected rows,
// CSV export of the whole grid read back through a separate reader, and the
// time-only stamps.
#include "CsvReader.h"
#include "base/Clock.h"
#include "widgets/FileDialogSeam.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/SortingPause.h"
#include "widgets/TimeOnlyDelegate.h"
#include "widgets/baseWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// A panel as the grids build theirs, with rows whose texts a CSV must quote.
class GridPanel : public baseWidget {
public:
    GridPanel()
    {
        table = new QTableWidget(0, 4, this);
        table->setHorizontalHeaderLabels({"合约", "名称", "详细状态", "隐藏"});
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(table);
        applyTableStyle(table);
        installSelectionClearing(table);
        enableHeaderSort(table);
        installGridMenu(table, QStringLiteral("成交"));
        table->setColumnHidden(3, true);
    }
    void addRow(const QStringList& cells)
    {
        const SortingPause pause(table);
        const int row = table->rowCount();
        table->insertRow(row);
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
    QTableWidget* table = nullptr;
};

// The second row holds the separator, quotes and a line break inside cells; the third has outer
// spaces that must not be trimmed and a cell made of nothing but a line break. The fourth text of
// each row belongs to the hidden column and must not turn up in any output.
const QList<QStringList> kRows = {
    {"rb2610", "螺纹钢2610", "全部成交", "x"},
    {"a,b", "引号\"里\"", "第一行\n第二行", "y"},
    {"IF2612", " 前后空格 ", "\r\n", "z"},
};

// The match is on the exact text, dots included, and null means no such entry. The action belongs
// to the menu, so the pointer is good just as long as the menu lives.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}
} // namespace

namespace {
// The text a delegate draws into a cell of the option's size.
struct DelegateProbe : TimeOnlyDelegate {
    using TimeOnlyDelegate::TimeOnlyDelegate;
    QString shown(QStyleOptionViewItem option, const QModelIndex& index) const
    {
        initStyleOption(&option, index);
        return option.text;
    }
};
} // namespace

class GridMenuTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void exportReadsBackCellForCell();
    void exportFollowsShownColumnOrderAndPlainHeaders();
    void exportProposesGridAndDate();
    void exportCancelledWritesNothing();
    void exportFailureIsReported();
    void copyTakesTheSelectionOfTheRightClick();
    void copyShortcut();
    void timeOnlyStamps_data();
    void timeOnlyStamps();
    void datesShownOffTheTradingDay_data();
    void datesShownOffTheTradingDay();
    void narrowCellsKeepTheDate();
    void timeOnlyKeepsTheCellText();
    void headerMenuShowsAndHidesColumns();
    void panelWithMenuOnlyGoesCleanly();

private:
    // Held by pointer so that init can swap in a new folder: assigning the new one destroys the
    // old one together with its files.
    std::unique_ptr<QTemporaryDir> m_folder;
    QTemporaryDir& dir() { return *m_folder; }
    // The path the file dialog hands back. Left empty, it stands for a cancelled dialog.
    QString m_answer;
    QString m_proposed;
    QStringList m_boxes;
};

void GridMenuTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(dir().isValid());
    m_answer.clear();
    m_proposed.clear();
    m_boxes.clear();
    // The handler captures this and reads m_answer when the dialog is asked for, not when it is
    // installed, so a test may change the answer between two exports.
    FileDialogSeam::setHandler([this](QWidget*, const QString&, const QString& proposed, const QString&) {
        m_proposed = proposed;
        return m_answer;
    });
    MessageBoxSeam::setHandler(
        [this](QWidget*, QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons) {
            // Title and text are joined with a bar so that one comparison can cover both.
            m_boxes << title + "|" + text;
            return QMessageBox::Ok;
        });
}

// This runs after a failed test too, so a clock fixed by one test or a handler pointing into this
// object cannot outlast it.
void GridMenuTest::cleanup()
{
    FileDialogSeam::setHandler({});
    MessageBoxSeam::setHandler({});
    Clock::reset();
}

// The export is read back twice over: first row by row against what the table shows, which checks
// order and columns, then as a set against kRows, which checks that the table itself did not alter
// a text.
void GridMenuTest::exportReadsBackCellForCell()
{
    GridPanel panel;
    for (const QStringList& row : kRows)
        panel.addRow(row);
    m_answer = dir().filePath("out.csv");
    // The menu is built but not opened, so no event loop of its own blocks the test. The caller
    // owns it, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(panel.gridMenu(panel.table, QPoint(1, 1)));
    QAction* exportAll = entry(menu.get(), QStringLiteral("导出CSV..."));
    QVERIFY(exportAll);
    exportAll->trigger();

    QFile file(m_answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // These three bytes are the UTF-8 byte order mark; the separate reader is given them along
    // with the rest.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QList<QStringList> read;
    QString error;
    QVERIFY2(CsvReader::read(bytes, QLatin1Char(','), &read, &error), qPrintable(error));
    // One header row comes on top of the data: three rows put in make four read.
    QCOMPARE(read.size(), kRows.size() + 1);
    QCOMPARE(read.at(0), (QStringList{"合约", "名称", "详细状态"}));
    // Rows as the grid shows them: sorted by the first column, the hidden column left out.
    for (int row = 0; row < panel.table->rowCount(); ++row) {
        QStringList shown;
        for (int column = 0; column < 3; ++column)
            shown << panel.table->item(row, column)->text();
        QCOMPARE(read.at(row + 1), shown);
    }
    // And every row put in comes back whole, whatever the order.
    QList<QStringList> written;
    for (const QStringList& row : kRows)
        written << row.mid(0, 3);
    QList<QStringList> back = read.mid(1);
    // The order itself does not matter, as long as both lists are sorted by the same rule. No cell
    // in kRows contains a bar, so the joined texts keep the cells apart.
    const auto byText = [](const QStringList& a, const QStringList& b) { return a.join('|') < b.join('|'); };
    std::sort(written.begin(), written.end(), byText);
    std::sort(back.begin(), back.end(), byText);
    QCOMPARE(back, written);
    QVERIFY(m_boxes.isEmpty());
}

void GridMenuTest::exportFollowsShownColumnOrderAndPlainHeaders()
{
    GridPanel panel;
    panel.addRow(kRows.at(0));
    // Moving the third section to the front changes the visual order to 2, 0, 1, while the logical
    // column numbers stay. That is why the next lines still use 1 for the name column.
    panel.table->horizontalHeader()->moveSection(2, 0);
    emit panel.table->horizontalHeader()->sectionClicked(1); // "名称 ▲"
    QCOMPARE(panel.table->horizontalHeaderItem(1)->text(), QStringLiteral("名称 ▲"));
    // The arrow is part of the header item's text, yet it must not reach the output: the last
    // title comes back without it.
    QCOMPARE(panel.shownHeaders(panel.table), (QStringList{"详细状态", "合约", "名称"}));
    QCOMPARE(panel.shownRows(panel.table, {0}), (QList<QStringList>{{"全部成交", "rb2610", "螺纹钢2610"}}));
}

void GridMenuTest::exportProposesGridAndDate()
{
    Clock::setNowFunction([] { return QDateTime(QDate(2026, 12, 21), QTime(9, 30)); });
    GridPanel panel;
    m_answer.clear(); // cancelled: only the proposal is looked at
    QVERIFY(!panel.exportGrid(panel.table));
    QCOMPARE(QFileInfo(m_proposed).fileName(), QStringLiteral("成交_20261221.csv"));
    // Once the trading day is known, that day: a night session's export carries the next day.
    TimeOnlyDelegate::setCurrentTradingDay(QStringLiteral("20261222"));
    QVERIFY(!panel.exportGrid(panel.table));
    TimeOnlyDelegate::setCurrentTradingDay(QString());
    QCOMPARE(QFileInfo(m_proposed).fileName(), QStringLiteral("成交_20261222.csv"));
    QVERIFY(!panel.exportGrid(panel.table));
    QCOMPARE(QFileInfo(m_proposed).fileName(), QStringLiteral("成交_20261221.csv"));
    // The next proposal is in the folder of the last export.
    m_answer = dir().filePath("elsewhere.csv");
    QVERIFY(panel.exportGrid(panel.table));
    m_answer.clear();
    panel.exportGrid(panel.table);
    QCOMPARE(QFileInfo(m_proposed).absolutePath(), QFileInfo(dir().path()).absoluteFilePath());
}

void GridMenuTest::exportCancelledWritesNothing()
{
    GridPanel panel;
    panel.addRow(kRows.at(0));
    m_answer.clear();
    QVERIFY(!panel.exportGrid(panel.table));
    // The folder is new for this test, so any file in it would have come from the export.
    QCOMPARE(QDir(dir().path()).entryList(QDir::Files), QStringList());
    QVERIFY(m_boxes.isEmpty());
}

void GridMenuTest::exportFailureIsReported()
{
    GridPanel panel;
    panel.addRow(kRows.at(0));
    // The parent folder does not exist, so the file cannot be opened for writing.
    m_answer = dir().filePath("no-such-folder/out.csv");
    // Announced before the export because Qt Test matches messages as they arrive. It fails the
    // test if the warning never comes, so this line is a check as well as a filter.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^导出失败:")));
    QVERIFY(!panel.exportGrid(panel.table));
    QCOMPARE(m_boxes.size(), 1);
    QVERIFY(m_boxes.first().startsWith(QStringLiteral("导出失败|无法写入")));
}

void GridMenuTest::copyTakesTheSelectionOfTheRightClick()
{
    GridPanel panel;
    for (const QStringList& row : kRows)
        panel.addRow(row);
    panel.table->selectRow(0);
    // The Rows flag widens the single index to its whole row, and Select adds it to row 0 instead
    // of replacing it. Row 1 stays out, so the copy has a gap to respect.
    panel.table->selectionModel()->select(panel.table->model()->index(2, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The rows are taken when the menu is built, so clearing the selection afterwards must neither
    // disable the entry nor empty the copy.
    std::unique_ptr<QMenu> menu(panel.gridMenu(panel.table, QPoint(1, 1)));
    // The open menu takes the focus, and losing it clears the selection.
    panel.table->clearSelection();
    QAction* copy = entry(menu.get(), QStringLiteral("复制选中行"));
    QVERIFY(copy && copy->isEnabled());
    copy->trigger();

    QList<QStringList> read;
    QString error;
    // The copied text follows the same quoting as the CSV with a tab as separator. Cells with
    // quotes or line breaks therefore come back whole through the same reader.
    QVERIFY2(CsvReader::read(QApplication::clipboard()->text().toUtf8(), QLatin1Char('\t'), &read, &error),
             qPrintable(error));
    QCOMPARE(read, (QList<QStringList>{{"合约", "名称", "详细状态"},
                                       panel.shownRows(panel.table, {0}).first(),
                                       panel.shownRows(panel.table, {2}).first()}));
}

void GridMenuTest::copyShortcut()
{
    GridPanel panel;
    panel.addRow(kRows.at(0));
    panel.show();
    // Key events need a window that is really on screen and a table that can take the focus, so
    // the test waits here before going on.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QApplication::clipboard()->clear();
    {
        // Nothing selected: the entry is off and the clipboard stays as it was.
        std::unique_ptr<QMenu> menu(panel.gridMenu(panel.table, QPoint(1, 1)));
        QVERIFY(!entry(menu.get(), QStringLiteral("复制选中行"))->isEnabled());
    }
    panel.table->setFocus();
    panel.table->selectRow(0);
    QTest::keyClick(panel.table, Qt::Key_C, Qt::ControlModifier);
    // The header row comes first, and the last row ends with a line break too. Column 3 is missing
    // although selectRow covers it.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("合约\t名称\t详细状态\nrb2610\t螺纹钢2610\t全部成交\n"));
}

// The tip is filled just where the drawn text drops something: "20261220 21:05:09" is drawn as
// "21:05:09" and keeps the full stamp as its tip. Text that is drawn unchanged has an empty tip.
void GridMenuTest::timeOnlyStamps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("tip");
    QTest::newRow("date and time") << "20261220 21:05:09"
                                   << "21:05:09"
                                   << "20261220 21:05:09";
    QTest::newRow("with milliseconds") << "20261220 09:30:01.005"
                                       << "09:30:01.005"
                                       << "20261220 09:30:01.005";
    QTest::newRow("time alone") << "09:30:01"
                                << "09:30:01"
                                << "";
    QTest::newRow("not a stamp") << "20261220 abc"
                                 << "20261220 abc"
                                 << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void GridMenuTest::timeOnlyStamps()
{
    QFETCH(QString, text);
    QFETCH(QString, tip);
    TimeOnlyDelegate delegate;
    // QTEST fetches the expected value from the column named here, which is why shown has no
    // QFETCH of its own.
    QTEST(delegate.displayText(text, QLocale()), "shown");
    QCOMPARE(TimeOnlyDelegate::toolTipOf(text), tip);
}

void GridMenuTest::datesShownOffTheTradingDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("shown");
    QTest::newRow("on the trading day: the time") << "20261221 09:30:01"
                                                  << "20261221"
                                                  << "09:30:01";
    QTest::newRow("the night before: with its date") << "20261218 21:05:09"
                                                     << "20261221"
                                                     << "12-18 21:05:09";
    QTest::newRow("after midnight of that night") << "20261219 00:10:00"
                                                  << "20261221"
                                                  << "12-19 00:10:00";
    QTest::newRow("milliseconds kept") << "20261218 21:05:09.120"
                                       << "20261221"
                                       << "12-18 21:05:09.120";
    QTest::newRow("another year") << "20261231 21:00:00"
                                  << "20270104"
                                  << "12-31 21:00:00";
    QTest::newRow("no trading day known: the time") << "20261218 21:05:09"
                                                    << ""
                                                    << "21:05:09";
    QTest::newRow("not a stamp: as it is") << "20261218"
                                           << "20261221"
                                           << "20261218";
    QTest::newRow("time alone: as it is") << "21:05:09"
                                          << "20261221"
                                          << "21:05:09";
}

void GridMenuTest::datesShownOffTheTradingDay()
{
    QFETCH(QString, text);
    QFETCH(QString, day);
    QTEST(TimeOnlyDelegate::shownText(text, day), "shown");
    // The delegate draws the same with that day as the panel's.
    TimeOnlyDelegate::setCurrentTradingDay(day);
    TimeOnlyDelegate delegate;
    QTEST(delegate.displayText(text, QLocale()), "shown");
    TimeOnlyDelegate::setCurrentTradingDay(QString());
}

void GridMenuTest::narrowCellsKeepTheDate()
{
    QCOMPARE(TimeOnlyDelegate::compactTexts(QStringLiteral("12-18 21:05:09")),
             (QStringList{"12-18 21:05", QStringLiteral("18日21:05")}));
    QCOMPARE(TimeOnlyDelegate::compactTexts(QStringLiteral("12-18 21:05:09.120")).value(0),
             QStringLiteral("12-18 21:05"));
    QVERIFY(TimeOnlyDelegate::compactTexts(QStringLiteral("21:05:09")).isEmpty());
    // Drawn in a cell too narrow for the seconds: the date stays, the seconds go.
    TimeOnlyDelegate::setCurrentTradingDay(QStringLiteral("20261221"));
    QTableWidget table(1, 1);
    auto* delegate = new DelegateProbe(&table);
    table.setItemDelegateForColumn(0, delegate);
    table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("20261218 21:05:09")));
    QStyleOptionViewItem option;
    option.initFrom(&table);
    const QModelIndex index = table.model()->index(0, 0);
    const auto shownIn = [&](int width) {
        QStyleOptionViewItem o = option;
        o.rect = QRect(0, 0, width, 22);
        return delegate->shown(o, index);
    };
    const auto widthFor = [&](const QString& text) { return option.fontMetrics.horizontalAdvance(text) + 10; };
    QCOMPARE(shownIn(400), QStringLiteral("12-18 21:05:09"));
    QCOMPARE(shownIn(widthFor(QStringLiteral("12-18 21:05"))), QStringLiteral("12-18 21:05"));
    QCOMPARE(shownIn(widthFor(QStringLiteral("18日21:05"))), QStringLiteral("18日21:05"));
    QCOMPARE(shownIn(20), QStringLiteral("18日21:05"));
    // A stamp of the trading day is its time, whatever the width.
    table.item(0, 0)->setText(QStringLiteral("20261221 09:30:01"));
    QCOMPARE(shownIn(20), QStringLiteral("09:30:01"));
    TimeOnlyDelegate::setCurrentTradingDay(QString());
}

void GridMenuTest::timeOnlyKeepsTheCellText()
{
    GridPanel panel;
    // Set before any row exists: the delegate belongs to the column, so rows added later are drawn
    // by it without further calls.
    panel.showTimeOnly(panel.table, 2);
    panel.addRow({"rb2610", "螺纹钢2610", "20261221 00:10:00", ""});
    panel.addRow({"rb2611", "螺纹钢2611", "20261220 21:05:09", ""});
    panel.resize(600, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto* delegate = qobject_cast<TimeOnlyDelegate*>(panel.table->itemDelegateForColumn(2));
    QVERIFY(delegate);
    QVERIFY(!qobject_cast<TimeOnlyDelegate*>(panel.table->itemDelegateForColumn(1)));
    // The row holds the record's text: the sort by it, a copy and an export see the date.
    emit panel.table->horizontalHeader()->sectionClicked(2);
    // The two rows tell the sort keys apart. By full text, the stamp of the 20th comes before that
    // of the 21st; by the drawn times alone, 00:10:00 would come before 21:05:09 and this row
    // would be the other one.
    QCOMPARE(panel.table->item(0, 2)->text(), QStringLiteral("20261220 21:05:09"));
    QCOMPARE(panel.shownRows(panel.table, {1}).first().at(2), QStringLiteral("20261221 00:10:00"));
    // Hovering shows the stamp with its date.
    const QModelIndex index = panel.table->model()->index(0, 2);
    const QRect rect = panel.table->visualRect(index);
    // The event carries the same point twice, once within the viewport and once on the screen,
    // since a tooltip is placed in screen coordinates.
    QHelpEvent help(QEvent::ToolTip, rect.center(), panel.table->viewport()->mapToGlobal(rect.center()));
    QStyleOptionViewItem option;
    option.rect = rect;
    QVERIFY(delegate->helpEvent(&help, panel.table, option, index));
    // Retried for a while instead of compared once, so a tooltip that appears a little later still
    // passes.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("20261220 21:05:09"));
}

void GridMenuTest::headerMenuShowsAndHidesColumns()
{
    GridPanel panel;
    QTableWidget* table = panel.table;
    table->horizontalHeader()->moveSection(2, 0);
    QCOMPARE(table->horizontalHeader()->contextMenuPolicy(), Qt::CustomContextMenu);
    const auto entries = [&panel, table] {
        QStringList out;
        std::unique_ptr<QMenu> menu(panel.columnMenu(table));
        for (const QAction* action : menu->actions())
            out << QStringLiteral("%1%2%3").arg(action->isChecked() ? "+" : "-", action->text(),
                                                action->isEnabled() ? "" : "!");
        return out;
    };
    // Every column in its shown order, checked while shown; a hidden one too.
    QCOMPARE(entries(), (QStringList{"+详细状态", "+合约", "+名称", "-隐藏"}));
    QVERIFY(!panel.columnsChosen(table));

    std::unique_ptr<QMenu> menu(panel.columnMenu(table));
    menu->actions().at(1)->toggle(); // 合约 off
    menu->actions().at(3)->toggle(); // 隐藏 on
    QVERIFY(table->isColumnHidden(0));
    QVERIFY(!table->isColumnHidden(3));
    QVERIFY(panel.columnsChosen(table));
    QCOMPARE(panel.shownHeaders(table), (QStringList{"详细状态", "名称", "隐藏"}));

    // The last shown column stays: its entry cannot be unchecked.
    panel.setColumnShown(table, 2, false);
    panel.setColumnShown(table, 3, false);
    QCOMPARE(entries(), (QStringList{"-详细状态", "-合约", "+名称!", "-隐藏"}));

    panel.forgetColumnChoice(table);
    QVERIFY(!panel.columnsChosen(table));
}

// A grid with the menu alone (no selection clearing, no header sort) is
// destroyed after its panel's own part: its end must not reach that part.
void GridMenuTest::panelWithMenuOnlyGoesCleanly()
{
    struct MenuOnly : baseWidget {
        MenuOnly()
        {
            table = new QTableWidget(2, 2, this);
            table->setHorizontalHeaderLabels({"合约", "名称"});
            installGridMenu(table, QStringLiteral("成交"));
            setColumnShown(table, 1, false);
        }
        QTableWidget* table = nullptr;
    };
    for (int i = 0; i < 3; ++i) {
        auto panel = std::make_unique<MenuOnly>();
        QCOMPARE(panel->shownHeaders(panel->table), QStringList{"合约"});
        QVERIFY(panel->columnsChosen(panel->table));
        panel.reset();
    }
    // A table that goes before its panel is forgotten by it.
    MenuOnly panel;
    QTableView* gone = panel.table;
    QVERIFY(panel.columnsChosen(gone));
    delete panel.table;
    QVERIFY(!panel.columnsChosen(gone));
}

QTEST_MAIN(GridMenuTest)
#include "tst_gridMenu.moc"
