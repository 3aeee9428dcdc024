#include "ticket/placeOrder.h"

#include "catalogue/InstrumentConfig.h"
#include "ticket/GuardContext.h"
#include "ticket/OrderGate.h"
#include "ticket/OrderSubmission.h"
#include "ticket/TicketRules.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>

// Submission: the boxes read into one order for OrderSubmission, the order-type menu and the exchange rules.

using namespace TicketRules;

TicketOrder placeOrder::ticketOrder() const
{
    TicketOrder order;
    order.contract = m_symbolEdit->text().trimmed();
    order.exchange = m_config->exchangeOf(order.contract);
    order.buySell = buySellCode(m_buyRadio->isChecked());
    order.openClose = offsetCode(m_openRadio->isChecked(), m_closeRadio->isChecked());
    order.hedge = hedgeCode(m_hedgeCheck->isChecked());
    order.volume = m_volumeSpin->value();
    order.price = m_priceSpin->value();
    order.market = m_marketRadio->isChecked();
    order.orderType = m_orderTypeEdit->text();
    order.priceTypeId = m_priceTypeGroup->checkedId();
    order.origin = TicketOrder::Origin::Ticket;
    return order;
}

void placeOrder::onSubmitOrderClicked()
{
    sendFromTicket(TicketOrder::Origin::Ticket);
}

void placeOrder::onOrderResult(int result, const QString& symbol, double price, int volume)
{
    m_submission->tellResult(result, symbol, price, volume);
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
    // Without a way back a chosen FAK or FOK would go with every later order.
    QAction* plain = m_orderTypeMenu->addAction(QStringLiteral("普通"));
    connect(fak, &QAction::triggered, this, [this] { m_orderTypeEdit->setText(QStringLiteral("FAK")); });
    connect(fok, &QAction::triggered, this, [this] { m_orderTypeEdit->setText(QStringLiteral("FOK")); });
    connect(plain, &QAction::triggered, m_orderTypeEdit, &QLineEdit::clear);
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
    updateOffsetRadios();
}

void placeOrder::showOrderType()
{
    const QString type = m_orderTypeEdit->text();
    if (type.isEmpty()) {
        m_orderTypeLabel->setText(QStringLiteral("普通"));
        m_orderTypeLabel->setStyleSheet(QStringLiteral("color: black; font-size: 14px;"));
    } else {
        m_orderTypeLabel->setText(type);
        m_orderTypeLabel->setStyleSheet(QStringLiteral("color: #D35400; font-size: 14px; font-weight: bold;"));
    }
}

void placeOrder::setGuard(GuardContext* guard)
{
    if (m_guard)
        disconnect(m_guard, nullptr, this, nullptr);
    m_guard = guard;
    if (m_guard) {
        connect(m_guard, &GuardContext::countsChanged, this, [this](const QString& contract) {
            if (contract.isEmpty() || contract == m_symbolEdit->text().trimmed())
                refreshCancelCount();
        });
        connect(m_guard, &GuardContext::optionsChanged, this, &placeOrder::refreshCancelCount);
    }
    refreshCancelCount();
}

void placeOrder::refreshCancelCount()
{
    const QString contract = m_symbolEdit->text().trimmed();
    if (!m_guard || contract.isEmpty()) {
        m_cancelCountLabel->clear();
        return;
    }
    const QString exchange = m_config->exchangeOf(contract);
    const QString product = m_config->productOf(contract);
    const AbnormalTradingCounts::Counts counts = m_guard->countsOf(contract);
    m_cancelCountLabel->setText(OrderGate::cancelCountText(exchange, product, counts));
    const bool alarming = OrderGate::cancelCountAlarming(exchange, product, counts, m_guard->options());
    m_cancelCountLabel->setStyleSheet(alarming ? QStringLiteral("font-size: 14px; color: red; font-weight: bold;")
                                               : QStringLiteral("font-size: 14px;"));
}
