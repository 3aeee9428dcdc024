/*
 * Resolves file names against the program's folder or a process-wide override, kept in a
 * function-local static and guarded by one mutex.
 */
#include "base/AppPaths.h"

#include <QCoreApplication>
#include <mutex>

namespace {
std::mutex& pathMutex()
{
    static std::mutex mutex;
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
        // The returned copy is made before the lock is released, so a concurrent
        // setProgramFolder() cannot change it halfway.
        std::lock_guard<std::mutex> lock(pathMutex());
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
    std::lock_guard<std::mutex> lock(pathMutex());
    overrideFolder() = folder;
}
