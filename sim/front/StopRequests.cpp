/*
 * Turns a stop signal into a normal end of the Qt event loop. The signal handler writes one byte
 * into a socket pair, and a notifier on the other end reads it inside the loop and calls quit().
 */
#include "sim/front/StopRequests.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here; the event loop does the rest.
    ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    (void)written;
}
} // namespace

bool StopRequests::install()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        std::perror("korvelSimFront: socketpair");
        return false;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char byte;
        ssize_t got = ::read(g_signalPipe[0], &byte, 1);
        (void)got;
        QCoreApplication::quit();
    });
    // The handlers go in last, once the socket pair they write to exists.
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGHUP, onSignal);
    // By default, writing to a closed socket would end the process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}
