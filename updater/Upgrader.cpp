#include "updater/Upgrader.h"

#include "updater/PackageDownloader.h"
#include "updater/PackageUnpacker.h"
#include "updater/PathCopier.h"
#include "updater/ProductPlan.h"

#include <filesystem>

std::vector<std::vector<std::string>> Upgrader::defaultProcessGroups()
{
    return {{"terminal64.exe"}, {"korvelApp.exe", "korvelApp"}};
}

Upgrader::Upgrader(UpgradeLog log, UpgradeSettings settings, std::string updaterFolder)
    : m_log(std::move(log)), m_settings(std::move(settings)), m_updaterFolder(std::move(updaterFolder)),
      m_processGroups(defaultProcessGroups()), m_copier(&PathCopier::copy),
      m_downloader(
          [](const DownloadRequest& request, const UpgradeLog& sink) { PackageDownloader::download(request, sink); })
{
}

bool Upgrader::copyStep(const std::string& from, const std::string& to) const
{
    if (m_copier(from, to))
        return true;
    m_log.write("Copy failed");
    return false;
}

void Upgrader::run(const std::optional<std::string>& argument) const
{
    const ProductPlan plan = ProductPlan::forArgument(argument, m_updaterFolder, m_settings);

    DownloadRequest request;
    request.host = plan.host;
    request.objectName = plan.packageName;
    request.user = m_settings.user;
    request.password = m_settings.password;
    request.caBundle = m_settings.caBundle;
    request.outputPath = plan.packagePath();
    m_downloader(request, m_log);

    PackageUnpacker::unpack(plan.packagePath());

    for (const std::vector<std::string>& names : m_processGroups)
        m_processEnder.end(names);

    const bool hasConfig = !plan.configFile.empty();
    // A backup left by an earlier run whose restore failed is the user's only
    // copy (the file in place is the package's): keep it and restore from it.
    std::error_code noBackup;
    const bool backupLeft = hasConfig && std::filesystem::exists(plan.configBackup, noBackup);
    if (hasConfig && !backupLeft)
        copyStep(plan.configFile, plan.configBackup);
    if (!plan.unpackedTree.empty())
        copyStep(plan.unpackedTree, m_updaterFolder);
    if (hasConfig && copyStep(plan.configBackup, plan.configFile)) {
        // Only now is the backup no longer the user's only copy.
        std::error_code ignored;
        std::filesystem::remove(plan.configBackup, ignored);
    }
}
