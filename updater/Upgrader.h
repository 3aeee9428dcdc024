#pragma once
// Upgrader: one update run after initialisation: plan the paths, finish what an
// interrupted run's journal left, download, check and unpack the package, end
// the terminal and the panel, back up the configuration, install the tree all
// or nothing, restore the configuration and drop the backup. The steps keep
// this order; a package that fails a check installs nothing and ends nothing,
// and without a whole backup nothing is installed. "-rollback" puts the files
// the last update replaced back the same way. One run at a time holds the
// installation's lock throughout.

#include "updater/ConfigKeeper.h"
#include "updater/InstallJournal.h"
#include "updater/PackageDownloader.h"
#include "updater/ProcessEnder.h"
#include "updater/UpgradeLog.h"
#include "updater/UpgradeSettings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ProductPlan;

class Upgrader {
public:
    using Downloader = std::function<DownloadResult(const DownloadRequest& request, const UpgradeLog& log)>;
    using Copier = std::function<bool(const std::string& from, const std::string& to)>;
    using FreeSpace = std::function<std::uint64_t(const std::string& folder)>; // bytes available
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    enum class Step { Download, Check, Unpack, EndProcesses, Backup, Install, Restore };
    using StepObserver = std::function<void(Step step)>;

    enum class Outcome {
        Done,           // installed (or rolled back on request)
        NothingToDo,    // the installation already is the package, or no product was named
        DownloadFailed, // no new package came; the previous one was installed or already in place
        Refused,        // a package that failed a check: nothing installed, nothing ended
        InstallFailed,  // the installation could not be changed and is as it was (or a journal awaits the next run)
        Busy,           // another run held the lock for the whole wait
        ConfigAtRisk,   // no whole backup, or the restore failed: see the log
    };

    static constexpr const char* rollbackArgument = "-rollback";
    // Beside the download folder's package; the previous installation's files.
    static constexpr const char* previousFolderName = "previous";

    // Room kept free beyond what the package needs.
    static constexpr std::uint64_t freeSpaceMargin = std::uint64_t(32) << 20;

    // The terminal, then the panel under its Windows and its native name.
    static std::vector<std::vector<std::string>> defaultProcessGroups();

    Upgrader(UpgradeLog log, UpgradeSettings settings, std::string updaterFolder);

    // Seams for tests: the machine-wide process names, the process table, the
    // copy, the download, free space, the clock of the dated backup names and a
    // look at each step as it starts. The defaults are the real ones.
    void setProcessGroups(std::vector<std::vector<std::string>> groups) { m_processGroups = std::move(groups); }
    void setProcessEnder(ProcessEnder ender) { m_processEnder = std::move(ender); }
    void setCopier(Copier copier) { m_copier = std::move(copier); }
    void setDownloader(Downloader downloader) { m_downloader = std::move(downloader); }
    void setFreeSpace(FreeSpace freeSpace) { m_freeSpace = std::move(freeSpace); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setStepObserver(StepObserver observer) { m_observer = std::move(observer); }
    void setJournalObserver(InstallJournal::Observer observer) { m_journalObserver = std::move(observer); }

    // `product` is read only after "-rollback" (the panel's product when absent).
    Outcome run(const std::optional<std::string>& argument,
                const std::optional<std::string>& product = std::nullopt) const;

private:
    void notify(Step step) const;
    void endProcesses() const;
    bool download(const ProductPlan& plan) const;
    bool fetch(DownloadRequest request, const std::string& target) const;
    bool signatureAcceptable(const std::string& package) const;
    bool checksumAcceptable(const std::string& package) const;
    bool roomFor(const ProductPlan& plan, std::uint64_t unpackedBytes, std::string* reason) const;
    bool packageAcceptable(const ProductPlan& plan) const;
    bool treeInsideDownloadFolder(const ProductPlan& plan) const;
    void dropPackageConfig(const ProductPlan& plan, bool userHasOne) const;
    std::string relative(const std::string& path) const;
    // Backs up the configuration, runs the journal (none: installs nothing),
    // restores the configuration.
    Outcome installPlan(const ProductPlan& plan, const JournalPlan* journalPlan) const;
    Outcome rollBack(const std::optional<std::string>& product) const;

    UpgradeLog m_log;
    UpgradeSettings m_settings;
    std::string m_updaterFolder;
    std::vector<std::vector<std::string>> m_processGroups;
    ProcessEnder m_processEnder;
    Copier m_copier;
    Downloader m_downloader;
    FreeSpace m_freeSpace;
    Clock m_clock;
    StepObserver m_observer;
    InstallJournal::Observer m_journalObserver;
};
