#pragma once

#include "widgets/DisplayOptions.h"

#include <QString>

// Puts the display options on the running panel at once: the palette, every
// widget's style sheet and the grids' cells in the theme's colours, and the
// fonts at the chosen size. The panel's style sheets are written in the light
// theme's table colours at the default size; a sheet set later goes through
// themed() so it follows the options too. User-interface thread only.
class DisplayStyle {
public:
    static void apply(const DisplayOptions& options);
    static const DisplayOptions& current();

    // A sheet written for one theme and font size, for another: its table
    // colours (#RRGGBB) become the other theme's and its font sizes scale.
    static QString restyleSheet(const QString& sheet, Theme from, Theme to, int fromPx, int toPx);
    // A sheet written in the light theme at the default size, in the current options.
    static QString themed(const QString& lightSheet);
    // A length in pixels for the default font size, at the current one.
    static int scaled(int pixels);

private:
    static DisplayOptions s_current;
};
