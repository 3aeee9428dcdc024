#include "widgets/ThemeColours.h"

#include <QPalette>

#include <atomic>

namespace {
std::atomic<int> g_current{static_cast<int>(Theme::Light)};

QColor fromRgb(unsigned int rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}
} // namespace

const QList<ThemeColours::Row>& ThemeColours::table()
{
    using C = ThemeColour;
    // Texts reach 4.5:1 on every surface of their theme (tests/widgets/tst_themeColours):
    // the light theme's status colours are the darker shades of the grids' old hues.
    static const QList<Row> rows = {
        {C::GridBase, "gridBase", 0xFFFFFF, 0x1E1E1E, Kind::Surface, {}},
        {C::GridAlternate, "gridAlternate", 0xF7F7F7, 0x262626, Kind::Surface, {}},
        {C::Window, "window", 0xF0F0F0, 0x2B2B2B, Kind::Surface, {}},
        {C::HeaderBase, "headerBase", 0xF0F0F1, 0x333333, Kind::Surface, {}},
        {C::AccountBase, "accountBase", 0xE0F0FF, 0x1F2A36, Kind::Surface, {}},
        {C::ButtonBase, "buttonBase", 0xECF0F1, 0x303030, Kind::Surface, {}},
        {C::GridLine, "gridLine", 0xD0D0D0, 0x444444, Kind::Line, {}},
        {C::Border, "border", 0xBDC3C7, 0x555555, Kind::Line, {}},
        {C::Text, "text", 0x000000, 0xE6E6E6, Kind::Text, {}},
        {C::Muted, "muted", 0x555555, 0xB0B0B0, Kind::Text, {}},
        {C::Up, "up", 0xD00000, 0xFF6B6B, Kind::Text, {}},
        {C::Down, "down", 0x007A00, 0x4CD07D, Kind::Text, {}},
        {C::Stale, "stale", 0x666666, 0xA0A0A0, Kind::Text, {}},
        {C::Error, "error", 0xC00000, 0xFF7070, Kind::Text, {}},
        {C::StatusFilled, "statusFilled", 0x1A7540, 0x4CD07E, Kind::Text, {}},
        {C::StatusPartial, "statusPartial", 0xA04000, 0xF0A050, Kind::Text, {}},
        {C::StatusCancelled, "statusCancelled", 0xB03020, 0xFF8A7A, Kind::Text, {}},
        {C::StatusNotTraded, "statusNotTraded", 0x7D6608, 0xF1C40F, Kind::Text, {}},
        {C::StatusSubmitted, "statusSubmitted", 0x1A64A0, 0x5DADE2, Kind::Text, {}},
        {C::OffsetOpen, "offsetOpen", 0x00008B, 0x8AB4F8, Kind::Text, {}},
        {C::OffsetClose, "offsetClose", 0x9A5300, 0xFFB74D, Kind::Text, {}},
        {C::Link, "link", 0x0060C0, 0x6CB6FF, Kind::Text, {}},
        {C::PriceQueue, "priceQueue", 0x1E6B41, 0x5FD38D, Kind::Text, {}},
        {C::PriceOpponent, "priceOpponent", 0x7D3C98, 0xC39BD3, Kind::Text, {}},
        {C::PriceLast, "priceLast", 0x0C59B6, 0x6CB6FE, Kind::Text, {}},
        {C::Selection, "selection", 0xB0D4F1, 0x264F78, Kind::Line, {}},
        {C::SelectionText, "selectionText", 0x000001, 0xFFFFFD, Kind::TextOnOwnBase, {C::Selection}},
        {C::Accent, "accent", 0x1F6FB2, 0x1F6FB3, Kind::Line, {}},
        {C::AccentHover, "accentHover", 0x1A5E96, 0x16548A, Kind::Line, {}},
        {C::AccentPressed, "accentPressed", 0x134A78, 0x124470, Kind::Line, {}},
        {C::AccentText,
         "accentText",
         0xFFFFFE,
         0xFFFFFF,
         Kind::TextOnOwnBase,
         {C::Accent, C::AccentHover, C::AccentPressed}},
        {C::OffsetChoice, "offsetChoice", 0xF1C40F, 0x7D6609, Kind::Line, {}},
        {C::OffsetChoiceText, "offsetChoiceText", 0x5A4A06, 0xFFF3C0, Kind::TextOnOwnBase, {C::OffsetChoice}},
        {C::HoverBase, "hoverBase", 0xE0E0E0, 0x4A4A4A, Kind::Line, {}},
    };
    return rows;
}

const ThemeColours::Row& ThemeColours::row(ThemeColour colour)
{
    for (const Row& r : table()) {
        if (r.colour == colour)
            return r;
    }
    return table().first();
}

QColor ThemeColours::colour(ThemeColour colour, Theme theme)
{
    const Row& r = row(colour);
    return fromRgb(theme == Theme::Dark ? r.dark : r.light);
}

QColor ThemeColours::colour(ThemeColour colour)
{
    return ThemeColours::colour(colour, current());
}

Theme ThemeColours::current()
{
    return static_cast<Theme>(g_current.load());
}

void ThemeColours::setCurrent(Theme theme)
{
    g_current.store(static_cast<int>(theme));
}

QColor ThemeColours::translated(const QColor& colour, Theme from, Theme to)
{
    if (!colour.isValid() || from == to)
        return colour;
    const unsigned int rgb = colour.rgb() & 0xFFFFFF;
    for (const Row& r : table()) {
        if ((from == Theme::Dark ? r.dark : r.light) == rgb)
            return fromRgb(to == Theme::Dark ? r.dark : r.light);
    }
    return colour;
}

QList<ThemeColour> ThemeColours::backgroundsOf(const Row& r)
{
    if (r.kind == Kind::TextOnOwnBase)
        return r.backgrounds;
    QList<ThemeColour> surfaces;
    if (r.kind != Kind::Text)
        return surfaces;
    for (const Row& s : table()) {
        if (s.kind == Kind::Surface)
            surfaces << s.colour;
    }
    return surfaces;
}

QPalette ThemeColours::palette(Theme theme)
{
    const auto c = [theme](ThemeColour colour) { return ThemeColours::colour(colour, theme); };
    QPalette p;
    p.setColor(QPalette::Window, c(ThemeColour::Window));
    p.setColor(QPalette::WindowText, c(ThemeColour::Text));
    p.setColor(QPalette::Base, c(ThemeColour::GridBase));
    p.setColor(QPalette::AlternateBase, c(ThemeColour::GridAlternate));
    p.setColor(QPalette::Text, c(ThemeColour::Text));
    p.setColor(QPalette::Button, c(ThemeColour::ButtonBase));
    p.setColor(QPalette::ButtonText, c(ThemeColour::Text));
    p.setColor(QPalette::ToolTipBase, c(ThemeColour::GridBase));
    p.setColor(QPalette::ToolTipText, c(ThemeColour::Text));
    p.setColor(QPalette::Highlight, c(ThemeColour::Selection));
    p.setColor(QPalette::HighlightedText, c(ThemeColour::SelectionText));
    p.setColor(QPalette::Link, c(ThemeColour::Link));
    p.setColor(QPalette::BrightText, c(ThemeColour::Error));
    p.setColor(QPalette::PlaceholderText, c(ThemeColour::Muted));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c(ThemeColour::Stale));
    return p;
}
