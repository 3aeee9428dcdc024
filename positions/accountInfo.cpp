#include "positions/accountInfo.h"

#include "positions/AccountRecordKeys.h"
#include "positions/accountCalculator.h"
#include "widgets/GridKit.h"
#include "widgets/ToneColour.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum class Colour {
    None,
    Sign,    // red above 0, green below, black at 0
    NoValue, // red while the figure cannot be computed ("--")
};

struct AccountColumn {
    const char* header;
    const QString* key; // nullptr: not fed from the record
    Colour colour;
};

const AccountColumn kColumns[] = {
    {"静态权益", &AccountKey::staticEquity, Colour::None},
    {"权益", &AccountKey::dynamicEquity, Colour::None},
    {"逐笔平仓盈亏", &AccountKey::closeProfitByTrade, Colour::Sign},
    {"盯市浮盈", &AccountKey::positionProfit, Colour::Sign},
    {" 逐笔浮盈", &AccountKey::floatProfit, Colour::Sign},
    {"占用保证金", &AccountKey::margin, Colour::None},
    {"下单冻结", &AccountKey::frozenMargin, Colour::None},
    {"冻结权利金", nullptr, Colour::None},
    {"手续费", &AccountKey::commission, Colour::None},
    {"可用资金", &AccountKey::available, Colour::None},
    {"参考风险度", &AccountKey::riskRate, Colour::NoValue},
};
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));
constexpr int kFloatProfitColumn = 4;
constexpr int kFrozenPremiumColumn = 7;

const char* const kStyle =
    "QTableWidget { background-color: #E0F0FF; color: black; font-weight: bold; font-size: 14px;"
    " gridline-color: #555555; border: none; }"
    "QTableWidget::item { padding: 0px 5px; }"
    "QTableWidget::item:selected { background-color: #A0A0A0; }"
    "QHeaderView { background-color: #E0F0FF; }"
    "QHeaderView::section { background-color: #E0F0FF; color: black; font-weight: bold; font-size: 14px;"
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
        item->setData(Qt::ForegroundRole, QVariant());
        return;
    }
    item->setForeground(GridKit::signColour(value > 0 ? 1 : (value < 0 ? -1 : 0)));
}

// Red for a figure that cannot be computed; the table's own colour otherwise.
void applyNoValueColour(QTableWidgetItem* item)
{
    if (item->text() == QLatin1String(accountCalculator::kNoRiskRate))
        item->setForeground(toneColour(PriceTone::Up));
    else
        item->setData(Qt::ForegroundRole, QVariant());
}

} // namespace

accountInfo::accountInfo(QWidget* parent) : baseWidget(parent), m_tableWidget(new QTableWidget(1, kColumnCount, this))
{
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette panelPalette = palette();
    panelPalette.setColor(QPalette::All, QPalette::Window, QColor(240, 240, 240));
    setPalette(panelPalette);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableWidget);

    QStringList headers;
    for (const auto& column : kColumns)
        headers << QString::fromUtf8(column.header);
    m_tableWidget->setHorizontalHeaderLabels(headers);
    m_tableWidget->setStyleSheet(QString::fromUtf8(kStyle));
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
    header->setSectionResizeMode(QHeaderView::Stretch);
    for (int column : {1, kFloatProfitColumn, 9}) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        m_tableWidget->setColumnWidth(column, 180);
    }
    m_tableWidget->setColumnHidden(0, true);

    for (int column = 0; column < kColumnCount; ++column) {
        auto* item = new QTableWidgetItem(QStringLiteral("0"));
        item->setTextAlignment(Qt::AlignCenter);
        m_tableWidget->setItem(0, column, item);
    }
    QFont large = m_tableWidget->item(0, kFloatProfitColumn)->font();
    large.setPointSize(18);
    large.setBold(true);
    m_tableWidget->item(0, kFloatProfitColumn)->setFont(large);
}

void accountInfo::onAccountDataUpdated(QMap<QString, QString> values)
{
    updateAccountData(values);
}

void accountInfo::updateAccountData(QMap<QString, QString> values)
{
    for (int column = 0; column < kColumnCount; ++column) {
        if (!kColumns[column].key)
            continue;
        const QString& key = *kColumns[column].key;
        const auto it = values.constFind(key);
        if (it == values.constEnd())
            continue;
        QTableWidgetItem* item = m_tableWidget->item(0, column);
        item->setText(it.value());
        if (kColumns[column].colour == Colour::Sign)
            applySignColour(item);
        else if (kColumns[column].colour == Colour::NoValue)
            applyNoValueColour(item);
    }
    m_tableWidget->item(0, kFrozenPremiumColumn)->setText(QStringLiteral("0.00"));
}
