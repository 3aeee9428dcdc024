// Where a stand-in library lies: its settings and the contract list are beside it.
#include "sim/core/LibrarySettings.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

QString LibrarySettings::folderOf(const void* address)
{
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname)
        return QDir::currentPath() + QLatin1Char('/');
    QString folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
