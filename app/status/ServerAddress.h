#pragma once

#include <QString>

// A server setting ("tcp://host:port" or "host:port") as the reachability
// probe needs it. An empty host or a port of 0 means: do not probe.
struct ServerAddress {
    QString host;
    int port = 0;

    bool isProbeable() const { return !host.isEmpty() && port > 0; }
};

// Removes every "tcp://" (exact case) and splits at ":" keeping empty parts:
// with two or more pieces the host is the first and the port the second, read
// as a decimal number; fewer pieces give an empty host and port 0. A port that is
// not a number, or not one of 1..65535, reads as 0 (a larger one would wrap
// around to another port when handed to the socket).
ServerAddress parseServerAddress(const QString& setting);
