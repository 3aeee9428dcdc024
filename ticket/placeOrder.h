#pragma once

#include "catalogue/MarketQuote.h"
#include "ticket/TicketOrder.h"
#include "ticket/TicketRules.h"
#include "widgets/baseWidget.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <optional>

class ContractEntry;
class DepthLadder;
class InstrumentConfig;
class OffsetPricePicker;
class OrderEntry;
class GuardContext;
class OrderSubmission;
class SymbolSelectorPanel;
class QLabel;
class QPushButton;
class QSpinBox;

// The order ticket: contract, direction, offset, volume and price on the left,
// a five-level depth ladder on the right. A façade over its parts (ContractEntry,
// OffsetPricePicker, DepthLadder, OrderSubmission): it lays out their controls,
// wires them together and keeps the ticket's slots. User-interface thread only.
class placeOrder : public baseWidget {
    Q_OBJECT
public:
    explicit placeOrder(QWidget* parent = nullptr);

    // The trade worker, seen through the interface the ticket needs of it.
    // Called once by the main window after both exist.
    void setTradeWorker(OrderEntry* worker);
    // The order guard's context: the 撤单 n/m of the ticket's contract follows its counts.
    void setGuard(GuardContext* guard);

    // The ticket's parts, for what drives the ticket from outside (keys, ladder clicks).
    ContractEntry* contractEntry() const { return m_entry; }
    OffsetPricePicker* offsetPricePicker() const { return m_picker; }
    DepthLadder* depthLadder() const { return m_ladder; }
    // The one path every order of the panel goes out by.
    OrderSubmission* submission() const { return m_submission; }
    // The order the ticket's boxes describe now, as the submit button sends it.
    TicketOrder ticketOrder() const;

    // The ticket's contract picker (its symbolSelected also feeds the quote board).
    SymbolSelectorPanel* symbolSelector() const;

    // A quote-board click: the eight texts of marketWatch::contractSelected.
    void onContractSelected(const QString& contract, const QString& upperLimit, const QString& lowerLimit,
                            const QString& lastPrice, const QString& buy1Price, const QString& buy1Volume,
                            const QString& sell1Price, const QString& sell1Volume);

    void applyExchangeRules(const QString& exchange);
    void matchSymbol(const QString& symbol);
    void emitPlaceholderQuote(const QString& contract);
    void resetSidesWithoutPosition(const QString& contract);
    void refreshLadderFromCache();

    QString currentExchange() const;

signals:
    void symbolSelected(QString symbol, QString name);
    void marketDataReadyQuick(QList<QMap<QString, QString>> data);
    // One line for every order the ticket refuses or sees refused by its own
    // checks' codes (-100..-102), for the status bar and the log grid.
    void orderRefused(const QString& text);
    // Declared for the window's wiring to the trade worker; orders go out by
    // direct calls (see OrderSubmission), never through this signal.
    void sendOrderLimit(QString instrumentId, char buySell, char openClose, double price, int volume, QString orderRef,
                        char hedge);

public slots:
    void onMarketDataReady(const MarketQuoteBatch& data);
    // The same for records of text keys and values, as a quote reads
    // (MarketQuote::toRecord); what the ladder shows comes from these texts.
    void showMarketRecords(const QList<QMap<QString, QString>>& records);
    void updateMarginAndFeeDisplay(const QString& symbol, const QString& lastPrice);
    void onPriceTypeChanged(int id);
    void updateQueuePrice();
    void updateOpponentPrice();
    void updateMarketPrice();
    void clearAll();
    void onOffsetLabelClicked();

    void onSymbolEditClicked();
    void onSymbolTextChanged(const QString& text);
    void onSymbolSubmitted();
    void onSymbolSelected(const QString& symbol, const QString& name);
    void fillFromPosition(const QString& symbol, int volume, const QString& direction);
    void onPositionClickedWithOffsetInfo(const QString& contract, int volume, const QString& buySell, int offsetMode,
                                         bool closeTodayEnabled, bool closeEnabled, int todayVolume, int oldVolume);

    void onSubmitOrderClicked();
    void onOrderResult(int result, const QString& symbol, double price, int volume);
    void onOrderTypeClicked();

    void updateSideStyles();

    // The positions changed: what there is to close may have changed too.
    void onPositionSnapshotChanged();
    // The account figures (accountCalculator::accountDataUpdated): the available money before the order.
    void onAccountDataUpdated(const QMap<QString, QString>& account);
    // The market-data connection: while it is down the ladder's numbers are old.
    void onMarketDataConnectionChanged(bool isConnected);

private:
    void buildControls();
    void connectControls();
    QWidget* buildFormColumn();

    // fromMarketWorker: only a live batch moves the last-price row.
    void applyMarketRecord(const QMap<QString, QString>& record, bool fromMarketWorker);
    void applyDecimalsAndStep(const QString& symbol);
    void onDirectionChosen();
    void onCloseOffsetChecked(int offsetMode);
    void onLadderPriceClicked(double price);
    // The margin, fee and available money of the order as it stands.
    void refreshOrderCost();
    // "撤单 412/500" of the ticket's contract, red from the warning share of the line.
    void refreshCancelCount();
    OrderEntry* tradeWorker() const;
    TicketRules::BookPrices bookPrices() const;

    // Runs whenever the code box changes: a new contract gets its own offsets,
    // volume and order type, never the previous contract's.
    void onContractInBoxChanged();
    // Enables 平今 and 平仓 for what the checked direction would close of the
    // box's contract; a disabled checked radio hands its check to 开仓.
    void updateOffsetRadios();
    // The lots of the position that the checked direction closes: {today, older}.
    QPair<int, int> closingLots() const;
    // The close of a position on the ticket: contract, the closing side, the
    // offset and the volume, whatever was checked before.
    void presetClose(const QString& contract, bool longPosition, int offsetMode, int volume);
    void updateLadderTones();

    InstrumentConfig* m_config = nullptr;
    // The parts, each owning its controls.
    ContractEntry* m_entry = nullptr;
    OffsetPricePicker* m_picker = nullptr;
    DepthLadder* m_ladder = nullptr;
    OrderSubmission* m_submission = nullptr;

    QSpinBox* m_volumeSpin = nullptr;
    QPushButton* m_submitButton = nullptr;
    QLabel* m_marginCaption = nullptr;
    QLabel* m_marginValue = nullptr;
    QLabel* m_feeCaption = nullptr;
    QLabel* m_feeValue = nullptr;
    QLabel* m_availableValue = nullptr; // "可用 … → …"
    QLabel* m_cancelCountLabel = nullptr;
    GuardContext* m_guard = nullptr;
    std::optional<double> m_available; // the account's available money, once it is known

    QString m_positionContract;      // contract of the last position click
    QString m_offsetContract;        // code the side, offset and lots were set for
    bool m_presetting = false;       // a position preset sets the volume itself
    bool m_submittingSymbol = false; // a submission is respelling the code box
};
