#pragma once

#include <QString>

// What a click on a position suggests to the ticket for closing it, after the
// close-today rules of the contract's exchange, and which closes the lots of a
// position allow at all.
struct ClosePreset {
    int volume = 0;
    int offsetMode = 0; // 0 open, 1 close, 2 close today
    bool closeTodayEnabled = true;
    bool closeEnabled = true;

    // Where the exchange tells today's lots from older ones (ExchangeRules):
    // today's alone close with close-today, older ones (alone or mixed) close
    // first with a plain close. Other listed exchanges close with a plain
    // close only. Unknown exchanges leave every offset open.
    static ClosePreset forExchange(const QString& exchange, int todayVolume, int oldVolume, int rowVolume);

    // Close today only where the exchange tells today's lots apart and some are today's.
    static bool closeTodayAllowed(const QString& exchange, int todayVolume, int oldVolume);
    // A plain close where it has lots to take: the older ones where the exchange
    // tells today's lots apart, any elsewhere.
    static bool closeAllowed(const QString& exchange, int todayVolume, int oldVolume);
    // The lots a close with the offset (1 close, 2 close today) can take; 0 for an open.
    static int closableVolume(const QString& exchange, int offsetMode, int todayVolume, int oldVolume);
};
