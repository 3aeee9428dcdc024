#pragma once
// TemporaryName: names of the files the updater writes before renaming them
// into place. They share one prefix, so the next run can remove what a killed
// run left behind.

#include <cstddef>
#include <string>

class TemporaryName {
public:
    static constexpr const char* prefix = ".korvelTemp-";

    // A name in the folder of `target` that no other writer of this process uses.
    static std::string beside(const std::string& target);

    // Removes every regular file named with the prefix below `folder` (links
    // are neither followed nor removed). Returns how many went.
    static std::size_t removeLeftovers(const std::string& folder);
};
