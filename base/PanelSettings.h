#pragma once

#include <QString>

// The panel's built-in settings, kept in korvelApp.ini beside the program
// (installed by the build with the default values). The two tokens are
// secrets: never log or show them.
class PanelSettings {
public:
    static QString launchToken();
    static QString libraryAccessToken();
    // Fixed IPv4 address of the broker's simulation front (substring test on tradeServer).
    static QString simulationServer();
    static QString websiteUrl();
    // Rows the log grid keeps ("logRows"; its oldest go first); 0 keeps every
    // row. The full log stays in the library's file.
    static int logGridRowLimit();
    static constexpr int kDefaultLogGridRowLimit = 10000;
    // acceptOtherSenders=1: trade callbacks of every local process are taken,
    // for a trading library that sends from a helper process of its own.
    static bool acceptOtherSenders();
    // Why the settings cannot be used (missing, not a regular file, too large,
    // damaged, no launch token); empty when they can. Never holds a token.
    static QString problem();

    // Forget the cached values so the next call reads the file again (tests).
    static void reload();
};
