#include "base/PanelSettings.h"

#include "base/AppPaths.h"

#include <QSettings>
#include <mutex>

namespace {
struct Values {
    bool loaded = false;
    QString launchToken;
    QString libraryAccessToken;
    QString simulationServer;
    QString websiteUrl;
    int logGridRowLimit = PanelSettings::kDefaultLogGridRowLimit;
};

std::mutex& settingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

Values& cache()
{
    static Values values;
    return values;
}

Values current()
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    Values& v = cache();
    if (!v.loaded) {
        QSettings ini(AppPaths::filePath(QStringLiteral("korvelApp.ini")), QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        v.launchToken = ini.value(QStringLiteral("panel/launchToken")).toString();
        v.libraryAccessToken = ini.value(QStringLiteral("panel/libraryAccessToken")).toString();
        v.simulationServer = ini.value(QStringLiteral("panel/simulationServer")).toString();
        v.websiteUrl = ini.value(QStringLiteral("panel/websiteUrl")).toString();
        bool ok = false;
        const int rows = ini.value(QStringLiteral("panel/logRows")).toString().trimmed().toInt(&ok);
        // Text that is no count keeps the default rather than an unbounded grid.
        v.logGridRowLimit = ok && rows >= 0 ? rows : PanelSettings::kDefaultLogGridRowLimit;
        v.loaded = true;
    }
    return v;
}
} // namespace

QString PanelSettings::launchToken()
{
    return current().launchToken;
}
QString PanelSettings::libraryAccessToken()
{
    return current().libraryAccessToken;
}
QString PanelSettings::simulationServer()
{
    return current().simulationServer;
}
QString PanelSettings::websiteUrl()
{
    return current().websiteUrl;
}

int PanelSettings::logGridRowLimit()
{
    return current().logGridRowLimit;
}

void PanelSettings::reload()
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    cache() = Values();
}
