#pragma once

#include <QString>

#include <optional>

// Every refused order is told the same way: one red line in the status bar and
// the log grid, "下单失败", the library's code when there is one, and the
// reason in brackets, with the limit that was broken where one is known. The
// ticket's own refusals keep their warning box as well. Plain texts, no widgets.
namespace OrderRefusal {

// -100, -101, -102 and -107: the ticket writes the line itself, since only it
// knows the order's price and lots and the contract's limits; the first three
// also get its warning box.
bool ticketExplains(int result);
bool ticketShowsBox(int result);
// -103 and -104 blame the trade front; such a line is about the connection
// and is replaced once the connection changes.
bool concernsConnection(int result);

// The reason of a refusal code ("资金不足" for -106); "未知错误" for a code
// without one; empty for 0, for the ticket's own codes and for -1 and -2,
// whose messages from the worker name the cause. Outside the trading hours a
// front that does not take orders is closed, not broken: "非交易时间".
QString reasonOf(int result, bool tradingTime = true);
// The line of an order the library refused, from the worker's result and
// message: "下单失败，错误码: -106（资金不足）", "下单失败，错误码: -1（DLL未加载）".
QString statusText(int result, const QString& message, bool tradingTime = true);

// What the ticket knows of an order it sent.
struct TicketOrder {
    QString contract;
    double price = 0.0;
    int volume = 0;
    double tick = 0.01;           // the catalogue's, 0.01 when it lacks the contract
    std::optional<int> maxVolume; // most lots of one order of this kind, when known
    QString lowerLimit;           // the contract's price band, as its latest quote gives it
    QString upperLimit;
};

// The warning box of -100, -101 and -102; empty for every other result.
QString ticketBoxText(int result, const TicketOrder& order);
// The line of the codes the ticket explains; empty for every other result.
QString ticketStatusText(int result, const TicketOrder& order);

// The ticket's checks before anything is sent.
enum class Check {
    NoTradeWorker, // nothing to send with
    EmptyContract,
    BadVolume, // lots not above 0
    BadPrice,  // a limit price not above 0
};
// The check's warning box; empty for NoTradeWorker, which shows none.
QString checkBoxText(Check check, const QString& contract, double value);
// The check's line.
QString checkStatusText(Check check, const QString& contract, double value);

} // namespace OrderRefusal
