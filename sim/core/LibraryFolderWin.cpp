// Where a stand-in DLL lies: its settings and the contract list are beside it.
// Called once, when the library starts.
#include "sim/core/LibrarySettings.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

QString LibrarySettings::folderOf(const void* address)
{
    HMODULE module = nullptr;
    wchar_t path[32768];
    DWORD length = 0;
    // Pinned as well: the library's threads may still run when a host calls
    // FreeLibrary (the Linux build links with -z nodelete for the same reason).
    if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             static_cast<LPCWSTR>(address), &module))
        length = ::GetModuleFileNameW(module, path, sizeof path / sizeof path[0]);
    if (length == 0 || length >= sizeof path / sizeof path[0])
        return QDir::currentPath() + QLatin1Char('/');
    QString folder =
        QFileInfo(QDir::fromNativeSeparators(QString::fromWCharArray(path, static_cast<int>(length)))).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
