#include "updater/UpgradeProgram.h"

#include "updater/UpgradeSettings.h"
#include "updater/UpgradeSystem.h"
#include "updater/Upgrader.h"

#include <iostream>

UpgradeProgram::UpgradeProgram()
    : ownExecutable(UpgradeSystem::ownExecutable), initialiseHttp(UpgradeSystem::initialiseHttp),
      releaseHttp(UpgradeSystem::releaseHttp), console(&std::cout), log(UpgradeLog::fromEnvironment())
{
}

std::string UpgradeProgram::folderOf(const std::string& executable)
{
    const auto slash = executable.find_last_of(UpgradeSystem::folderSeparators());
    // The separator is kept because names are appended directly: "/opt/k/app" gives "/opt/k/", and
    // the settings file name then follows.
    return slash == std::string::npos ? std::string("./") : executable.substr(0, slash + 1);
}

int UpgradeProgram::run(int argc, const char* const* argv) const
{
    int status = 0;
    const std::optional<std::string> executable = ownExecutable();
    if (!executable) {
        *console << "Fatal Error: GetModuleHandle failed\n" << std::flush;
        status = initialisationStatus;
    }
    const bool httpReady = initialiseHttp();
    if (!httpReady) {
        *console << "Fatal Error: MFC initialization failed\n" << std::flush;
        status = initialisationStatus;
    }

    // Without its own path the updater works in the current folder, as the
    // system does with an empty module path.
    const std::string folder = executable ? folderOf(*executable) : std::string("./");
    std::vector<std::string> problems;
    const UpgradeSettings settings = UpgradeSettings::load(folder + UpgradeSettings::fileName, &problems);
    for (const std::string& problem : problems)
        log.write(problem);

    Upgrader upgrader(log, settings, folder);
    if (prepare)
        prepare(upgrader);
    const std::optional<std::string> argument =
        argc > 1 && argv[1] ? std::optional<std::string>(argv[1]) : std::nullopt;
    const std::optional<std::string> product = argc > 2 && argv[2] ? std::optional<std::string>(argv[2]) : std::nullopt;
    const Upgrader::Outcome outcome = upgrader.run(argument, product);

    if (httpReady)
        releaseHttp();
    if (status != 0)
        return status;
    switch (outcome) {
    case Upgrader::Outcome::Done:
    case Upgrader::Outcome::NothingToDo:
        return 0;
    case Upgrader::Outcome::DownloadFailed:
        return downloadFailedStatus;
    case Upgrader::Outcome::Refused:
        return refusedStatus;
    case Upgrader::Outcome::InstallFailed:
        return installFailedStatus;
    case Upgrader::Outcome::Busy:
        return busyStatus;
    case Upgrader::Outcome::ConfigAtRisk:
        return configAtRiskStatus;
    }
    return installFailedStatus;
}
