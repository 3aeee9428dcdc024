#pragma once
// PackageDownloader: one HTTPS GET of the update package with Basic credentials,
// written to the download folder only when the server answers 200.
// Certificate and host name verification are always on.

#include <chrono>
#include <cstddef>
#include <string>

class UpgradeLog;

struct DownloadRequest {
    std::string host;       // "name" or "name:port"; port 443 when none is given
    std::string objectName; // the package file name, no folder part
    std::string user;
    std::string password;
    std::string caBundle;                  // empty: the system's store
    std::string outputPath;                // where the body goes; the caller renames it into place
    std::chrono::milliseconds deadline{0}; // the whole transfer; 0: none
};

struct DownloadResult {
    long status = 0;         // HTTP status, 0 when no response arrived
    bool fileOpened = false; // the output file was (re)created
    bool complete = false;   // the whole body reached the file and the file is closed
    std::size_t bytes = 0;
    std::size_t chunks = 0;
    std::size_t largestChunk = 0;
};

class PackageDownloader {
public:
    static constexpr std::size_t chunkSize = 102400;
    static constexpr const char* userAgent = "WinHTTP Example/1.0";

    // Logs every failure with its message and curl's code; a status other than
    // 200 ends silently without touching the output file. A transfer cut by the
    // deadline logs that too.
    static DownloadResult download(const DownloadRequest& request, const UpgradeLog& log);

    // "https://host:port/object" for a plain host name, IPv4 or bracketed IPv6
    // address with an optional port; empty for anything else, so that a setting
    // can never smuggle a user, a path or a query into the request.
    static std::string urlFor(const std::string& host, const std::string& objectName);
};
