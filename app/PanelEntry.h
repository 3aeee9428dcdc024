#pragma once

// The program's start sequence: arguments, guard, window, event loop.
int runPanel(int argc, char** argv);
