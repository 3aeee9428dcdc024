#include "app/PanelEntry.h"

#include "app/InstanceGuard.h"
#include "app/LaunchDecision.h"
#include "app/PanelConfigFile.h"
#include "app/ProcessExit.h"
#include "app/QtTranslations.h"
#include "app/korvelApp.h"
#include "base/AppPaths.h"
#include "base/PanelSettings.h"
#include "base/logging.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketMetaTypes.h"
#include "trading/TradeMetaTypes.h"
#include "widgets/MessageBoxSeam.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

namespace {
constexpr int kGoOn = -1;

void tellStartProblem(const QString& text)
{
    logErrorMessage(text);
    MessageBoxSeam::warning(nullptr, QStringLiteral("korvelApp 启动失败"), text);
}
} // namespace

int preparePanelStart(const QStringList& arguments, PanelConfig* config, InstanceGuard* guard)
{
    // The launcher's entries first: a start with too few is no launch at all
    // and is refused silently with status 0, whatever state the files are in.
    if (arguments.size() < 4)
        return 0;
    // Settings that cannot be used are said: without them every launch would
    // look like a wrong token and end without a word.
    const QString settingsPath = AppPaths::filePath(QStringLiteral("korvelApp.ini"));
    if (!QFileInfo::exists(settingsPath)) {
        tellStartProblem(QStringLiteral("找不到设置文件：") + settingsPath);
        return 1;
    }
    if (!PanelSettings::problem().isEmpty()) {
        tellStartProblem(PanelSettings::problem());
        return 1;
    }

    // The launch token is the third argument; its refusal is silent, before
    // any other file is read.
    const LaunchDecision decision = decideLaunch(arguments, PanelSettings::launchToken());
    if (!decision.start)
        return 0;
    InstrumentConfig::instance()->setWebsite(decision.isWebsite);

    QString problem;
    if (!PanelConfigFile::read(AppPaths::filePath(QStringLiteral("korvel.json")), PanelSettings::simulationServer(),
                               config, &problem)) {
        tellStartProblem(problem);
        return 1;
    }
    if (config->userId.isEmpty()) {
        tellStartProblem(PanelConfigFile::startProblem(*config));
        return 1;
    }
    // Quotes still work without callbacks: say so and go on; the status bar keeps saying it.
    const QString portProblem = PanelConfigFile::startProblem(*config);
    if (!portProblem.isEmpty())
        tellStartProblem(portProblem);

    if (!guard->acquire(config->userId)) {
        if (guard->heldByAnother())
            return 0;
        tellStartProblem(QStringLiteral("无法创建账号 %1 的单实例标记：%2").arg(config->userId, guard->errorString()));
        return 1;
    }
    return kGoOn;
}

int runPanel(int argc, char** argv)
{
    // Crisp on high-density screens: Qt scales the window by the screen's factor.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    // Qt's standard buttons (确定, 取消, 是, 否) in the panel's language.
    QtTranslations::install(&app, QtTranslations::folders(QCoreApplication::applicationDirPath()));
    // Meta-types that cross threads in queued signals.
    registerTradeMetaTypes();
    registerMarketMetaTypes();
    InstrumentConfig* config = InstrumentConfig::instance();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/korvelApp/MT5 Future Icon.jpg")));

    // The guard comes before the window: a refused second panel must not start
    // workers, log in the same account or bind the same callback port.
    PanelConfig settings;
    InstanceGuard guard;
    const int status = preparePanelStart(app.arguments(), &settings, &guard);
    if (status != kGoOn)
        ProcessExit::now(status);

    auto* window = new korvelApp(settings);
    window->setWindowTitle(windowTitle(config->userId(), config->isSimulation()));
    // A kept layout brought the window's own geometry.
    if (!window->layoutRestored())
        window->resize(korvelApp::defaultWindowSize());
    window->show();
    const int loopStatus = app.exec();
    guard.release();
    return loopStatus;
}
