// What the entry does before the window: a start that is not the launcher's
// (entries, token) ends silently with status 0 whatever the files; once it is,
// every way the panel's own files can fail is told in a box and the log; the
// guard takes any user id.
#include "app/InstanceGuard.h"
#include "app/PanelConfigFile.h"
#include "app/PanelEntry.h"
#include "base/AppPaths.h"
#include "base/PanelSettings.h"
#include "catalogue/InstrumentConfig.h"
#include "widgets/MessageBoxSeam.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// True only when the file opens and every byte is taken. Empty `bytes` count as success, since 0
// written equals size 0, and leave a zero-length file; the "empty file" row relies on this.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Global because a Qt message handler is a plain function pointer and cannot capture a test's
// state; init() empties it before each data row.
QStringList g_log;
// The message type is dropped, so the tests recognise an error by the "[ERROR]" mark in its text.
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log << message;
}

// The process id keeps two runs on one machine from competing for the same account: tag "bad" in
// process 4321 gives "start-bad-4321". Rows of one test function share the id, so each row has to
// release its guard.
QString uniqueId(const char* tag)
{
    return QStringLiteral("start-%1-%2").arg(QLatin1String(tag)).arg(QCoreApplication::applicationPid());
}
} // namespace

// Each case writes the files into a fresh program folder, runs preparePanelStart() through
// start(), then checks the status, the captured boxes and the captured log. Status -1 means the
// start goes on, 0 that it ended silently, 1 that it ended after telling the user.
class StartTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void launchRefusalsAreSilent_data();
    void launchRefusalsAreSilent();
    void badFilesAreTold_data();
    void badFilesAreTold();
    void unusableSettingsAreTold_data();
    void unusableSettingsAreTold();
    void longUserIdStartsAndGuards();

private:
    // The defaults are a launcher's start: the token is the fourth entry, after the program name
    // and two others, and equals the one writeStartFiles() puts in korvelApp.ini.
    int start(QStringList* boxes, PanelConfig* config, InstanceGuard* guard,
              const QStringList& arguments = {"korvelApp", "a", "b", "tok", "c"});
    // The settings with the launch token "tok" when `withSettings`, and
    // korvel.json unless `json` is "-", its %1 a user id of this case.
    bool writeStartFiles(bool withSettings, QByteArray json, const char* tag);
    // One start with a guard of its own, released after.
    int startOnce(QStringList* boxes, const QStringList& arguments = {"korvelApp", "a", "b", "tok", "c"});
    // No box when `told` is empty, else one box that says it.
    void checkBoxes(const QStringList& boxes, const QString& told);
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QtTest calls this before every data row, so no row sees the files, settings or log lines of the
// one before. The folder is still empty at the reload; the tests write their files afterwards.
void StartTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    InstrumentConfig::instance()->resetForTesting();
    AppPaths::setProgramFolder(m_dir->path());
    PanelSettings::reload();
    g_log.clear();
}

void StartTest::cleanup()
{
    // The handler holds a pointer to a list local to the test function, so it must not outlive the
    // case.
    MessageBoxSeam::setHandler({});
    AppPaths::setProgramFolder(QString());
    PanelSettings::reload();
}

int StartTest::start(QStringList* boxes, PanelConfig* config, InstanceGuard* guard, const QStringList& arguments)
{
    // Answers OK at once, so no real box waits for a click. Title and text are joined by " | ",
    // which badFilesAreTold() splits again.
    MessageBoxSeam::setHandler(
        [boxes](QWidget*, QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons) {
            boxes->append(title + QStringLiteral(" | ") + text);
            return QMessageBox::Ok;
        });
    // Capturing covers just this one call; the previous handler is put back before any check runs,
    // so g_log holds only what the start itself logged.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const int status = preparePanelStart(arguments, config, guard);
    qInstallMessageHandler(previous);
    return status;
}

// `json` comes by value because replace() edits it in place. "-" writes no file, while an empty
// array writes an empty one; text without %1 is written unchanged.
bool StartTest::writeStartFiles(bool withSettings, QByteArray json, const char* tag)
{
    return (!withSettings || writeFile(m_dir->filePath("korvelApp.ini"), "[panel]\nlaunchToken=tok\n")) &&
           (json == "-" || writeFile(m_dir->filePath("korvel.json"), json.replace("%1", uniqueId(tag).toUtf8())));
}

// The release lets the next row start with the same user id.
int StartTest::startOnce(QStringList* boxes, const QStringList& arguments)
{
    PanelConfig config;
    InstanceGuard guard;
    const int status = start(boxes, &config, &guard, arguments);
    guard.release();
    return status;
}

// A failed check returns only from this helper, not from the test function. Callers therefore ask
// QTest::currentTestFailed() before they touch boxes.at(0).
void StartTest::checkBoxes(const QStringList& boxes, const QString& told)
{
    // Handled apart because contains() is true for an empty string and would accept whatever the
    // box says.
    if (told.isEmpty()) {
        QCOMPARE(boxes, QStringList());
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.at(0).contains(told), qPrintable(boxes.at(0)));
}

void StartTest::launchRefusalsAreSilent_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<QByteArray>("json"); // "-": no korvel.json
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("logged"); // an error line that the log keeps; empty: none

    const QByteArray good = R"({"userId":"%1","tdCallbackQt":"6301"})";
    const QByteArray broken = "{\"userId\":";
    const QString p = QStringLiteral("korvelApp");
    const QStringList right{p, "a", "b", "tok", "c"};
    // Begins with the right token, so a comparison of the beginning alone would let it pass.
    const QStringList wrong{p, "a", "b", "tok2", "c"};
    const auto row = [](const char* name, const QStringList& arguments, bool withSettings, const QByteArray& json,
                        int status, const QString& logged) {
        QTest::newRow(name) << arguments << withSettings << json << status << logged;
    };
    row("no arguments, no files", {p}, false, "-", 0, QString());
    // The same missing settings file is told with status 1 in badFilesAreTold, where the arguments
    // are complete; here the missing entries decide first.
    row("no arguments, no settings file", {p}, false, good, 0, QString());
    row("no arguments, no korvel.json", {p}, true, "-", 0, QString());
    row("no arguments, broken korvel.json", {p}, true, broken, 0, QString());
    row("three entries, no korvel.json", {p, "a", "b"}, true, "-", 0, QString());
    row("wrong token, no korvel.json", wrong, true, "-", 0, QString());
    row("wrong token, broken korvel.json", wrong, true, broken, 0, QString());
    // Trimming the argument before the comparison would make this token match.
    row("token with a trailing blank, no korvel.json", {p, "a", "b", "tok ", "c"}, true, "-", 0, QString());
    // The counterpart of the refusals: with all entries and the exact token the same code returns
    // -1.
    row("right token, files fine: the start goes on", right, true, good, -1, QString());
}

void StartTest::launchRefusalsAreSilent()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withSettings);
    QFETCH(QByteArray, json);
    QFETCH(int, status);
    QFETCH(QString, logged);
    QVERIFY(writeStartFiles(withSettings, json, "silent"));

    QStringList boxes;
    QCOMPARE(startOnce(&boxes, arguments), status);
    QCOMPARE(boxes, QStringList());
    const auto errors =
        std::count_if(g_log.begin(), g_log.end(), [](const QString& l) { return l.contains("[ERROR]"); });
    if (logged.isEmpty()) {
        QCOMPARE(errors, 0);
    } else {
        QCOMPARE(errors, 1);
        QVERIFY2(std::any_of(g_log.begin(), g_log.end(),
                             [&](const QString& l) { return l.contains("[ERROR]") && l.contains(logged); }),
                 qPrintable(g_log.join('\n')));
    }
}

// These rows start with the default arguments, so the launch check is passed wherever the settings
// exist and the file under test decides the outcome.
void StartTest::badFilesAreTold_data()
{
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<QByteArray>("json"); // "-": no korvel.json
    QTest::addColumn<int>("status");      // -1: the start goes on
    QTest::addColumn<QString>("told");    // empty: no box

    const QByteArray good = R"({"userId":"%1","tdCallbackQt":"6301"})";
    // Without its settings every launch would look like a wrong token: told, not silent.
    QTest::newRow("settings file missing: told") << false << good << 1 << QStringLiteral("korvelApp.ini");
    QTest::newRow("korvel.json missing") << true << QByteArray("-") << 1 << QStringLiteral("无法打开配置文件");
    QTest::newRow("not JSON") << true << QByteArray("{\"userId\":\"x\",") << 1 << QStringLiteral("JSON 解析失败");
    // Unlike "-", the file exists and opens, so the failure told is the parsing, not the opening.
    QTest::newRow("empty file") << true << QByteArray("") << 1 << QStringLiteral("JSON 解析失败");
    QTest::newRow("not an object") << true << QByteArray(R"(["%1"])") << 1 << QStringLiteral("不是 JSON 对象");
    // 0xD5 opens a two-byte UTF-8 sequence and needs a second byte from 0x80 to 0xBF; 0xCB is
    // outside that range.
    QTest::newRow("not UTF-8") << true << QByteArray("{\"userId\":\"\xd5\xcb%1\"}") << 1
                               << QStringLiteral("不是 UTF-8");
    QTest::newRow("no user id") << true << QByteArray(R"({"tdCallbackQt":"6301"})") << 1 << QStringLiteral("userId");
    // A number is refused for the user id, though the port is accepted as text or number.
    QTest::newRow("user id not a text") << true << QByteArray(R"({"userId":880012,"tdCallbackQt":"6301"})") << 1
                                        << QStringLiteral("userId");
    // A bad port is told but does not stop the start: one box, and still status -1.
    QTest::newRow("port 0 goes on, told")
        << true << QByteArray(R"({"userId":"%1","tdCallbackQt":"0"})") << -1 << QStringLiteral("tdCallbackQt");
    QTest::newRow("port missing goes on, told")
        << true << QByteArray(R"({"userId":"%1"})") << -1 << QStringLiteral("tdCallbackQt");
    // 70000 is above 65535, the highest port number.
    QTest::newRow("port out of range goes on, told")
        << true << QByteArray(R"({"userId":"%1","tdCallbackQt":70000})") << -1 << QStringLiteral("tdCallbackQt");
    QTest::newRow("port as a JSON number")
        << true << QByteArray(R"({"userId":"%1","tdCallbackQt":6301})") << -1 << QString();
    QTest::newRow("good file") << true << good << -1 << QString();
}

void StartTest::unusableSettingsAreTold_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told"); // empty: no box
    QTest::newRow("empty korvelApp.ini") << QByteArray() << 1 << QStringLiteral("launchToken");
    QTest::newRow("no launch token") << QByteArray("[panel]\nwebsiteUrl=x\n") << 1 << QStringLiteral("launchToken");
    // The length is given because the first byte is zero, which would otherwise end the string at
    // once.
    QTest::newRow("binary junk") << QByteArray("\x00\xff\x01[", 4) << 1 << QStringLiteral("korvelApp.ini");
    // The launcher's case: refused without a word.
    QTest::newRow("a wrong launch token") << QByteArray("[panel]\nlaunchToken=other\n") << 0 << QString();
}

void StartTest::unusableSettingsAreTold()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, status);
    QFETCH(QString, told);
    QVERIFY(writeFile(m_dir->filePath("korvelApp.ini"), ini));
    // `false` leaves the korvelApp.ini written just above alone; korvel.json is good, so only the
    // settings can cause a refusal.
    QVERIFY(writeStartFiles(false, R"({"userId":"%1","tdCallbackQt":"6301"})", "ini"));
    QStringList boxes;
    QCOMPARE(startOnce(&boxes), status);
    checkBoxes(boxes, told);
    if (told.isEmpty() || QTest::currentTestFailed())
        return;
    // Never the token itself.
    QVERIFY(!boxes.at(0).contains(QStringLiteral("other")));
}

void StartTest::badFilesAreTold()
{
    QFETCH(bool, withSettings);
    QFETCH(QByteArray, json);
    QFETCH(int, status);
    QFETCH(QString, told);
    QVERIFY(writeStartFiles(withSettings, json, "bad"));

    QStringList boxes;
    QCOMPARE(startOnce(&boxes), status);
    checkBoxes(boxes, told);
    if (told.isEmpty() || QTest::currentTestFailed())
        return;
    // The same text in the log, as an error.
    const QString text = boxes.at(0).section(QStringLiteral(" | "), 1);
    // `text` is everything after the first " | " of the box, so the log line must carry the whole
    // message without the title.
    QVERIFY2(std::any_of(g_log.begin(), g_log.end(),
                         [&](const QString& line) { return line.contains("[ERROR]") && line.contains(text); }),
             qPrintable(g_log.join('\n')));
}

// The id is over 300 characters long, with a slash and Chinese characters, so it could not serve
// unchanged as a file name. The guard must still take it, and the config must return it uncut.
void StartTest::longUserIdStartsAndGuards()
{
    const QString id = uniqueId("long") + QString(300, QLatin1Char('7')) + QStringLiteral("/账号");
    QVERIFY(writeFile(m_dir->filePath("korvelApp.ini"), "[panel]\nlaunchToken=tok\n"));
    QVERIFY(writeFile(m_dir->filePath("korvel.json"),
                      QStringLiteral(R"({"userId":"%1","tdCallbackQt":"6301"})").arg(id).toUtf8()));
    QStringList boxes;
    PanelConfig config;
    InstanceGuard first;
    QCOMPARE(start(&boxes, &config, &first), -1);
    QCOMPARE(config.userId, id);
    QCOMPARE(boxes, QStringList());

    // A second start for the same account is refused silently; after the first releases, it starts.
    InstanceGuard second;
    PanelConfig again;
    // `first` is still held here, and both guards live in one process, so the refusal does not
    // depend on a second process.
    QCOMPARE(start(&boxes, &again, &second), 0);
    // Status 0 is also what a wrong token gives; this shows that the held account was the reason.
    QVERIFY(second.heldByAnother());
    QCOMPARE(boxes, QStringList());
    first.release();
    // The guard that was refused is used again, so a refusal must not leave it unable to take the
    // account later.
    QCOMPARE(start(&boxes, &again, &second), -1);
    second.release();
}

QTEST_MAIN(StartTest)
#include "tst_start.moc"
