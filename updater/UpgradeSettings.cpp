#include "updater/UpgradeSettings.h"
#include "updater/Utf8Path.h"

#include "base/BoundedFile.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

std::string trimmed(const std::string& text)
{
    // The carriage return matters: the file is read in binary mode, so a CRLF line still ends in
    // one.
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// A whole number within [0, limit]; nothing for anything else.
std::optional<std::uint64_t> wholeNumber(const std::string& text, std::uint64_t limit)
{
    // Twelve digits at most always fit in 64 bits, so stoull below cannot throw; signs, spaces and
    // decimals fail the digit test.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::uint64_t value = std::stoull(text);
    return value <= limit ? std::optional<std::uint64_t>(value) : std::nullopt;
}

} // namespace

UpgradeSettings UpgradeSettings::load(const std::string& path, std::vector<std::string>* problems)
{
    auto report = [problems](std::string text) {
        if (problems)
            problems->push_back(std::move(text));
    };

    UpgradeSettings settings;
    // Only a regular file, without blocking and within a limit: a FIFO or a device there must not hang the update.
    const BoundedFile::Result file = BoundedFile::read(path, BoundedFile::kSettingsLimit);
    if (file.status != BoundedFile::Status::Ok) {
        const bool missing = file.status == BoundedFile::Status::Missing;
        report("Cannot read settings file " + path +
               (missing ? std::string() : std::string(" (") + BoundedFile::statusName(file.status) + ")"));
        return settings;
    }
    std::istringstream in(file.bytes);

    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == ';' || text[0] == '#' || text[0] == '[')
            continue;
        const auto equals = text.find('=');
        if (equals == std::string::npos) {
            report("Bad settings line " + std::to_string(number));
            continue;
        }
        const std::string key = trimmed(text.substr(0, equals));
        const std::string value = trimmed(text.substr(equals + 1));
        if (key == "ctpHost")
            settings.ctpHost = value;
        else if (key == "talvexHost")
            settings.talvexHost = value;
        else if (key == "user")
            settings.user = value;
        else if (key == "password")
            settings.password = value;
        else if (key == "caBundle")
            settings.caBundle = value;
        else if (key == "publicKey")
            settings.publicKey = value;
        else if (key == "downloadDeadlineSeconds" || key == "lockWaitSeconds" || key == "maxUnpackedMegabytes" ||
                 key == "requireChecksum" || key == "requireSignature") {
            const bool isSwitch = key == "requireChecksum" || key == "requireSignature";
            const std::optional<std::uint64_t> parsed = wholeNumber(value, isSwitch ? 1 : 1000000);
            const bool zeroRefused = key == "downloadDeadlineSeconds" || key == "maxUnpackedMegabytes";
            if (!parsed || (zeroRefused && *parsed == 0)) {
                report("Bad value on line " + std::to_string(number));
                continue;
            }
            if (key == "downloadDeadlineSeconds")
                settings.downloadDeadline = std::chrono::seconds(*parsed);
            else if (key == "lockWaitSeconds")
                settings.lockWait = std::chrono::seconds(*parsed);
            else if (key == "maxUnpackedMegabytes")
                settings.maxUnpackedBytes = *parsed << 20;
            else if (key == "requireChecksum")
                settings.requireChecksum = *parsed == 1;
            else
                settings.requireSignature = *parsed == 1;
        } else
            report("Unknown setting on line " + std::to_string(number));
    }

    if (!settings.caBundle.empty() && Utf8Path::of(settings.caBundle).is_relative())
        settings.caBundle = Utf8Path::text(Utf8Path::of(path).parent_path() / Utf8Path::of(settings.caBundle));
    return settings;
}
