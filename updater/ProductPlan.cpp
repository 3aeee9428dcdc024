#include "updater/ProductPlan.h"

#include "updater/UpgradeSettings.h"

ProductPlan ProductPlan::forArgument(const std::optional<std::string>& argument, const std::string& updaterFolder,
                                     const UpgradeSettings& settings)
{
    ProductPlan plan;
    if (argument && *argument == "-ctp") {
        plan.downloadFolder = updaterFolder + "korvelDownload/";
        plan.packageName = "korvelUpgrade.zip";
        plan.host = settings.ctpHost;
        plan.unpackedTree = plan.downloadFolder + "korvelUpgrade/MQL5";
        // Under MQL5 like the second product's: a path beside "MQL5" would find
        // no file to back up and the package's copy would replace the user's.
        plan.configFile = updaterFolder + "MQL5/Libraries/korvel.json";
        plan.configBackup = plan.configFile + ".bak";
    } else if (argument && *argument == "-talvex0616") {
        plan.downloadFolder = updaterFolder + "dravonDownload/";
        plan.packageName = "talvex.zip";
        plan.host = settings.talvexHost;
        plan.unpackedTree = plan.downloadFolder + "talvex/MQL5";
        plan.configFile = updaterFolder + "MQL5/Libraries/talvex.json";
        plan.configBackup = plan.configFile + ".bak";
    } else {
        // An unknown product installs nothing: a mistyped argument must not put
        // back whatever package an earlier run left in the download folder.
        plan.downloadFolder = updaterFolder + "dravonDownload/";
    }
    return plan;
}
