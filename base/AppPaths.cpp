#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QMutex>

namespace {
QMutex& pathMutex()
{
    static QMutex mutex;
    return mutex;
}
QString& overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString AppPaths::programFolder()
{
    {
        QMutexLocker lock(&pathMutex());
        if (!overrideFolder().isEmpty())
            return overrideFolder();
    }
    return QCoreApplication::applicationDirPath();
}

QString AppPaths::filePath(const QString& fileName)
{
    return programFolder() + QLatin1Char('/') + fileName;
}

void AppPaths::setProgramFolder(const QString& folder)
{
    QMutexLocker lock(&pathMutex());
    overrideFolder() = folder;
}
