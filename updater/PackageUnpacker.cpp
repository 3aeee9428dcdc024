#include "updater/PackageUnpacker.h"

#include "updater/PrivateFile.h"
#include "updater/TemporaryName.h"

#include <unzip.h>
#ifdef _WIN32
#include "updater/WideText.h"

#include <iowin32.h>
#endif

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;
// Entry names and the package path are UTF-8 text; u8path keeps them so on
// Windows too, where a plain path would read them in the ANSI code page.

namespace {

struct ArchiveClose {
    void operator()(void* archive) const { unzClose(archive); }
};

// Compares whole components, so "/opt/app2" is not inside "/opt/app", as a text prefix test would
// claim. The root itself counts as inside. Both paths must be canonical, since nothing is resolved
// here.
bool isInside(const fs::path& path, const fs::path& root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) // a trailing separator of the root
            continue;
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

// Splits at either separator and drops empty and "." parts: "a//./b\c" gives a, b, c. A ".." would
// be kept, so isSafeEntryName has to run first.
std::vector<std::string> componentsOf(const std::string& name)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!part.empty() && part != ".")
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty() && part != ".")
        parts.push_back(part);
    return parts;
}

// Walks (and creates) the folders of an entry below `root`. A folder that is a
// link is followed only while it stays inside the root.
bool enterFolders(fs::path& folder, const std::vector<std::string>& parts, size_t count, const fs::path& root)
{
    std::error_code error;
    for (size_t i = 0; i < count; ++i) {
        const fs::path next = folder / fs::u8path(parts[i]);
        // The link itself is looked at, not its target, so a dangling link is not taken for a
        // missing folder; canonical then fails on it.
        const fs::file_status status = fs::symlink_status(next, error);
        if (status.type() == fs::file_type::not_found) {
            // False without an error means the folder exists by now, which is fine.
            if (!fs::create_directory(next, error) && error)
                return false;
        }
        // Continuing from the resolved path makes the next component, and the inside check, apply
        // to the real location.
        folder = fs::canonical(next, error);
        if (error || !isInside(folder, root) || !fs::is_directory(folder, error))
            return false;
    }
    return true;
}

// Writes the current entry beside its target and renames it into place only
// when the whole entry was read and its checksum matched, so a damaged archive
// never leaves half a file where a good one was.
bool extractCurrent(unzFile archive, const fs::path& target)
{
    std::error_code error;
    // Only a missing target or a regular file may be replaced; a link or a folder there fails the
    // entry.
    if (fs::symlink_status(target, error).type() != fs::file_type::not_found &&
        !fs::is_regular_file(fs::symlink_status(target, error)))
        return false;

    const fs::path temporary = fs::u8path(TemporaryName::beside(target.u8string()));
    const PrivateFile::Handle file = PrivateFile::create(temporary);
    if (file == PrivateFile::none)
        return false;

    bool good = unzOpenCurrentFile(archive) == UNZ_OK;
    if (good) {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const int read = unzReadCurrentFile(archive, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (read < 0) {
                good = false;
                break;
            }
            if (read == 0)
                break;
            if (!PrivateFile::writeAll(file, buffer.data(), static_cast<size_t>(read))) {
                good = false;
                break;
            }
        }
        // minizip reports a checksum mismatch only here, once all data is read, so this result
        // must be known before the rename.
        if (unzCloseCurrentFile(archive) != UNZ_OK)
            good = false;
    }
    // Closed on good and bad paths alike, before the temporary is renamed or removed.
    if (!PrivateFile::close(file))
        good = false;
    if (good && PrivateFile::replace(temporary, target))
        return true;
    PrivateFile::remove(temporary);
    return false;
}

} // namespace

bool PackageUnpacker::isSafeEntryName(const std::string& name)
{
    if (name.empty())
        return false;
    if (name[0] == '\\' || name[0] == '/')
        return false;
    if (name.size() >= 3 && name[1] == ':' && (name[2] == '\\' || name[2] == '/'))
        return false;
    if (name.find("..") != std::string::npos)
        return false;
    // The name is built from a stored length, so it can hold a NUL, at which C string functions
    // would stop.
    return name.find('\0') == std::string::npos;
}

std::size_t PackageUnpacker::unpack(const std::string& packagePath)
{
    return unpackEntries(packagePath).written;
}

void* PackageUnpacker::openArchive(const std::string& packagePath)
{
#ifdef _WIN32
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    const std::wstring wide = WideText::fromUtf8(packagePath);
    return unzOpen2_64(wide.c_str(), &functions);
#else
    return unzOpen64(packagePath.c_str());
#endif
}

UnpackResult PackageUnpacker::unpackEntries(const std::string& packagePath)
{
    UnpackResult result;
    const auto slash = packagePath.find_last_of("/\\");
    const std::string destination = slash == std::string::npos ? std::string() : packagePath.substr(0, slash + 1);

    std::unique_ptr<void, ArchiveClose> archive(openArchive(packagePath));
    if (!archive)
        return result;

    std::error_code error;
    const fs::path root = fs::canonical(destination.empty() ? fs::path(".") : fs::u8path(destination), error);
    if (error)
        return result;

    for (int step = unzGoToFirstFile(archive.get()); step == UNZ_OK; step = unzGoToNextFile(archive.get())) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            ++result.failed;
            continue;
        }
        std::string name(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(archive.get(), &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK) {
            ++result.failed;
            continue;
        }
        if (!isSafeEntryName(name))
            continue;

        const std::vector<std::string> parts = componentsOf(name);
        if (parts.empty())
            continue;
        const bool isFolder = name.back() == '/' || name.back() == '\\';
        fs::path folder = root;
        if (enterFolders(folder, parts, isFolder ? parts.size() : parts.size() - 1, root) &&
            (isFolder || extractCurrent(archive.get(), folder / fs::u8path(parts.back()))))
            ++result.written;
        else
            ++result.failed;
    }
    return result;
}
