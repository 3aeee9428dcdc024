// The options file beside the panel: a missing file is all defaults, a bad
// file is a log line and the defaults, a section written back keeps the
// sections of others, and listeners hear of a change at once.
#include "OptionsFileFolder.h"
#include "base/logging.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Filled by errorSink() and emptied by init(), so a test can count the error lines it caused
// itself.
QStringList g_errors;
// fromUtf16() copies the characters, so the stored text does not depend on how long the caller's
// buffer lives.
void errorSink(const char16_t* message, const char16_t*)
{
    g_errors << QString::fromUtf16(message);
}
void infoSink(const char16_t*, const char16_t*) {}
} // namespace

// Tests drive the one shared PanelOptions through a file in m_folder, and judge it by its
// sections, its changed signal, the logged errors and the bytes in the file.
class PanelOptionsTest : public QObject {
    Q_OBJECT
private slots:
    // The list is cleared last, so that errors logged while the folder starts are not counted
    // against the test.
    void init()
    {
        QVERIFY(m_folder.start());
        setLogSinks(infoSink, errorSink);
        g_errors.clear();
    }

    void missingFileIsDefaults()
    {
        PanelOptions::instance()->load();
        QVERIFY(PanelOptions::instance()->section("guard").isEmpty());
        QVERIFY(g_errors.isEmpty());
        QVERIFY(PanelOptions::instance()->loadProblems().isEmpty());
    }

    // The rows fail at three depths: text that does not parse, a document whose top level is no
    // object, and a good object with a section of the wrong type.
    void badFileIsALineAndDefaults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"guard\":");
        QTest::newRow("an array") << QByteArray("[1,2]");
        QTest::newRow("a section that is no object") << QByteArray(R"({"guard":5})");
    }
    void badFileIsALineAndDefaults()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(OptionsFileFolder::load(bytes));
        QVERIFY(PanelOptions::instance()->section("guard").isEmpty());
        // Exactly one line per bad file, neither silence nor a repeat.
        QCOMPARE(g_errors.size(), 1);
        QVERIFY2(g_errors.first().contains(QStringLiteral("选项 ")), qPrintable(g_errors.first()));
        // The trader's file is left alone until they save.
        QCOMPARE(OptionsFileFolder::bytes(), bytes);
    }

    void writingASectionKeepsTheOthers()
    {
        QVERIFY(OptionsFileFolder::load(R"({"display":{"fontSize":14},"future":{"x":[1]}})"));
        // The spy is made after the load, so signals sent by loading are not in its count.
        QSignalSpy changed(PanelOptions::instance(), &PanelOptions::changed);
        QVERIFY(PanelOptions::instance()->setSection("guard", QJsonObject{{"maxLots", 5}}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("guard"));
        // The same contents again change nothing.
        QVERIFY(PanelOptions::instance()->setSection("guard", QJsonObject{{"maxLots", 5}}));
        // An equal section still returns true but sends no signal, so the count stays at 1.
        QCOMPARE(changed.count(), 1);

        // Checked in the saved file and not in memory: "future" must survive the save along with
        // the section just set.
        const QJsonObject all = OptionsFileFolder::saved();
        QCOMPARE(all.value("guard").toObject().value("maxLots").toInt(), 5);
        QCOMPARE(all.value("display").toObject().value("fontSize").toInt(), 14);
        QCOMPARE(all.value("future").toObject().value("x").toArray().first().toInt(), 1);
    }

    void reloadTellsTheChangedSections()
    {
        QVERIFY(OptionsFileFolder::load(R"({"display":{"fontSize":14},"guard":{"maxLots":5}})"));
        QSignalSpy changed(PanelOptions::instance(), &PanelOptions::changed);
        // display is equal in both files and guard goes from 5 to 7, so one signal is due,
        // carrying "guard".
        QVERIFY(OptionsFileFolder::load(R"({"display":{"fontSize":14},"guard":{"maxLots":7}})"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("guard"));
        QCOMPARE(PanelOptions::instance()->section("guard").value("maxLots").toInt(), 7);
    }

private:
    OptionsFileFolder m_folder;
};

QTEST_GUILESS_MAIN(PanelOptionsTest)
#include "tst_panelOptions.moc"
