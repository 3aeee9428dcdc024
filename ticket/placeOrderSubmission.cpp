#include "ticket/placeOrder.h"

#include "base/logging.h"
#include "catalogue/InstrumentConfig.h"
#include "ticket/OrderCallTable.h"
#include "ticket/TicketRules.h"
#include "trading/OrderEntry.h"
#include "trading/OrderRefusal.h"
#include "widgets/MessageBoxSeam.h"
#include "widgets/SoundSeam.h"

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

// Submission: the checks, the order call, its result, the order-type menu and the exchange rules.

using namespace TicketRules;

void placeOrder::refuseOrder(OrderRefusal::Check check, const QString& contract, double value)
{
    const QString box = OrderRefusal::checkBoxText(check, contract, value);
    emit orderRefused(OrderRefusal::checkStatusText(check, contract, value));
    if (!box.isEmpty())
        MessageBoxSeam::warning(this, QStringLiteral("报单失败"), box);
}

void placeOrder::onSubmitOrderClicked()
{
    if (autoOffsetOn()) {
        sendWithOffsets(orderFromTicket(TicketOrder::Origin::Ticket));
        return;
    }
    if (!tradeWorker()) {
        qDebug() << "错误: 交易工作对象未设置";
        logErrorMessage(QStringLiteral("not m_tradeWorker"));
        refuseOrder(OrderRefusal::Check::NoTradeWorker, m_symbolEdit->text().trimmed(), 0);
        return;
    }
    const QString contract = m_symbolEdit->text().trimmed();
    if (contract.isEmpty()) {
        qDebug() << "错误: 合约代码为空";
        logErrorMessage(QStringLiteral("symbol.isEmpty()") + contract);
        refuseOrder(OrderRefusal::Check::EmptyContract, contract, 0);
        return;
    }

    const char buySell = buySellCode(m_buyRadio->isChecked());
    const char openClose = offsetCode(m_openRadio->isChecked(), m_closeRadio->isChecked());
    const double price = m_priceSpin->value();
    const int volume = m_volumeSpin->value();
    if (volume <= 0) {
        qDebug() << "错误: 手数无效";
        logErrorMessage(QStringLiteral("错误: 手数无效") + QString::number(volume));
        refuseOrder(OrderRefusal::Check::BadVolume, contract, volume);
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
        refuseOrder(OrderRefusal::Check::NoTradeWorker, contract, 0);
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
    order.priceWord = priceTypeId >= 0 && priceTypeId <= 3 ? priceTypeWord(priceTypeId) : QString();
    const QString summary = orderSummaryLine(order);
    qDebug().noquote() << summary;

    const bool marketMode = m_marketRadio->isChecked();
    const OrderCall call = chooseOrderCall(marketMode, m_config->exchangeOf(contract), order.orderType);
    OrderRequest request;
    request.contract = contract;
    request.buySell = buySell;
    request.openClose = openClose;
    request.volume = volume;
    request.hedge = order.hedge; // the order reference stays empty: the library numbers the orders itself
    if (isLimitCall(call)) {
        request.price = m_priceSpin->value();
        if (request.price <= 0.0) {
            qDebug() << "错误: 价格无效";
            logErrorMessage(summary + QStringLiteral(" 限价单价格无效：") + generalNumber(request.price));
            refuseOrder(OrderRefusal::Check::BadPrice, contract, request.price);
            return;
        }
    } else {
        qDebug().noquote() << QStringLiteral("【市价单模式】");
    }
    qDebug().noquote() << QStringLiteral("使用 ") + orderCallName(call);
    m_lastOrderMarket = !isLimitCall(call);
    const int result = sendOrderCall(*worker, call, request);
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
    // Only these are the ticket's to tell; the window tells the library's other codes.
    if (!OrderRefusal::ticketExplains(result))
        return;
    OrderRefusal::TicketOrder order;
    order.contract = symbol;
    order.price = price;
    order.volume = volume;
    order.tick = m_config->contractTick(symbol).value_or(0.01);
    order.maxVolume = m_config->maxOrderVolume(symbol, m_lastOrderMarket);
    const MarketRecord quote = m_config->latestTick(symbol);
    order.lowerLimit = quote.value(QStringLiteral("lowerLimit"));
    order.upperLimit = quote.value(QStringLiteral("upperLimit"));
    emit orderRefused(OrderRefusal::ticketStatusText(result, order));
    if (OrderRefusal::ticketShowsBox(result))
        MessageBoxSeam::warning(this, QStringLiteral("报单失败"), OrderRefusal::ticketBoxText(result, order));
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
