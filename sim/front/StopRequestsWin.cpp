#include "sim/front/StopRequests.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

#include <cstdio>

namespace {
BOOL WINAPI onControl(DWORD)
{
    // The handler runs on a thread of its own: the quit is queued to the
    // event loop, and the handler waits a little so the state gets written
    // before the system ends the process.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    ::Sleep(2000);
    return TRUE;
}
} // namespace

bool StopRequests::install()
{
    if (!::SetConsoleCtrlHandler(onControl, TRUE)) {
        std::fprintf(stderr, "korvelSimFront: SetConsoleCtrlHandler failed (%lu)\n", ::GetLastError());
        return false;
    }
    return true;
}
