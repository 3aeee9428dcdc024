#include "updater/InstallPlanner.h"

#include "updater/ConfigKeeper.h"
#include "updater/TemporaryName.h"
#include "updater/UpgradeSystem.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

bool InstallPlanner::placeTarget(const std::string& updaterFolder, JournalEntry& entry, std::string* problem)
{
    using Kind = UpgradeSystem::PathKind;
    const fs::path root = fs::u8path(updaterFolder);
    const fs::path relative = fs::u8path(entry.target);
    fs::path walked = root;
    bool missing = false;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        walked /= *part;
        const bool last = std::next(part) == relative.end();
        const Kind kind = missing ? Kind::Missing : UpgradeSystem::kindOf(walked.u8string());
        if (kind == Kind::Missing) {
            missing = true;
            continue;
        }
        if (!last && kind != Kind::Folder) {
            *problem = "The installation has a link or file in the way at " + walked.u8string() + "; nothing installed";
            return false;
        }
        if (last && kind == Kind::Folder) {
            *problem =
                "The installation has a folder at " + walked.u8string() + " where a file goes; nothing installed";
            return false;
        }
    }
    // A link where a file goes is moved aside itself; what it names is never touched.
    entry.hasOld = !missing;
    entry.staged = entry.hasNew ? TemporaryName::beside(entry.target) : std::string();
    return true;
}

std::optional<JournalPlan> InstallPlanner::forTree(const std::string& updaterFolder, const std::string& tree,
                                                   const std::string& previousFolder, std::string* problem)
{
    JournalPlan plan;
    plan.previousFolder = previousFolder;
    const fs::path root = fs::u8path(updaterFolder + tree);
    std::error_code error;
    fs::recursive_directory_iterator it(root, error);
    if (error) {
        *problem = "Unpacked tree " + root.u8string() + " cannot be read; nothing installed";
        return std::nullopt;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            *problem = "Unpacked tree " + root.u8string() + " cannot be read; nothing installed";
            return std::nullopt;
        }
        const UpgradeSystem::PathKind kind = UpgradeSystem::kindOf(it->path().u8string());
        if (kind == UpgradeSystem::PathKind::Folder)
            continue;
        if (kind != UpgradeSystem::PathKind::File) {
            // The unpacker writes none: one there was planted and may point anywhere.
            *problem = "Unpacked tree holds a link or special file at " + it->path().u8string() + "; nothing installed";
            return std::nullopt;
        }
        const std::string relative = it->path().lexically_relative(root).generic_u8string();
        JournalEntry entry;
        entry.target = "MQL5/" + relative;
        entry.source = tree + "/" + relative;
        entry.hasNew = true;
        entry.aside = InstallJournal::nextFolderOf(previousFolder) + "/" + entry.target;
        if (!placeTarget(updaterFolder, entry, problem))
            return std::nullopt;
        plan.entries.push_back(entry);
    }
    std::sort(plan.entries.begin(), plan.entries.end(),
              [](const JournalEntry& a, const JournalEntry& b) { return a.target < b.target; });
    return plan;
}

std::optional<JournalPlan> InstallPlanner::forRollback(const std::string& updaterFolder,
                                                       const std::string& previousFolder,
                                                       const std::vector<std::string>& kept, std::string* problem)
{
    const std::optional<std::vector<JournalEntry>> manifest =
        InstallJournal::readManifest(updaterFolder, previousFolder);
    if (!manifest) {
        *problem = "No previous installation at " + updaterFolder + previousFolder + " to roll back to";
        return std::nullopt;
    }
    JournalPlan plan;
    plan.previousFolder = previousFolder;
    for (const JournalEntry& last : *manifest) {
        if (std::any_of(kept.begin(), kept.end(),
                        [&last](const std::string& name) { return last.target.compare(0, name.size(), name) == 0; }))
            continue;
        JournalEntry entry;
        entry.target = last.target;
        entry.hasNew = last.hasOld; // the old content comes back; an added file goes
        entry.source = entry.hasNew ? previousFolder + "/" + last.target : std::string();
        entry.aside = InstallJournal::nextFolderOf(previousFolder) + "/" + entry.target;
        if (entry.hasNew && UpgradeSystem::kindOf(updaterFolder + entry.source) != UpgradeSystem::PathKind::File) {
            *problem = "The previous installation lacks " + updaterFolder + entry.source + "; nothing rolled back";
            return std::nullopt;
        }
        if (!placeTarget(updaterFolder, entry, problem))
            return std::nullopt;
        if (entry.hasOld || entry.hasNew)
            plan.entries.push_back(entry);
    }
    return plan;
}

bool InstallPlanner::changesNothing(const std::string& updaterFolder, const JournalPlan& plan)
{
    for (const JournalEntry& entry : plan.entries) {
        const std::string target = updaterFolder + entry.target;
        if (!entry.hasOld || !entry.hasNew || UpgradeSystem::kindOf(target) != UpgradeSystem::PathKind::File ||
            !ConfigKeeper::sameContent(updaterFolder + entry.source, target))
            return false;
    }
    return true;
}
