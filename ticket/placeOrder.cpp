#include "ticket/placeOrder.h"

#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"
#include "catalogue/SymbolSelectorPanel.h"
#include "ticket/OrderSubmission.h"
#include "ticket/TicketRules.h"
#include "trading/OrderEntry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// The ticket's controls, their layout and the styles of the side and offset radios.

namespace {

QString sellRowStyle(bool best)
{
    return QStringLiteral("color: #E74C3C; font-size: %1px;").arg(best ? 26 : 20);
}

QString buyRowStyle(bool best)
{
    return QStringLiteral("color: #27AE60; font-size: %1px;").arg(best ? 26 : 20);
}

// A checked side or offset radio is a coloured tag. An unchecked one carries
// its font size only: a background or text colour in its sheet would hide the
// circle and the greyed text of a disabled radio.
QString checkedRadioStyle(const QString& background, const QString& color)
{
    return QStringLiteral("QRadioButton { font-size: 14px; background-color: %1; color: %2; }"
                          "QRadioButton:disabled { color: #A0A0A0; }")
        .arg(background, color);
}

QString uncheckedRadioStyle()
{
    return QStringLiteral("QRadioButton { font-size: 14px; }");
}

} // namespace

placeOrder::placeOrder(QWidget* parent)
    : baseWidget(parent), m_config(InstrumentConfig::instance()),
      m_submission(new OrderSubmission(m_config, this, this))
{
    setObjectName(QStringLiteral("placeOrder"));
    setStyleSheet(QStringLiteral("QWidget { font-size: 14px; }"
                                 "QGroupBox { font-size: 12px; }"
                                 "QLabel, QLineEdit, QComboBox, QPushButton, QRadioButton { font-size: 16px; }"));

    buildForm();
    buildLadder();
    buildFastEntry();

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(30);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildFormColumn(), 1);
    layout->addWidget(buildLadderColumn(), 1);

    setMinimumWidth(520);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connectControls();
    connectFastEntry();
    // The checked price type rules the price box from the first tick on.
    onPriceTypeChanged(m_priceTypeGroup->checkedId());
    showOrderType();
    updateLadderTones();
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
    // The box is small and easily overlooked: the type an order goes out with is also shown beside the price.
    m_orderTypeLabel = new QLabel(this);
    m_orderTypeLabel->setObjectName(QStringLiteral("m_orderTypeLabel"));

    m_directionLabel = new QLabel(QStringLiteral("买卖"), this);
    m_directionLabel->setObjectName(QStringLiteral("m_directionLabel"));
    m_directionLabel->setFixedWidth(53);
    m_directionLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_buyRadio = new QRadioButton(TradeWords::buyOrder(), this);
    m_buyRadio->setObjectName(QStringLiteral("m_buyRadio"));
    m_sellRadio = new QRadioButton(TradeWords::sellOrder(), this);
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
    m_openRadio = new QRadioButton(TradeWords::open(), this);
    m_openRadio->setObjectName(QStringLiteral("m_openRadio"));
    m_closeTodayRadio = new QRadioButton(TradeWords::closeToday(), this);
    m_closeTodayRadio->setObjectName(QStringLiteral("m_closeTodayRadio"));
    m_closeRadio = new QRadioButton(TradeWords::close(), this);
    m_closeRadio->setObjectName(QStringLiteral("m_closeRadio"));
    m_offsetGroup = new QButtonGroup(this);
    m_offsetGroup->addButton(m_openRadio, 0);
    m_offsetGroup->addButton(m_closeTodayRadio, 1);
    m_offsetGroup->addButton(m_closeRadio, 2);
    m_openRadio->setChecked(true);
    for (QRadioButton* radio : {m_buyRadio, m_sellRadio, m_openRadio, m_closeTodayRadio, m_closeRadio})
        radio->setStyleSheet(uncheckedRadioStyle());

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
    m_availableValue = new QLabel(this);
    m_availableValue->setObjectName(QStringLiteral("m_availableValue"));
    for (QLabel* label : {m_marginCaption, m_marginValue, m_feeCaption, m_feeValue, m_availableValue})
        label->setStyleSheet(QStringLiteral("font-size: 14px;"));
    m_cancelCountLabel = new QLabel(this);
    m_cancelCountLabel->setObjectName(QStringLiteral("m_cancelCountLabel"));
    m_cancelCountLabel->setStyleSheet(QStringLiteral("font-size: 14px;"));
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
    // In the form column: the ladder's column sets the ticket's height, the form's has room.
    form->addWidget(m_positionLine);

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
    offsetRow->addWidget(m_autoPlanLabel);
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
    priceRow->addWidget(m_orderTypeLabel);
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

    auto* submitRow = new QHBoxLayout;
    submitRow->addWidget(m_submitButton);
    submitRow->addWidget(buildFastButtons());
    form->addLayout(submitRow);

    auto* marginRow = new QHBoxLayout;
    marginRow->addWidget(m_marginCaption);
    marginRow->addWidget(m_marginValue, 1);
    form->addLayout(marginRow);
    auto* feeRow = new QHBoxLayout;
    feeRow->addWidget(m_feeCaption);
    feeRow->addWidget(m_feeValue, 1);
    form->addLayout(feeRow);
    form->addWidget(m_availableValue);
    form->addWidget(m_cancelCountLabel);
    return column;
}

QWidget* placeOrder::buildLadderColumn()
{
    auto* column = new QWidget(this);
    auto* ladder = new QVBoxLayout(column);
    ladder->setContentsMargins(30, 10, 0, 0);
    ladder->setAlignment(Qt::AlignTop);
    ladder->addWidget(m_contractInfoLabel);

    auto addRow = [this, column, ladder](const QString& name, QLabel* price, QLabel* volume, const QString& nameStyle,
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
            row->addWidget(ownMarkLabel(price));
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
    connect(m_orderTypeEdit, &QLineEdit::textChanged, this, &placeOrder::showOrderType);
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
    // The figures are those of the whole order: they follow its offset, lots and price.
    connect(m_offsetGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            refreshOrderCost();
    });
    connect(m_volumeSpin, qOverload<int>(&QSpinBox::valueChanged), this, &placeOrder::refreshOrderCost);
    connect(m_priceSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &placeOrder::refreshOrderCost);

    connect(m_priceTypeGroup, &QButtonGroup::idClicked, this, &placeOrder::onPriceTypeChanged);
    connect(m_submitButton, &QPushButton::clicked, this, &placeOrder::onSubmitOrderClicked);
    connect(m_submission, &OrderSubmission::orderRefused, this, &placeOrder::orderRefused);
}

void placeOrder::setTradeWorker(OrderEntry* worker)
{
    m_submission->setTradeWorker(worker);
}

OrderEntry* placeOrder::tradeWorker() const
{
    return m_submission->tradeWorker();
}

void placeOrder::updateSideStyles()
{
    m_buyRadio->setStyleSheet(m_buyRadio->isChecked()
                                  ? checkedRadioStyle(QStringLiteral("#E74C3C"), QStringLiteral("white"))
                                  : uncheckedRadioStyle());
    m_sellRadio->setStyleSheet(m_sellRadio->isChecked()
                                   ? checkedRadioStyle(QStringLiteral("#27AE60"), QStringLiteral("white"))
                                   : uncheckedRadioStyle());
    const QString offsetChecked = checkedRadioStyle(QStringLiteral("#F1C40F"), QStringLiteral("#7D6608"));
    for (QRadioButton* radio : {m_openRadio, m_closeTodayRadio, m_closeRadio})
        radio->setStyleSheet(radio->isChecked() ? offsetChecked : uncheckedRadioStyle());
}

void placeOrder::onOffsetLabelClicked()
{
    const bool toAuto = m_offsetButton->text() == QStringLiteral("开平");
    m_offsetButton->setText(toAuto ? QStringLiteral("自动") : QStringLiteral("开平"));
    m_offsetButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }"
                                                 "QPushButton:hover { color: orange; background-color: #F0F0F0; }")
                                      .arg(toAuto ? QStringLiteral("red") : QStringLiteral("black")));
    showAutoOffsets();
}
