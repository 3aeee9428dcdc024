#include "updater/ConfigKeeper.h"

#include "updater/DiskFlush.h"
#include "updater/Sha256.h"
#include "updater/TemporaryName.h"
#include "updater/Utf8Path.h"

#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

ConfigKeeper::ConfigKeeper(UpgradeLog log, Copier copier, Clock clock)
    : m_log(std::move(log)), m_copier(std::move(copier)), m_clock(std::move(clock))
{
}

// An unreadable file gives an empty result, so two unreadable files do not count as equal.
bool ConfigKeeper::sameContent(const std::string& a, const std::string& b)
{
    const auto first = Sha256::ofFile(a);
    const auto second = Sha256::ofFile(b);
    return first && second && first->second == second->second && first->first == second->first;
}

bool ConfigKeeper::checkedCopy(const std::string& from, const std::string& to) const
{
    const std::string temporary = TemporaryName::beside(to);
    std::error_code ignored;
    if (!m_copier(from, temporary)) {
        m_log.write("Copy failed");
        fs::remove(Utf8Path::of(temporary), ignored);
        return false;
    }
    if (!DiskFlush::toDisk(temporary, false) || !sameContent(from, temporary)) {
        m_log.write("Copy of " + from + " does not match its original");
        fs::remove(Utf8Path::of(temporary), ignored);
        return false;
    }
    std::error_code error;
    fs::rename(Utf8Path::of(temporary), Utf8Path::of(to), error);
    if (error) {
        m_log.write("Cannot rename " + temporary + " to " + to + ": " + error.message());
        fs::remove(Utf8Path::of(temporary), ignored);
        return false;
    }
    DiskFlush::toDisk(Utf8Path::text(Utf8Path::of(to).parent_path()), true);
    if (!sameContent(from, to)) {
        m_log.write("Copy of " + from + " does not match its original");
        return false;
    }
    return true;
}

std::string ConfigKeeper::datedName(const std::string& backup) const
{
    const std::time_t time = std::chrono::system_clock::to_time_t(m_clock());
    char stamp[32] = "unknown-time";
    if (const std::tm* local = std::localtime(&time)) // one thread: the shared result is ours alone
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local);
    std::string name = backup + "." + stamp;
    std::error_code error;
    for (int n = 2; fs::symlink_status(Utf8Path::of(name), error).type() != fs::file_type::not_found; ++n)
        name = backup + "." + stamp + "-" + std::to_string(n);
    return name;
}

ConfigKeeper::Backup ConfigKeeper::backUp(const std::string& config, const std::string& backup) const
{
    std::error_code error;
    const fs::file_status configStatus = fs::status(Utf8Path::of(config), error);
    const bool configMissing = configStatus.type() == fs::file_type::not_found;
    if (fs::symlink_status(Utf8Path::of(backup), error).type() != fs::file_type::not_found) {
        const bool configEmpty =
            !configMissing && fs::is_regular_file(configStatus) && fs::file_size(Utf8Path::of(config), error) == 0;
        if (configMissing || configEmpty) {
            m_log.write("The backup " + backup + " of an earlier run is the only copy of " + config + "; restoring it");
            return Backup::Earlier;
        }
        const std::string dated = datedName(backup);
        fs::rename(Utf8Path::of(backup), Utf8Path::of(dated), error);
        if (error) {
            m_log.write("Cannot keep the earlier backup " + backup + ": " + error.message() + "; nothing installed");
            return Backup::Failed;
        }
        m_log.write("Earlier backup kept as " + dated);
        m_log.write("Current configuration " + config + " kept");
    }
    if (configMissing) {
        m_log.write("No configuration at " + config + " to keep");
        return Backup::Missing;
    }
    if (!checkedCopy(config, backup)) {
        m_log.write("Backup of " + config + " is not whole; nothing installed");
        return Backup::Failed;
    }
    return Backup::Made;
}

bool ConfigKeeper::restore(const std::string& backup, const std::string& config) const
{
    // A configuration that is a link is restored into the file it names, as a
    // copy onto it would, so the rename does not put a file where the link was.
    std::string target = config;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(Utf8Path::of(config), error))) {
        const fs::path resolved = fs::weakly_canonical(Utf8Path::of(config), error);
        if (!error)
            target = Utf8Path::text(resolved);
    }
    if (!checkedCopy(backup, target)) {
        m_log.write("Restore of " + config + " is not whole; the backup " + backup + " is kept");
        return false;
    }
    fs::remove(Utf8Path::of(backup), error);
    return true;
}
