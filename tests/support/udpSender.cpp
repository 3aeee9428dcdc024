// A second process for the tests of the callback receiver: it sends callback
// datagrams to a port from a socket of its own, or drives a trading library
// loaded into it (another panel's library), and keeps its sockets until its
// standard input closes, so that the receiver can still find who held them.
//   korvelUdpSender send <port> <count> <datagram>
//   korvelUdpSender library <path of libkorvel> <access token>
#include "base/capi/korvelTradeApi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QThread>
#include <QUdpSocket>

#include <cstdio>

namespace {
void waitForEndOfInput()
{
    std::printf("ready %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin)) {
    }
}

int sendDatagrams(const QStringList& args)
{
    QUdpSocket socket;
    if (args.size() < 5 || !socket.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return 2;
    const quint16 port = static_cast<quint16>(args.at(2).toUInt());
    const QByteArray datagram = args.at(4).toUtf8();
    for (int i = 0; i < args.at(3).toInt(); ++i)
        socket.writeDatagram(datagram, QHostAddress::LocalHost, port);
    waitForEndOfInput();
    return 0;
}

int driveLibrary(const QStringList& args)
{
    if (args.size() < 4)
        return 2;
    QLibrary library(args.at(2));
    if (!library.load()) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 3;
    }
    const auto connect = reinterpret_cast<korvel_connectCTP_fn>(library.resolve("connectCTP"));
    const auto isLogin = reinterpret_cast<korvel_getByte_fn>(library.resolve("getIsLoginCTP"));
    const auto account = reinterpret_cast<korvel_getInt_fn>(library.resolve("getAccountCTP"));
    const auto details = reinterpret_cast<korvel_getInt_fn>(library.resolve("getPositionDetailCTP"));
    if (!connect || !isLogin || !account || !details)
        return 4;
    const QString token = args.at(3);
    connect(reinterpret_cast<const korvel_char16*>(token.utf16()), u"Qt");
    QElapsedTimer waited;
    waited.start();
    while (isLogin() != 1) {
        if (waited.elapsed() > 15000)
            return 5;
        QThread::msleep(20);
    }
    // The answers go out as datagrams to the callback port of this library's korvel.json.
    account();
    details();
    waitForEndOfInput();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1 && args.at(1) == QLatin1String("send"))
        return sendDatagrams(args);
    if (args.size() > 1 && args.at(1) == QLatin1String("library"))
        return driveLibrary(args);
    return 2;
}
