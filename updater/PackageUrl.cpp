// The package's address, shared by the Linux and the Windows download.
#include "updater/PackageDownloader.h"

#include <cctype>
#include <cstdio>

namespace {

// The cast matters: a negative char passed to isalnum is undefined behaviour.
bool isHostNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

} // namespace

// Checks the host, then the port, and escapes the object name last; the first part that does not
// fit ends it with an empty string.
std::string PackageDownloader::urlFor(const std::string& host, const std::string& objectName)
{
    if (host.empty() || objectName.empty())
        return {};

    std::string name;
    std::string rest; // ":port" or empty
    if (host.front() == '[') {
        const auto close = host.find(']');
        if (close == std::string::npos || close == 1)
            return {};
        for (size_t i = 1; i < close; ++i) {
            const char c = host[i];
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return {};
        }
        name = host.substr(0, close + 1);
        rest = host.substr(close + 1);
    } else {
        // An IPv6 address without brackets fails: "fe80::1" splits into "fe80" and "::1", whose
        // port text ":1" is not all digits.
        const auto colon = host.find(':');
        name = host.substr(0, colon);
        if (colon != std::string::npos)
            rest = host.substr(colon);
        if (name.empty())
            return {};
        for (char c : name) {
            if (!isHostNameChar(c))
                return {};
        }
    }

    std::string port = "443";
    if (!rest.empty()) {
        port = rest.substr(1);
        // Five digits at most keep stoi within range; "host:" leaves an empty port and is refused.
        if (rest.front() != ':' || port.empty() || port.size() > 5)
            return {};
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return {};
        }
        const int number = std::stoi(port);
        if (number < 1 || number > 65535)
            return {};
    }

    std::string object;
    // A slash is escaped too, so "a b/c" becomes "a%20b%2Fc" and stays one path segment. Unsigned
    // bytes keep each escape at two hex digits.
    for (unsigned char c : objectName) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            object += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            object += escaped;
        }
    }
    // The port is written even when it is the default; split in the Windows download looks for
    // that colon.
    return "https://" + name + ":" + port + "/" + object;
}
