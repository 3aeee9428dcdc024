/*
 * Serves the settings from one cached Values, filled from the ini file on first use. Each getter
 * goes through current(), which takes the lock, loads if needed and returns a copy, so no caller
 * holds a reference into the cache. A failed load is cached like a good one, with problem() giving
 * the reason, and reload() empties the cache so that the next getter reads the file again.
 */
#include "base/PanelSettings.h"

#include "base/AppPaths.h"
#include "base/PanelFileRead.h"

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
    bool acceptOtherSenders = false;
    QString problem;
};

std::mutex& settingsMutex()
{
    // A function-local static is built on first use, so a getter called during static
    // initialisation still finds a constructed mutex.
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
    // Held across the file read too, so threads that arrive together at first use wait for one
    // load instead of each doing their own.
    std::lock_guard<std::mutex> lock(settingsMutex());
    Values& v = cache();
    if (!v.loaded) {
        const QString path = AppPaths::filePath(QStringLiteral("korvelApp.ini"));
        // QSettings would open a FIFO and wait, or read a device without end: the file is checked first.
        QByteArray bytes;
        QString problem;
        if (readPanelFile(path, BoundedFile::kSettingsLimit, &bytes, &problem) != BoundedFile::Status::Ok) {
            v.problem = QStringLiteral("设置文件无法读取：") + problem;
            // Marked loaded on failure as well: later calls return the defaults and the same
            // problem without touching the file again, until reload().
            v.loaded = true;
            return v;
        }
        QSettings ini(path, QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        v.launchToken = ini.value(QStringLiteral("panel/launchToken")).toString();
        v.libraryAccessToken = ini.value(QStringLiteral("panel/libraryAccessToken")).toString();
        v.simulationServer = ini.value(QStringLiteral("panel/simulationServer")).toString();
        v.websiteUrl = ini.value(QStringLiteral("panel/websiteUrl")).toString();
        bool ok = false;
        // Read as text and trimmed before conversion: " 500 " gives 500 and "0" stays 0, while
        // "-5", "abc" or a number too large for int gives the default of 10000.
        const int rows = ini.value(QStringLiteral("panel/logRows")).toString().trimmed().toInt(&ok);
        // Text that is no count keeps the default rather than an unbounded grid.
        v.logGridRowLimit = ok && rows >= 0 ? rows : PanelSettings::kDefaultLogGridRowLimit;
        // Also accepted outside the [panel] group, where a hand-edit may put it.
        v.acceptOtherSenders =
            ini.value(QStringLiteral("panel/acceptOtherSenders"), ini.value(QStringLiteral("acceptOtherSenders")))
                .toString()
                .trimmed() == QLatin1String("1");
        // A format error is reported ahead of an empty launch token, since it may be the cause of
        // one. The values read above are kept in either case.
        if (ini.status() == QSettings::FormatError)
            v.problem = QStringLiteral("设置文件格式错误：") + path;
        else if (v.launchToken.isEmpty())
            v.problem = QStringLiteral("设置文件中没有启动口令 launchToken（文件为空或已损坏）：") + path;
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

bool PanelSettings::acceptOtherSenders()
{
    return current().acceptOtherSenders;
}

QString PanelSettings::problem()
{
    return current().problem;
}

void PanelSettings::reload()
{
    std::lock_guard<std::mutex> lock(settingsMutex());
    // A fresh Values has loaded false, which is what makes the next current() read the file.
    cache() = Values();
}
