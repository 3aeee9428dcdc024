// The options file beside the panel: a missing file is all defaults, a bad
// file is a log line and the defaults, a section written back keeps the
// sections of others, and listeners hear of a change at once.
#include "base/AppPaths.h"
#include "base/PanelOptions.h"
#include "base/logging.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QStringList g_errors;
void errorSink(const char16_t* message, const char16_t*)
{
    g_errors << QString::fromUtf16(message);
}
void infoSink(const char16_t*, const char16_t*) {}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
} // namespace

class PanelOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        AppPaths::setProgramFolder(m_dir.path());
        QFile::remove(PanelOptions::filePath());
        PanelOptions::instance()->resetForTesting();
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
        writeFile(PanelOptions::filePath(), bytes);
        PanelOptions::instance()->load();
        QVERIFY(PanelOptions::instance()->section("guard").isEmpty());
        QCOMPARE(g_errors.size(), 1);
        QVERIFY2(g_errors.first().contains(QStringLiteral("选项 ")), qPrintable(g_errors.first()));
        // The trader's file is left alone until they save.
        QFile file(PanelOptions::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    void writingASectionKeepsTheOthers()
    {
        writeFile(PanelOptions::filePath(), R"({"display":{"fontSize":14},"future":{"x":[1]}})");
        PanelOptions::instance()->load();
        QSignalSpy changed(PanelOptions::instance(), &PanelOptions::changed);
        QVERIFY(PanelOptions::instance()->setSection("guard", QJsonObject{{"maxLots", 5}}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("guard"));
        // The same contents again change nothing.
        QVERIFY(PanelOptions::instance()->setSection("guard", QJsonObject{{"maxLots", 5}}));
        QCOMPARE(changed.count(), 1);

        QFile file(PanelOptions::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(all.value("guard").toObject().value("maxLots").toInt(), 5);
        QCOMPARE(all.value("display").toObject().value("fontSize").toInt(), 14);
        QCOMPARE(all.value("future").toObject().value("x").toArray().first().toInt(), 1);
    }

    void reloadTellsTheChangedSections()
    {
        writeFile(PanelOptions::filePath(), R"({"display":{"fontSize":14},"guard":{"maxLots":5}})");
        PanelOptions::instance()->load();
        QSignalSpy changed(PanelOptions::instance(), &PanelOptions::changed);
        writeFile(PanelOptions::filePath(), R"({"display":{"fontSize":14},"guard":{"maxLots":7}})");
        PanelOptions::instance()->load();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("guard"));
        QCOMPARE(PanelOptions::instance()->section("guard").value("maxLots").toInt(), 7);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(PanelOptionsTest)
#include "tst_panelOptions.moc"
