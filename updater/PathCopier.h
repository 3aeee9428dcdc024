#pragma once
// PathCopier: the updater's file copy. A file goes onto a file (replacing it) or
// into a folder; a folder is copied with everything below it into the
// destination folder, replacing files of the same name. Folders are created as
// needed. Inside a copied folder symbolic links are skipped (and make the copy
// fail), never followed.

#include <cstddef>
#include <filesystem>
#include <string>

class PathCopier {
public:
    // Longest source or destination path of one copy, in characters.
    static constexpr std::size_t maxPathLength = 259;

    // False on any error, including a missing source, an empty path or a path
    // over maxPathLength (refused whole, never shortened).
    static bool copy(const std::string& from, const std::string& to);

    // Characters of UTF-8 text; a byte that is not valid UTF-8 counts as one.
    static std::size_t characterCount(const std::string& text);

private:
    // The walk is common; what a folder entry is, how one file is copied and how
    // a folder is made are the system's part, one form per platform.
    enum class Kind { Folder, File, Other };
    static Kind kindOf(const std::filesystem::directory_entry& entry);
    static bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to);
    // Creates `folder` and its parents as needed; true when it is a folder then.
    static bool makeFolder(const std::filesystem::path& folder);
    static bool copyFolder(const std::filesystem::path& source, const std::filesystem::path& target);
};
