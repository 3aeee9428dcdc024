#include "app/PanelEntry.h"

#include "app/InstanceGuard.h"
#include "app/LaunchDecision.h"
#include "app/PanelConfigFile.h"
#include "app/ProcessExit.h"
#include "app/korvelApp.h"
#include "base/AppPaths.h"
#include "base/PanelSettings.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketMetaTypes.h"
#include "trading/TradeMetaTypes.h"

#include <QApplication>
#include <QIcon>

int runPanel(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Meta-types that cross threads in queued signals.
    registerTradeMetaTypes();
    registerMarketMetaTypes();
    InstrumentConfig* config = InstrumentConfig::instance();

    // The launch token is the third argument; every refusal is silent.
    const LaunchDecision decision = decideLaunch(app.arguments(), PanelSettings::launchToken());
    if (!decision.start)
        ProcessExit::now(0);
    config->setWebsite(decision.isWebsite);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/korvelApp/MT5 Future Icon.jpg")));

    // The guard comes before the window: a refused second panel must not start
    // workers, log in the same account or bind the same callback port.
    PanelConfig settings;
    PanelConfigFile::read(AppPaths::filePath(QStringLiteral("korvel.json")), PanelSettings::simulationServer(),
                          &settings);
    InstanceGuard guard;
    if (!guard.acquire(settings.userId))
        ProcessExit::now(0);

    auto* window = new korvelApp(settings);
    window->setWindowTitle(windowTitle(config->userId(), config->isSimulation()));
    // A kept layout brought the window's own geometry.
    if (!window->layoutRestored())
        window->resize(korvelApp::defaultWindowSize());
    window->show();
    const int status = app.exec();
    guard.release();
    return status;
}
