// korvelUpgrade: brings the product installed in this data folder up to date.
// Usage: korvelUpgrade -ctp | -talvex0616

#include "updater/UpgradeProgram.h"

int main(int argc, char** argv)
{
    return UpgradeProgram().run(argc, argv);
}
