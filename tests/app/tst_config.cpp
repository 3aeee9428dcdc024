// korvel.json and the saved quote-board list.
#include "app/PanelConfigFile.h"
#include "base/AtomicFile.h"
#include "catalogue/InstrumentConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {
// The result is true only if the file opens and the write accepts the whole array. QFile closes
// and flushes in its destructor, so the content can be read by the code under test as soon as this
// returns.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
const QString kSim = QStringLiteral("10.20.30.40");
} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data. Each test works in a
// temporary folder of its own or on the InstrumentConfig singleton, so the tests do not depend on
// their order.
class ConfigTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and again before each data row. The singleton
    // outlives a test, and its simulation flag survives a later store(), so without the reset one
    // test's values would reach the next.
    void init() { InstrumentConfig::instance()->resetForTesting(); }
    void readConfig_data();
    void readConfig();
    void unreadableConfig_data();
    void unreadableConfig();
    void storeFillsCatalogue();
    void savedList_data();
    void savedList();
    void savedListRoundTripHasExactlyTwoKeys();
    void emptyBoardSavesEmptyArray();
    void failedWriteKeepsOldFile();
    void leftoversOfAKilledSaveAreRemoved();
};

void ConfigTest::readConfig_data()
{
    // Rows must stream their values in this column order and with these exact types. The last
    // column, badValues, is the number of diagnostic lines the row announces before reading.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("tradeServer");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("orderAlert");
    QTest::addColumn<int>("cancelAlert");
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<int>("badValues");

    QTest::newRow("digits as text")
        << QByteArray(R"({"userId":"8800123","tradeServer":"tcp://1.2.3.4:41205","marketDataServer":"1.2.3.4:41213",
                       "tdCallbackQt":"6301","sendOrderAlert":"20","cancelOrderAlert":"15"})")
        << "8800123"
        << "tcp://1.2.3.4:41205" << 6301 << 20 << 15 << false << 0;
    QTest::newRow("JSON numbers read like the same digits in a text")
        << QByteArray(R"({"userId":"u1","tdCallbackQt":6301,"sendOrderAlert":20,"cancelOrderAlert":15})") << "u1"
        << "" << 6301 << 20 << 15 << false << 0;
    // 6.301e3 is 6301 and 2e1 is 20, so the notation does not matter as long as the value is
    // whole. The plain 0 is a valid number too and announces no diagnostic.
    QTest::newRow("JSON numbers with an exponent that are whole")
        << QByteArray(R"({"userId":"u1","tdCallbackQt":6.301e3,"sendOrderAlert":2e1,"cancelOrderAlert":0})") << "u1"
        << "" << 6301 << 20 << 0 << false << 0;
    // The minus sign is rejected in both forms: two values are JSON numbers and "-15" is text,
    // which makes three diagnostics.
    QTest::newRow("negative numbers read 0")
        << QByteArray(R"({"userId":"u1","tdCallbackQt":-6301,"sendOrderAlert":-1,"cancelOrderAlert":"-15"})") << "u1"
        << "" << 0 << 0 << 0 << false << 3;
    // Three fractions but two announced diagnostics: 6301.5 and 0.5 are JSON numbers, while "1.5"
    // is text that is not made of digits and is treated here like "abc" in the last row.
    QTest::newRow("fractional numbers read 0")
        << QByteArray(R"({"userId":"u1","tdCallbackQt":6301.5,"sendOrderAlert":0.5,"cancelOrderAlert":"1.5"})") << "u1"
        << "" << 0 << 0 << 0 << false << 2;
    // 65536 is one above the highest port, 3e9 is above the int maximum of 2147483647, and 1e300
    // fits no integer type. The range has to be tested before the conversion, because converting
    // such a double to int is undefined.
    QTest::newRow("numbers out of range read 0")
        << QByteArray(R"({"userId":"u1","tdCallbackQt":65536,"sendOrderAlert":3e9,"cancelOrderAlert":1e300})") << "u1"
        << "" << 0 << 0 << 0 << false << 3;
    // The counterpart of the row above: both upper limits are inclusive, for a number as well as
    // for text.
    QTest::newRow("largest values kept")
        << QByteArray(
               R"({"userId":"u1","tdCallbackQt":65535,"sendOrderAlert":2147483647,"cancelOrderAlert":"2147483647"})")
        << "u1"
        << "" << 65535 << 2147483647 << 2147483647 << false << 0;
    // A bool, a null and an array are neither number nor text. They read 0 like a missing key,
    // with no diagnostic announced.
    QTest::newRow("other kinds of value read 0")
        << QByteArray(R"({"userId":"u1","tdCallbackQt":true,"sendOrderAlert":null,"cancelOrderAlert":[5]})") << "u1"
        << "" << 0 << 0 << 0 << false << 0;
    // The host is recognised although the value also carries a scheme and a port, so the
    // comparison cannot be plain equality with kSim.
    QTest::newRow("simulation address with tcp prefix")
        << QByteArray(R"({"userId":"u2","tradeServer":"tcp://10.20.30.40:10130"})") << "u2"
        << "tcp://10.20.30.40:10130" << 0 << 0 << 0 << true << 0;
    // 71837 - 65536 = 6301, so cutting the value to 16 bits would give a believable but wrong
    // port.
    QTest::newRow("port beyond 65535 reads 0, not a wrapped port")
        << QByteArray(R"({"userId":"u4","tdCallbackQt":"71837"})") << "u4"
        << "" << 0 << 0 << 0 << false << 1;
    QTest::newRow("missing keys") << QByteArray(R"({"userId":"u3"})") << "u3"
                                  << "" << 0 << 0 << 0 << false << 0;
    QTest::newRow("non-digit text") << QByteArray(R"({"tdCallbackQt":"abc"})") << ""
                                    << "" << 0 << 0 << 0 << false << 0;
}

void ConfigTest::readConfig()
{
    QFETCH(QByteArray, json);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvel.json"));
    QVERIFY(writeFile(path, json));
    PanelConfig config;
    // The expected lines have to be announced before read() runs. Each ignoreMessage() call takes
    // up one matching message, and Qt Test fails the row if an announced message never arrives.
    QFETCH(int, badValues);
    // One diagnostic line per bad number.
    for (int i = 0; i < badValues; ++i)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("的值无效")));
    QVERIFY(PanelConfigFile::read(path, kSim, &config));
    QTEST(config.userId, "userId");
    QTEST(config.tradeServer, "tradeServer");
    QTEST(config.tdCallbackQt, "port");
    QTEST(config.sendOrderAlert, "orderAlert");
    QTEST(config.cancelOrderAlert, "cancelAlert");
    QTEST(config.isSimulation, "simulation");
}

void ConfigTest::unreadableConfig_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Tells a missing file from an empty one, since both rows carry empty bytes.
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QByteArray() << false << QStringLiteral("无法打开配置文件：");
    QTest::newRow("invalid JSON") << QByteArray("{\"userId\":") << true << QStringLiteral("JSON 解析失败");
    QTest::newRow("empty file") << QByteArray() << true << QStringLiteral("JSON 解析失败");
    QTest::newRow("array, not an object") << QByteArray("[1,2,3]") << true << QStringLiteral("不是 JSON 对象");
    // 0xd5 opens a two-byte UTF-8 sequence, but 0xcb is not a continuation byte, so the text is
    // invalid although the JSON around it is complete.
    QTest::newRow("GBK, not UTF-8") << QByteArray("{\"userId\":\"\xd5\xcb\xba\xc5\"}") << true
                                    << QStringLiteral("不是 UTF-8");
    // 0xe8 opens a three-byte character and only one more byte follows. The JSON is cut short as
    // well, so the expected message requires the encoding problem to be reported ahead of the
    // parse error.
    QTest::newRow("cut inside a UTF-8 character")
        << QByteArray("{\"userId\":\"\xe8\xb4") << true << QStringLiteral("不是 UTF-8");
}

void ConfigTest::unreadableConfig()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, create);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvel.json"));
    if (create)
        QVERIFY(writeFile(path, bytes));
    // The message is escaped so that it is matched literally and not as a pattern. It is expected
    // in the debug output here and in the problem text below.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(message)));
    PanelConfig config;
    // A marker value: a failed read must leave the caller's struct as it was, so that no half-read
    // settings are used.
    config.userId = QStringLiteral("untouched");
    QString problem;
    QVERIFY(!PanelConfigFile::read(path, kSim, &config, &problem));
    QCOMPARE(config.userId, QStringLiteral("untouched"));
    // The same text is what the user is shown.
    QVERIFY2(problem.contains(message), qPrintable(problem));
}

void ConfigTest::storeFillsCatalogue()
{
    PanelConfig config;
    config.userId = QStringLiteral("8800123");
    config.tradeServer = QStringLiteral("tcp://10.20.30.40:1");
    config.marketDataServer = QStringLiteral("10.20.30.40:2");
    config.tdCallbackQt = 6301;
    // The two alert values differ, so swapping them on the way to orderCountLimit() and
    // cancelCountLimit() would be noticed.
    config.sendOrderAlert = 7;
    config.cancelOrderAlert = 8;
    config.isSimulation = true;
    InstrumentConfig* c = InstrumentConfig::instance();
    PanelConfigFile::store(config, c);
    QCOMPARE(c->userId(), QStringLiteral("8800123"));
    QCOMPARE(c->tradeServer(), config.tradeServer);
    QCOMPARE(c->marketDataServer(), config.marketDataServer);
    QCOMPARE(c->tdCallbackQt(), 6301);
    QCOMPARE(c->orderCountLimit(), 7);
    QCOMPARE(c->cancelCountLimit(), 8);
    QVERIFY(c->isSimulation());
    // The flag is never cleared while the panel runs.
    config.isSimulation = false;
    PanelConfigFile::store(config, c);
    QVERIFY(c->isSimulation());
}

void ConfigTest::savedList_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("expected");
    // Of the four entries "  rb2610 " is trimmed to "rb2610", the empty text and the number 12 are
    // dropped, and "SR609" follows in its original order.
    QTest::newRow("trimmed, empty and number skipped")
        << QByteArray(R"({"marketWatchContracts":["  rb2610 ","",12,"SR609"],"saveTime":"x"})")
        << QStringList{"rb2610", "SR609"};
    QTest::newRow("duplicates kept") << QByteArray(R"({"marketWatchContracts":["au2612","au2612"]})")
                                     << QStringList{"au2612", "au2612"};
    QTest::newRow("missing key") << QByteArray(R"({"saveTime":"2026-01-01 00:00:00"})") << QStringList{};
    // A damaged file gives the same empty list as a missing key, so a caller cannot tell either
    // from a board saved empty.
    QTest::newRow("damaged file") << QByteArray(R"({"marketWatchContracts":["rb2610")") << QStringList{};
}

void ConfigTest::savedList()
{
    QFETCH(QByteArray, json);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvelAppSymbol.json"));
    QVERIFY(writeFile(path, json));
    QTEST(PanelConfigFile::readSavedContracts(path), "expected");
}

void ConfigTest::savedListRoundTripHasExactlyTwoKeys()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvelAppSymbol.json"));
    const QStringList list{"rb2610", "SR609", "IF2612"};
    // Hour, minute and second are single digits on purpose: the saved text must pad them, giving
    // 09:05:07.
    const QDateTime at(QDate(2026, 12, 20), QTime(9, 5, 7));
    QVERIFY(PanelConfigFile::writeSavedContracts(path, list, at));
    QCOMPARE(PanelConfigFile::readSavedContracts(path), list);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject object = QJsonDocument::fromJson(f.readAll()).object();
    // QJsonObject returns its keys sorted, so the comparison does not depend on the order of
    // writing, and a third key would fail it.
    QCOMPARE(object.keys(), (QStringList{"marketWatchContracts", "saveTime"}));
    QCOMPARE(object.value("saveTime").toString(), QStringLiteral("2026-12-20 09:05:07"));
}

void ConfigTest::emptyBoardSavesEmptyArray()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvelAppSymbol.json"));
    QVERIFY(PanelConfigFile::writeSavedContracts(path, {}, QDateTime::currentDateTime()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject object = QJsonDocument::fromJson(f.readAll()).object();
    // Checked on the raw JSON because readSavedContracts() also returns an empty list when the key
    // is missing.
    QVERIFY(object.value("marketWatchContracts").isArray());
    QCOMPARE(object.value("marketWatchContracts").toArray().size(), 0);
    QVERIFY(PanelConfigFile::readSavedContracts(path).isEmpty());
}

void ConfigTest::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvelAppSymbol.json"));
    QVERIFY(PanelConfigFile::writeSavedContracts(path, {"rb2610"}, QDateTime::currentDateTime()));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    // A full disk, as root too: files may not grow past a few bytes.
    struct rlimit saved {};
    // The old limits are kept for the way back. Only the soft limit is lowered below, and a
    // process may raise that again up to its hard limit without special rights.
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
    // the write fails with an error that the code under test can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // Eight bytes are fewer than the name of the first key, so no complete list can fit.
    tiny.rlim_cur = 8;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("无法写入文件")));
    // The result is stored and checked only after the limit and the signal handler are restored. A
    // failing QVERIFY returns at once and would leave the remaining tests under the tiny limit.
    const bool ok = PanelConfigFile::writeSavedContracts(path, {"au2612", "ag2612"}, QDateTime::currentDateTime());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!ok);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), before);
}

void ConfigTest::leftoversOfAKilledSaveAreRemoved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvelAppSymbol.json"));
    QVERIFY(PanelConfigFile::writeSavedContracts(path, {"rb2610"}, QDateTime::currentDateTime()));
    // Three saves killed between writing their temporary file and renaming it over the list (the name is the
    // list's own, a point and six random letters or digits).
    for (const char* name :
         {"korvelAppSymbol.json.Ab12Cd", "korvelAppSymbol.json.zzzzzz", "korvelAppSymbol.json.Q9x8W7"})
        QVERIFY(writeFile(dir.filePath(name), "{\"marketWatchContracts\":[\"au26"));
    // Anything else beside it stays.
    const QStringList others{"korvelAppSymbol.json.bak1", "korvelAppSymbol.jsonABCDEF", "korvel.json.abcdef",
                             "korvelAppSymbol.json.ab-12c"};
    // Each name misses the pattern in one way: "bak1" has four characters, "ABCDEF" has no point
    // before it, "korvel.json.abcdef" belongs to another file, and "ab-12c" contains a hyphen.
    for (const QString& name : others)
        QVERIFY(writeFile(dir.filePath(name), "keep"));
    QDir folder(dir.path());
    // The list, three leftovers and four other files make 8. This confirms the starting state, so
    // the later comparison really shows a removal.
    QCOMPARE(folder.entryList(QDir::Files).size(), 1 + 3 + others.size());

    // One announcement for each of the three removed files.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("interrupted save")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("interrupted save")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("interrupted save")));
    QCOMPARE(AtomicFile::removeLeftovers(path), 3);
    QStringList expected = others;
    expected << "korvelAppSymbol.json";
    // entryList() returns the names sorted, so the expected list has to be sorted as well.
    expected.sort();
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name), expected);
    QCOMPARE(PanelConfigFile::readSavedContracts(path), QStringList{"rb2610"});
}

// No window is needed, so this main creates a QCoreApplication. The moc file is included below
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_GUILESS_MAIN(ConfigTest)
#include "tst_config.moc"
