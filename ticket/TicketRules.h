#pragma once

#include "catalogue/PositionSummary.h"
#include "catalogue/RateRecords.h"

#include <QMap>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The order ticket's arithmetic and texts, kept free of widgets so that every
// rule can be checked without a window.
namespace TicketRules {

// A price of depth levels 2 to 5: the feed marks an empty level with a huge
// value (for example DBL_MAX), which must not reach the ladder as a number.
QString levelPriceText(const QString& text);

// The texts of the ladder's rows from a market record. Sell rows: 0 is the
// limit-up row, 1..5 are 卖5..卖1; buy rows: 0..4 are 买1..买5, 5 is the
// limit-down row. The limit rows have no lots.
struct LadderTexts {
    std::array<QString, 6> sellPrices;
    std::array<QString, 6> sellVolumes;
    std::array<QString, 6> buyPrices;
    std::array<QString, 6> buyVolumes;
    QString lastPrice;
};
LadderTexts ladderTexts(const QMap<QString, QString>& record);

// General format with 6 significant digits, as every price in the ticket's messages.
QString generalNumber(double value);

// The value of a text that reads as a number; nullopt otherwise.
std::optional<double> numberOf(const QString& text);
// The value of a text that reads as a number greater than 0.
std::optional<double> positiveNumberOf(const QString& text);

// An amount as the account panel writes it ("1,234,567.89"); nullopt when it is no number.
std::optional<double> amountValue(const QString& text);

// "rb2510 每跳1价值10元".
QString contractInfoText(const QString& symbol, double tick, int multiplier);

// Margin of one lot, with the ratios of the side the order opens: long for a buy, short for a sell.
double marginPerLot(const MarginRate& rate, double price, int multiplier, bool sell);
QString marginText(const MarginRate& rate, double price, int multiplier, bool sell);

struct Fees {
    double open = 0.0;
    double close = 0.0;
    double closeToday = 0.0;
};
// Fees of one lot for each offset.
Fees feesOf(const CommissionRate& rate, double price, int multiplier);
// One figure when all three agree, two when only closing today differs, else three.
QString feeText(const Fees& fees);

// Order codes of the trading library.
char buySellCode(bool buyChecked);
char offsetCode(bool openChecked, bool closeChecked);
char hedgeCode(bool hedgeChecked);
QString directionWord(char buySell);
QString offsetWord(char openClose);
QString hedgeWord(char hedge);
// "限价", "排队价", "最新价", "对手价", "市价" for the price-type ids 0 to 4; empty otherwise.
QString priceTypeWord(int id);
// The order type of the order-type box; the empty box is the plain day order.
QString orderTypeOf(const QString& boxText);

struct OrderSummary {
    QString contract;
    char buySell = '0';
    char openClose = '0';
    QString priceWord;
    double price = 0.0;
    int volume = 0;
    char hedge = '1';
    QString orderType;
};
// The one line that describes an order before it is sent.
QString orderSummaryLine(const OrderSummary& order);
// The line of a plan of several orders that stopped at its position'th order
// (from 1): that one was not accepted and none after it was sent.
QString planStoppedText(int position, int total);

enum class OrderCall { Limit, LimitFAK, LimitFOK, Market, MarketFAK, MarketFOK };
// Where the exchange takes no market orders (ExchangeRules::marketAsLimit) a
// market order goes out as a limit order at the price the market type filled
// in (limit-up for a buy, limit-down for a sell).
OrderCall chooseOrderCall(bool marketMode, const QString& exchange, const QString& orderType);
bool isLimitCall(OrderCall call);
// "sendOrderLimitFAK" and so on: the name of the trade worker function.
QString orderCallName(OrderCall call);

// Exchange rules of the ticket, read from ExchangeRules.
// Close-today and close follow the position's lots too: positions/ClosePreset.
bool fokAllowed(const QString& exchange);

// The price box value of the market type: the limit row's price where the
// exchange takes no market orders, else 0 (a market order carries no price);
// nullopt when the limit row holds nothing usable.
std::optional<double> marketFillPrice(const QString& exchange, bool buyChecked, const QString& upperLimitText,
                                      const QString& lowerLimitText);

// The spelling of a typed code that the catalogue knows: as typed, upper-case
// (sr601 -> SR601) or lower-case (RB2510 -> rb2510), in that order; empty when none.
QString knownSpelling(const QString& typed, const std::function<bool(const QString&)>& known);

// What of the ladder and the contract the price types fill the price box from.
struct BookPrices {
    QString bid1;
    QString ask1;
    QString upperLimit;
    QString lowerLimit;
    QString exchange;
};
// 排队价: the own side's best price; 对手价: the other side's. nullopt when
// that level holds no price above 0 (the box keeps what it has).
std::optional<double> queueFillPrice(bool buyChecked, const BookPrices& book);
std::optional<double> opponentFillPrice(bool buyChecked, const BookPrices& book);

// True when a summary key "contract_direction" belongs to the contract.
bool hasPosition(const PositionSummaryMap& snapshot, const QString& contract);

} // namespace TicketRules
