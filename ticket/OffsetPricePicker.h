#pragma once

#include "ticket/TicketRules.h"

#include <QObject>
#include <QString>

#include <functional>

class QButtonGroup;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

// The ticket's side, offset and price: the 买入/卖出 and 开仓/平今/平仓 radios
// with their coloured tags, the 开平/自动 label, the price-type radios with the
// button that names the checked one, and the price box with its fill rules.
// Its widgets are children of the ticket, which lays them out.
class OffsetPricePicker : public QObject {
    Q_OBJECT
public:
    enum class Offset { Open, CloseToday, Close };
    // What the price box fills from: the ladder and the exchange, as they are at the call.
    using BookSource = std::function<TicketRules::BookPrices()>;

    // marketAllowed: the 市价 radio can be chosen (simulation fronts take no market orders).
    OffsetPricePicker(QWidget* owner, bool marketAllowed, BookSource book);

    QLabel* directionLabel() const { return m_directionLabel; }
    QRadioButton* buyRadio() const { return m_buyRadio; }
    QRadioButton* sellRadio() const { return m_sellRadio; }
    QPushButton* offsetButton() const { return m_offsetButton; }
    QRadioButton* offsetRadio(Offset offset) const;
    QPushButton* priceTypeButton() const { return m_priceTypeButton; }
    QDoubleSpinBox* priceSpin() const { return m_priceSpin; }
    // Price-type ids 0 限价 .. 4 市价.
    QRadioButton* priceTypeRadio(int id) const;

    bool buyChecked() const;
    char buySell() const;
    char openClose() const;
    bool offsetChecked(Offset offset) const;
    bool offsetEnabled(Offset offset) const;
    int priceTypeId() const;
    bool marketChecked() const;
    double price() const;

    void checkSide(bool buy);
    void checkOffset(Offset offset);
    // Enables 平今 and 平仓; a disabled checked radio hands its check to 开仓.
    void setCloseAllowed(bool closeToday, bool close);
    void updateSideStyles();
    // 开平 <-> 自动.
    void toggleOffsetLabel();

    // A click on a price-type radio: the button, the box's lock, then the fill.
    void choosePriceType(int id);
    // Fills the box from the book for the types that take their price from it
    // (排队价, 对手价, 市价); false for the others, which leave the box to their caller.
    bool fillFromBook(int priceTypeId);
    void fillQueuePrice();
    void fillOpponentPrice();
    void fillMarketPrice();
    // A market record of the contract (its last price) for the checked type.
    void fillFromTick(const QString& contract, const QString& lastPrice);
    // A price clicked on the ladder: a limit price that later ticks leave alone.
    void takeClickedPrice(double price, const QString& contract);
    // A contract chosen anew: its first tick fills the limit price again.
    void forgetFill();
    void setPriceStep(int decimals, double step);
    void clearPrice();

signals:
    // 买入 or 卖出 became checked.
    void sideChosen();
    // An offset became checked.
    void offsetChosen();
    // 平今 (2) or 平仓 (1) became checked.
    void closeChecked(int offsetMode);
    void priceChanged();

private:
    void build(QWidget* owner, bool marketAllowed);
    void setPriceTypeButton(const QString& text, const QString& color);

    BookSource m_book;

    QLabel* m_directionLabel = nullptr;
    QRadioButton* m_buyRadio = nullptr;
    QRadioButton* m_sellRadio = nullptr;
    QButtonGroup* m_directionGroup = nullptr;

    QPushButton* m_offsetButton = nullptr;
    QRadioButton* m_openRadio = nullptr;
    QRadioButton* m_closeTodayRadio = nullptr;
    QRadioButton* m_closeRadio = nullptr;
    QButtonGroup* m_offsetGroup = nullptr;

    QPushButton* m_priceTypeButton = nullptr;
    QDoubleSpinBox* m_priceSpin = nullptr;
    QRadioButton* m_limitRadio = nullptr;
    QRadioButton* m_queueRadio = nullptr;
    QRadioButton* m_lastRadio = nullptr;
    QRadioButton* m_opponentRadio = nullptr;
    QRadioButton* m_marketRadio = nullptr;
    QButtonGroup* m_priceTypeGroup = nullptr;

    bool m_priceFilled = false; // the limit price has been filled for m_ladderSymbol
    QString m_ladderSymbol;     // contract of the last fill from the ladder
};
