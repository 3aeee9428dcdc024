#pragma once

#include <QStringList>

class InstanceGuard;
struct PanelConfig;

// The program's start sequence: arguments, guard, window, event loop.
int runPanel(int argc, char** argv);

// Everything before the window: the settings file, the launch arguments,
// korvel.json and the single-instance guard. A fault of the panel's own files
// is told in a message box and the log, then ends with status 1; the refusals
// of the launch arguments and a panel already running for the account stay
// silent (status 0). Returns -1 when the start goes on, else the exit status.
int preparePanelStart(const QStringList& arguments, PanelConfig* config, InstanceGuard* guard);
