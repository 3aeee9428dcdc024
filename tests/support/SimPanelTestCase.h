#pragma once
// SimPanelTestCase: the whole panel against the simulated front, as a test
// case sets it up once (a program folder, the panel's clock) and each of its
// cases again (an account and a broker state file of its own, the front).
// Header only: it reaches into the panel's libraries, which the simulated
// front's own tests do not link.

#include "SimFrontProcess.h"
#include "app/ProcessExit.h"
#include "app/korvelApp.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketMetaTypes.h"
#include "trading/TradeMetaTypes.h"
#include "widgets/SoundSeam.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

class SimPanelTestCase {
public:
    // `userTag` starts the account names of the cases.
    explicit SimPanelTestCase(const QString& userTag) : m_userTag(userTag) {}

    // Once, first: the temporary folder made the panel's program folder
    // (SimFrontProcess::preparePanelFolder); the panel's clock inside the day
    // session of 2026-12-16 from 10:00 on, moving with real time, the workers'
    // pauses shortened; no exit, no sound; only warnings and worse printed.
    bool setUp()
    {
        registerTradeMetaTypes();
        registerMarketMetaTypes();
        if (!m_dir.isValid() || !SimFrontProcess::preparePanelFolder(m_dir.path()))
            return false;
        SimFrontProcess::runClockFrom(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        ProcessExit::setHandler([](int) {});
        SoundSeam::setHandler([](const QString&) {});
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
                fprintf(stderr, "%s\n", qPrintable(message));
        });
        return true;
    }

    // Before each case: an account and a state file no case had, the catalogue anew.
    void startCase()
    {
        ++m_run;
        m_userId = m_userTag + QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(m_run);
        m_statePath = m_dir.filePath(QStringLiteral("state%1.json").arg(m_run));
        InstrumentConfig::instance()->resetForTesting();
    }

    void endCase() { m_front.reset(); }

    // Once, last.
    static void tearDown()
    {
        qInstallMessageHandler(nullptr);
        Clock::reset();
        AppPaths::setProgramFolder(QString());
        PanelSettings::reload();
    }

    // A new front on the case's state file (see SimFrontProcess::start).
    bool startFront(const QStringList& arguments, quint16 tradePort = 0, quint16 marketDataPort = 0)
    {
        m_front = std::make_unique<SimFrontProcess>();
        return m_front->start(filePath(QStringLiteral("allContracts.csv")), m_statePath, arguments, tradePort,
                              marketDataPort);
    }
    // The panel's korvel.json for the case's account on the front.
    bool writePanelConfig() const
    {
        return m_front->writePanelConfig(filePath(QStringLiteral("korvel.json")), m_userId);
    }

    // The panel's window, once connected with its first order query done; none after 30 s without.
    static std::unique_ptr<korvelApp> openWindow()
    {
        auto window = std::make_unique<korvelApp>();
        InstrumentConfig* config = InstrumentConfig::instance();
        if (!QTest::qWaitFor([config] { return !config->lastOrderQueryTime().isEmpty(); }, 30000))
            return nullptr;
        return window;
    }
    // The contract's price after one step, held there (SimFrontProcess::setPrice); 0 when either failed.
    double holdPrice(const QString& contract) const
    {
        const double price = m_front->stepPrice(contract);
        return price > 0 && m_front->setPrice(contract, price) ? price : 0;
    }

    SimFrontProcess* front() const { return m_front.get(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    QString userId() const { return m_userId; }
    QString statePath() const { return m_statePath; }

private:
    QString m_userTag;
    QTemporaryDir m_dir;
    int m_run = 0;
    QString m_userId;
    QString m_statePath;
    std::unique_ptr<SimFrontProcess> m_front;
};
