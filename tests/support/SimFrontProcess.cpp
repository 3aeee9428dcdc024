#include "SimFrontProcess.h"

#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <memory>

QString SimFrontProcess::binPath(const QString& name)
{
    return QDir(qEnvironmentVariable("KORVEL_BIN_DIR")).filePath(name);
}

QString SimFrontProcess::libraryFile(const QString& baseName)
{
#ifdef _WIN32
    return baseName + QStringLiteral(".dll");
#else
    return QStringLiteral("lib") + baseName + QStringLiteral(".so");
#endif
}

SimFrontProcess::~SimFrontProcess()
{
    // Ends the child even when a test returns early on a failed check.
    kill();
}

bool SimFrontProcess::start(const QString& contractsPath, const QString& statePath, const QStringList& extraArguments,
                            quint16 tradePort, quint16 marketDataPort)
{
    QStringList arguments{QStringLiteral("--trade-port"), QString::number(tradePort),
                          QStringLiteral("--md-port"),    QString::number(marketDataPort),
                          QStringLiteral("--contracts"),  contractsPath,
                          QStringLiteral("--state"),      statePath,
                          QStringLiteral("--control")};
    // The defaults are added only when the caller did not pass the option, so neither appears
    // twice. Extra arguments "--seed", "5" keep 5 and still get "--tick-ms 0". The test compares
    // whole list elements.
    if (!extraArguments.contains(QStringLiteral("--tick-ms")))
        arguments << QStringLiteral("--tick-ms") << QStringLiteral("0");
    if (!extraArguments.contains(QStringLiteral("--seed")))
        arguments << QStringLiteral("--seed") << QStringLiteral("11");
    arguments << extraArguments;
    // Kept apart so that error text cannot land in the middle of the line the port pattern looks
    // for.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(binPath(QStringLiteral("korvelSimFront")), arguments);
    if (!m_process.waitForStarted(5000))
        return false;
    QElapsedTimer timer;
    timer.start();
    const QRegularExpression ports(QStringLiteral("trade=127\\.0\\.0\\.1:(\\d+) md=127\\.0\\.0\\.1:(\\d+)"));
    while (timer.elapsed() < 10000) {
        // canReadLine comes first because waitForReadyRead reports new data only; a line already
        // buffered would otherwise cost a wait.
        if (m_process.canReadLine() || m_process.waitForReadyRead(100)) {
            // Output is accumulated, so an announcement split over two reads still matches.
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            const QRegularExpressionMatch match = ports.match(m_output);
            if (match.hasMatch()) {
                m_tradePort = static_cast<quint16>(match.captured(1).toUInt());
                m_marketDataPort = static_cast<quint16>(match.captured(2).toUInt());
                return true;
            }
        }
        // The process ended before announcing its ports. Its error text joins the output to show
        // why.
        if (m_process.state() == QProcess::NotRunning) {
            m_output += QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
    }
    // On a timeout the process is still running; terminate(), kill() or the destructor ends it.
    return false;
}

void SimFrontProcess::terminate()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void SimFrontProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

bool SimFrontProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

QJsonObject SimFrontProcess::request(const QJsonObject& request, int timeoutMs) const
{
    // Each request has its own connection. The timeout covers connecting and answering separately,
    // so a call can last about twice timeoutMs. Failure gives an empty object.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_tradePort);
    if (!socket.waitForConnected(timeoutMs))
        return QJsonObject();
    QJsonObject withId = request;
    // Replaces any id of the caller's, since the answer is recognised by id 1.
    withId.insert(QStringLiteral("id"), 1);
    socket.write(QJsonDocument(withId).toJson(QJsonDocument::Compact) + '\n');
    QElapsedTimer timer;
    timer.start();
    QByteArray buffer;
    while (timer.elapsed() < timeoutMs) {
        if (!socket.waitForReadyRead(50) && socket.bytesAvailable() == 0)
            continue;
        buffer += socket.readAll();
        int newline;
        // One read may bring several lines or part of one. Complete lines with another id, or
        // none, are skipped, and an unfinished tail waits in the buffer for the next read.
        while ((newline = buffer.indexOf('\n')) >= 0) {
            const QJsonObject message = QJsonDocument::fromJson(buffer.left(newline)).object();
            buffer.remove(0, newline + 1);
            if (message.value(QStringLiteral("id")).toInt() == 1)
                return message;
        }
    }
    return QJsonObject();
}

double SimFrontProcess::stepPrice(const QString& contract) const
{
    const QJsonObject reply = request(message({{"op", "control.step"}, {"instrument", contract}, {"count", 1}}));
    return reply.value(QStringLiteral("tick")).toObject().value(QStringLiteral("last")).toDouble();
}

bool SimFrontProcess::setPrice(const QString& contract, double price) const
{
    const QJsonObject reply =
        request(message({{"op", "control.setPrice"}, {"instrument", contract}, {"price", price}, {"levelVolume", 10}}));
    return reply.value(QStringLiteral("ok")).toBool();
}

bool SimFrontProcess::writePanelConfig(const QString& path, const QString& userId) const
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return false;
    const quint16 callbackPort = probe.localPort();
    probe.close();
    const QByteArray json = QStringLiteral("{\"userId\":\"%1\",\"tradeServer\":\"tcp://127.0.0.1:%2\","
                                           "\"marketDataServer\":\"tcp://127.0.0.1:%3\",\"tdCallbackQt\":\"%4\","
                                           "\"sendOrderAlert\":\"500\",\"cancelOrderAlert\":\"500\"}")
                                .arg(userId)
                                .arg(m_tradePort)
                                .arg(m_marketDataPort)
                                .arg(callbackPort)
                                .toUtf8();
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(json) == json.size();
}

QJsonObject SimFrontProcess::message(std::initializer_list<QPair<QString, QJsonValue>> fields)
{
    QJsonObject o;
    for (const auto& field : fields)
        o.insert(field.first, field.second);
    return o;
}

bool SimFrontProcess::preparePanelFolder(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : {libraryFile(QStringLiteral("korvel")), libraryFile(QStringLiteral("korvelmd")),
                                QStringLiteral("korvelSim.ini"), QStringLiteral("allContracts.csv")}) {
        if (!QFile::copy(binPath(name), dir.filePath(name)))
            return false;
    }
    QFile ini(dir.filePath(QStringLiteral("korvelApp.ini")));
    if (!ini.open(QIODevice::WriteOnly) ||
        ini.write("[panel]\nlaunchToken=t\nlibraryAccessToken=K0rv3lLibAccess2026X\nsimulationServer=127.0.0.1\n") < 0)
        return false;
    ini.close();
    AppPaths::setProgramFolder(folder);
    PanelSettings::reload();
    return true;
}

void SimFrontProcess::runClockFrom(const QDateTime& base)
{
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    Clock::setNowFunction([base, elapsed] { return base.addMSecs(elapsed->elapsed()); });
    Clock::setSleepFunction([](int ms) { QThread::msleep(static_cast<unsigned long>(qMax(ms / 5, 1))); });
}
