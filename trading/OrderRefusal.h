#pragma once

#include <QString>

// What an order function's result code means to the trader, for the codes
// that the ticket does not explain in a box of its own.
namespace OrderRefusal {

// -100, -101 and -102: the ticket shows a warning box with its own text.
bool ticketExplains(int result);
// The reason of a refusal code ("资金不足" for -106); "未知错误" for a code
// without one; empty for 0, for the ticket's own codes and for -1 and -2,
// whose messages from the worker name the cause.
QString reasonOf(int result);
// The status line of a refused order: the worker's message and the reason.
QString statusText(int result, const QString& message);

} // namespace OrderRefusal
