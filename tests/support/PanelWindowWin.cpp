#include "PanelWindowWin.h"

#include <QElapsedTimer>
#include <QString>

namespace {
struct WindowSearch {
    DWORD processId = 0;
    HWND found = nullptr;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !::IsWindowVisible(window))
        return TRUE;
    wchar_t text[256] = {};
    const int length = ::GetWindowTextW(window, text, 256);
    if (QString::fromWCharArray(text, length).startsWith(QStringLiteral("Ostrel期货面板"))) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}
} // namespace

HWND PanelWindowWin::waitFor(QProcess& panel, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs && panel.state() == QProcess::Running) {
        WindowSearch search;
        search.processId = static_cast<DWORD>(panel.processId());
        ::EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        panel.waitForFinished(100);
    }
    return nullptr;
}

bool PanelWindowWin::close(HWND window)
{
    return ::PostMessageW(window, WM_CLOSE, 0, 0) != 0;
}
