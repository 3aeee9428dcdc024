#pragma once
// UpgradeSettings: the update hosts, the server credentials and the limits of a
// run, read from the settings file beside the updater ("key=value" lines).

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct UpgradeSettings {
    std::string ctpHost;    // update server of the panel's product; may carry ":port"
    std::string talvexHost; // update server of the second product
    std::string user;
    std::string password; // never logged
    std::string caBundle; // optional CA bundle; empty: the system's store

    // The whole download, connection included; a slow server cannot hold the
    // terminal's update for ever.
    std::chrono::milliseconds downloadDeadline{std::chrono::minutes(5)};
    // Refuse a package that has no published SHA-256 beside it.
    bool requireChecksum = false;
    // The product's minisign public key line; empty: packages are not checked for a signature.
    std::string publicKey;
    // With a key set, refuse a package without a signature (0 only while a product
    // changes over to signed packages; a wrong signature always refuses).
    bool requireSignature = true;
    // What a package may unpack to; an update is a few megabytes.
    std::uint64_t maxUnpackedBytes = std::uint64_t(512) << 20;
    // How long a run waits for another one to finish.
    std::chrono::milliseconds lockWait{std::chrono::seconds(60)};

    static constexpr const char* fileName = "korvelUpgrade.ini";

    // Reads `path`. Problems (missing file, unknown keys, lines without "=")
    // are appended to `problems` by line number only, never with their text,
    // since a mistyped line may hold the password; a bad limit keeps its
    // default. A relative caBundle is taken from the folder of the settings file.
    static UpgradeSettings load(const std::string& path, std::vector<std::string>* problems);
};
