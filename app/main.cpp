/*
 * Passes the command line to runPanel() and returns its result as the exit code.
 */
#include "app/PanelEntry.h"

int main(int argc, char** argv)
{
    return runPanel(argc, argv);
}
