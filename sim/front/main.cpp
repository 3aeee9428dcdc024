// korvelSimFront: the simulated broker's trade front and market-data front.

#include "sim/front/FrontClock.h"
#include "sim/front/SimFront.h"
#include "sim/front/StopRequests.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <cstdio>

namespace {
// Empty, negative or non-numeric text fails in toUInt(), and 65536 fails the range check; 0 passes
// and asks for a free port. The target is written only on success.
bool parsePort(const QString& text, quint16* port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 65535)
        return false;
    *port = static_cast<quint16>(value);
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvelSimFront"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated trade and market-data front of the Korvel panel."));
    parser.addHelpOption();
    const QString here = QCoreApplication::applicationDirPath();
    QCommandLineOption tradePort(QStringLiteral("trade-port"), QStringLiteral("Trade front port (0: any free port)."),
                                 QStringLiteral("port"), QStringLiteral("40001"));
    QCommandLineOption mdPort(QStringLiteral("md-port"), QStringLiteral("Market-data front port (0: any free port)."),
                              QStringLiteral("port"), QStringLiteral("40011"));
    QCommandLineOption contracts(QStringLiteral("contracts"), QStringLiteral("Contract list file."),
                                 QStringLiteral("path"), QDir(here).filePath(QStringLiteral("allContracts.csv")));
    QCommandLineOption state(QStringLiteral("state"), QStringLiteral("State file of accounts and orders."),
                             QStringLiteral("path"), QDir(here).filePath(QStringLiteral("korvelSimState.json")));
    QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the market (repeatable runs)."),
                            QStringLiteral("number"));
    QCommandLineOption tickMs(QStringLiteral("tick-ms"),
                              QStringLiteral("Milliseconds between market snapshots (0: move only on request)."),
                              QStringLiteral("ms"), QStringLiteral("500"));
    QCommandLineOption balance(QStringLiteral("balance"), QStringLiteral("Starting balance of a new account."),
                               QStringLiteral("yuan"), QStringLiteral("1000000"));
    QCommandLineOption levelVolume(QStringLiteral("level-volume"),
                                   QStringLiteral("Largest volume on one level of the book."), QStringLiteral("lots"),
                                   QStringLiteral("60"));
    QCommandLineOption now(QStringLiteral("now"), QStringLiteral("Start the front's clock at this local time."),
                           QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    QCommandLineOption control(QStringLiteral("control"),
                               QStringLiteral("Accept control requests (set prices, move the clock)."));
    QCommandLineOption rollLogout(QStringLiteral("roll-logout"),
                                  QStringLiteral("End the trade sessions at a new trading day (default: keep them)."));
    parser.addOptions(
        {tradePort, mdPort, contracts, state, seed, tickMs, balance, levelVolume, now, control, rollLogout});
    parser.process(app);

    SimFrontOptions options;
    if (!parsePort(parser.value(tradePort), &options.tradePort) ||
        !parsePort(parser.value(mdPort), &options.marketDataPort)) {
        std::fprintf(stderr, "korvelSimFront: a port must be a number from 0 to 65535\n");
        return 2;
    }
    bool ok = true;
    options.contractsPath = parser.value(contracts);
    options.statePath = parser.value(state);
    options.seed = parser.isSet(seed) ? parser.value(seed).toULongLong(&ok)
                                      : static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
    bool tickOk = true;
    bool balanceOk = true;
    bool levelOk = true;
    options.tickMs = parser.value(tickMs).toInt(&tickOk);
    options.startingBalance = parser.value(balance).toDouble(&balanceOk);
    options.maxLevelVolume = parser.value(levelVolume).toInt(&levelOk);
    options.control = parser.isSet(control);
    options.rollLogout = parser.isSet(rollLogout);
    if (!ok || !tickOk || options.tickMs < 0 || !balanceOk || !(options.startingBalance >= 0) || !levelOk ||
        options.maxLevelVolume < 1) {
        std::fprintf(stderr, "korvelSimFront: bad --seed, --tick-ms, --balance or --level-volume\n");
        return 2;
    }

    FrontClock::install();
    if (parser.isSet(now)) {
        const QDateTime start = QDateTime::fromString(parser.value(now), Qt::ISODate);
        if (!start.isValid()) {
            std::fprintf(stderr, "korvelSimFront: --now expects yyyy-MM-ddThh:mm:ss\n");
            return 2;
        }
        FrontClock::setNow(start);
    }

    if (!StopRequests::install())
        return 1;

    SimFront front(options);
    QString error;
    if (!front.start(&error)) {
        std::fprintf(stderr, "korvelSimFront: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // One line that scripts and tests read to learn the ports.
    std::printf("korvelSimFront trade=127.0.0.1:%u md=127.0.0.1:%u\n", front.tradePort(), front.marketDataPort());
    std::fflush(stdout);
    const int status = app.exec();
    front.saveNow();
    return status;
}
