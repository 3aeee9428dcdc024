#include "updater/PackageDownloader.h"

#include "updater/UpgradeLog.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace {

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// What the callbacks share with the caller during one transfer.
struct Transfer {
    const DownloadRequest* request = nullptr;
    const UpgradeLog* log = nullptr;
    CURL* handle = nullptr;
    std::unique_ptr<std::FILE, FileClose> file;
    DownloadResult result;
    bool headersDone = false;
    bool stoppedByUs = false; // the reason is logged already (or is a silent non-200)
};

bool isSecureFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return true;
    default:
        return false;
    }
}

size_t onHeader(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t length = size * count;
    const bool blankLine = (length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n');
    if (!blankLine || transfer->headersDone)
        return length;

    long status = 0;
    const CURLcode code = curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        transfer->log->write("WinHttpQueryHeaders error " + std::to_string(code));
        transfer->stoppedByUs = true;
        return 0;
    }
    if (status / 100 == 1) // an interim answer; the real one follows
        return length;

    transfer->headersDone = true;
    transfer->result.status = status;
    if (status != 200) {
        transfer->stoppedByUs = true;
        return 0;
    }
    transfer->file.reset(std::fopen(transfer->request->outputPath.c_str(), "wb"));
    if (!transfer->file) {
        transfer->log->write("Failed to open output file");
        transfer->stoppedByUs = true;
        return 0;
    }
    transfer->result.fileOpened = true;
    return length;
}

size_t onBody(char* data, size_t size, size_t count, void* userData)
{
    auto* transfer = static_cast<Transfer*>(userData);
    const size_t length = size * count;
    if (!transfer->file) // only a 200 opens the file; anything else was stopped
        return 0;
    if (std::fwrite(data, 1, length, transfer->file.get()) != length) {
        transfer->log->write("WinHttpReadData error " + std::to_string(CURLE_WRITE_ERROR));
        transfer->stoppedByUs = true;
        return 0;
    }
    DownloadResult& result = transfer->result;
    result.bytes += length;
    ++result.chunks;
    if (length > result.largestChunk)
        result.largestChunk = length;
    return length;
}

std::string durationText(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0)
        return std::to_string(duration.count() / 1000) + " s";
    return std::to_string(duration.count()) + " ms";
}

} // namespace

DownloadResult PackageDownloader::download(const DownloadRequest& request, const UpgradeLog& log)
{
    Transfer transfer;
    transfer.request = &request;
    transfer.log = &log;

    // Released on every path; the file, opened only during the transfer, is
    // closed before it.
    std::unique_ptr<CURL, CurlCleanup> handle(curl_easy_init());
    if (!handle) {
        log.write("WinHttpOpen error " + std::to_string(CURLE_FAILED_INIT));
        return transfer.result;
    }
    CURL* curl = handle.get();
    transfer.handle = curl;

    // The session: identity and the proxy of the environment (libcurl's default).
    CURLcode code = curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent);
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A proxy's answer to CONNECT must not reach the header callback: it would be
    // taken for the server's status (0, so every download through a proxy ended).
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (code != CURLE_OK) {
        log.write("WinHttpOpen error " + std::to_string(code));
        return transfer.result;
    }

    const std::string url = urlFor(request.host, request.objectName);
    if (url.empty()) {
        log.write("WinHttpConnect error " + std::to_string(CURLE_URL_MALFORMAT));
        return transfer.result;
    }

    code = curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (code == CURLE_OK && !request.caBundle.empty())
        code = curl_easy_setopt(curl, CURLOPT_CAINFO, request.caBundle.c_str());
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(chunkSize));
    // The same limits as the system's HTTP client, so a dead server cannot hold
    // the update forever: 60 s to connect, 30 s without a byte.
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 60L);
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    if (code == CURLE_OK && request.deadline.count() > 0)
        code = curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.deadline.count()));
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    if (code == CURLE_OK)
        code = curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (code != CURLE_OK) {
        log.write("WinHttpOpenRequest error " + std::to_string(code));
        return transfer.result;
    }

    // Credentials are sent with the first request (Basic only, no negotiation).
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.c_str());

    const auto started = std::chrono::steady_clock::now();
    code = curl_easy_perform(curl);
    const auto took = std::chrono::steady_clock::now() - started;

    if (transfer.file) {
        const bool closed = std::fclose(transfer.file.release()) == 0;
        if (!closed && code == CURLE_OK) {
            log.write("WinHttpReadData error " + std::to_string(CURLE_WRITE_ERROR));
            return transfer.result;
        }
    }

    if (code == CURLE_OK) {
        transfer.result.complete = transfer.result.fileOpened;
        return transfer.result;
    }
    if (transfer.stoppedByUs)
        return transfer.result;

    const std::string number = std::to_string(code);
    if (isSecureFailure(code)) {
        log.write("WinHttp SECURE_FAILURE " + number);
        log.write("WinHttpSendRequest error " + number);
    } else if (transfer.headersDone) {
        log.write("WinHttpReadData error " + number);
    } else {
        long sent = 0;
        curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &sent);
        log.write((sent > 0 ? "WinHttpReceiveResponse error " : "WinHttpSendRequest error ") + number);
    }
    // The connect and idle limits end with the same code; only the deadline is
    // reached after the whole allowed time.
    if (code == CURLE_OPERATION_TIMEDOUT && request.deadline.count() > 0 &&
        took + std::chrono::milliseconds(50) >= request.deadline)
        log.write("Download deadline of " + durationText(request.deadline) + " passed");
    return transfer.result;
}
