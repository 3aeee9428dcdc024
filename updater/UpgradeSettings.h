#pragma once
// UpgradeSettings: the update hosts and the server credentials, read from the
// settings file beside the updater ("key=value" lines).

#include <string>
#include <vector>

struct UpgradeSettings {
    std::string ctpHost;    // update server of the panel's product; may carry ":port"
    std::string talvexHost; // update server of the second product
    std::string user;
    std::string password; // never logged
    std::string caBundle; // optional CA bundle; empty: the system's store

    static constexpr const char* fileName = "korvelUpgrade.ini";

    // Reads `path`. Problems (missing file, unknown keys, lines without "=")
    // are appended to `problems` by line number only, never with their text,
    // since a mistyped line may hold the password. A relative caBundle is taken
    // from the folder of the settings file.
    static UpgradeSettings load(const std::string& path, std::vector<std::string>* problems);
};
