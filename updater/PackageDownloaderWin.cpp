// The package download over the system's HTTP services (WinHTTP). The same
// steps and log lines as the Linux form, with the system's error numbers.
// Certificates are always checked in full; no error is ignored.
#include "updater/PackageDownloader.h"

#include "updater/UpgradeLog.h"
#include "updater/WideText.h"

#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct InternetClose {
    void operator()(HINTERNET handle) const { ::WinHttpCloseHandle(handle); }
};
using Internet = std::unique_ptr<void, InternetClose>;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string number(DWORD value)
{
    return std::to_string(static_cast<unsigned long>(value));
}

// The checked URL taken apart again: the host as WinHTTP wants it (an IPv6
// address without brackets), the port and the escaped object name.
bool split(const std::string& url, std::string* host, INTERNET_PORT* port, std::string* object)
{
    const std::string scheme = "https://";
    if (url.compare(0, scheme.size(), scheme) != 0)
        return false;
    const size_t slash = url.find('/', scheme.size());
    const size_t colon = url.rfind(':', slash);
    if (slash == std::string::npos || colon == std::string::npos || colon < scheme.size())
        return false;
    std::string name = url.substr(scheme.size(), colon - scheme.size());
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    *host = name;
    *port = static_cast<INTERNET_PORT>(std::stoi(url.substr(colon + 1, slash - colon - 1)));
    *object = url.substr(slash + 1);
    return !host->empty() && !object->empty();
}

// As the Linux form words it.
std::string durationText(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0)
        return std::to_string(duration.count() / 1000) + " s";
    return std::to_string(duration.count()) + " ms";
}

void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID information, DWORD length)
{
    if (status != WINHTTP_CALLBACK_STATUS_SECURE_FAILURE || !context)
        return;
    DWORD flags = 0;
    if (information && length >= sizeof flags)
        flags = *static_cast<const DWORD*>(information);
    reinterpret_cast<const UpgradeLog*>(context)->write("WinHttp SECURE_FAILURE " + number(flags));
}

} // namespace

DownloadResult PackageDownloader::download(const DownloadRequest& request, const UpgradeLog& log)
{
    DownloadResult result;
    using std::chrono::milliseconds;
    const auto started = std::chrono::steady_clock::now();
    const bool bounded = request.deadline.count() > 0;
    // What is left of the whole transfer's deadline; WinHTTP has limits per
    // step only, so each step gets at most what is left.
    auto left = [&]() {
        return request.deadline - std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    };
    auto limit = [&](int stepMs) {
        return bounded ? static_cast<int>(std::clamp<long long>(left().count(), 1, stepMs)) : stepMs;
    };
    auto deadlinePassed = [&]() { return bounded && left().count() <= 50; };
    auto logDeadline = [&]() { log.write("Download deadline of " + durationText(request.deadline) + " passed"); };
    // A step that fails on a timeout at the deadline says so after its own line.
    auto fail = [&](const std::string& step) {
        const DWORD code = ::GetLastError();
        log.write(step + " error " + number(code));
        if (code == ERROR_WINHTTP_TIMEOUT && deadlinePassed())
            logDeadline();
    };

    // The system's proxy settings; on Windows 8.1 and later the automatic
    // form, else the default one of the registry.
    Internet session(::WinHttpOpen(WideText::fromUtf8(userAgent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        log.write("WinHttpOpen error " + number(::GetLastError()));
        return result;
    }
    // The same limits as the Linux form: 60 s to connect, 30 s without a byte,
    // and never past the deadline.
    ::WinHttpSetTimeouts(session.get(), limit(60000), limit(60000), limit(30000), limit(30000));

    std::string host;
    std::string object;
    INTERNET_PORT port = INTERNET_DEFAULT_HTTPS_PORT;
    if (!split(urlFor(request.host, request.objectName), &host, &port, &object)) {
        log.write("WinHttpConnect error " + number(ERROR_WINHTTP_INVALID_URL));
        return result;
    }
    Internet connection(::WinHttpConnect(session.get(), WideText::fromUtf8(host).c_str(), port, 0));
    if (!connection) {
        log.write("WinHttpConnect error " + number(::GetLastError()));
        return result;
    }

    Internet call(::WinHttpOpenRequest(connection.get(), L"GET", WideText::fromUtf8(object).c_str(), nullptr,
                                       WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                       WINHTTP_FLAG_SECURE | WINHTTP_FLAG_ESCAPE_DISABLE));
    if (!call) {
        log.write("WinHttpOpenRequest error " + number(::GetLastError()));
        return result;
    }

    // Basic only, sent with the first request.
    ::WinHttpSetCredentials(call.get(), WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                            WideText::fromUtf8(request.user).c_str(), WideText::fromUtf8(request.password).c_str(),
                            nullptr);

    if (::WinHttpSetStatusCallback(call.get(), onStatus, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK)
        log.write("Error on WinHttpSetStatusCallback: " + number(::GetLastError()));

    if (!::WinHttpSendRequest(call.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                              reinterpret_cast<DWORD_PTR>(&log))) {
        fail("WinHttpSendRequest");
        return result;
    }
    if (!::WinHttpReceiveResponse(call.get(), nullptr)) {
        fail("WinHttpReceiveResponse");
        return result;
    }

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(call.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        log.write("WinHttpQueryHeaders error " + number(::GetLastError()));
        return result;
    }
    result.status = static_cast<long>(status);
    if (status != 200)
        return result;

    std::unique_ptr<std::FILE, FileClose> file(::_wfopen(WideText::fromUtf8(request.outputPath).c_str(), L"wb"));
    if (!file) {
        log.write("Failed to open output file");
        return result;
    }
    result.fileOpened = true;

    std::vector<char> chunk(chunkSize);
    for (;;) {
        if (deadlinePassed()) {
            logDeadline();
            return result;
        }
        if (bounded) {
            DWORD receive = static_cast<DWORD>(limit(30000));
            ::WinHttpSetOption(call.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, &receive, sizeof receive);
        }
        // Only what has arrived is read, so a slow server cannot hold one read
        // (and the deadline) for as long as a whole chunk takes to come.
        DWORD available = 0;
        if (!::WinHttpQueryDataAvailable(call.get(), &available)) {
            fail("WinHttpReadData");
            return result;
        }
        DWORD got = 0;
        if (available > 0 && !::WinHttpReadData(call.get(), chunk.data(),
                                                std::min<DWORD>(available, static_cast<DWORD>(chunk.size())), &got)) {
            fail("WinHttpReadData");
            return result;
        }
        if (got == 0)
            break;
        if (std::fwrite(chunk.data(), 1, got, file.get()) != got) {
            log.write("WinHttpReadData error " + number(ERROR_WRITE_FAULT));
            return result;
        }
        result.bytes += got;
        ++result.chunks;
        if (got > result.largestChunk)
            result.largestChunk = got;
    }
    if (std::fclose(file.release()) != 0) {
        log.write("WinHttpReadData error " + number(ERROR_WRITE_FAULT));
        return result;
    }
    result.complete = true;
    return result;
}
