#pragma once
// Upgrader: one update run, steps 2 to 9 (plan, download, unpack, end the
// terminal and the panel, back up the configuration, install, restore, drop the
// backup). Each step runs whether or not the one before succeeded.

#include "updater/ProcessEnder.h"
#include "updater/UpgradeLog.h"
#include "updater/UpgradeSettings.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct DownloadRequest;

class Upgrader {
public:
    using Downloader = std::function<void(const DownloadRequest& request, const UpgradeLog& log)>;
    using Copier = std::function<bool(const std::string& from, const std::string& to)>;

    // Step 5 ends these groups in order: the terminal, then the panel under its
    // Windows and its native name.
    static std::vector<std::vector<std::string>> defaultProcessGroups();

    Upgrader(UpgradeLog log, UpgradeSettings settings, std::string updaterFolder);

    // Seams for tests: the machine-wide process names, the process table and the
    // copy. The defaults are the real ones.
    void setProcessGroups(std::vector<std::vector<std::string>> groups) { m_processGroups = std::move(groups); }
    void setProcessEnder(ProcessEnder ender) { m_processEnder = std::move(ender); }
    void setCopier(Copier copier) { m_copier = std::move(copier); }
    void setDownloader(Downloader downloader) { m_downloader = std::move(downloader); }

    void run(const std::optional<std::string>& argument) const;

private:
    bool copyStep(const std::string& from, const std::string& to) const;

    UpgradeLog m_log;
    UpgradeSettings m_settings;
    std::string m_updaterFolder;
    std::vector<std::vector<std::string>> m_processGroups;
    ProcessEnder m_processEnder;
    Copier m_copier;
    Downloader m_downloader;
};
