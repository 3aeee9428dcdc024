#pragma once

#include <QString>

// Loads a small contract list into the catalogue from the test's own folder:
// rb2510 (tick 1), au2512 (tick 0.02), IF2509 (tick 0.2), T2512 (tick 0.005),
// with the rb main row naming product rb. Returns false when loading failed.
class TestCatalogue {
public:
    static bool load(const QString& folder);
};
