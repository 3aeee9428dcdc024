#include "updater/Upgrader.h"

#include "updater/InstallPlanner.h"
#include "updater/PackageChecker.h"
#include "updater/PackageSignature.h"
#include "updater/PackageUnpacker.h"
#include "updater/PathCopier.h"
#include "updater/ProductPlan.h"
#include "updater/Sha256.h"
#include "updater/TemporaryName.h"
#include "updater/UpgradeLock.h"
#include "updater/UpgradeSystem.h"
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
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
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

// Compares whole components, not characters: with root "/d/get", "/d/get/x" is inside and
// "/d/get2" is not. The root itself counts as inside. Links and ".." are not resolved here, so the
// caller passes canonical paths.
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

bool Upgrader::download(const ProductPlan& plan) const
{
    DownloadRequest request;
    request.host = plan.host;
    request.objectName = plan.packageName;
    request.user = m_settings.user;
    request.password = m_settings.password;
    request.caBundle = m_settings.caBundle;
    request.deadline = m_settings.downloadDeadline;
    if (!fetch(request, plan.packagePath()))
        return false;

    // A new package: a checksum or signature kept from the old one no longer applies.
    for (const char* suffix : {".sha256", ".minisig"}) {
        const std::string file = plan.packagePath() + suffix;
        std::error_code error;
        fs::remove(Utf8Path::of(file), error);
        request.objectName = plan.packageName + suffix;
        fetch(request, file);
    }
    return true;
}

bool Upgrader::signatureAcceptable(const std::string& package) const
{
    auto reject = [&](const std::string& reason) {
        m_log.write("Package " + package + " rejected: " + reason);
        return false;
    };
    if (m_settings.publicKey.empty()) {
        m_log.write("Package " + package + " not signed: no publicKey is set");
        return true;
    }
    const std::optional<PublicKey> key = PackageSignature::parsePublicKey(m_settings.publicKey);
    if (!key)
        return reject("the publicKey setting is not a minisign public key");
    if (!PackageSignature::initialise())
        return reject("the signature library cannot start");

    const std::string signatureFile = package + ".minisig";
    std::error_code error;
    if (fs::symlink_status(Utf8Path::of(signatureFile), error).type() == fs::file_type::not_found) {
        if (m_settings.requireSignature)
            return reject("no signature is published beside it");
        m_log.write("Package " + package + " not signed: no signature is published beside it (requireSignature=0)");
        return true;
    }
    // A plain file only: a link or a pipe planted there is not read.
    if (!fs::is_regular_file(fs::symlink_status(Utf8Path::of(signatureFile), error)))
        return reject("its signature file cannot be read");
    std::ifstream in(fs::u8path(signatureFile), std::ios::binary);
    std::string text(8193, '\0'); // one byte more than a signature file may hold
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (!in.is_open() || in.bad())
        return reject("its signature file cannot be read");
    const SignatureCheck check = PackageSignature::verifyFile(*key, package, text);
    if (!check.ok)
        return reject(check.reason);
    return true;
}

bool Upgrader::checksumAcceptable(const std::string& package) const
{
    const std::string checksumFile = package + ".sha256";
    std::error_code error;
    if (fs::symlink_status(Utf8Path::of(checksumFile), error).type() != fs::file_type::not_found) {
        const std::optional<std::string> expected = publishedDigest(checksumFile);
        if (expected) {
            const auto actual = Sha256::ofFile(package);
            if (!actual || Sha256::hex(actual->first) != *expected) {
                m_log.write("Package " + package + " rejected: its SHA-256 does not match the published one");
                return false;
            }
            return true;
        }
        // A server may answer an unknown path with a page of its own: that is
        // no checksum, and an optional checksum stays optional.
        if (m_settings.requireChecksum) {
            m_log.write("Package " + package + " rejected: its checksum file does not start with a SHA-256");
            return false;
        }
        m_log.write("Package " + package + " not verified: its checksum file does not start with a SHA-256");
        return true;
    }
    if (m_settings.requireChecksum) {
        m_log.write("Package " + package + " rejected: no SHA-256 is published beside it");
        return false;
    }
    m_log.write("Package " + package + " not verified: no SHA-256 is published beside it");
    return true;
}

bool Upgrader::roomFor(const ProductPlan& plan, std::uint64_t unpackedBytes, std::string* reason) const
{
    // The package unpacks in the download folder; its files are then written
    // once more beside their targets in the installation, with the
    // configuration's backup. Where both lie on one filesystem, both count there.
    std::uint64_t configSize = 0;
    std::error_code error;
    if (!plan.configFile.empty() && fs::is_regular_file(Utf8Path::of(plan.configFile), error))
        configSize = fs::file_size(Utf8Path::of(plan.configFile), error);
    const std::string installation = m_updaterFolder + "MQL5";
    const std::string installFolder =
        fs::is_directory(Utf8Path::of(installation), error) ? installation : m_updaterFolder;
    const bool shared = UpgradeSystem::sameFileSystem(plan.downloadFolder, installFolder);
    struct Need {
        std::string folder;
        std::uint64_t bytes;
    };
    std::vector<Need> needs;
    if (shared) {
        needs.push_back({installFolder, 2 * unpackedBytes + configSize + freeSpaceMargin});
    } else {
        needs.push_back({plan.downloadFolder, unpackedBytes + freeSpaceMargin});
        needs.push_back({installFolder, unpackedBytes + configSize + freeSpaceMargin});
    }
    for (const Need& need : needs) {
        const std::uint64_t available = m_freeSpace(need.folder);
        if (need.bytes > available) {
            *reason = "needs " + std::to_string(need.bytes) + " bytes free in " + need.folder + ", only " +
                      std::to_string(available) + " are";
            return false;
        }
    }
    return true;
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
    if (!signatureAcceptable(package) || !checksumAcceptable(package))
        return false;

    const std::string top = Utf8Path::text(Utf8Path::of(plan.unpackedTree).parent_path().filename());
    const PackageCheck check = PackageChecker::check(package, top, m_settings.maxUnpackedBytes);
    if (!check.ok)
        return reject(check.reason);
    std::string reason;
    if (!roomFor(plan, check.unpackedBytes, &reason))
        return reject(reason);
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

std::string Upgrader::relative(const std::string& path) const
{
    std::string text =
        path.compare(0, m_updaterFolder.size(), m_updaterFolder) == 0 ? path.substr(m_updaterFolder.size()) : path;
    while (!text.empty() && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

void Upgrader::endProcesses() const
{
    notify(Step::EndProcesses);
    for (const std::vector<std::string>& names : m_processGroups)
        m_processEnder.end(names);
}

Upgrader::Outcome Upgrader::installPlan(const ProductPlan& plan, const JournalPlan* journalPlan) const
{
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
    InstallJournal journal(m_log, m_updaterFolder);
    journal.setObserver(m_journalObserver);
    const InstallJournal::Result installed =
        journalPlan ? journal.install(*journalPlan) : InstallJournal::Result::Installed;

    notify(Step::Restore);
    if (backup == ConfigKeeper::Backup::Made || backup == ConfigKeeper::Backup::Earlier) {
        if (!keeper.restore(plan.configBackup, plan.configFile))
            return Outcome::ConfigAtRisk;
    }
    return installed == InstallJournal::Result::Installed ? Outcome::Done : Outcome::InstallFailed;
}

Upgrader::Outcome Upgrader::rollBack(const std::optional<std::string>& product) const
{
    const std::string name = product.value_or("-ctp");
    const ProductPlan plan = ProductPlan::forArgument(name, m_updaterFolder, m_settings);
    if (plan.packageName.empty()) {
        m_log.write("Unknown product " + name + " to roll back; nothing changed");
        return Outcome::Refused;
    }
    const std::string configName = relative(plan.configFile);
    std::string problem;
    std::optional<JournalPlan> journalPlan = InstallPlanner::forRollback(
        m_updaterFolder, relative(plan.downloadFolder) + "/" + previousFolderName, {configName}, &problem);
    if (!journalPlan) {
        m_log.write(problem);
        return Outcome::Refused;
    }
    journalPlan->what = "roll back to " + m_updaterFolder + journalPlan->previousFolder;
    endProcesses();
    const Outcome outcome = installPlan(plan, &*journalPlan);
    if (outcome == Outcome::Done)
        m_log.write("Rolled back to the previous installation");
    return outcome;
}

Upgrader::Outcome Upgrader::run(const std::optional<std::string>& argument,
                                const std::optional<std::string>& product) const
{
    const ProductPlan plan = ProductPlan::forArgument(argument, m_updaterFolder, m_settings);

    std::string lockProblem;
    const std::optional<UpgradeLock> lock =
        UpgradeLock::acquire(m_updaterFolder + UpgradeLock::fileName, m_settings.lockWait, &lockProblem);
    if (!lock) {
        m_log.write(lockProblem);
        return Outcome::Busy;
    }

    // An interrupted run's journal comes first: the installation is made whole
    // before anything else looks at it, and that needs no room on the disk.
    InstallJournal journal(m_log, m_updaterFolder);
    journal.setObserver(m_journalObserver);
    if (journal.pending()) {
        endProcesses();
        if (journal.recover() == InstallJournal::Recovery::Failed)
            return Outcome::InstallFailed;
    }

    // What a killed run left half written.
    TemporaryName::removeLeftovers(plan.downloadFolder);
    TemporaryName::removeLeftovers(m_updaterFolder + "MQL5");

    if (argument && *argument == rollbackArgument)
        return rollBack(product);

    notify(Step::Download);
    const bool downloaded = download(plan);

    const bool hasPackage = !plan.packageName.empty();
    if (!hasPackage) {
        notify(Step::Unpack);
        PackageUnpacker::unpack(plan.packagePath());
        endProcesses();
        return Outcome::NothingToDo;
    }

    notify(Step::Check);
    std::error_code error;
    if (!packageAcceptable(plan))
        return fs::is_regular_file(fs::symlink_status(plan.packagePath(), error)) || downloaded
                   ? Outcome::Refused
                   : Outcome::DownloadFailed;
    notify(Step::Unpack);
    const UnpackResult unpacked = PackageUnpacker::unpackEntries(plan.packagePath());
    if (unpacked.failed > 0) {
        m_log.write("Package " + plan.packagePath() + " could not be unpacked whole (" +
                    std::to_string(unpacked.failed) + " entries failed); nothing installed");
        return Outcome::InstallFailed; // the package passed its checks: the disk failed, not the package
    }
    if (!treeInsideDownloadFolder(plan)) {
        m_log.write("Unpacked tree " + plan.unpackedTree + " is missing or lies outside " + plan.downloadFolder +
                    "; nothing installed");
        return Outcome::InstallFailed;
    }

    // Planned before anything is stopped: a link in the way refuses the install.
    const bool userHasConfig =
        fs::symlink_status(Utf8Path::of(plan.configFile), error).type() != fs::file_type::not_found ||
        fs::symlink_status(Utf8Path::of(plan.configBackup), error).type() != fs::file_type::not_found;
    dropPackageConfig(plan, userHasConfig);
    std::string problem;
    std::optional<JournalPlan> journalPlan =
        InstallPlanner::forTree(m_updaterFolder, relative(plan.unpackedTree),
                                relative(plan.downloadFolder) + "/" + previousFolderName, &problem);
    if (!journalPlan) {
        m_log.write(problem);
        return Outcome::InstallFailed;
    }
    journalPlan->what = "install of " + plan.packagePath();
    if (InstallPlanner::changesNothing(m_updaterFolder, *journalPlan)) {
        // The kept previous installation stays the one before this package.
        m_log.write("The installation already holds every file of " + plan.packagePath() + "; nothing to do");
        Outcome outcome = Outcome::NothingToDo;
        // A backup an earlier run could not restore is dealt with all the same.
        if (!plan.configBackup.empty() &&
            fs::symlink_status(Utf8Path::of(plan.configBackup), error).type() != fs::file_type::not_found) {
            endProcesses();
            outcome = installPlan(plan, nullptr);
        }
        if (outcome == Outcome::ConfigAtRisk)
            return outcome;
        return downloaded ? Outcome::NothingToDo : Outcome::DownloadFailed;
    }

    endProcesses();
    const Outcome outcome = installPlan(plan, &*journalPlan);
    if (outcome == Outcome::Done && !downloaded)
        return Outcome::DownloadFailed;
    return outcome;
}
