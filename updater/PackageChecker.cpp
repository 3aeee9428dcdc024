/*
 * Walks a ZIP archive from its first entry to its last and returns a verdict, writing nothing to
 * disk. An entry is tested in a fixed order: its name, the place it would land, its declared size,
 * then its data, which is read into a scratch buffer and dropped. The first failed test ends the
 * walk with a reason. The byte total, the set of landing paths and the count of entries below the
 * top folder carry over from entry to entry.
 */
#include "updater/PackageChecker.h"

#include "updater/PackageUnpacker.h"

#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <vector>

namespace {

struct ArchiveClose {
    void operator()(void* archive) const { unzClose(archive); }
};

// An entry name as it may appear in a log line.
std::string printable(const std::string& name)
{
    std::string text;
    // The bytes are taken as unsigned so that those above 0x7f are kept instead of comparing as
    // negative control codes. A line break becomes '?', so a name cannot start a log line of its
    // own.
    for (unsigned char c : name.substr(0, 200))
        text += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    return "\"" + text + "\"";
}

// Skips empty and "." parts, so "./app/bin/x" gives "app" with hasMore true. "app/" gives "app"
// with hasMore false, because nothing but separators and dots follows.
std::string firstComponent(const std::string& name, bool* hasMore)
{
    std::string::size_type start = 0;
    for (;;) {
        const auto end = name.find_first_of("/\\", start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) {
            *hasMore = false;
            return part;
        }
        if (!part.empty() && part != ".") {
            *hasMore = name.find_first_not_of("/\\.", end) != std::string::npos;
            return part;
        }
        start = end + 1;
    }
}

// The path an entry lands on, as a filesystem that ignores case sees it.
std::string landingKey(const std::string& name)
{
    std::string key, part;
    // Drops empty and "." parts, so "App//A.txt" and "app/./a.TXT" both become "app/a.txt" and
    // count as the same place.
    auto flush = [&] {
        if (!part.empty() && part != ".")
            key += (key.empty() ? "" : "/") + part;
        part.clear();
    };
    for (unsigned char c : name) {
        if (c == '/' || c == '\\')
            flush();
        else
            part += static_cast<char>(std::tolower(c));
    }
    // The last part has no separator after it to trigger the flush.
    flush();
    return key;
}

PackageCheck refused(std::string reason)
{
    PackageCheck check;
    check.reason = std::move(reason);
    return check;
}

} // namespace

PackageCheck PackageChecker::check(const std::string& packagePath, const std::string& topFolder,
                                   std::uint64_t maxUnpackedBytes)
{
    std::unique_ptr<void, ArchiveClose> archive(PackageUnpacker::openArchive(packagePath));
    if (!archive)
        return refused("cannot be opened as a ZIP archive");

    PackageCheck result;
    std::vector<char> buffer(64 * 1024);
    std::size_t installable = 0;
    std::set<std::string> names;
    int step = unzGoToFirstFile(archive.get());
    for (; step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return refused("has an unreadable entry");
        // The first call only asked for the name's length; the second fills a string of exactly
        // that size.
        std::string name(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(archive.get(), &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            return refused("has an unreadable entry");

        // One hostile name refuses the whole package: the rest could be half of
        // an update that only works with the entry that was left out.
        if (!PackageUnpacker::isSafeEntryName(name))
            return refused("entry " + printable(name) + " is not a safe name");
        if (!names.insert(landingKey(name)).second)
            return refused("entry " + printable(name) + " is there twice");
        {
            bool below = false;
            // The top folder's own entry "app/" may pass, but a plain file called "app" may not.
            // Neither counts as something to install.
            const bool isFolder = name.back() == '/' || name.back() == '\\';
            if (firstComponent(name, &below) != topFolder || (!below && !isFolder))
                return refused("entry " + printable(name) + " is not below " + topFolder + "/");
            if (below)
                ++installable;
        }
        // The declared size may lie; the bytes read are what counts.
        if (info.uncompressed_size > maxUnpackedBytes - std::min(maxUnpackedBytes, result.unpackedBytes))
            return refused("unpacks to more than " + std::to_string(maxUnpackedBytes) + " bytes");
        if (unzOpenCurrentFile(archive.get()) != UNZ_OK)
            return refused("entry " + printable(name) + " cannot be read");
        for (;;) {
            const int read = unzReadCurrentFile(archive.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
            if (read < 0) {
                unzCloseCurrentFile(archive.get());
                return refused("entry " + printable(name) + " is damaged");
            }
            if (read == 0)
                break;
            result.unpackedBytes += static_cast<std::uint64_t>(read);
            // Tested after each piece, so an entry that unpacks to more than it declared is
            // stopped at most one buffer past the bound.
            if (result.unpackedBytes > maxUnpackedBytes) {
                unzCloseCurrentFile(archive.get());
                return refused("unpacks to more than " + std::to_string(maxUnpackedBytes) + " bytes");
            }
        }
        // minizip reports a CRC mismatch only here, once the entry has been read to its end.
        const int closed = unzCloseCurrentFile(archive.get());
        if (closed == UNZ_CRCERROR)
            return refused("entry " + printable(name) + " has a bad CRC");
        if (closed != UNZ_OK)
            return refused("entry " + printable(name) + " is damaged");
    }
    // An error while moving to the next entry also ends the loop; only this code means the whole
    // list was seen.
    if (step != UNZ_END_OF_LIST_OF_FILE)
        return refused("has a damaged directory");
    if (installable == 0)
        return refused("holds nothing below " + topFolder + "/");
    result.ok = true;
    return result;
}
