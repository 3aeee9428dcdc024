/*
 * Shows the account record as a single table row. columns() ties each column to its header, width
 * and record key; the constructor builds the table and its cells from it, and updateAccountData
 * walks it again to copy the record's texts into those cells. The colour of a cell is worked out
 * from the text just written, not from a number passed along, so the format of the record's texts
 * matters here.
 */
#include "positions/accountInfo.h"

#include "positions/AccountRecordKeys.h"
#include "positions/accountCalculator.h"
#include "widgets/DisplayStyle.h"
#include "widgets/GridKit.h"
#include "widgets/ToneColour.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// How updateAccountData colours a cell after its text changed; None leaves the colour untouched.
enum class Colour {
    None,
    Sign,    // red above 0, green below, black at 0
    NoValue, // red while the figure cannot be computed ("--")
};

Colour colourOf(int column)
{
    switch (column) {
    case accountInfo::CloseProfitByTrade:
    case accountInfo::PositionProfit:
    case accountInfo::FloatProfit:
        return Colour::Sign;
    case accountInfo::RiskRate:
        return Colour::NoValue;
    default:
        return Colour::None;
    }
}

const char* const kStyle =
    "QTableWidget { background-color: #E0F0FF; color: #000000; font-weight: bold; font-size: 14px;"
    " gridline-color: #555555; border: none; }"
    "QTableWidget::item { padding: 0px 5px; }"
    "QTableWidget::item:selected { background-color: #B0D4F1; }"
    "QHeaderView { background-color: #E0F0FF; }"
    "QHeaderView::section { background-color: #E0F0FF; color: #000000; font-weight: bold; font-size: 14px;"
    " padding: 2px 4px; border: none; border-right: 1px solid #555555; }"
    "QHeaderView::section:last { border-right: none; }";

// Red above 0, green below 0, black at 0; a text that is not a number keeps the table's own colour.
void applySignColour(QTableWidgetItem* item)
{
    QString text = item->text();
    text.remove(QLatin1Char(','));
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    if (!isNumber) {
        // An empty variant clears the colour left by an earlier number; without it the cell would
        // keep that red or green.
        item->setData(Qt::ForegroundRole, QVariant());
        return;
    }
    item->setForeground(GridKit::signColour(value > 0 ? 1 : (value < 0 ? -1 : 0)));
}

// Red for a figure that cannot be computed; the table's own colour otherwise.
void applyNoValueColour(QTableWidgetItem* item)
{
    // Compares with the same constant accountRecord writes, so the two stay in step if the
    // placeholder changes.
    if (item->text() == QLatin1String(accountCalculator::kNoRiskRate))
        item->setForeground(toneColour(PriceTone::Up));
    else
        item->setData(Qt::ForegroundRole, QVariant());
}

} // namespace

const QVector<GridColumn>& accountInfo::columns()
{
    using K = GridColumn::Kind;
    // Built once, on the first call; callers share the reference, so it must not be changed at run
    // time.
    static const QVector<GridColumn> table = gridColumnTable(
        {
            {StaticEquity, QStringLiteral("静态权益"), 0, K::Number, AccountKey::staticEquity},
            {DynamicEquity, QStringLiteral("权益"), 180, K::Number, AccountKey::dynamicEquity},
            {CloseProfitByTrade, QStringLiteral("逐笔平仓盈亏"), 0, K::Number, AccountKey::closeProfitByTrade},
            {PositionProfit, QStringLiteral("盯市浮盈"), 0, K::Number, AccountKey::positionProfit},
            {FloatProfit, QStringLiteral(" 逐笔浮盈"), 180, K::Number, AccountKey::floatProfit},
            {Margin, QStringLiteral("占用保证金"), 0, K::Number, AccountKey::margin},
            {FrozenMargin, QStringLiteral("下单冻结"), 0, K::Number, AccountKey::frozenMargin},
            // Not fed from the record: always "0.00".
            {FrozenPremium, QStringLiteral("冻结权利金"), 0, K::Number},
            {Commission, QStringLiteral("手续费"), 0, K::Number, AccountKey::commission},
            {Available, QStringLiteral("可用资金"), 180, K::Number, AccountKey::available},
            {RiskRate, QStringLiteral("参考风险度"), 0, K::Number, AccountKey::riskRate},
        },
        ColumnCount);
    return table;
}

accountInfo::accountInfo(QWidget* parent) : baseWidget(parent), m_tableWidget(new QTableWidget(1, ColumnCount, this))
{
    // Leaves room for the 26 pixel header and the 28 pixel row set below; change the three
    // together.
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette panelPalette = palette();
    panelPalette.setColor(QPalette::All, QPalette::Window, ThemeColours::colour(ThemeColour::Window));
    setPalette(panelPalette);
    // Without this a child widget does not paint the Window colour set in its palette.
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableWidget);

    // Labels are assigned by position while widths and cells go by column id, so columns() has to
    // list its entries in the order of the enum.
    QStringList headers;
    for (const GridColumn& column : columns())
        headers << column.header;
    m_tableWidget->setHorizontalHeaderLabels(headers);
    m_tableWidget->setStyleSheet(DisplayStyle::themed(QString::fromUtf8(kStyle)));
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableWidget->setFocusPolicy(Qt::NoFocus);
    m_tableWidget->setAttribute(Qt::WA_TranslucentBackground);
    m_tableWidget->verticalHeader()->setVisible(false);
    m_tableWidget->verticalHeader()->setDefaultSectionSize(28);
    m_tableWidget->setRowHeight(0, 28);

    QHeaderView* header = m_tableWidget->horizontalHeader();
    header->setFixedHeight(26);
    header->setDefaultAlignment(Qt::AlignCenter);
    // Stretch is set for the whole header first, and the loop then takes the columns with a width
    // of their own out of it. In the other order this call would undo their fixed start width.
    header->setSectionResizeMode(QHeaderView::Stretch);
    for (const GridColumn& column : columns()) {
        if (column.width <= 0)
            continue;
        header->setSectionResizeMode(column.id, QHeaderView::Interactive);
        m_tableWidget->setColumnWidth(column.id, column.width);
    }
    // Hidden but still filled by updateAccountData, so its text can be read from the table.
    m_tableWidget->setColumnHidden(StaticEquity, true);

    // Creates an item in every column, because the font change below and updateAccountData use
    // item() without a null check.
    for (int column = 0; column < ColumnCount; ++column) {
        auto* item = new QTableWidgetItem(QStringLiteral("0"));
        item->setTextAlignment(Qt::AlignCenter);
        m_tableWidget->setItem(0, column, item);
    }
    // Starts from the item's own font, so only size and weight differ from it.
    QFont large = m_tableWidget->item(0, FloatProfit)->font();
    large.setPointSize(18);
    large.setBold(true);
    m_tableWidget->item(0, FloatProfit)->setFont(large);
}

void accountInfo::onAccountDataUpdated(QMap<QString, QString> values)
{
    updateAccountData(values);
}

void accountInfo::updateAccountData(QMap<QString, QString> values)
{
    for (const GridColumn& column : columns()) {
        if (column.recordKey.isEmpty())
            continue;
        // A key absent from the record leaves the cell's last text and colour in place, so a
        // partial record updates just its own columns.
        const auto it = values.constFind(column.recordKey);
        if (it == values.constEnd())
            continue;
        QTableWidgetItem* item = m_tableWidget->item(0, column.id);
        // Must come before the colouring, which reads the text back from the item.
        item->setText(it.value());
        const Colour colour = colourOf(column.id);
        if (colour == Colour::Sign)
            applySignColour(item);
        else if (colour == Colour::NoValue)
            applyNoValueColour(item);
    }
    // Replaces the "0" from the constructor at each update, whatever the record holds, since this
    // column has no record key.
    m_tableWidget->item(0, FrozenPremium)->setText(QStringLiteral("0.00"));
}
