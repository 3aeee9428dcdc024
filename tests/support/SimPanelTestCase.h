#pragma once
// SimPanelTestCase: what a test case of the whole panel against the simulated
// front sets up once and undoes at its end. Header only: it reaches into the
// panel's libraries, which the simulated front's own tests do not link.

#include "SimFrontProcess.h"
#include "app/ProcessExit.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/PanelSettings.h"
#include "market/MarketMetaTypes.h"
#include "trading/TradeMetaTypes.h"
#include "widgets/SoundSeam.h"

#include <QDateTime>
#include <cstdio>

class SimPanelTestCase {
public:
    // `folder` made the panel's program folder (SimFrontProcess::preparePanelFolder);
    // the panel's clock inside the day session of 2026-12-16 from 10:00 on,
    // moving with real time, the workers' pauses shortened; no exit, no
    // sound; only warnings and worse printed.
    static bool setUp(const QString& folder)
    {
        registerTradeMetaTypes();
        registerMarketMetaTypes();
        if (!SimFrontProcess::preparePanelFolder(folder))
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

    static void tearDown()
    {
        qInstallMessageHandler(nullptr);
        Clock::reset();
        AppPaths::setProgramFolder(QString());
        PanelSettings::reload();
    }
};
