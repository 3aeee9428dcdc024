#include "ticket/placeOrder.h"

#include "base/logging.h"
#include "catalogue/InstrumentConfig.h"
#include "catalogue/SymbolSelectorPanel.h"
#include "ticket/TicketRules.h"
#include "trading/OrderEntry.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/SoundSeam.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

using namespace TicketRules;

namespace {

const char* const kPriceTypeProperty = "priceType";
const char* const kLevelProperty = "level";

QString sellRowStyle(bool best)
{
    return QStringLiteral("color: #E74C3C; font-size: %1px;").arg(best ? 26 : 20);
}

QString buyRowStyle(bool best)
{
    return QStringLiteral("color: #27AE60; font-size: %1px;").arg(best ? 26 : 20);
}

QString sideRadioStyle(const QString& background, const QString& color)
{
    return QStringLiteral("QRadioButton { font-size: 14px; background-color: %1; color: %2; }").arg(background, color);
}

struct PriceTypeLook {
    QString text;
    QString color;
};

PriceTypeLook priceTypeLook(int id)
{
    switch (id) {
    case 0:
        return {QStringLiteral("限价"), QStringLiteral("black")};
    case 1:
        return {QStringLiteral("排队价"), QStringLiteral("#2E8B57")};
    case 2:
        return {QStringLiteral("最新价"), QStringLiteral("red")};
    case 3:
        return {QStringLiteral("对手价"), QStringLiteral("#9B59B6")};
    case 4:
        return {QStringLiteral("市价"), QStringLiteral("#0C59B6")};
    default:
        return {};
    }
}

QString lockedPriceStyle(const QString& color)
{
    return QStringLiteral("QDoubleSpinBox { color: %1; background-color: #F0F0F0; }").arg(color);
}

// Every key of a market-data record, so that a placeholder row has them all.
QStringList marketRecordKeys()
{
    QStringList keys = {
        QStringLiteral("lastPrice"),  QStringLiteral("change"),        QStringLiteral("bidPrice"),
        QStringLiteral("bidVolume"),  QStringLiteral("askPrice"),      QStringLiteral("askVolume"),
        QStringLiteral("volume"),     QStringLiteral("nowVolume"),     QStringLiteral("openInterest"),
        QStringLiteral("upperLimit"), QStringLiteral("lowerLimit"),    QStringLiteral("openPrice"),
        QStringLiteral("preClose"),   QStringLiteral("preSettle"),     QStringLiteral("highPrice"),
        QStringLiteral("lowPrice"),   QStringLiteral("turnover"),      QStringLiteral("exchange"),
        QStringLiteral("tradeTime"),  QStringLiteral("changePercent"), QStringLiteral("openInterestChange"),
    };
    for (int level = 2; level <= 5; ++level) {
        keys << QStringLiteral("bidPrice%1").arg(level) << QStringLiteral("bidVolume%1").arg(level)
             << QStringLiteral("askPrice%1").arg(level) << QStringLiteral("askVolume%1").arg(level);
    }
    return keys;
}

} // namespace

placeOrder::placeOrder(QWidget* parent) : baseWidget(parent), m_config(InstrumentConfig::instance())
{
    setObjectName(QStringLiteral("placeOrder"));
    setStyleSheet(QStringLiteral("QWidget { font-size: 14px; }"
                                 "QGroupBox { font-size: 12px; }"
                                 "QLabel, QLineEdit, QComboBox, QPushButton, QRadioButton { font-size: 16px; }"));

    buildForm();
    buildLadder();

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(30);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildFormColumn(), 1);
    layout->addWidget(buildLadderColumn(), 1);

    setMinimumWidth(520);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connectControls();
}

void placeOrder::buildForm()
{
    m_symbolEdit = new QLineEdit(this);
    m_symbolEdit->setObjectName(QStringLiteral("m_symbolEdit"));
    m_symbolEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_symbolEdit->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 4px; border: 1px solid #BDC3C7; border-right: none; "
                       "border-top-left-radius: 3px; border-bottom-left-radius: 3px; }"));

    m_symbolButton = new QPushButton(QStringLiteral("▼"), this);
    m_symbolButton->setObjectName(QStringLiteral("m_symbolButton"));
    m_symbolButton->setFixedSize(18, 31);
    m_symbolButton->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #F0F0F0; border: 1px solid #BDC3C7; "
                       "border-top-right-radius: 3px; border-bottom-right-radius: 3px; "
                       "font-size: 10px; font-weight: bold; color: #555; }"
                       "QPushButton:hover { background-color: #E0E0E0; border-color: #3399FF; }"));

    m_symbolSelector = new SymbolSelectorPanel(this);

    m_hedgeCheck = new QCheckBox(QStringLiteral("保值"), this);
    m_hedgeCheck->setObjectName(QStringLiteral("m_hedgeCheck"));
    m_hedgeCheck->setFixedHeight(18);

    m_orderTypeEdit = new QLineEdit(this);
    m_orderTypeEdit->setObjectName(QStringLiteral("m_orderTypeEdit"));
    m_orderTypeEdit->setReadOnly(true);
    m_orderTypeEdit->setFixedSize(56, 19);
    m_orderTypeEdit->setStyleSheet(
        QStringLiteral("QLineEdit { padding: 2px; border: 1px solid #BDC3C7; border-radius: 3px; font-size: 12px; }"));
    m_orderTypeEdit->installEventFilter(this);

    m_directionLabel = new QLabel(QStringLiteral("买卖"), this);
    m_directionLabel->setObjectName(QStringLiteral("m_directionLabel"));
    m_directionLabel->setFixedWidth(53);
    m_directionLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_buyRadio = new QRadioButton(QStringLiteral("买入"), this);
    m_buyRadio->setObjectName(QStringLiteral("m_buyRadio"));
    m_sellRadio = new QRadioButton(QStringLiteral("卖出"), this);
    m_sellRadio->setObjectName(QStringLiteral("m_sellRadio"));
    m_directionGroup = new QButtonGroup(this);
    m_directionGroup->addButton(m_buyRadio, 0);
    m_directionGroup->addButton(m_sellRadio, 1);
    m_buyRadio->setChecked(true);

    m_offsetButton = new QPushButton(QStringLiteral("开平"), this);
    m_offsetButton->setObjectName(QStringLiteral("m_offsetButton"));
    m_offsetButton->setFlat(true);
    m_offsetButton->setFixedSize(53, 25);
    m_offsetButton->setStyleSheet(QStringLiteral("QPushButton { color: black; border: none; }"
                                                 "QPushButton:hover { color: orange; background-color: #F0F0F0; }"));
    m_openRadio = new QRadioButton(QStringLiteral("开仓"), this);
    m_openRadio->setObjectName(QStringLiteral("m_openRadio"));
    m_closeTodayRadio = new QRadioButton(QStringLiteral("平今"), this);
    m_closeTodayRadio->setObjectName(QStringLiteral("m_closeTodayRadio"));
    m_closeRadio = new QRadioButton(QStringLiteral("平仓"), this);
    m_closeRadio->setObjectName(QStringLiteral("m_closeRadio"));
    m_offsetGroup = new QButtonGroup(this);
    m_offsetGroup->addButton(m_openRadio, 0);
    m_offsetGroup->addButton(m_closeTodayRadio, 1);
    m_offsetGroup->addButton(m_closeRadio, 2);
    m_openRadio->setChecked(true);
    for (QRadioButton* radio : {m_buyRadio, m_sellRadio, m_openRadio, m_closeTodayRadio, m_closeRadio})
        radio->setStyleSheet(QStringLiteral("QRadioButton { font-size: 14px; }"));

    m_volumeSpin = new QSpinBox(this);
    m_volumeSpin->setObjectName(QStringLiteral("m_volumeSpin"));
    m_volumeSpin->setFixedSize(120, 32);
    m_volumeSpin->setAlignment(Qt::AlignCenter);
    m_volumeSpin->setRange(1, 1000000);
    m_volumeSpin->setSingleStep(1);
    m_volumeSpin->setValue(1);

    m_priceTypeButton = new QPushButton(this);
    m_priceTypeButton->setObjectName(QStringLiteral("m_priceTypeButton"));
    m_priceTypeButton->setFlat(true);
    m_priceTypeButton->setFixedWidth(60);
    setPriceTypeButton(QStringLiteral("限价"), QStringLiteral("black"));

    m_priceSpin = new QDoubleSpinBox(this);
    m_priceSpin->setObjectName(QStringLiteral("m_priceSpin"));
    m_priceSpin->setFixedSize(120, 32);
    m_priceSpin->setAlignment(Qt::AlignCenter);
    m_priceSpin->setDecimals(2);
    m_priceSpin->setRange(0.0, 9999999.99);
    m_priceSpin->setDecimals(0);
    m_priceSpin->setSingleStep(1.0);
    m_priceSpin->setValue(0.0);

    m_limitRadio = new QRadioButton(QStringLiteral("限价"), this);
    m_limitRadio->setObjectName(QStringLiteral("m_limitRadio"));
    m_queueRadio = new QRadioButton(QStringLiteral("排队价"), this);
    m_queueRadio->setObjectName(QStringLiteral("m_queueRadio"));
    m_lastRadio = new QRadioButton(QStringLiteral("最新价"), this);
    m_lastRadio->setObjectName(QStringLiteral("m_lastRadio"));
    m_opponentRadio = new QRadioButton(QStringLiteral("对手价"), this);
    m_opponentRadio->setObjectName(QStringLiteral("m_opponentRadio"));
    m_marketRadio = new QRadioButton(QStringLiteral("市价"), this);
    m_marketRadio->setObjectName(QStringLiteral("m_marketRadio"));
    m_priceTypeGroup = new QButtonGroup(this);
    m_priceTypeGroup->addButton(m_limitRadio, 0);
    m_priceTypeGroup->addButton(m_queueRadio, 1);
    m_priceTypeGroup->addButton(m_lastRadio, 2);
    m_priceTypeGroup->addButton(m_opponentRadio, 3);
    m_priceTypeGroup->addButton(m_marketRadio, 4);
    for (QRadioButton* radio : {m_limitRadio, m_queueRadio, m_lastRadio, m_opponentRadio})
        radio->setStyleSheet(QStringLiteral("QRadioButton { font-size: 16px; spacing: 5px; }"));
    m_marketRadio->setStyleSheet(QStringLiteral("QRadioButton { font-size: 16px; spacing: 5px; font-weight: bold; }"));
    m_opponentRadio->setChecked(true);
    // Simulation fronts take no market orders.
    m_marketRadio->setEnabled(!m_config->isSimulation());

    m_submitButton = new QPushButton(QStringLiteral("下单"), this);
    m_submitButton->setObjectName(QStringLiteral("m_submitButton"));
    m_submitButton->setFixedSize(160, 72);
    m_submitButton->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #3498DB; color: white; font-weight: bold; font-size: 18px; "
                       "border: none; border-radius: 5px; }"
                       "QPushButton:hover { background-color: #2980B9; }"
                       "QPushButton:pressed { background-color: #1F6A9A; }"));

    m_marginCaption = new QLabel(QStringLiteral("保证金 "), this);
    m_marginCaption->setObjectName(QStringLiteral("m_marginCaption"));
    m_marginValue = new QLabel(this);
    m_marginValue->setObjectName(QStringLiteral("m_marginValue"));
    m_feeCaption = new QLabel(QStringLiteral("手续费 "), this);
    m_feeCaption->setObjectName(QStringLiteral("m_feeCaption"));
    m_feeValue = new QLabel(this);
    m_feeValue->setObjectName(QStringLiteral("m_feeValue"));
    for (QLabel* label : {m_marginCaption, m_marginValue, m_feeCaption, m_feeValue})
        label->setStyleSheet(QStringLiteral("font-size: 14px;"));
}

void placeOrder::buildLadder()
{
    m_contractInfoLabel = new QLabel(this);
    m_contractInfoLabel->setObjectName(QStringLiteral("m_contractInfoLabel"));
    m_contractInfoLabel->setStyleSheet(QStringLiteral("color: black; font-size: 18px;"));

    m_lastPriceLabel = new QLabel(this);
    m_lastPriceLabel->setObjectName(QStringLiteral("m_lastPriceLabel"));

    auto makePriceLabel = [this](const QString& side, int index, int nameIndex) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("m_%1Price_%2").arg(side).arg(nameIndex));
        label->setProperty(kPriceTypeProperty, side);
        label->setProperty(kLevelProperty, index);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        return label;
    };
    auto makeVolumeLabel = [this](const QString& side, int nameIndex) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("m_%1Volume_%2").arg(side).arg(nameIndex));
        return label;
    };
    // Index 0 is the limit-up row, 1 to 5 are 卖5 down to 卖1 (object names m_sellPrice_5 .. _0).
    for (int index = 0; index < 6; ++index) {
        m_sellPriceLabels.append(makePriceLabel(QStringLiteral("sell"), index, 5 - index));
        m_sellVolumeLabels.append(makeVolumeLabel(QStringLiteral("sell"), 5 - index));
    }
    // Index 0 to 4 are 买1 to 买5, 5 is the limit-down row.
    for (int index = 0; index < 6; ++index) {
        m_buyPriceLabels.append(makePriceLabel(QStringLiteral("buy"), index, index));
        m_buyVolumeLabels.append(makeVolumeLabel(QStringLiteral("buy"), index));
    }
}

QWidget* placeOrder::buildFormColumn()
{
    auto* column = new QWidget(this);
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(0, 0, 0, 0);

    auto* contractRow = new QHBoxLayout;
    auto* contractLabel = new QLabel(QStringLiteral("合约"), column);
    contractLabel->setMinimumWidth(40);
    contractRow->addWidget(contractLabel);
    auto* codeBox = new QHBoxLayout;
    codeBox->setSpacing(0);
    codeBox->addWidget(m_symbolEdit);
    codeBox->addWidget(m_symbolButton);
    contractRow->addLayout(codeBox);
    auto* typeColumn = new QVBoxLayout;
    typeColumn->setSpacing(0);
    typeColumn->addWidget(m_hedgeCheck);
    typeColumn->addWidget(m_orderTypeEdit);
    contractRow->addLayout(typeColumn);
    form->addLayout(contractRow);

    auto* directionRow = new QHBoxLayout;
    directionRow->addWidget(m_directionLabel);
    directionRow->addWidget(m_buyRadio);
    directionRow->addWidget(m_sellRadio);
    form->addLayout(directionRow);

    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(m_offsetButton);
    offsetRow->addWidget(m_openRadio);
    offsetRow->addWidget(m_closeTodayRadio);
    offsetRow->addWidget(m_closeRadio);
    form->addLayout(offsetRow);

    auto* volumeRow = new QHBoxLayout;
    auto* volumeLabel = new QLabel(QStringLiteral("手数"), column);
    volumeLabel->setFixedWidth(60);
    volumeRow->addWidget(volumeLabel);
    volumeRow->addWidget(m_volumeSpin);
    volumeRow->addStretch();
    form->addLayout(volumeRow);
    form->addSpacing(10);

    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(m_priceTypeButton);
    priceRow->addWidget(m_priceSpin);
    priceRow->addStretch();
    form->addLayout(priceRow);

    auto* priceTypes = new QGridLayout;
    priceTypes->setSpacing(10);
    priceTypes->addWidget(m_limitRadio, 0, 0);
    priceTypes->addWidget(m_queueRadio, 0, 1);
    priceTypes->addWidget(m_lastRadio, 0, 2);
    priceTypes->addWidget(m_opponentRadio, 1, 0);
    priceTypes->addWidget(m_marketRadio, 1, 1);
    for (int columnIndex = 0; columnIndex < 4; ++columnIndex)
        priceTypes->setColumnStretch(columnIndex, 1);
    form->addLayout(priceTypes);
    form->addSpacing(10);

    form->addWidget(m_submitButton);

    auto* marginRow = new QHBoxLayout;
    marginRow->addWidget(m_marginCaption);
    marginRow->addWidget(m_marginValue, 1);
    form->addLayout(marginRow);
    auto* feeRow = new QHBoxLayout;
    feeRow->addWidget(m_feeCaption);
    feeRow->addWidget(m_feeValue, 1);
    form->addLayout(feeRow);
    return column;
}

QWidget* placeOrder::buildLadderColumn()
{
    auto* column = new QWidget(this);
    auto* ladder = new QVBoxLayout(column);
    ladder->setContentsMargins(30, 10, 0, 0);
    ladder->setAlignment(Qt::AlignTop);
    ladder->addWidget(m_contractInfoLabel);

    auto addRow = [column, ladder](const QString& name, QLabel* price, QLabel* volume, const QString& nameStyle,
                                   const QString& valueStyle) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* nameLabel = new QLabel(name, column);
        nameLabel->setFixedWidth(50);
        nameLabel->setStyleSheet(nameStyle);
        price->setFixedWidth(100);
        price->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        price->setStyleSheet(valueStyle);
        row->addWidget(nameLabel);
        row->addWidget(price);
        if (volume) {
            volume->setFixedWidth(80);
            volume->setAlignment(Qt::AlignCenter);
            volume->setStyleSheet(valueStyle);
            row->addWidget(volume);
        } else {
            row->addSpacing(80);
        }
        row->addStretch();
        ladder->addLayout(row);
    };

    addRow(QStringLiteral("涨停"), m_sellPriceLabels[0], m_sellVolumeLabels[0], sellRowStyle(false),
           sellRowStyle(false));
    for (int index = 1; index <= 5; ++index) {
        const int level = 6 - index;
        const bool best = level == 1;
        addRow(QStringLiteral("卖%1").arg(level), m_sellPriceLabels[index], m_sellVolumeLabels[index],
               sellRowStyle(best), sellRowStyle(best));
    }
    addRow(QStringLiteral("最新"), m_lastPriceLabel, nullptr, QStringLiteral("color: black; font-size: 21px;"),
           QStringLiteral("color: #5A5A5A; font-size: 26px;"));
    for (int index = 0; index < 5; ++index) {
        const bool best = index == 0;
        addRow(QStringLiteral("买%1").arg(index + 1), m_buyPriceLabels[index], m_buyVolumeLabels[index],
               buyRowStyle(best), buyRowStyle(best));
    }
    addRow(QStringLiteral("跌停"), m_buyPriceLabels[5], m_buyVolumeLabels[5], buyRowStyle(false), buyRowStyle(false));
    return column;
}

void placeOrder::connectControls()
{
    connect(m_symbolEdit, &QLineEdit::textChanged, this, &placeOrder::onSymbolTextChanged);
    connect(m_symbolEdit, &QLineEdit::returnPressed, this, &placeOrder::onSymbolSubmitted);
    connect(m_symbolButton, &QPushButton::clicked, this, &placeOrder::onSymbolEditClicked);
    connect(m_symbolSelector, &SymbolSelectorPanel::symbolSelected, this, &placeOrder::onSymbolSelected);

    connect(m_buyRadio, &QRadioButton::toggled, this, &placeOrder::onDirectionToggled);
    connect(m_sellRadio, &QRadioButton::toggled, this, &placeOrder::onDirectionToggled);
    connect(m_openRadio, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            updateSideStyles();
    });
    connect(m_closeTodayRadio, &QRadioButton::toggled, this, &placeOrder::onCloseTodayToggled);
    connect(m_closeRadio, &QRadioButton::toggled, this, &placeOrder::onCloseToggled);
    connect(m_offsetButton, &QPushButton::clicked, this, &placeOrder::onOffsetLabelClicked);

    connect(m_priceTypeGroup, &QButtonGroup::idClicked, this, &placeOrder::onPriceTypeChanged);
    connect(m_submitButton, &QPushButton::clicked, this, &placeOrder::onSubmitOrderClicked);
}

void placeOrder::setTradeWorker(OrderEntry* worker)
{
    m_tradeWorker = worker;
    m_tradeWorkerObject = worker ? worker->orderEntryObject() : nullptr;
}

OrderEntry* placeOrder::tradeWorker() const
{
    // The worker object is deleted when its thread finishes; never call into a dead one.
    return m_tradeWorkerObject ? m_tradeWorker : nullptr;
}

// ---------------------------------------------------------------- ladder and price fill

void placeOrder::applyDecimalsAndStep(const QString& symbol)
{
    m_priceSpin->setDecimals(m_config->priceDecimals(symbol));
    m_priceSpin->setSingleStep(m_config->contractTick(symbol).value_or(0.01));
}

void placeOrder::applyMarketRecord(const QMap<QString, QString>& record, bool fromMarketWorker)
{
    const QString symbol = m_symbolEdit->text();

    m_buyPriceLabels[0]->setText(record.value(QStringLiteral("bidPrice")));
    m_buyVolumeLabels[0]->setText(record.value(QStringLiteral("bidVolume")));
    m_sellPriceLabels[5]->setText(record.value(QStringLiteral("askPrice")));
    m_sellVolumeLabels[5]->setText(record.value(QStringLiteral("askVolume")));
    for (int level = 2; level <= 5; ++level) {
        const QString suffix = QString::number(level);
        m_buyPriceLabels[level - 1]->setText(levelPriceText(record.value(QStringLiteral("bidPrice") + suffix)));
        m_buyVolumeLabels[level - 1]->setText(record.value(QStringLiteral("bidVolume") + suffix));
        m_sellPriceLabels[6 - level]->setText(levelPriceText(record.value(QStringLiteral("askPrice") + suffix)));
        m_sellVolumeLabels[6 - level]->setText(record.value(QStringLiteral("askVolume") + suffix));
    }

    applyDecimalsAndStep(symbol);

    const QString lastPrice = record.value(QStringLiteral("lastPrice"));
    if (fromMarketWorker)
        m_lastPriceLabel->setText(lastPrice);

    const QString priceType = m_priceTypeButton->text();
    if (priceType == QStringLiteral("限价")) {
        const auto last = numberOf(lastPrice);
        if ((!m_priceFilled || symbol != m_ladderSymbol) && last) {
            m_priceSpin->setValue(*last);
            m_priceFilled = true;
        }
    } else if (priceType == QStringLiteral("排队价")) {
        updateQueuePrice();
    } else if (priceType == QStringLiteral("最新价")) {
        if (const auto last = numberOf(lastPrice))
            m_priceSpin->setValue(*last);
    } else if (priceType == QStringLiteral("对手价")) {
        updateOpponentPrice();
    }

    m_ladderSymbol = symbol;
    m_sellPriceLabels[0]->setText(record.value(QStringLiteral("upperLimit")));
    m_buyPriceLabels[5]->setText(record.value(QStringLiteral("lowerLimit")));

    if (!symbol.isEmpty())
        updateMarginAndFeeDisplay(symbol, lastPrice);
}

void placeOrder::onMarketDataReady(const QList<QMap<QString, QString>>& records)
{
    const QString symbol = m_symbolEdit->text();
    for (const auto& record : records) {
        if (record.value(QStringLiteral("contract")) == symbol) {
            applyMarketRecord(record, true);
            return;
        }
    }
}

void placeOrder::refreshLadderFromCache()
{
    const QString symbol = m_symbolEdit->text();
    const MarketRecord record = m_config->latestTick(symbol);
    if (!record.isEmpty() && record.value(QStringLiteral("contract")) == symbol)
        applyMarketRecord(record, false);
}

void placeOrder::onContractSelected(const QString& contract, const QString& upperLimit, const QString& lowerLimit,
                                    const QString& lastPrice, const QString& buy1Price, const QString& buy1Volume,
                                    const QString& sell1Price, const QString& sell1Volume)
{
    m_symbolEdit->setText(contract);
    m_sellPriceLabels[0]->setText(upperLimit);
    m_buyPriceLabels[5]->setText(lowerLimit);
    m_buyPriceLabels[0]->setText(buy1Price);
    m_buyVolumeLabels[0]->setText(buy1Volume);
    m_sellPriceLabels[5]->setText(sell1Price);
    m_sellVolumeLabels[5]->setText(sell1Volume);
    applyDecimalsAndStep(contract);
    if (const auto last = numberOf(lastPrice))
        m_priceSpin->setValue(*last);
    qDebug() << "[placeOrder] 合约信息已更新 - 合约:" << contract << "涨停:" << upperLimit << "跌停:" << lowerLimit
             << "最新价:" << lastPrice;
}

void placeOrder::updateQueuePrice()
{
    const QLabel* source = m_buyRadio->isChecked() ? m_buyPriceLabels[0] : m_sellPriceLabels[5];
    if (const auto price = positiveNumberOf(source->text())) {
        m_priceSpin->setValue(*price);
        qDebug() << "排队价已更新:" << *price;
    }
}

void placeOrder::updateOpponentPrice()
{
    const QLabel* source = m_buyRadio->isChecked() ? m_sellPriceLabels[5] : m_buyPriceLabels[0];
    if (const auto price = positiveNumberOf(source->text()))
        m_priceSpin->setValue(*price);
}

void placeOrder::updateMarketPrice()
{
    const QString exchange = m_config->exchangeOf(m_symbolEdit->text().trimmed());
    const auto price =
        marketFillPrice(exchange, m_buyRadio->isChecked(), m_sellPriceLabels[0]->text(), m_buyPriceLabels[5]->text());
    if (!price)
        return;
    m_priceSpin->setValue(*price);
    if (exchange == QLatin1String("CFFEX"))
        qDebug() << "市价已更新:" << *price;
}

void placeOrder::setPriceTypeButton(const QString& text, const QString& color)
{
    m_priceTypeButton->setText(text);
    m_priceTypeButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(color));
}

void placeOrder::onPriceTypeChanged(int id)
{
    const PriceTypeLook look = priceTypeLook(id);
    if (look.text.isEmpty())
        return;
    if (m_priceTypeButton->text() != look.text) {
        setPriceTypeButton(look.text, look.color);
        switch (id) {
        case 0:
            m_priceSpin->setEnabled(true);
            m_priceSpin->setReadOnly(false);
            m_priceSpin->setStyleSheet(QString());
            break;
        case 1:
            m_priceSpin->setEnabled(false);
            m_priceSpin->setStyleSheet(lockedPriceStyle(QStringLiteral("#2E8B57")));
            break;
        case 2:
            m_priceSpin->setEnabled(false);
            m_priceSpin->setStyleSheet(lockedPriceStyle(QStringLiteral("#E74C3C")));
            break;
        case 3:
            m_priceSpin->setReadOnly(true);
            m_priceSpin->setStyleSheet(lockedPriceStyle(QStringLiteral("#9B59B6")));
            break;
        case 4:
            m_priceSpin->setReadOnly(true);
            m_priceSpin->setStyleSheet(lockedPriceStyle(QStringLiteral("#0C59B6")));
            break;
        }
    }
    if (id == 1)
        updateQueuePrice();
    else if (id == 3)
        updateOpponentPrice();
    else if (id == 4)
        updateMarketPrice();
}

void placeOrder::onDirectionToggled(bool checked)
{
    if (!checked)
        return;
    updateSideStyles();
    switch (m_priceTypeGroup->checkedId()) {
    case 1:
        updateQueuePrice();
        break;
    case 3:
        updateOpponentPrice();
        break;
    case 4:
        updateMarketPrice();
        break;
    default:
        break;
    }
}

void placeOrder::updateSideStyles()
{
    const QString idle = sideRadioStyle(QStringLiteral("transparent"), QStringLiteral("black"));
    m_buyRadio->setStyleSheet(
        m_buyRadio->isChecked() ? sideRadioStyle(QStringLiteral("#E74C3C"), QStringLiteral("white")) : idle);
    m_sellRadio->setStyleSheet(
        m_sellRadio->isChecked() ? sideRadioStyle(QStringLiteral("#27AE60"), QStringLiteral("white")) : idle);
    const QString offsetChecked = sideRadioStyle(QStringLiteral("#F1C40F"), QStringLiteral("#7D6608"));
    for (QRadioButton* radio : {m_openRadio, m_closeTodayRadio, m_closeRadio})
        radio->setStyleSheet(radio->isChecked() ? offsetChecked : idle);
}

void placeOrder::onOffsetLabelClicked()
{
    const bool toAuto = m_offsetButton->text() == QStringLiteral("开平");
    m_offsetButton->setText(toAuto ? QStringLiteral("自动") : QStringLiteral("开平"));
    m_offsetButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }"
                                                 "QPushButton:hover { color: orange; background-color: #F0F0F0; }")
                                      .arg(toAuto ? QStringLiteral("red") : QStringLiteral("black")));
}

bool placeOrder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_orderTypeEdit) {
            onOrderTypeClicked();
            return true;
        }
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && label->property(kPriceTypeProperty).isValid()) {
            const QString text = label->text();
            const auto price = positiveNumberOf(text);
            if (price && text != QStringLiteral("涨停") && text != QStringLiteral("跌停")) {
                setPriceTypeButton(QStringLiteral("限价"), QStringLiteral("black"));
                m_limitRadio->setChecked(true);
                m_priceSpin->setEnabled(true);
                m_priceSpin->setStyleSheet(QString());
                m_priceSpin->setValue(*price);
                qDebug() << "点击盘口价格:" << text << "已填入指定价";
            }
            return true;
        }
    }
    return baseWidget::eventFilter(watched, event);
}

void placeOrder::updateMarginAndFeeDisplay(const QString& symbol, const QString& lastPrice)
{
    if (symbol != m_symbolEdit->text().trimmed())
        return;
    const auto tables = m_config->tables();
    // The product's multiplier, as the rate answers are per product.
    const int multiplier = tables->m_productMultipliers.value(m_config->productOf(symbol), 10);
    const auto margin = m_config->marginRate(symbol);
    const auto commission = m_config->commissionRate(symbol);
    if (!margin || !commission) {
        m_feeValue->setText(QStringLiteral("--"));
        m_feeCaption->setText(QStringLiteral("手续费"));
        m_marginValue->setText(QStringLiteral("--"));
        m_marginCaption->setText(QStringLiteral("保证金"));
        return;
    }
    double price = positiveNumberOf(lastPrice).value_or(0.0);
    if (price <= 0.0) {
        bool ok = false;
        const double shown = m_priceSpin->locale().toDouble(m_priceSpin->cleanText(), &ok);
        price = ok ? shown : m_priceSpin->value();
    }
    m_feeValue->setText(feeText(feesOf(*commission, m_priceSpin->value(), multiplier)));
    m_feeCaption->setText(symbol + QStringLiteral(" 手续费"));
    m_marginValue->setText(marginText(*margin, price, multiplier));
    m_marginCaption->setText(symbol + QStringLiteral(" 保证金"));
}

void placeOrder::clearAll()
{
    for (const QList<QLabel*>* labels :
         {&m_sellPriceLabels, &m_sellVolumeLabels, &m_buyPriceLabels, &m_buyVolumeLabels}) {
        for (QLabel* label : *labels)
            label->clear();
    }
    m_priceSpin->setValue(0.0);
    m_contractInfoLabel->clear();
    m_lastPriceLabel->clear();
}

// ---------------------------------------------------------------- submission

void placeOrder::onSubmitOrderClicked()
{
    if (!tradeWorker()) {
        qDebug() << "错误: 交易工作对象未设置";
        logErrorMessage(QStringLiteral("not m_tradeWorker"));
        return;
    }
    const QString contract = m_symbolEdit->text().trimmed();
    if (contract.isEmpty()) {
        qDebug() << "错误: 合约代码为空";
        logErrorMessage(QStringLiteral("symbol.isEmpty()") + contract);
        MessageBoxSeam::warning(this, QStringLiteral("报单失败"), QStringLiteral("合约不能为空"));
        return;
    }

    const char buySell = buySellCode(m_buyRadio->isChecked());
    const char openClose = offsetCode(m_openRadio->isChecked(), m_closeRadio->isChecked());
    const double price = m_priceSpin->value();
    const int volume = m_volumeSpin->value();
    if (volume <= 0) {
        qDebug() << "错误: 手数无效";
        logErrorMessage(QStringLiteral("错误: 手数无效") + QString::number(volume));
        MessageBoxSeam::warning(this, QStringLiteral("报单失败"),
                                QStringLiteral("手数无效：") + QString::number(volume));
        return;
    }

    const int limit = m_config->orderCountLimit();
    if (m_config->orderCount() >= limit) {
        // Only a warning: the order goes on once the box is closed.
        MessageBoxSeam::warning(this, QStringLiteral("报单笔数超过阈值"),
                                QStringLiteral("报单笔数已超过阈值") + QString::number(limit));
    }
    OrderEntry* worker = tradeWorker(); // the box ran an event loop
    if (!worker) {
        qDebug() << "错误: 交易工作对象未设置";
        logErrorMessage(QStringLiteral("not m_tradeWorker"));
        return;
    }

    OrderSummary order;
    order.contract = contract;
    order.buySell = buySell;
    order.openClose = openClose;
    order.price = price;
    order.volume = volume;
    order.hedge = hedgeCode(m_hedgeCheck->isChecked());
    order.orderType = orderTypeOf(m_orderTypeEdit->text());
    const int priceTypeId = m_priceTypeGroup->checkedId();
    order.priceWord = priceTypeId >= 0 && priceTypeId <= 3 ? priceTypeLook(priceTypeId).text : QString();
    const QString summary = orderSummaryLine(order);
    qDebug().noquote() << summary;

    const bool marketMode = m_marketRadio->isChecked();
    const OrderCall call = chooseOrderCall(marketMode, m_config->exchangeOf(contract), order.orderType);
    const QString orderRef; // the library numbers the orders itself
    int result = 0;
    if (isLimitCall(call)) {
        const double limitPrice = m_priceSpin->value();
        if (limitPrice <= 0.0) {
            qDebug() << "错误: 价格无效";
            logErrorMessage(summary + QStringLiteral(" 限价单价格无效：") + generalNumber(limitPrice));
            MessageBoxSeam::warning(this, QStringLiteral("报单失败"),
                                    QStringLiteral("价格无效：") + generalNumber(limitPrice));
            return;
        }
        qDebug().noquote() << QStringLiteral("使用 ") + orderCallName(call);
        if (call == OrderCall::LimitFAK)
            result = worker->sendOrderLimitFAK(contract, buySell, openClose, limitPrice, volume, orderRef, order.hedge);
        else if (call == OrderCall::LimitFOK)
            result = worker->sendOrderLimitFOK(contract, buySell, openClose, limitPrice, volume, orderRef, order.hedge);
        else
            result = worker->sendOrderLimit(contract, buySell, openClose, limitPrice, volume, orderRef, order.hedge);
    } else {
        qDebug().noquote() << QStringLiteral("【市价单模式】");
        qDebug().noquote() << QStringLiteral("使用 ") + orderCallName(call);
        if (call == OrderCall::MarketFAK)
            result = worker->sendOrderMarketFAK(contract, buySell, openClose, volume, orderRef, order.hedge);
        else if (call == OrderCall::MarketFOK)
            result = worker->sendOrderMarketFOK(contract, buySell, openClose, volume, orderRef, order.hedge);
        else
            result = worker->sendOrderMarket(contract, buySell, openClose, volume, orderRef, order.hedge);
    }
    onOrderResult(result, contract, price, volume);
}

void placeOrder::onOrderResult(int result, const QString& symbol, double price, int volume)
{
    if (result == 0) {
        qDebug() << "下单成功:" << symbol;
        SoundSeam::play(QStringLiteral(":/korvelApp/ok.wav"));
        return;
    }
    qDebug() << "下单失败:" << symbol << result;
    SoundSeam::play(QStringLiteral(":/korvelApp/stops.wav"));
    const QString text = refusalText(result, symbol, price, volume, m_config->contractTick(symbol).value_or(0.01));
    if (!text.isEmpty())
        MessageBoxSeam::warning(this, QStringLiteral("报单失败"), text);
}

void placeOrder::onOrderTypeClicked()
{
    if (m_orderTypeMenu) {
        // deleteLater: the press that got here may be one the open menu is still handling.
        m_orderTypeMenu->hide();
        m_orderTypeMenu->deleteLater();
    }
    m_orderTypeMenu = new QMenu(this);
    m_orderTypeMenu->setObjectName(QStringLiteral("m_orderTypeMenu"));
    m_orderTypeMenu->setToolTipsVisible(true);
    QAction* fak = m_orderTypeMenu->addAction(QStringLiteral("FAK:不成即撤"));
    QAction* fok = m_orderTypeMenu->addAction(QStringLiteral("FOK:全成或全撤"));
    const bool fokEnabled = fokAllowed(m_currentExchange);
    fok->setEnabled(fokEnabled);
    fok->setToolTip(fokEnabled ? QString() : QStringLiteral("当前交易所不支持FOK指令"));
    connect(fak, &QAction::triggered, this, [this] { m_orderTypeEdit->setText(QStringLiteral("FAK")); });
    connect(fok, &QAction::triggered, this, [this] { m_orderTypeEdit->setText(QStringLiteral("FOK")); });
    // popup(), not exec(): no nested event loop under the ticket.
    m_orderTypeMenu->popup(m_orderTypeEdit->mapToGlobal(QPoint(0, m_orderTypeEdit->height())));
}

void placeOrder::applyExchangeRules(const QString& exchange)
{
    const bool fokEnabled = fokAllowed(exchange);
    if (m_orderTypeMenu) {
        const auto actions = m_orderTypeMenu->actions();
        for (QAction* action : actions) {
            if (action->text().contains(QLatin1String("FOK"))) {
                action->setEnabled(fokEnabled);
                action->setToolTip(fokEnabled ? QString() : QStringLiteral("当前交易所不支持FOK指令"));
            }
        }
    }
    if (m_orderTypeEdit->text() == QLatin1String("FOK") && !fokEnabled) {
        m_orderTypeEdit->clear();
        qDebug() << "FOK不支持，已自动切换到";
    }
    m_closeTodayRadio->setEnabled(closeTodayAllowed(exchange));
}

// ---------------------------------------------------------------- contract entry

void placeOrder::onSymbolEditClicked()
{
    m_symbolSelector->showBelow(m_symbolEdit);
}

void placeOrder::onSymbolTextChanged(const QString& text)
{
    clearAll();
    const QString symbol = text.trimmed();
    if (!symbol.isEmpty()) {
        matchSymbol(symbol);
        // Matching may have respelled the code (sr601 -> SR601).
        updateMarginAndFeeDisplay(m_symbolEdit->text().trimmed(), QString());
        return;
    }
    m_currentExchange.clear();
    qDebug() << "输入为空，清空交易所";
    m_marginValue->clear();
    m_feeValue->clear();
}

void placeOrder::matchSymbol(const QString& symbolIn)
{
    QString symbol = symbolIn;
    QString exchange = m_config->exchangeOf(symbol);
    if (exchange.isEmpty()) {
        const QString upper = symbol.toUpper();
        const QString upperExchange = m_config->exchangeOf(upper);
        if (!upperExchange.isEmpty()) {
            exchange = upperExchange;
            // This call carries on with the upper-cased code; a second pass
            // through the text-change handling would only repeat it.
            const QSignalBlocker quiet(m_symbolEdit);
            m_symbolEdit->setText(upper);
            symbol = upper;
        }
    }

    if (!exchange.isEmpty()) {
        if (OrderEntry* worker = tradeWorker()) {
            QTimer::singleShot(10, Qt::PreciseTimer, worker->orderEntryObject(),
                               [worker, symbol] { worker->queryCommissionRate(symbol); });
            if (worker->isSessionActive())
                emitPlaceholderQuote(m_symbolEdit->text());
        }
        m_contractInfoLabel->setText(contractInfoText(symbol, m_config->contractTick(symbol).value_or(0.01),
                                                      m_config->contractMultiplier(symbol).value_or(10)));
        refreshLadderFromCache();
        resetSidesWithoutPosition(m_symbolEdit->text());
    }

    if (exchange == m_currentExchange)
        return;

    if (!m_submittingSymbol) {
        onSymbolSubmitted();
        // The submission respelled the code; its own text change has applied
        // the exchange of the new spelling already.
        if (m_symbolEdit->text().trimmed() != symbol)
            return;
    }
    applyExchangeRules(exchange);
    m_currentExchange = exchange;
    if (exchange.isEmpty())
        qDebug() << "实时匹配 - 未找到合约" << symbol << "对应的交易所";
    else
        qDebug() << "实时匹配 - 合约" << symbol << "对应的交易所:" << exchange;
}

void placeOrder::onSymbolSubmitted()
{
    const QString typed = m_symbolEdit->text().trimmed();
    if (typed.isEmpty()) {
        qDebug() << "合约代码为空";
        return;
    }
    QString symbol;
    for (const QString& spelling : {typed, typed.toUpper(), typed.toLower()}) {
        if (!m_config->categoryOf(spelling).isEmpty()) {
            symbol = spelling;
            break;
        }
    }
    if (symbol.isEmpty()) {
        qDebug() << "合约代码为空";
        return;
    }
    {
        // A respelling runs the text-change handling; this call does the submitting.
        const bool wasSubmitting = m_submittingSymbol;
        m_submittingSymbol = true;
        m_symbolEdit->setText(symbol);
        m_submittingSymbol = wasSubmitting;
    }
    m_priceFilled = false;
    m_ladderSymbol.clear();
    updateMarginAndFeeDisplay(symbol, QString());
    emit symbolSelected(symbol, QString());
}

void placeOrder::onSymbolSelected(const QString& symbol, const QString& name)
{
    m_symbolEdit->setText(symbol);
    matchSymbol(symbol);
    m_priceFilled = false;
    m_ladderSymbol.clear();
    updateMarginAndFeeDisplay(symbol, QString());
    qDebug() << "StandardOrder selected symbol:" << symbol << "Name:" << name;
}

void placeOrder::emitPlaceholderQuote(const QString& contract)
{
    QMap<QString, QString> record;
    record.insert(QStringLiteral("contract"), contract);
    record.insert(QStringLiteral("contractName"), m_config->displayName(contract));
    for (const QString& key : marketRecordKeys())
        record.insert(key, QString());
    emit marketDataReadyQuick({record});
}

void placeOrder::resetSidesWithoutPosition(const QString& contract)
{
    if (hasPosition(m_config->positionSnapshot(), contract))
        return;
    m_buyRadio->setChecked(true);
    m_openRadio->setChecked(true);
}

void placeOrder::fillFromPosition(const QString& symbol, int volume, const QString& direction)
{
    m_symbolEdit->setText(symbol);
    onSymbolSubmitted();
    if (volume > 0)
        m_volumeSpin->setValue(volume);
    // The ticket takes the closing side of the clicked position.
    if (direction == QStringLiteral("买入") || direction == QStringLiteral("买"))
        m_sellRadio->setChecked(true);
    else if (direction == QStringLiteral("卖出") || direction == QStringLiteral("卖"))
        m_buyRadio->setChecked(true);
    qDebug() << "从持仓填充下单板 - 合约:" << symbol << "手数:" << volume << "方向:" << direction;
}

void placeOrder::onPositionClickedWithOffsetInfo(const QString& contract, int volume, const QString& buySell,
                                                 int offsetMode, bool closeTodayEnabled, bool closeEnabled,
                                                 int todayVolume, int oldVolume)
{
    m_symbolEdit->setText(contract);
    onSymbolSubmitted();
    if (volume > 0)
        m_volumeSpin->setValue(volume);
    if (buySell == QStringLiteral("买入"))
        m_buyRadio->setChecked(true);
    else if (buySell == QStringLiteral("卖出"))
        m_sellRadio->setChecked(true);

    m_positionContract = contract;
    m_todayVolume = todayVolume;
    m_oldVolume = oldVolume;
    m_currentExchange = m_config->exchangeOf(contract);

    if (offsetMode == 1)
        m_closeRadio->setChecked(true);
    else if (offsetMode == 2)
        m_closeTodayRadio->setChecked(true);
    else
        m_openRadio->setChecked(true);

    m_closeTodayRadio->setEnabled(closeTodayEnabled);
    m_closeTodayRadio->setToolTip(closeTodayEnabled ? QString() : QStringLiteral("当前合约不支持平今或没有今仓"));
    m_closeRadio->setEnabled(closeEnabled);
    m_closeRadio->setToolTip(closeEnabled ? QString() : QStringLiteral("当前合约没有昨仓"));

    if (offsetMode == 1 && !m_closeRadio->isEnabled())
        (m_closeTodayRadio->isEnabled() ? m_closeTodayRadio : m_openRadio)->setChecked(true);
    else if (offsetMode == 2 && !m_closeTodayRadio->isEnabled())
        (m_closeRadio->isEnabled() ? m_closeRadio : m_openRadio)->setChecked(true);

    updateSideStyles();
    qDebug() << "从持仓填充下单板 - 合约:" << contract << "手数:" << volume << "方向:" << buySell
             << "开平模式:" << offsetMode << "平今可用:" << closeTodayEnabled << "平仓可用:" << closeEnabled
             << "今仓:" << todayVolume << "昨仓:" << oldVolume;
}

void placeOrder::onCloseTodayToggled(bool checked)
{
    // Only the clicked position's own lots: another contract's count would be a wrong volume.
    if (checked && !m_positionContract.isEmpty() && m_positionContract == m_symbolEdit->text().trimmed() &&
        m_todayVolume > 0) {
        m_volumeSpin->setValue(m_todayVolume);
        qDebug() << "切换到平今，填充今仓数量:" << m_todayVolume;
    }
    updateSideStyles();
}

void placeOrder::onCloseToggled(bool checked)
{
    if (checked && !m_positionContract.isEmpty() && m_positionContract == m_symbolEdit->text().trimmed() &&
        m_oldVolume > 0) {
        m_volumeSpin->setValue(m_oldVolume);
        qDebug() << "切换到平仓，填充昨仓数量:" << m_oldVolume;
    }
    updateSideStyles();
}
