#pragma once
// InstallPlanner: the journal entries of one run, checked before anything is
// stopped: an update puts every file of the unpacked tree in place; a roll back
// puts back what the previous folder kept and removes what the last run added.
// Nothing is planned through a link: a folder on the way to a target must be a
// real folder of the installation, a link where a file goes is itself replaced,
// and a link or special file in the unpacked tree refuses the whole plan.

#include "updater/InstallJournal.h"

#include <optional>
#include <string>
#include <vector>

class InstallPlanner {
public:
    // `updaterFolder` ends with the separator; the other paths are relative to it
    // ("korvelDownload/korvelUpgrade/MQL5", "korvelDownload/previous").
    static std::optional<JournalPlan> forTree(const std::string& updaterFolder, const std::string& tree,
                                              const std::string& previousFolder, std::string* problem);

    // `kept` are installed files a roll back never touches (the configuration
    // and its backups: names that start with one of them).
    static std::optional<JournalPlan> forRollback(const std::string& updaterFolder, const std::string& previousFolder,
                                                  const std::vector<std::string>& kept, std::string* problem);

    // Every entry replaces a file that already has the new content.
    static bool changesNothing(const std::string& updaterFolder, const JournalPlan& plan);

private:
    static bool placeTarget(const std::string& updaterFolder, JournalEntry& entry, std::string* problem);
};
