/*
 * Builds the order ticket from its parts, places their controls in a form column beside the depth
 * ladder and connects their signals to the ticket's slots. The constructor fixes the order:
 * controls first, then layout, then connections, then the first price-type and tone update. After
 * that, changes to offset, lots or price lead to refreshOrderCost, and the picker fetches the
 * current book through a callback into bookPrices. The trade worker, the side styles and the
 * symbol selector are passed through to the part that owns them, so the ticket keeps no second
 * copy of them.
 */
#include "ticket/placeOrder.h"

#include "catalogue/InstrumentConfig.h"
#include "catalogue/SymbolSelectorPanel.h"
#include "ticket/ContractEntry.h"
#include "ticket/DepthLadder.h"
#include "ticket/OffsetPricePicker.h"
#include "ticket/OrderSubmission.h"
#include "ticket/TicketRules.h"
#include "trading/OrderEntry.h"
#include "widgets/DisplayStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// The ticket's parts, their layout and their wiring.

placeOrder::placeOrder(QWidget* parent)
    : baseWidget(parent), m_config(InstrumentConfig::instance()),
      m_submission(new OrderSubmission(m_config, this, this))
{
    setObjectName(QStringLiteral("placeOrder"));
    setStyleSheet(DisplayStyle::themed(
        QStringLiteral("QWidget { font-size: 14px; }"
                       "QGroupBox { font-size: 12px; }"
                       "QLabel, QLineEdit, QComboBox, QPushButton, QRadioButton { font-size: 16px; }")));

    // The controls, the fast entry's labels and the ladder must exist before buildFormColumn and
    // the layout use them, since the member pointers start as null.
    buildControls();
    buildFastEntry();
    m_ladder = new DepthLadder(this);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(30);
    layout->setContentsMargins(0, 0, 0, 0);
    // Equal stretch factors share spare width evenly between form and ladder.
    layout->addWidget(buildFormColumn(), 1);
    layout->addWidget(m_ladder, 1);

    setMinimumWidth(520);
    // The ticket widens with the window, but its height stays at what its contents ask for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Connecting after the build keeps the start values set above, such as the lots, from running
    // slots while parts are still missing.
    connectControls();
    connectFastEntry();
    // The checked price type rules the price box from the first tick on.
    onPriceTypeChanged(m_picker->priceTypeId());
    updateLadderTones();
}

void placeOrder::buildControls()
{
    // The picker gets a callback instead of prices, so each fill reads the ladder as it stands at
    // that moment. The callback uses both m_entry and m_ladder, and the ladder is created after
    // this method returns, so it must not be called from in here.
    m_entry = new ContractEntry(this);
    // Simulation fronts take no market orders.
    m_picker = new OffsetPricePicker(this, !m_config->isSimulation(), [this] { return bookPrices(); });

    m_volumeSpin = new QSpinBox(this);
    m_volumeSpin->setObjectName(QStringLiteral("m_volumeSpin"));
    m_volumeSpin->setFixedSize(120, 32);
    m_volumeSpin->setAlignment(Qt::AlignCenter);
    // The lower bound keeps a zero-lot order out of the box: setValue(0) would leave 1 in it.
    m_volumeSpin->setRange(1, 1000000);
    m_volumeSpin->setSingleStep(1);
    m_volumeSpin->setValue(1);
    // The lots come between the offsets and the price, for the keyboard too.
    setTabOrder(m_picker->offsetRadio(OffsetPricePicker::Offset::Close), m_volumeSpin);

    m_submitButton = new QPushButton(QStringLiteral("下单"), this);
    m_submitButton->setObjectName(QStringLiteral("m_submitButton"));
    m_submitButton->setFixedSize(160, 72);
    // A widget's own style sheet wins over its parent's, so the button keeps its larger font
    // against the size set for the whole ticket. The 14px labels below rely on the same rule.
    m_submitButton->setStyleSheet(DisplayStyle::themed(
        QStringLiteral("QPushButton { background-color: #1F6FB2; color: white; font-weight: bold; font-size: 18px; "
                       "border: none; border-radius: 5px; }"
                       "QPushButton:hover { background-color: #1A5E96; }"
                       "QPushButton:pressed { background-color: #134A78; }")));

    m_marginCaption = new QLabel(QStringLiteral("保证金 "), this);
    m_marginCaption->setObjectName(QStringLiteral("m_marginCaption"));
    // The value labels start empty and hold no figure until a refresh writes one, so the captions
    // are separate labels.
    m_marginValue = new QLabel(this);
    m_marginValue->setObjectName(QStringLiteral("m_marginValue"));
    m_feeCaption = new QLabel(QStringLiteral("手续费 "), this);
    m_feeCaption->setObjectName(QStringLiteral("m_feeCaption"));
    m_feeValue = new QLabel(this);
    m_feeValue->setObjectName(QStringLiteral("m_feeValue"));
    m_availableValue = new QLabel(this);
    m_availableValue->setObjectName(QStringLiteral("m_availableValue"));
    for (QLabel* label : {m_marginCaption, m_marginValue, m_feeCaption, m_feeValue, m_availableValue})
        label->setStyleSheet(DisplayStyle::themed(QStringLiteral("font-size: 14px;")));
    m_cancelCountLabel = new QLabel(this);
    m_cancelCountLabel->setObjectName(QStringLiteral("m_cancelCountLabel"));
    m_cancelCountLabel->setStyleSheet(DisplayStyle::themed(QStringLiteral("font-size: 14px;")));
}

QWidget* placeOrder::buildFormColumn()
{
    // The controls were created as children of the ticket, but placing them in this column's
    // layouts makes the column their parent. Code that needs the ticket must not take it from a
    // control's parentWidget().
    auto* column = new QWidget(this);
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(0, 0, 0, 0);

    // The row layouts are created without a parent; addLayout hands each to the form, which then
    // owns it.
    auto* contractRow = new QHBoxLayout;
    auto* contractLabel = new QLabel(QStringLiteral("合约"), column);
    contractLabel->setMinimumWidth(40);
    contractRow->addWidget(contractLabel);
    auto* codeBox = new QHBoxLayout;
    // No gap, so that the code box and its picker button read as one control.
    codeBox->setSpacing(0);
    codeBox->addWidget(m_entry->symbolEdit());
    codeBox->addWidget(m_entry->symbolButton());
    contractRow->addLayout(codeBox);
    auto* typeColumn = new QVBoxLayout;
    typeColumn->setSpacing(0);
    typeColumn->addWidget(m_entry->hedgeCheck());
    typeColumn->addWidget(m_entry->orderTypeEdit());
    contractRow->addLayout(typeColumn);
    form->addLayout(contractRow);
    // In the form column: the ladder's column sets the ticket's height, the form's has room.
    form->addWidget(m_positionLine);

    auto* directionRow = new QHBoxLayout;
    directionRow->addWidget(m_picker->directionLabel());
    directionRow->addWidget(m_picker->buyRadio());
    directionRow->addWidget(m_picker->sellRadio());
    form->addLayout(directionRow);

    auto* offsetRow = new QHBoxLayout;
    // 平仓 stands last among the radios, which matches the tab order set in buildControls: the lots
    // follow it.
    offsetRow->addWidget(m_picker->offsetButton());
    offsetRow->addWidget(m_picker->offsetRadio(OffsetPricePicker::Offset::Open));
    offsetRow->addWidget(m_picker->offsetRadio(OffsetPricePicker::Offset::CloseToday));
    offsetRow->addWidget(m_picker->offsetRadio(OffsetPricePicker::Offset::Close));
    offsetRow->addWidget(m_autoPlanLabel);
    form->addLayout(offsetRow);

    auto* volumeRow = new QHBoxLayout;
    auto* volumeLabel = new QLabel(QStringLiteral("手数"), column);
    volumeLabel->setFixedWidth(60);
    volumeRow->addWidget(volumeLabel);
    volumeRow->addWidget(m_volumeSpin);
    // The stretch takes the spare width and holds the spin box at the left, beside its label.
    volumeRow->addStretch();
    form->addLayout(volumeRow);
    form->addSpacing(10);

    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(m_picker->priceTypeButton());
    priceRow->addWidget(m_picker->priceSpin());
    priceRow->addWidget(m_entry->orderTypeLabel());
    priceRow->addStretch();
    form->addLayout(priceRow);

    auto* priceTypes = new QGridLayout;
    priceTypes->setSpacing(10);
    // The ids run three to a row: id 3 starts the second row and id 4 follows it. The number
    // passed here is the price-type id that the rest of the ticket uses, not a screen position.
    priceTypes->addWidget(m_picker->priceTypeRadio(0), 0, 0);
    priceTypes->addWidget(m_picker->priceTypeRadio(1), 0, 1);
    priceTypes->addWidget(m_picker->priceTypeRadio(2), 0, 2);
    priceTypes->addWidget(m_picker->priceTypeRadio(3), 1, 0);
    priceTypes->addWidget(m_picker->priceTypeRadio(4), 1, 1);
    // The fourth column holds no radio but shares the width, which keeps the three used columns to
    // the left.
    for (int columnIndex = 0; columnIndex < 4; ++columnIndex)
        priceTypes->setColumnStretch(columnIndex, 1);
    form->addLayout(priceTypes);
    form->addSpacing(10);

    auto* submitRow = new QHBoxLayout;
    submitRow->addWidget(m_submitButton);
    // buildFastButtons creates its widget here, so this method is meant to run once per ticket.
    submitRow->addWidget(buildFastButtons());
    form->addLayout(submitRow);

    auto* marginRow = new QHBoxLayout;
    marginRow->addWidget(m_marginCaption);
    // The value takes the spare width, so the figure stays next to its caption.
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

void placeOrder::connectControls()
{
    // textChanged also fires when code sets the text, not just on typing, so filling the box from
    // a position or the selector runs the slot too.
    connect(m_entry->symbolEdit(), &QLineEdit::textChanged, this, &placeOrder::onSymbolTextChanged);
    connect(m_entry->symbolEdit(), &QLineEdit::returnPressed, this, &placeOrder::onSymbolSubmitted);
    connect(m_entry->symbolButton(), &QPushButton::clicked, this, &placeOrder::onSymbolEditClicked);
    connect(m_entry->symbolSelector(), &SymbolSelectorPanel::symbolSelected, this, &placeOrder::onSymbolSelected);

    // Direction and close offset have slots of their own, because each choice affects more than
    // the cost figures.
    connect(m_picker, &OffsetPricePicker::sideChosen, this, &placeOrder::onDirectionChosen);
    connect(m_picker, &OffsetPricePicker::closeChecked, this, &placeOrder::onCloseOffsetChecked);
    // The figures are those of the whole order: they follow its offset, lots and price.
    connect(m_picker, &OffsetPricePicker::offsetChosen, this, &placeOrder::refreshOrderCost);
    // qOverload picks the int form where the spin box has a second valueChanged for text. The
    // signal stays silent when the same number is set again, so presetting unchanged lots causes
    // no refresh from here.
    connect(m_volumeSpin, qOverload<int>(&QSpinBox::valueChanged), this, &placeOrder::refreshOrderCost);
    connect(m_picker, &OffsetPricePicker::priceChanged, this, &placeOrder::refreshOrderCost);

    connect(m_ladder, &DepthLadder::priceClicked, this, &placeOrder::onLadderPriceClicked);
    connect(m_submitButton, &QPushButton::clicked, this, &placeOrder::onSubmitOrderClicked);
    // Signal to signal: a refusal found by the submission leaves the ticket unchanged as its own
    // orderRefused, so listeners need not know the submission object.
    connect(m_submission, &OrderSubmission::orderRefused, this, &placeOrder::orderRefused);
}

void placeOrder::setTradeWorker(OrderEntry* worker)
{
    // Only the submission stores the worker, and tradeWorker() reads it back from there, so the
    // two can't disagree after a change.
    m_submission->setTradeWorker(worker);
}

OrderEntry* placeOrder::tradeWorker() const
{
    return m_submission->tradeWorker();
}

void placeOrder::updateSideStyles()
{
    m_picker->updateSideStyles();
}

void placeOrder::onOffsetLabelClicked()
{
    // The toggle comes first, so that showAutoOffsets works from the new state and not the one
    // before the click.
    m_picker->toggleOffsetLabel();
    showAutoOffsets();
}

SymbolSelectorPanel* placeOrder::symbolSelector() const
{
    return m_entry->symbolSelector();
}

QString placeOrder::currentExchange() const
{
    return m_entry->exchange();
}

TicketRules::BookPrices placeOrder::bookPrices() const
{
    // The book is a copy of the texts at this moment; later ticks don't change it. The texts are
    // not checked here: an empty or worded row becomes nullopt in the TicketRules fill functions.
    TicketRules::BookPrices book;
    book.bid1 = m_ladder->bestBidText();
    book.ask1 = m_ladder->bestAskText();
    book.upperLimit = m_ladder->upperLimitText();
    book.lowerLimit = m_ladder->lowerLimitText();
    // Looked up from the contract in the entry, so that the exchange belongs to the same code
    // whose prices are being filled.
    book.exchange = m_config->exchangeOf(m_entry->contract());
    return book;
}
