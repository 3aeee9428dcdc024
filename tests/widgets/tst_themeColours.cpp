// The colour table of both themes, the contrast of its texts, and the display
// options that put a theme and a font size on the running panel.
#include "base/ColourContrast.h"
#include "widgets/DisplayOptions.h"
#include "widgets/DisplayStyle.h"
#include "widgets/ThemeColours.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QSet>
#include <QTableWidget>
#include <QtTest>

// Lets a Theme travel through the QVariant-based test tables, in addColumn and QFETCH. It has to
// stand before the first such use.
Q_DECLARE_METATYPE(Theme)

class ThemeColoursTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void contrastOfKnownPairs_data();
    void contrastOfKnownPairs();
    void everyTextIsReadableInBothThemes_data();
    void everyTextIsReadableInBothThemes();
    void eachThemeSpellsEachColourOnce_data();
    void eachThemeSpellsEachColourOnce();
    void redUpGreenDownInBothThemes();
    void sheetsFollowTheThemeAndTheSize_data();
    void sheetsFollowTheThemeAndTheSize();
    void optionsFromJson_data();
    void optionsFromJson();
    void applyingChangesTheRunningWidgetsAndBack();
};

// Runs after every test function and every data row. The options are application-wide, so a test
// that stops halfway in the dark theme would otherwise pass it on to the next one.
void ThemeColoursTest::cleanup()
{
    DisplayStyle::apply(DisplayOptions());
}

void ThemeColoursTest::contrastOfKnownPairs_data()
{
    QTest::addColumn<uint>("foreground");
    QTest::addColumn<uint>("background");
    QTest::addColumn<double>("ratio");
    // Black with white gives the top of the scale, 21, whichever of them is the text, and a colour
    // on itself gives 1, the bottom.
    QTest::newRow("black on white") << 0x000000u << 0xFFFFFFu << 21.0;
    QTest::newRow("white on black, the same") << 0xFFFFFFu << 0x000000u << 21.0;
    QTest::newRow("a colour on itself") << 0x3498DBu << 0x3498DBu << 1.0;
    QTest::newRow("grey 777777 just below the line") << 0x777777u << 0xFFFFFFu << 4.48;
    // The old grid colours that could not be read.
    QTest::newRow("old 未成交 yellow") << 0xF1C40Fu << 0xFFFFFFu << 1.66;
    QTest::newRow("old 部分成交 orange") << 0xE67E22u << 0xFFFFFFu << 2.85;
    QTest::newRow("old ticket green") << 0x27AE60u << 0xFFFFFFu << 2.87;
    QTest::newRow("pure red") << 0xFF0000u << 0xFFFFFFu << 4.0;
}

void ThemeColoursTest::contrastOfKnownPairs()
{
    QFETCH(uint, foreground);
    QFETCH(uint, background);
    QFETCH(double, ratio);
    // The expected ratios are written to two decimals, so 0.01 is the tolerance. A failure prints
    // the ratio that was computed.
    QVERIFY2(qAbs(contrastRatio(foreground, background) - ratio) < 0.01,
             qPrintable(QString::number(contrastRatio(foreground, background))));
}

// Builds one row for each theme, table entry and background of that entry, so a colour added to
// the table is checked without touching this test. The enum values travel as int, which spares
// ThemeColour a metatype declaration.
void ThemeColoursTest::everyTextIsReadableInBothThemes_data()
{
    QTest::addColumn<Theme>("theme");
    QTest::addColumn<int>("text");
    QTest::addColumn<int>("background");
    // Counted because a table with few entries or no backgrounds would pass by having nothing to
    // check. More than 40 pairs over the two themes are demanded, and each theme contributes the
    // same number.
    int pairs = 0;
    for (Theme theme : {Theme::Light, Theme::Dark}) {
        for (const ThemeColours::Row& row : ThemeColours::table()) {
            for (ThemeColour background : ThemeColours::backgroundsOf(row)) {
                QTest::addRow("%s %s on %s", theme == Theme::Light ? "light" : "dark", row.name,
                              ThemeColours::row(background).name)
                    << theme << int(row.colour) << int(background);
                ++pairs;
            }
        }
    }
    // Every text of the table has its backgrounds: none is left out of the check.
    QVERIFY(pairs > 2 * 20);
}

void ThemeColoursTest::everyTextIsReadableInBothThemes()
{
    QFETCH(Theme, theme);
    QFETCH(int, text);
    QFETCH(int, background);
    // rgb() carries the alpha in its top byte. The mask leaves 0xRRGGBB, the form contrastRatio is
    // given in contrastOfKnownPairs.
    const unsigned int fg = ThemeColours::colour(ThemeColour(text), theme).rgb() & 0xFFFFFF;
    const unsigned int bg = ThemeColours::colour(ThemeColour(background), theme).rgb() & 0xFFFFFF;
    QVERIFY2(contrastRatio(fg, bg) >= kReadableContrast, qPrintable(QString::number(contrastRatio(fg, bg))));
}

void ThemeColoursTest::eachThemeSpellsEachColourOnce_data()
{
    QTest::addColumn<Theme>("theme");
    QTest::newRow("light") << Theme::Light;
    QTest::newRow("dark") << Theme::Dark;
}

void ThemeColoursTest::eachThemeSpellsEachColourOnce()
{
    // A theme change maps a colour back to its row: two rows of one value would mix them up.
    QFETCH(Theme, theme);
    // Starts empty for each theme: a value may occur in both themes, but not twice within one.
    QSet<QRgb> seen;
    for (const ThemeColours::Row& row : ThemeColours::table()) {
        const QRgb rgb = ThemeColours::colour(row.colour, theme).rgb();
        // On failure the message names the second row that has the value.
        QVERIFY2(!seen.contains(rgb), row.name);
        seen.insert(rgb);
        // Each colour taken from this theme to the other has to land on its own row there, which
        // proves the mapping entry by entry.
        QCOMPARE(ThemeColours::translated(ThemeColours::colour(row.colour, theme), theme,
                                          theme == Theme::Light ? Theme::Dark : Theme::Light),
                 ThemeColours::colour(row.colour, theme == Theme::Light ? Theme::Dark : Theme::Light));
    }
    // A colour that is not in the table comes back unchanged. For the dark row this also covers a
    // translation from a theme to itself.
    QCOMPARE(ThemeColours::translated(QColor(1, 2, 3), theme, Theme::Dark), QColor(1, 2, 3));
}

void ThemeColoursTest::redUpGreenDownInBothThemes()
{
    for (Theme theme : {Theme::Light, Theme::Dark}) {
        const QColor up = ThemeColours::colour(ThemeColour::Up, theme);
        const QColor down = ThemeColours::colour(ThemeColour::Down, theme);
        // Hue runs in a circle of 360 degrees with red at 0, so red needs a range on both sides of
        // the seam: 350 and 10 pass, 20 does not. Green lies around 120 and needs one range.
        QVERIFY(up.hue() < 15 || up.hue() > 345);
        QVERIFY(down.hue() > 90 && down.hue() < 160);
    }
}

// Each row gives a sheet, the options it was written for and the ones it should be turned into.
// Colours and font sizes are varied separately, so a failing row tells which of the two went
// wrong.
void ThemeColoursTest::sheetsFollowTheThemeAndTheSize_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<Theme>("from");
    QTest::addColumn<Theme>("to");
    QTest::addColumn<int>("fromPx");
    QTest::addColumn<int>("toPx");
    QTest::addColumn<QString>("expected");
    // With nothing to change the text must come back untouched, down to the lower-case hex digits.
    // A replaced colour is written in upper case, as the next rows show.
    QTest::newRow("the same options: as written")
        << "QLabel { color: #d00000; font-size: 14px; }" << Theme::Light << Theme::Light << 16 << 16
        << "QLabel { color: #d00000; font-size: 14px; }";
    QTest::newRow("table colours to dark") << "color: #D00000; background-color: #FFFFFF;" << Theme::Light
                                           << Theme::Dark << 16 << 16 << "color: #FF6B6B; background-color: #1E1E1E;";
    QTest::newRow("and back") << "color: #FF6B6B; background-color: #1E1E1E;" << Theme::Dark << Theme::Light << 16 << 16
                              << "color: #D00000; background-color: #FFFFFF;";
    QTest::newRow("a colour outside the table stays")
        << "border: 1px solid #123456;" << Theme::Light << Theme::Dark << 16 << 16 << "border: 1px solid #123456;";
    // The names black and white are treated like the light theme's text and background colours,
    // also in properties such as selection-color.
    QTest::newRow("named colours to dark")
        << "color: black; background-color: white; selection-color: black;" << Theme::Light << Theme::Dark << 16 << 16
        << "color: #E6E6E6; background-color: #1E1E1E; selection-color: #E6E6E6;";
    // From 16 to 20 px the factor is 1.25: 14 gives 17.5 and 26 gives 32.5, rounded up to 18 and
    // 33. The size is found with or without a blank after the colon.
    QTest::newRow("font sizes scale, rounded")
        << "font-size: 14px; QLabel { font-size:26px }" << Theme::Light << Theme::Light << 16 << 20
        << "font-size: 18px; QLabel { font-size:33px }";
    // 18 * 16 / 20 is 14.4, which rounds to the 14 that the row above started from.
    QTest::newRow("and back to the same sizes")
        << "font-size: 18px;" << Theme::Light << Theme::Light << 20 << 16 << "font-size: 14px;";
    // Only font-size is scaled. If every pixel length were, the padding would become 5px and the
    // width 100px.
    QTest::newRow("other lengths stay") << "padding: 4px; min-width: 80px;" << Theme::Light << Theme::Dark << 16 << 20
                                        << "padding: 4px; min-width: 80px;";
}

void ThemeColoursTest::sheetsFollowTheThemeAndTheSize()
{
    QFETCH(QString, sheet);
    QFETCH(Theme, from);
    QFETCH(Theme, to);
    QFETCH(int, fromPx);
    QFETCH(int, toPx);
    QFETCH(QString, expected);
    // The function gets both sets of options as arguments, so the rows need no DisplayStyle::apply
    // first.
    QCOMPARE(DisplayStyle::restyleSheet(sheet, from, to, fromPx, toPx), expected);
}

// The accepted sizes run from 13 to 20. A size beyond them is moved to the nearer end, and each
// bad value counts as one problem.
void ThemeColoursTest::optionsFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("fontPx");
    QTest::addColumn<int>("problems");
    QTest::newRow("empty: the defaults") << QByteArray("{}") << int(Theme::Light) << 16 << 0;
    QTest::newRow("dark, 20 px") << QByteArray(R"({"theme":"dark","fontSize":20})") << int(Theme::Dark) << 20 << 0;
    QTest::newRow("light, 13 px") << QByteArray(R"({"theme":"light","fontSize":13})") << int(Theme::Light) << 13 << 0;
    // A bad value spoils only its own field: the theme falls back to light, while the valid size
    // 18 is kept.
    QTest::newRow("unknown theme") << QByteArray(R"({"theme":"blue","fontSize":18})") << int(Theme::Light) << 18 << 1;
    QTest::newRow("theme not a text") << QByteArray(R"({"theme":1})") << int(Theme::Light) << 16 << 1;
    QTest::newRow("too small: the least") << QByteArray(R"({"fontSize":8})") << int(Theme::Light) << 13 << 1;
    QTest::newRow("too large: the most") << QByteArray(R"({"fontSize":99})") << int(Theme::Light) << 20 << 1;
    QTest::newRow("not whole") << QByteArray(R"({"fontSize":15.5})") << int(Theme::Light) << 16 << 1;
    // A number in quotes is not taken as a number. The size ends at 16 just as the default would,
    // so only the problem count shows the difference.
    QTest::newRow("a text") << QByteArray(R"({"theme":"dark","fontSize":"16"})") << int(Theme::Dark) << 16 << 1;
}

void ThemeColoursTest::optionsFromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(int, theme);
    QFETCH(int, fontPx);
    QFETCH(int, problems);
    QStringList said;
    const DisplayOptions options = DisplayOptions::fromJson(QJsonDocument::fromJson(json).object(), &said);
    QCOMPARE(int(options.theme), theme);
    QCOMPARE(options.fontPx, fontPx);
    QCOMPARE(said.size(), problems);
    // Each problem has to begin with the settings path, so that a reader of the message can find
    // the entry.
    for (const QString& line : said)
        QVERIFY2(line.startsWith(QLatin1String("display.")), qPrintable(line));
    // What is written reads back the same, without a problem.
    said.clear();
    // The options were already corrected, so even a row that began with a problem reads back
    // without one: 99 became 20, and 20 is what is written.
    QCOMPARE(DisplayOptions::fromJson(options.toJson(), &said), options);
    QVERIFY(said.isEmpty());
    // No list for the problems is fine too.
    QCOMPARE(DisplayOptions::fromJson(QJsonDocument::fromJson(json).object(), nullptr), options);
}

void ThemeColoursTest::applyingChangesTheRunningWidgetsAndBack()
{
    // The window is never shown, so apply has to reach widgets that are not visible too.
    QWidget window;
    auto* label = new QLabel(QStringLiteral("涨"), &window);
    const QString sheet = DisplayStyle::themed(QStringLiteral("color: #d00000; font-size: 16px;"));
    label->setStyleSheet(sheet);
    // QLabel recognises the markup by itself and treats this as rich text. The next label holds
    // the same colour code but is set to plain text, so only the format tells them apart.
    auto* link = new QLabel(QStringLiteral("<a href=\"x\" style=\"color: #0060C0;\">官网</a>"), &window);
    auto* plainText = new QLabel(QStringLiteral("color: #0060C0"), &window);
    plainText->setTextFormat(Qt::PlainText);
    auto* table = new QTableWidget(1, 2, &window);
    // The minimum is lowered too, so that it does not stand above the 22 px row height the test
    // starts from.
    table->verticalHeader()->setMinimumSectionSize(22);
    table->verticalHeader()->setDefaultSectionSize(22);
    auto* up = new QTableWidgetItem(QStringLiteral("1"));
    // Without a theme argument this gives the colour of the current theme, still light here. The
    // dark value is expected on the same item later, without the item being rebuilt.
    up->setForeground(ThemeColours::colour(ThemeColour::StatusNotTraded));
    table->setItem(0, 0, up);
    auto* plain = new QTableWidgetItem(QStringLiteral("2"));
    table->setItem(0, 1, plain);

    DisplayOptions dark;
    dark.theme = Theme::Dark;
    dark.fontPx = 20;
    DisplayStyle::apply(dark);
    QCOMPARE(ThemeColours::current(), Theme::Dark);
    // Both parts of the sheet change in one step: the colour moves to its dark value and 16 px
    // becomes 20 px.
    QCOMPARE(label->styleSheet(), QStringLiteral("color: #FF6B6B; font-size: 20px;"));
    // A rich text's link colour follows; a plain text is the trader's text and stays.
    QCOMPARE(link->text(), QStringLiteral("<a href=\"x\" style=\"color: #6CB6FF;\">官网</a>"));
    QCOMPARE(plainText->text(), QStringLiteral("color: #0060C0"));
    QCOMPARE(up->foreground().color(), ThemeColours::colour(ThemeColour::StatusNotTraded, Theme::Dark));
    // A cell drawn in the palette's colour keeps following the palette.
    QVERIFY(!plain->data(Qt::ForegroundRole).isValid());
    // Widgets without a sheet or colour of their own draw from the application palette, so it has
    // to change along with them.
    QCOMPARE(QApplication::palette().color(QPalette::Base), ThemeColours::colour(ThemeColour::GridBase, Theme::Dark));
    QCOMPARE(QApplication::palette().color(QPalette::Text), ThemeColours::colour(ThemeColour::Text, Theme::Dark));
    // Row heights grow with the font: 22 * 20 / 16 is 27.5, rounded to 28.
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), 28);
    // Sheets made from now on come in the new options.
    QCOMPARE(DisplayStyle::themed(QStringLiteral("color: #007a00; font-size: 12px;")),
             QStringLiteral("color: #4CD07D; font-size: 15px;"));

    DisplayStyle::apply(DisplayOptions());
    // Compared without regard to case, because the colour comes back in the table's upper-case
    // spelling while the sheet was written in lower case.
    QCOMPARE(label->styleSheet().toLower(), sheet.toLower());
    QVERIFY(link->text().contains(QLatin1String("#0060C0")));
    QCOMPARE(up->foreground().color(), ThemeColours::colour(ThemeColour::StatusNotTraded, Theme::Light));
    // 28 * 16 / 20 is 22.4, which rounds to the 22 set at the start, so going there and back does
    // not let the rows creep.
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), 22);
    QCOMPARE(QApplication::palette().color(QPalette::Base), ThemeColours::colour(ThemeColour::GridBase, Theme::Light));
}

// Creates the QApplication that the widgets and the palette checks need.
QTEST_MAIN(ThemeColoursTest)
#include "tst_themeColours.moc"
