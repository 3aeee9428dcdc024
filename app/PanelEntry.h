#pragma once

#include <QStringList>

class InstanceGuard;
struct PanelConfig;

// The program's start sequence: arguments, guard, window, event loop.
int runPanel(int argc, char** argv);

// Everything before the window: the launch arguments and the token (from the
// settings file), then korvel.json and the single-instance guard. The refusals
// of the launch arguments, a missing settings file (no token to check against)
// and a panel already running for the account stay silent (status 0); a fault
// of the panel's other files, once the launcher's start is known, is told in a
// message box and the log, then ends with status 1. Returns -1 when the start
// goes on, else the exit status.
int preparePanelStart(const QStringList& arguments, PanelConfig* config, InstanceGuard* guard);
