#pragma once
// UpgradeLog: the updater's diagnostic lines, each "korvel.upgrade." + message.
// They go to syslog, or to the file named by KORVEL_UPGRADE_LOG when it is set
// (a line the file cannot take goes to syslog), never to the console.

#include <functional>
#include <string>

class UpgradeLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    static constexpr const char* prefix = "korvel.upgrade.";

    explicit UpgradeLog(Sink sink);

    // The file of KORVEL_UPGRADE_LOG when the variable names one, else syslog.
    static UpgradeLog fromEnvironment();
    // Lines the file cannot take go to `fallback` (empty: syslog).
    static UpgradeLog toFile(const std::string& path, Sink fallback = {});
    static UpgradeLog toSyslog();

    void write(const std::string& message) const;

private:
    // The system's part, one form per platform. appendLine writes `text` to the
    // end of the file with one call; false unless all of it went in.
    static void toSystemLog(const std::string& line);
    static bool appendLine(const std::string& path, const std::string& text);

    Sink m_sink;
};
