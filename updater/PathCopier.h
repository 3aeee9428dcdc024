#pragma once
// PathCopier: the updater's file copy. A file goes onto a file (replacing it) or
// into a folder; a folder is copied with everything below it into the
// destination folder, replacing files of the same name. Folders are created as
// needed. Inside a copied folder symbolic links are skipped (and make the copy
// fail), never followed.

#include <cstddef>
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
};
