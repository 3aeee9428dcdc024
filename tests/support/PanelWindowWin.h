#pragma once
// The panel's main window as Windows sees it, for the tests that drive the
// real program under Wine on a virtual display: found by its process and its
// title, closed with the message a user's close sends. Windows only.

#include <QProcess>

#include <windows.h>

class PanelWindowWin {
public:
    // The visible top-level window of the panel's process whose title starts
    // with the panel's name; null when none shows within the time or the
    // process ends first.
    static HWND waitFor(QProcess& panel, int timeoutMs);
    // Asks the window to close, as the title bar's close button does.
    static bool close(HWND window);
};
