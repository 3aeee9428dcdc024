#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class SymbolSelectorPanel;

// The ticket's contract entry: the code box with its picker button, the 保值
// check, and the order-type box (plain, FAK or FOK) with its menu, the label
// that repeats the order type beside the price, and the exchange's FOK rule.
// Its widgets are children of the ticket, which lays them out.
class ContractEntry : public QObject {
    Q_OBJECT
public:
    explicit ContractEntry(QWidget* owner);

    QLineEdit* symbolEdit() const { return m_symbolEdit; }
    QPushButton* symbolButton() const { return m_symbolButton; }
    SymbolSelectorPanel* symbolSelector() const { return m_symbolSelector; }
    QCheckBox* hedgeCheck() const { return m_hedgeCheck; }
    QLineEdit* orderTypeEdit() const { return m_orderTypeEdit; }
    QLabel* orderTypeLabel() const { return m_orderTypeLabel; }

    // The code box as typed, and trimmed.
    QString text() const;
    QString contract() const;
    bool hedgeChecked() const;
    // "", "FAK" or "FOK".
    QString orderType() const;

    // The exchange of the contract the ticket was last matched to.
    QString exchange() const { return m_exchange; }
    void setExchange(const QString& exchange) { m_exchange = exchange; }

    void showSelector();
    // The order-type menu at the box's bottom-left corner; popup, not exec: no nested event loop.
    void openOrderTypeMenu();
    // Where the exchange takes no FOK its menu entry is disabled and a chosen FOK is cleared.
    void applyFokRule(const QString& exchange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showOrderType();

    QLineEdit* m_symbolEdit = nullptr;
    QPushButton* m_symbolButton = nullptr;
    SymbolSelectorPanel* m_symbolSelector = nullptr;
    QCheckBox* m_hedgeCheck = nullptr;
    QLineEdit* m_orderTypeEdit = nullptr;
    QLabel* m_orderTypeLabel = nullptr; // the order type, beside the price
    QPointer<QMenu> m_orderTypeMenu;
    QString m_exchange;
};
