#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QPalette;

enum class Theme { Light, Dark };

// Every colour the panel draws with, by what it is for.
enum class ThemeColour {
    // Surfaces texts are drawn on.
    GridBase,
    GridAlternate,
    Window,
    HeaderBase,
    AccountBase,
    ButtonBase,
    // Lines and marks.
    GridLine,
    Border,
    // Texts readable on every surface.
    Text,
    Muted,
    Up,
    Down,
    Stale,
    Error,
    StatusFilled,
    StatusPartial,
    StatusCancelled,
    StatusNotTraded,
    StatusSubmitted,
    OffsetOpen,
    OffsetClose,
    Link,
    PriceQueue,
    PriceOpponent,
    PriceLast,
    // A selected row and its text.
    Selection,
    SelectionText,
    // Buttons and selected tabs in the accent colour, and their text.
    Accent,
    AccentHover,
    AccentPressed,
    AccentText,
    // The ticket's checked open/close choice and its text.
    OffsetChoice,
    OffsetChoiceText,
    // Hover of plain buttons.
    HoverBase,
};

// The panel's one colour table: each colour in the light and the dark theme.
// Grids and style sheets take their colours from here; the current theme is
// the user-interface thread's, set when the display options are applied.
class ThemeColours {
public:
    enum class Kind {
        Surface,       // a background texts are drawn on
        Line,          // no text on it
        Text,          // a text on every surface
        TextOnOwnBase, // a text on the backgrounds named in its row
    };
    struct Row {
        ThemeColour colour;
        const char* name;
        unsigned int light; // 0xRRGGBB
        unsigned int dark;
        Kind kind;
        QList<ThemeColour> backgrounds; // for TextOnOwnBase
    };
    static const QList<Row>& table();
    static const Row& row(ThemeColour colour);

    static QColor colour(ThemeColour colour, Theme theme);
    // In the current theme.
    static QColor colour(ThemeColour colour);
    static QString name(ThemeColour colour) { return ThemeColours::colour(colour).name(); }
    // For a style sheet, which is written in the light theme (DisplayStyle::themed).
    static QString lightName(ThemeColour colour) { return ThemeColours::colour(colour, Theme::Light).name(); }

    static Theme current();
    static void setCurrent(Theme theme);

    // The colour of one theme as the other draws it: a table colour of `from`
    // becomes the same row's colour of `to`; any other colour stays.
    static QColor translated(const QColor& colour, Theme from, Theme to);
    // The backgrounds a text row is drawn on (every surface for Kind::Text).
    static QList<ThemeColour> backgroundsOf(const Row& row);

    // The application palette of a theme, from the table.
    static QPalette palette(Theme theme);
};
