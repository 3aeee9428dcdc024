#include "widgets/DisplayStyle.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>
#include <QWidget>

#include <cmath>

DisplayOptions DisplayStyle::s_current;

namespace {
int scaledPx(int px, int fromPx, int toPx)
{
    return fromPx > 0 ? int(std::lround(double(px) * toPx / fromPx)) : px;
}
} // namespace

const DisplayOptions& DisplayStyle::current()
{
    return s_current;
}

QString DisplayStyle::restyleSheet(const QString& sheet, Theme from, Theme to, int fromPx, int toPx)
{
    // A few sheets name their colours; a name stands for its light table colour.
    struct Named {
        const char* name;
        ThemeColour asText;
        ThemeColour asBackground;
    };
    static const Named kNamed[] = {
        {"black", ThemeColour::Text, ThemeColour::Text}, {"white", ThemeColour::AccentText, ThemeColour::GridBase},
        {"red", ThemeColour::Error, ThemeColour::Error}, {"green", ThemeColour::Down, ThemeColour::Down},
        {"blue", ThemeColour::Link, ThemeColour::Link},  {"orange", ThemeColour::OffsetClose, ThemeColour::OffsetClose},
    };
    static const QRegularExpression token(QStringLiteral("#([0-9A-Fa-f]{6})\\b|(font-size:\\s*)(\\d+)px|((?:background-"
                                                         ")?color:\\s*)(black|white|red|green|blue|orange)\\b"));
    QString out;
    int at = 0;
    QRegularExpressionMatchIterator it = token.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += sheet.midRef(at, m.capturedStart() - at);
        if (m.capturedLength(1) > 0) {
            const QColor colour(QLatin1Char('#') + m.captured(1));
            const QColor moved = ThemeColours::translated(colour, from, to);
            // A colour outside the table is kept as written, case and all.
            out += moved == colour ? m.captured(0) : moved.name().toUpper();
        } else if (m.capturedLength(3) > 0) {
            out +=
                m.captured(2) + QString::number(scaledPx(m.captured(3).toInt(), fromPx, toPx)) + QStringLiteral("px");
        } else if (from != Theme::Light || to == Theme::Light) {
            out += m.captured(0);
        } else {
            const bool background = m.captured(4).startsWith(QLatin1String("background"));
            ThemeColour colour = ThemeColour::Text;
            for (const Named& named : kNamed) {
                if (m.captured(5) == QLatin1String(named.name))
                    colour = background ? named.asBackground : named.asText;
            }
            out += m.captured(4) + ThemeColours::colour(colour, to).name().toUpper();
        }
        at = m.capturedEnd();
    }
    out += sheet.midRef(at);
    return out;
}

QString DisplayStyle::themed(const QString& lightSheet)
{
    return restyleSheet(lightSheet, Theme::Light, s_current.theme, DisplayOptions::kFontPxDefault, s_current.fontPx);
}

int DisplayStyle::scaled(int pixels)
{
    return scaledPx(pixels, DisplayOptions::kFontPxDefault, s_current.fontPx);
}

void DisplayStyle::apply(const DisplayOptions& options)
{
    const DisplayOptions was = s_current;
    if (was == options)
        return;
    s_current = options;
    ThemeColours::setCurrent(options.theme);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;

    // The palette and the font first: a widget's sheet is polished against them.
    QApplication::setPalette(ThemeColours::palette(options.theme));
    QFont font = QApplication::font();
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, scaledPx(font.pixelSize(), was.fontPx, options.fontPx)));
    else
        font.setPointSizeF(font.pointSizeF() * options.fontPx / was.fontPx);
    QApplication::setFont(font);

    const int oldRow = scaledPx(22, DisplayOptions::kFontPxDefault, was.fontPx);
    const int newRow = scaledPx(22, DisplayOptions::kFontPxDefault, options.fontPx);
    for (QWidget* widget : QApplication::allWidgets()) {
        // A palette a widget set itself keeps its roles, in the new theme's colours.
        if (widget->testAttribute(Qt::WA_SetPalette)) {
            QPalette own = widget->palette();
            for (int group = 0; group < QPalette::NColorGroups; ++group) {
                for (int role = 0; role < QPalette::NColorRoles; ++role) {
                    const auto g = QPalette::ColorGroup(group);
                    const auto r = QPalette::ColorRole(role);
                    own.setColor(g, r, ThemeColours::translated(own.color(g, r), was.theme, options.theme));
                }
            }
            widget->setPalette(own);
        }
        const QString sheet = widget->styleSheet();
        if (!sheet.isEmpty()) {
            const QString restyled = restyleSheet(sheet, was.theme, options.theme, was.fontPx, options.fontPx);
            if (restyled != sheet) {
                widget->setStyleSheet(restyled);
            } else {
                // The same sheet on the new palette.
                widget->style()->unpolish(widget);
                widget->style()->polish(widget);
            }
        }
        // A rich text's inline colours (a link) follow the theme as a sheet's do.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->textFormat() != Qt::PlainText && label->text().contains(QLatin1Char('<')))
                label->setText(restyleSheet(label->text(), was.theme, options.theme, was.fontPx, options.fontPx));
        }
        auto* view = qobject_cast<QTableView*>(widget);
        if (!view)
            continue;
        QHeaderView* rows = view->verticalHeader();
        if (rows->defaultSectionSize() == oldRow) {
            rows->setMinimumSectionSize(std::min(rows->minimumSectionSize(), newRow));
            rows->setDefaultSectionSize(newRow);
        }
        // A grid's own model draws its colours in the theme of the moment; cells keep theirs.
        auto* table = qobject_cast<QTableWidget*>(view);
        if (!table)
            continue;
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                QTableWidgetItem* item = table->item(r, c);
                if (!item)
                    continue;
                if (item->data(Qt::ForegroundRole).isValid())
                    item->setForeground(ThemeColours::translated(item->foreground().color(), was.theme, options.theme));
                if (item->data(Qt::BackgroundRole).isValid())
                    item->setBackground(ThemeColours::translated(item->background().color(), was.theme, options.theme));
            }
        }
    }
}
