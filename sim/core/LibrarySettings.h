#pragma once

#include <QString>

#include <string>

// What a stand-in library reads beside itself: korvel.json (the panel's
// configuration: userId, tradeServer, marketDataServer, tdCallbackQt) and
// korvelSim.ini (the library access token it accepts, its timings and its
// datagram pacing).
struct LibrarySettings {
    QString folder; // with a trailing separator
    QString userId;
    QString tradeServer;
    QString marketDataServer;
    int callbackPort = 0;
    QString accessToken; // never logged
    int reconnectMs = 1000;
    int connectTimeoutMs = 1000;
    int requestTimeoutMs = 3000;
    int datagramBurst = 10;
    int datagramPauseMs = 10;

    // The folder of the shared object that holds address.
    static QString folderOf(const void* address);
    // Problems found on the way (missing file, bad value) go to problems,
    // one per line, without the token.
    static LibrarySettings load(const QString& folder, QString* problems);
    // "tcp://host:port" or "host:port".
    static bool parseServer(const QString& text, std::string* host, unsigned short* port);
    bool acceptsToken(const QString& token) const;
};
