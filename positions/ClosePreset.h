#pragma once

#include <QString>

// What a click on a summary row suggests to the ticket for closing it, after
// the close-today rules of the contract's exchange.
struct ClosePreset {
    int volume = 0;
    int offsetMode = 0; // 0 open, 1 close, 2 close today
    bool closeTodayEnabled = true;
    bool closeEnabled = true;

    // SHFE and INE tell today's lots from older ones: today's alone close with
    // close-today, older ones (alone or mixed) close first with a plain close.
    // DCE, CZCE, CFFEX and GFEX close with a plain close only. Unknown
    // exchanges leave every offset open.
    static ClosePreset forExchange(const QString& exchange, int todayVolume, int oldVolume, int rowVolume);
};
