#pragma once

#include "widgets/ThemeColours.h"

#include <QJsonObject>
#include <QStringList>

// The trader's display choices, the "display" section of the options file:
// the theme and the grids' and the ticket's font size.
struct DisplayOptions {
    static constexpr int kFontPxMin = 13;
    static constexpr int kFontPxMax = 20;
    // The size the panel's style sheets are written for.
    static constexpr int kFontPxDefault = 16;

    Theme theme = Theme::Light;
    int fontPx = kFontPxDefault;

    // A missing key keeps its default; a wrong one keeps it too, and says so in problems.
    static DisplayOptions fromJson(const QJsonObject& json, QStringList* problems);
    QJsonObject toJson() const;

    bool operator==(const DisplayOptions& other) const { return theme == other.theme && fontPx == other.fontPx; }
    bool operator!=(const DisplayOptions& other) const { return !(*this == other); }
};
