#pragma once
// UpgradeProgram: the whole korvelUpgrade run behind main(): initialisation
// (own path, HTTP library), settings beside the updater, then the update.
// Exit status 0 only when the package was installed (or rolled back on
// request) or there was nothing to do; 1 when initialisation failed (the update
// runs regardless), 2 when the configuration could not be backed up or restored
// whole, 3 when another run held the installation for the whole wait, 4 when
// the package was refused, 5 when no new package could be downloaded, 6 when
// the installation could not be changed (it is as it was).

#include "updater/ProcessEnder.h"
#include "updater/UpgradeLog.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class Upgrader;

class UpgradeProgram {
public:
    UpgradeProgram();

    // Seams; the defaults are the real ones.
    std::function<std::optional<std::string>()> ownExecutable; // full path of the running program
    std::function<bool()> initialiseHttp;
    std::function<void()> releaseHttp;
    std::function<void(Upgrader&)> prepare; // lets tests narrow the processes it may end
    std::ostream* console;
    UpgradeLog log;

    static constexpr int initialisationStatus = 1;
    static constexpr int configAtRiskStatus = 2;
    static constexpr int busyStatus = 3;
    static constexpr int refusedStatus = 4;
    static constexpr int downloadFailedStatus = 5;
    static constexpr int installFailedStatus = 6;

    int run(int argc, const char* const* argv) const;

    // The folder of `executable` with its trailing separator ("./" for a bare name).
    static std::string folderOf(const std::string& executable);
};
