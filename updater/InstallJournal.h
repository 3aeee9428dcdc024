#pragma once
// InstallJournal: installs a set of files all or nothing. Each new file is first
// written whole under a temporary name beside its target; then every target is
// moved aside into the next "previous" folder and the new file renamed in. Every
// step is appended to the journal (and flushed) before it is done, so a run that
// ends at any point leaves a journal from which the next run rolls the whole set
// forward to the new files or back to the old ones. Only renames and deletions
// follow the staging, so a roll either way needs no room on the disk.
//
// Paths are relative to the updater folder, "/"-separated UTF-8; the aside and
// staged files lie on the installation's filesystem (a rename across
// filesystems fails and rolls the set back).

#include "updater/UpgradeLog.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct JournalEntry {
    std::string target; // the installed file
    std::string source; // where its new content comes from (not journalled); empty: the file goes
    std::string staged; // the new content, written beside the target
    std::string aside;  // where the old file goes, inside the next previous folder
    bool hasOld = false;
    bool hasNew = false;
};

struct JournalPlan {
    std::string what;           // for the log: "install of P", "roll back to ..."
    std::string previousFolder; // kept old files of the last whole run; replaced at the end
    std::vector<JournalEntry> entries;
};

class InstallJournal {
public:
    static constexpr const char* fileName = "korvelUpgrade.journal";
    static constexpr const char* manifestName = "korvelUpgrade.manifest";

    enum class Result {
        Installed,  // every entry is in place and the previous folder holds the old files
        RolledBack, // nothing changed in the end (the reason is logged)
        Failed,     // could not finish either way: the journal stays for the next run
    };
    enum class Recovery { None, RolledForward, RolledBack, Failed };

    // Called before each journal record, file write, rename and removal, and
    // after each rename, with what is about to happen; tests stop the run there.
    using Observer = std::function<void(const std::string& point)>;

    InstallJournal(UpgradeLog log, std::string updaterFolder);
    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // The folder beside `previousFolder` that collects the old files of a run.
    static std::string nextFolderOf(const std::string& previousFolder) { return previousFolder + ".new"; }

    bool pending() const;
    // Finishes what a journal left, forward where every new file is there, else back.
    Recovery recover() const;
    Result install(const JournalPlan& plan) const;

    // The entries of the last whole run, from the previous folder's manifest
    // (hasOld: the folder keeps the file's old content; hasNew: the run wrote it).
    static std::optional<std::vector<JournalEntry>> readManifest(const std::string& updaterFolder,
                                                                 const std::string& previousFolder);

private:
    struct State {
        JournalPlan plan;
        bool planned = false, staged = false, done = false, back = false;
    };

    std::string full(const std::string& relative) const;
    void notify(const std::string& point) const;
    bool record(const std::string& line) const;
    bool writeStaged(const JournalEntry& entry) const;
    bool writeManifest(const JournalPlan& plan) const;
    bool forward(const JournalPlan& plan) const;
    bool backward(const JournalPlan& plan) const;
    bool finish(const JournalPlan& plan) const;
    void dropStaging(const JournalPlan& plan) const;
    std::optional<State> read() const;
    bool rename(const std::string& from, const std::string& to, const std::string& label) const;

    UpgradeLog m_log;
    std::string m_folder; // with its trailing separator
    Observer m_observer;
};
