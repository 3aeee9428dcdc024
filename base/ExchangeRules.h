#pragma once

#include <QMap>
#include <QString>
#include <QVector>

// What the panel and the simulated broker know of each exchange's rules, one
// row per exchange: adding an exchange is adding a row here. An exchange the
// table does not list (an empty code included) gets `unknown()`, whose
// choices are the ones the panel always made for a contract it did not know:
// every offset stays open, FOK allowed, market orders sent as market orders,
// no margin relief.
struct ExchangeRules {
    // When a product held on both sides is charged the margin of the larger side only.
    enum class OneSideMargin {
        Never,
        Always,
        // Only while neither side holds today's lots.
        WithoutTodayLots,
    };

    QString code;        // as the contract list writes it: "SHFE"
    QString chineseName; // "上期所"; empty for an unknown exchange
    bool known = false;
    // Today's lots close with close-today, older ones with a plain close; an
    // exchange that does not tell them apart takes any close for all lots.
    bool tellsTodayApart = false;
    bool fokAllowed = true;
    // The exchange takes no market orders: the ticket's market type fills the
    // price box with the limit-up price for a buy, the limit-down price for a
    // sell, and the order goes out as a limit order at that price. Elsewhere
    // the price box of the market type reads 0.
    bool marketAsLimit = false;
    OneSideMargin oneSideMargin = OneSideMargin::Never;

    // The exchange's abnormal-trading lines, per contract and trading day; a
    // client who reaches one has new positions suspended. 0: no such line.
    int selfTradeLimit = 0;
    int cancelLimit = 0;
    // Products whose cancel line differs from the exchange's (CFFEX: index
    // futures 400, treasury bond futures the exchange's 500).
    QMap<QString, int> cancelLimitByProduct;
    // Cancels of large orders: orders of largeOrderLots or more.
    int largeCancelLimit = 0;
    int largeOrderLots = 0;
    // Cancels after the contract hit its price limit (CZCE).
    int limitHitCancelLimit = 0;

    // The cancel line of a product of this exchange.
    int cancelLimitOf(const QString& product) const;

    // The row of the code (exact, case-sensitive), or `unknown()`.
    static const ExchangeRules& of(const QString& code);
    static const ExchangeRules& unknown();
    // Every listed exchange, in the table's order.
    static const QVector<ExchangeRules>& all();
};
