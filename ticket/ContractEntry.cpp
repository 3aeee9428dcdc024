/*
 * Builds the entry widgets as children of the ticket and keeps the chosen order type as the text
 * of a read-only box. The menu writes that text, its textChanged signal redraws the label, and
 * orderType() reads it back, so the label is never set on its own. The exchange reaches the FOK
 * rule by two ways: applyFokRule uses its argument and does not store it, while a newly opened
 * menu reads m_exchange. Callers therefore have to give setExchange and applyFokRule the same
 * exchange.
 */
#include "ticket/ContractEntry.h"

#include "catalogue/SymbolSelectorPanel.h"
#include "ticket/TicketRules.h"
#include "widgets/DisplayStyle.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

ContractEntry::ContractEntry(QWidget* owner) : QObject(owner)
{
    m_symbolEdit = new QLineEdit(owner);
    m_symbolEdit->setObjectName(QStringLiteral("m_symbolEdit"));
    // Keeps an input method from composing text here, so typed letters and digits arrive directly
    // as the code.
    m_symbolEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_symbolEdit->setStyleSheet(
        DisplayStyle::themed(QStringLiteral("QLineEdit { padding: 4px; border: 1px solid #BDC3C7; border-right: none; "
                                            "border-top-left-radius: 3px; border-bottom-left-radius: 3px; }")));

    // Drawn as the right end of the code box: the box has no right border and only left corners
    // are rounded, the button has the right ones. No click is connected here; showSelector opens
    // the picker.
    m_symbolButton = new QPushButton(QStringLiteral("▼"), owner);
    m_symbolButton->setObjectName(QStringLiteral("m_symbolButton"));
    m_symbolButton->setFixedSize(18, 31);
    m_symbolButton->setStyleSheet(DisplayStyle::themed(
        QStringLiteral("QPushButton { background-color: #F0F0F0; border: 1px solid #BDC3C7; "
                       "border-top-right-radius: 3px; border-bottom-right-radius: 3px; "
                       "font-size: 10px; font-weight: bold; color: #555555; }"
                       "QPushButton:hover { background-color: #E0E0E0; border-color: #1F6FB2; }")));

    m_symbolSelector = new SymbolSelectorPanel(owner);

    m_hedgeCheck = new QCheckBox(QStringLiteral("保值"), owner);
    m_hedgeCheck->setObjectName(QStringLiteral("m_hedgeCheck"));
    m_hedgeCheck->setFixedHeight(18);

    m_orderTypeEdit = new QLineEdit(owner);
    m_orderTypeEdit->setObjectName(QStringLiteral("m_orderTypeEdit"));
    m_orderTypeEdit->setReadOnly(true);
    m_orderTypeEdit->setFixedSize(56, 19);
    m_orderTypeEdit->setStyleSheet(DisplayStyle::themed(
        QStringLiteral("QLineEdit { padding: 2px; border: 1px solid #BDC3C7; border-radius: 3px; font-size: 12px; }")));
    // A read-only line edit has no click signal, so the press is caught in eventFilter.
    m_orderTypeEdit->installEventFilter(this);
    // The box is small and easily overlooked: the type an order goes out with is also shown beside the price.
    m_orderTypeLabel = new QLabel(owner);
    m_orderTypeLabel->setObjectName(QStringLiteral("m_orderTypeLabel"));

    // Every change of the type, from the menu or from applyFokRule, reaches the label through this
    // connection. The direct call after it is needed because the box starts empty and has sent no
    // signal yet.
    connect(m_orderTypeEdit, &QLineEdit::textChanged, this, &ContractEntry::showOrderType);
    showOrderType();
}

QString ContractEntry::text() const
{
    return m_symbolEdit->text();
}

// Use this rather than text() for lookups: " ab12 " gives "ab12", and a box with only spaces gives
// an empty string.
QString ContractEntry::contract() const
{
    return m_symbolEdit->text().trimmed();
}

bool ContractEntry::hedgeChecked() const
{
    return m_hedgeCheck->isChecked();
}

QString ContractEntry::orderType() const
{
    return m_orderTypeEdit->text();
}

void ContractEntry::showSelector()
{
    m_symbolSelector->showBelow(m_symbolEdit);
}

void ContractEntry::openOrderTypeMenu()
{
    if (m_orderTypeMenu) {
        // deleteLater: the press that got here may be one the open menu is still handling.
        m_orderTypeMenu->hide();
        // A fresh menu is built for each opening, so its FOK entry follows the exchange known at
        // that moment. The pointer is overwritten below while the old menu waits for the event
        // loop to delete it.
        m_orderTypeMenu->deleteLater();
    }
    auto* owner = qobject_cast<QWidget*>(parent());
    m_orderTypeMenu = new QMenu(owner);
    m_orderTypeMenu->setObjectName(QStringLiteral("m_orderTypeMenu"));
    // QMenu hides the tool tips of its actions by default, and the reason for a disabled FOK is
    // given only there.
    m_orderTypeMenu->setToolTipsVisible(true);
    QAction* fak = m_orderTypeMenu->addAction(QStringLiteral("FAK:不成即撤"));
    QAction* fok = m_orderTypeMenu->addAction(QStringLiteral("FOK:全成或全撤"));
    const bool fokEnabled = TicketRules::fokAllowed(m_exchange);
    fok->setEnabled(fokEnabled);
    fok->setToolTip(fokEnabled ? QString() : QStringLiteral("当前交易所不支持FOK指令"));
    // Without a way back a chosen FAK or FOK would go with every later order.
    QAction* plain = m_orderTypeMenu->addAction(QStringLiteral("普通"));
    // The box gets the bare "FAK" or "FOK", not the menu caption; applyFokRule compares against
    // exactly that text.
    connect(fak, &QAction::triggered, this, [this] { m_orderTypeEdit->setText(QStringLiteral("FAK")); });
    connect(fok, &QAction::triggered, this, [this] { m_orderTypeEdit->setText(QStringLiteral("FOK")); });
    // Plain is stored as empty text, which showOrderType turns into a word for the label.
    connect(plain, &QAction::triggered, m_orderTypeEdit, &QLineEdit::clear);
    m_orderTypeMenu->popup(m_orderTypeEdit->mapToGlobal(QPoint(0, m_orderTypeEdit->height())));
}

// Has two things to correct: a menu that already exists, perhaps still open, and a type chosen
// under an earlier exchange. m_orderTypeMenu is a QPointer, so it reads as null once its menu has
// been deleted.
void ContractEntry::applyFokRule(const QString& exchange)
{
    const bool fokEnabled = TicketRules::fokAllowed(exchange);
    if (m_orderTypeMenu) {
        const auto actions = m_orderTypeMenu->actions();
        for (QAction* action : actions) {
            // Finds the entry by its caption; a new caption without "FOK" would leave it untouched
            // here.
            if (action->text().contains(QLatin1String("FOK"))) {
                action->setEnabled(fokEnabled);
                action->setToolTip(fokEnabled ? QString() : QStringLiteral("当前交易所不支持FOK指令"));
            }
        }
    }
    // Without this an FOK chosen for one contract would stay selected for the next, whose exchange
    // may not take it. FAK and plain are left as they are.
    if (m_orderTypeEdit->text() == QLatin1String("FOK") && !fokEnabled) {
        m_orderTypeEdit->clear();
        qDebug() << "FOK不支持，已自动切换到";
    }
}

void ContractEntry::showOrderType()
{
    const QString type = m_orderTypeEdit->text();
    if (type.isEmpty()) {
        m_orderTypeLabel->setText(QStringLiteral("普通"));
        m_orderTypeLabel->setStyleSheet(DisplayStyle::themed(QStringLiteral("color: black; font-size: 14px;")));
    } else {
        m_orderTypeLabel->setText(type);
        m_orderTypeLabel->setStyleSheet(
            DisplayStyle::themed(QStringLiteral("color: #A04000; font-size: 14px; font-weight: bold;")));
    }
}

bool ContractEntry::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the press, so the line edit does not handle it as well and the menu
    // alone responds.
    if (watched == m_orderTypeEdit && event->type() == QEvent::MouseButtonPress) {
        openOrderTypeMenu();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
