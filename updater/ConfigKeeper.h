#pragma once
// ConfigKeeper: the product's configuration file across the install. The backup
// and the restore are each written beside their target, flushed, compared with
// their source (size and SHA-256) and only then renamed into place, so a full
// disk or a kill never leaves an empty or half file where a whole one was.

#include "updater/UpgradeLog.h"

#include <chrono>
#include <functional>
#include <string>

class ConfigKeeper {
public:
    using Copier = std::function<bool(const std::string& from, const std::string& to)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    enum class Backup {
        Made,    // the backup is a checked copy of the file
        Missing, // there is no file to keep
        Earlier, // the file is missing or empty and the backup of an earlier run is the only copy
        Failed,  // no whole backup could be made: nothing may be installed
    };

    ConfigKeeper(UpgradeLog log, Copier copier, Clock clock);

    // A backup left by an earlier run is used only when it is the only copy;
    // otherwise it is kept under a dated name and a fresh one is made.
    Backup backUp(const std::string& config, const std::string& backup) const;

    // Puts the backup back and deletes it once the file is checked equal to it.
    bool restore(const std::string& backup, const std::string& config) const;

    // Same size and same SHA-256; false when either cannot be read.
    static bool sameContent(const std::string& a, const std::string& b);

private:
    bool checkedCopy(const std::string& from, const std::string& to) const;
    std::string datedName(const std::string& backup) const;

    UpgradeLog m_log;
    Copier m_copier;
    Clock m_clock;
};
