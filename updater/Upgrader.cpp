#include "updater/Upgrader.h"

#include "updater/PackageChecker.h"
#include "updater/PackageUnpacker.h"
#include "updater/PathCopier.h"
#include "updater/ProductPlan.h"
#include "updater/Sha256.h"
#include "updater/TemporaryName.h"
#include "updater/UpgradeLock.h"
#include "updater/Utf8Path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The first 64 characters of a published checksum file, when they are hex.
std::optional<std::string> publishedDigest(const std::string& path)
{
    std::ifstream in(Utf8Path::of(path), std::ios::binary);
    std::string text(64, '\0');
    if (!in.read(text.data(), 64))
        return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        return std::nullopt;
    return lowerCase(text);
}

bool isInside(const fs::path& path, const fs::path& root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty())
            continue;
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

} // namespace

std::vector<std::vector<std::string>> Upgrader::defaultProcessGroups()
{
    return {{"terminal64.exe"}, {"korvelApp.exe", "korvelApp"}};
}

Upgrader::Upgrader(UpgradeLog log, UpgradeSettings settings, std::string updaterFolder)
    : m_log(std::move(log)), m_settings(std::move(settings)), m_updaterFolder(std::move(updaterFolder)),
      m_processGroups(defaultProcessGroups()), m_copier(&PathCopier::copy), m_downloader(&PackageDownloader::download),
      m_freeSpace([](const std::string& folder) {
          std::error_code error;
          const fs::space_info space = fs::space(Utf8Path::of(folder), error);
          return error ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(space.available);
      }),
      m_clock(&std::chrono::system_clock::now)
{
}

void Upgrader::notify(Step step) const
{
    if (m_observer)
        m_observer(step);
}

bool Upgrader::copyStep(const std::string& from, const std::string& to) const
{
    if (m_copier(from, to))
        return true;
    m_log.write("Copy failed");
    return false;
}

bool Upgrader::fetch(DownloadRequest request, const std::string& target) const
{
    // Written beside the target and renamed in only when whole, so a cut or
    // failed download leaves the previous file as it was.
    request.outputPath = TemporaryName::beside(target);
    const DownloadResult result = m_downloader(request, m_log);
    std::error_code error;
    if (!result.complete) {
        fs::remove(Utf8Path::of(request.outputPath), error);
        return false;
    }
    fs::rename(Utf8Path::of(request.outputPath), Utf8Path::of(target), error);
    if (error) {
        m_log.write("Cannot rename " + request.outputPath + " to " + target + ": " + error.message());
        fs::remove(Utf8Path::of(request.outputPath), error);
        return false;
    }
    return true;
}

void Upgrader::download(const ProductPlan& plan) const
{
    DownloadRequest request;
    request.host = plan.host;
    request.objectName = plan.packageName;
    request.user = m_settings.user;
    request.password = m_settings.password;
    request.caBundle = m_settings.caBundle;
    request.deadline = m_settings.downloadDeadline;
    if (!fetch(request, plan.packagePath()))
        return;

    // A new package: a checksum kept from the old one no longer applies.
    const std::string checksum = plan.packagePath() + ".sha256";
    std::error_code error;
    fs::remove(Utf8Path::of(checksum), error);
    request.objectName = plan.packageName + ".sha256";
    fetch(request, checksum);
}

bool Upgrader::packageAcceptable(const ProductPlan& plan) const
{
    const std::string package = plan.packagePath();
    auto reject = [&](const std::string& reason) {
        m_log.write("Package " + package + " rejected: " + reason);
        return false;
    };
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(Utf8Path::of(package), error))) {
        m_log.write("No package at " + package + "; nothing installed");
        return false;
    }

    const std::string checksumFile = package + ".sha256";
    if (fs::symlink_status(Utf8Path::of(checksumFile), error).type() != fs::file_type::not_found) {
        const std::optional<std::string> expected = publishedDigest(checksumFile);
        if (!expected)
            return reject("its checksum file does not start with a SHA-256");
        const auto actual = Sha256::ofFile(package);
        if (!actual || Sha256::hex(actual->first) != *expected)
            return reject("its SHA-256 does not match the published one");
    } else if (m_settings.requireChecksum) {
        return reject("no SHA-256 is published beside it");
    } else {
        m_log.write("Package " + package + " not verified: no SHA-256 is published beside it");
    }

    const std::string top = Utf8Path::text(Utf8Path::of(plan.unpackedTree).parent_path().filename());
    const PackageCheck check = PackageChecker::check(package, top, m_settings.maxUnpackedBytes);
    if (!check.ok)
        return reject(check.reason);

    // Unpacked once in the download folder, copied once into the installation,
    // and the configuration's backup beside it.
    std::uint64_t configSize = 0;
    if (!plan.configFile.empty() && fs::is_regular_file(Utf8Path::of(plan.configFile), error))
        configSize = fs::file_size(Utf8Path::of(plan.configFile), error);
    const std::uint64_t needed = 2 * check.unpackedBytes + configSize + freeSpaceMargin;
    const std::uint64_t available = m_freeSpace(m_updaterFolder);
    if (needed > available)
        return reject("needs " + std::to_string(needed) + " bytes free, only " + std::to_string(available) + " are");
    return true;
}

bool Upgrader::treeInsideDownloadFolder(const ProductPlan& plan) const
{
    std::error_code error;
    const fs::path root = fs::canonical(Utf8Path::of(plan.downloadFolder), error);
    if (error)
        return false;
    const fs::path tree = fs::canonical(Utf8Path::of(plan.unpackedTree), error);
    return !error && isInside(tree, root);
}

void Upgrader::dropPackageConfig(const ProductPlan& plan, bool userHasOne) const
{
    // The tree lands in the updater folder's "MQL5": find where the
    // configuration and its backup would land from it.
    const fs::path installed = Utf8Path::of(m_updaterFolder) / "MQL5";
    const fs::path relative = Utf8Path::of(plan.configFile).lexically_relative(installed);
    if (relative.empty() || *relative.begin() == "..")
        return;
    const fs::path folder = (Utf8Path::of(plan.unpackedTree) / relative).parent_path();
    const std::string configName = lowerCase(Utf8Path::text(Utf8Path::of(plan.configFile).filename()));
    const std::string backupName = lowerCase(Utf8Path::text(Utf8Path::of(plan.configBackup).filename()));

    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return;
        const std::string name = Utf8Path::text(it->path().filename());
        const std::string lower = lowerCase(name);
        const bool isBackup = lower == backupName;
        if (!isBackup && !(userHasOne && lower == configName))
            continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
        if (isBackup)
            m_log.write("Package " + plan.packagePath() + " ships " + name + "; not installed");
    }
}

Upgrader::Outcome Upgrader::run(const std::optional<std::string>& argument) const
{
    const ProductPlan plan = ProductPlan::forArgument(argument, m_updaterFolder, m_settings);

    std::string lockProblem;
    const std::optional<UpgradeLock> lock =
        UpgradeLock::acquire(m_updaterFolder + UpgradeLock::fileName, m_settings.lockWait, &lockProblem);
    if (!lock) {
        m_log.write(lockProblem);
        return Outcome::Busy;
    }

    // What a killed run left half written.
    TemporaryName::removeLeftovers(plan.downloadFolder);
    TemporaryName::removeLeftovers(m_updaterFolder + "MQL5");

    notify(Step::Download);
    download(plan);

    const bool hasPackage = !plan.packageName.empty();
    if (hasPackage) {
        notify(Step::Check);
        if (!packageAcceptable(plan))
            return Outcome::Refused;
        notify(Step::Unpack);
        const UnpackResult unpacked = PackageUnpacker::unpackEntries(plan.packagePath());
        if (unpacked.failed > 0) {
            m_log.write("Package " + plan.packagePath() + " could not be unpacked whole (" +
                        std::to_string(unpacked.failed) + " entries failed); nothing installed");
            return Outcome::Refused;
        }
        if (!treeInsideDownloadFolder(plan)) {
            m_log.write("Unpacked tree " + plan.unpackedTree + " is missing or lies outside " + plan.downloadFolder +
                        "; nothing installed");
            return Outcome::Refused;
        }
    } else {
        notify(Step::Unpack);
        PackageUnpacker::unpack(plan.packagePath());
    }

    notify(Step::EndProcesses);
    for (const std::vector<std::string>& names : m_processGroups)
        m_processEnder.end(names);

    const bool hasConfig = !plan.configFile.empty();
    ConfigKeeper::Backup backup = ConfigKeeper::Backup::Missing;
    const ConfigKeeper keeper(m_log, m_copier, m_clock);
    notify(Step::Backup);
    if (hasConfig) {
        backup = keeper.backUp(plan.configFile, plan.configBackup);
        if (backup == ConfigKeeper::Backup::Failed)
            return Outcome::ConfigAtRisk;
    }

    notify(Step::Install);
    if (!plan.unpackedTree.empty()) {
        dropPackageConfig(plan, backup != ConfigKeeper::Backup::Missing);
        copyStep(plan.unpackedTree, m_updaterFolder);
    }

    notify(Step::Restore);
    if (backup == ConfigKeeper::Backup::Made || backup == ConfigKeeper::Backup::Earlier) {
        if (!keeper.restore(plan.configBackup, plan.configFile))
            return Outcome::ConfigAtRisk;
    }
    return Outcome::Done;
}
