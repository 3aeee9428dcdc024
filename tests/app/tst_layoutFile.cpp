// The layout file without a window: what is written reads back the same, and
// whatever is damaged or foreign is refused as a whole with its reason.
#include "app/PanelLayoutFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// These tests build one layout that fills the window, splitter and grid entries, send it through
// PanelLayoutFile and compare what comes back field by field. The refusal rows start from the same
// layout: its encoded text is damaged by search and replace, and decode must return false with an
// error that begins with the expected reason. Changing a number in the sample or the indentation
// of the encoded text therefore also touches the search strings of those rows. Hidden columns have
// their own pair of tests on hand-written JSON, because the sample leaves them unset.
PanelLayout sample()
{
    PanelLayout layout;
    // The length is given because the fifth byte is zero: without it the array would end after
    // four bytes instead of holding all 14.
    layout.windowGeometry = QByteArray("\x01\xd9\xd0\xcb\x00\x03geometry", 14);
    layout.splitters.insert(QStringLiteral("S1"), {102, 705});
    layout.splitters.insert(QStringLiteral("S3"), {524, 868});
    GridLayout fills;
    // The zero width is deliberate input: a column of width 0 has to survive the round trip like
    // any other.
    fills.widths = {160, 70, 0};
    fills.order = {2, 0, 1};
    fills.sortColumn = 1;
    fills.sortAscending = false;
    layout.grids.insert(QStringLiteral("fills"), fills);
    // This grid sets no sort fields, so the round trip also covers a grid that keeps the defaults
    // of GridLayout.
    GridLayout log;
    log.widths = {190, 400};
    log.order = {0, 1};
    layout.grids.insert(QStringLiteral("log"), log);
    return layout;
}
} // namespace

class LayoutFileTest : public QObject {
    Q_OBJECT
private slots:
    void writtenLayoutReadsBack();
    void refusals_data();
    void refusals();
    void missingFile();
    void hiddenColumnsReadBack();
    void hiddenRefusals_data();
    void hiddenRefusals();
};

void LayoutFileTest::writtenLayoutReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(PanelLayoutFile::fileName());
    QString error;
    QVERIFY(PanelLayoutFile::write(path, sample(), &error));
    PanelLayout read;
    QVERIFY2(PanelLayoutFile::read(path, &read, &error), qPrintable(error));
    const PanelLayout expected = sample();
    QCOMPARE(read.windowGeometry, expected.windowGeometry);
    QCOMPARE(read.splitters, expected.splitters);
    // Comparing the names first catches a surplus grid, which the loop over the expected names
    // would never visit.
    QCOMPARE(read.grids.keys(), expected.grids.keys());
    for (const QString& name : expected.grids.keys()) {
        QCOMPARE(read.grids.value(name).widths, expected.grids.value(name).widths);
        QCOMPARE(read.grids.value(name).order, expected.grids.value(name).order);
        QCOMPARE(read.grids.value(name).sortColumn, expected.grids.value(name).sortColumn);
        QCOMPARE(read.grids.value(name).sortAscending, expected.grids.value(name).sortAscending);
    }
    // Nothing beside it: the file was replaced in one step.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{PanelLayoutFile::fileName()});
}

// Each row pairs damaged bytes with the start of the error they must cause. A search string that
// no longer occurs in the encoded text leaves the bytes intact, so decode accepts them and
// refusals() fails: a stale row cannot pass unnoticed.
void LayoutFileTest::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QByteArray good = PanelLayoutFile::encode(sample());
    // Works on a copy of the good bytes and replaces every occurrence, so a search string has to
    // be specific enough to hit just the intended entry.
    const auto changed = [&good](const char* from, const char* to) {
        QByteArray bytes = good;
        bytes.replace(from, to);
        return bytes;
    };
    QTest::newRow("empty file") << QByteArray() << "not JSON";
    QTest::newRow("cut short") << good.left(good.size() - 20) << "not JSON";
    QTest::newRow("a JSON array") << QByteArray("[1,2]") << "not JSON";
    // Well-formed JSON, but an object without the layout's kind entry: it must get past the parser
    // and be refused for what it is.
    QTest::newRow("the saved contract list")
        << QByteArray(R"({"marketWatchContracts":["rb2610"]})") << "not a panel layout";
    QTest::newRow("a later version") << changed("\"version\": 1", "\"version\": 2") << "layout version 2";
    // The asterisk is outside the base64 alphabet. Qt's plain fromBase64 skips such characters, so
    // this row holds only as long as the decoding is strict.
    QTest::newRow("window not base64") << changed("\"window\": \"", "\"window\": \"*") << "window";
    // The search string spans the line break and the twelve blanks of the indented array, turning
    // [102, 705] into [102].
    QTest::newRow("splitter of one pane") << changed("102,\n            705", "102") << "splitter S1";
    QTest::newRow("fractional width") << changed("160,", "160.5,") << "grid fills: widths";
    // Beyond int: checked before any conversion.
    QTest::newRow("width 1e10") << changed("160,", "1e10,") << "grid fills: widths";
    QTest::newRow("width -1e300") << changed("160,", "-1e300,") << "grid fills: widths";
    QTest::newRow("splitter size 1e10") << changed("102,", "1e10,") << "splitter S1";
    QTest::newRow("sort column 1e10") << changed("\"sortColumn\": 1", "\"sortColumn\": 1e10")
                                      << "grid fills: sortColumn";
    // Only the beginning of the message is expected here, which leaves open how so large a version
    // number is printed.
    QTest::newRow("version 1e10") << changed("\"version\": 1", "\"version\": 1e10") << "layout version";
    // The order 2, 0, 1 becomes 2, 0, 3, 1: four entries for three widths, and 3 is also past the
    // last column index, 2.
    QTest::newRow("order longer than the widths")
        << changed("2,\n                0,", "2,\n                0, 3,") << "grid fills: order";
    QTest::newRow("unknown sort order") << changed("\"descending\"", "\"sideways\"") << "grid fills: sortOrder";
}

void LayoutFileTest::refusals()
{
    QFETCH(QByteArray, bytes);
    PanelLayout read;
    // No damaged file contains this name. Had decode stored the splitters before failing on a
    // grid, the keys would read S1 and S3 at the end instead of kept.
    read.splitters.insert(QStringLiteral("kept"), {1, 2});
    QString error;
    QVERIFY(!PanelLayoutFile::decode(bytes, &read, &error));
    QFETCH(QString, reason);
    QVERIFY2(error.startsWith(reason), qPrintable(error));
    // A refused file changes nothing of what the caller had.
    QCOMPARE(read.splitters.keys(), QStringList{"kept"});
}

void LayoutFileTest::hiddenColumnsReadBack()
{
    PanelLayout layout = sample();
    layout.grids[QStringLiteral("fills")].hasHidden = true;
    // The indices are out of ascending order on purpose: the list has to come back as it was
    // given, not sorted.
    layout.grids[QStringLiteral("fills")].hidden = {2, 0};
    PanelLayout read;
    QString error;
    QVERIFY2(PanelLayoutFile::decode(PanelLayoutFile::encode(layout), &read, &error), qPrintable(error));
    QVERIFY(read.grids.value(QStringLiteral("fills")).hasHidden);
    QCOMPARE(read.grids.value(QStringLiteral("fills")).hidden, (QList<int>{2, 0}));
    // A grid whose columns the trader never chose has none in the file.
    QVERIFY(!read.grids.value(QStringLiteral("log")).hasHidden);

    // A file from before the column menu: read, and no hidden columns said.
    const QByteArray old =
        R"({"kind":"korvelAppLayout","version":1,"window":"","splitters":{"S1":[100,700]},)"
        R"("grids":{"fills":{"widths":[1,2],"order":[1,0],"sortColumn":-1,"sortOrder":"ascending"}}})";
    // Decodes into the object that still holds hidden columns from the first half. The check below
    // passes only if a successful decode replaces the earlier grid instead of merging into it.
    QVERIFY2(PanelLayoutFile::decode(old, &read, &error), qPrintable(error));
    QVERIFY(!read.grids.value(QStringLiteral("fills")).hasHidden);
    QCOMPARE(read.grids.value(QStringLiteral("fills")).widths, (QList<int>{1, 2}));
}

// The grid these lists are put into has two columns, so 0 and 1 are the valid indices and [2] is
// the first one beyond them.
void LayoutFileTest::hiddenRefusals_data()
{
    QTest::addColumn<QByteArray>("hidden");
    QTest::newRow("beyond the columns") << QByteArray("[2]");
    QTest::newRow("twice") << QByteArray("[1,1]");
    QTest::newRow("negative") << QByteArray("[-1]");
    QTest::newRow("not a list") << QByteArray("1");
    // The text "1" would be a valid index if it were converted; it has to be refused for its type.
    QTest::newRow("not a number") << QByteArray("[\"1\"]");
}

void LayoutFileTest::hiddenRefusals()
{
    QFETCH(QByteArray, hidden);
    // Apart from the hidden entry this is the text that hiddenColumnsReadBack() decodes
    // successfully, so a refusal can only come from the value inserted here.
    const QByteArray bytes =
        R"({"kind":"korvelAppLayout","version":1,"window":"","splitters":{"S1":[100,700]},)"
        R"("grids":{"fills":{"widths":[1,2],"order":[1,0],"sortColumn":-1,"sortOrder":"ascending","hidden":)" +
        hidden + "}}}";
    PanelLayout read;
    QString error;
    QVERIFY(!PanelLayoutFile::decode(bytes, &read, &error));
    QVERIFY2(error.startsWith(QStringLiteral("grid fills: hidden")), qPrintable(error));
}

void LayoutFileTest::missingFile()
{
    QTemporaryDir dir;
    PanelLayout read;
    QString error;
    // The reason is only required to be there; its wording is left open.
    QVERIFY(!PanelLayoutFile::read(dir.filePath("none.json"), &read, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(LayoutFileTest)
#include "tst_layoutFile.moc"
