#pragma once

#include <QString>

// One order the panel is about to send, however the trader asked for it (the
// ticket's button, a key, a ladder click, a close-all): every way builds one of
// these and hands it to the ticket's single submission path, so each order is
// checked, sent and told the same way.
struct TicketOrder {
    // How the trader asked for it; the journal and the status line say it.
    enum class Origin { Ticket, Keyboard, Ladder, ClosePosition, Reverse, CloseAll };

    QString contract;
    QString exchange;
    char buySell = '0';   // '0' buy, '1' sell
    char openClose = '0'; // '0' open, '1' close, '3' close today
    char hedge = '1';
    int volume = 0;
    // The typed or filled-in price; a market call sends none.
    double price = 0.0;
    // The market price type was chosen (the call follows the exchange's rules).
    bool market = false;
    // "" (a plain day order), "FAK" or "FOK".
    QString orderType;
    // The ticket's price-type id (0 限价 .. 4 市价), -1 when none applies.
    int priceTypeId = 0;
    Origin origin = Origin::Ticket;
};
