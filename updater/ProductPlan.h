#pragma once
// ProductPlan: every path and name one run of the updater works with, chosen by
// the product argument ("-ctp", "-talvex0616" or anything else).

#include <optional>
#include <string>

struct UpgradeSettings;

struct ProductPlan {
    std::string downloadFolder; // ends with the separator; never created by the updater
    std::string packageName;    // object requested from the host, file name in the download folder
    std::string host;           // empty: the download fails at the connection
    std::string unpackedTree;   // the package's "MQL5" folder; empty: nothing to install
    std::string configFile;     // the product's configuration kept across the copy; empty: none
    std::string configBackup;

    std::string packagePath() const { return downloadFolder + packageName; }

    // `updaterFolder` ends with the separator. The argument is compared byte for
    // byte and case-sensitively; a missing one counts as any other argument.
    static ProductPlan forArgument(const std::optional<std::string>& argument, const std::string& updaterFolder,
                                   const UpgradeSettings& settings);
};
