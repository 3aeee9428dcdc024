// The ticket's key table and the "fastEntry" section of the options file:
// defaults, key texts both ways, presses to actions, and what a damaged
// section keeps.
#include "ticket/FastEntryOptions.h"
#include "ticket/TicketKeys.h"

#include <QJsonDocument>
#include <QtTest>

// Checks the ticket's key table and its saved form without any window. A key is a single int, the
// Qt key code joined with its modifier bits, and 0 means no key. keyText and keyOfText carry that
// int to the file's text and back, while actionOf leads from a press to the action that holds it.
// fromJson begins with the defaults and replaces what it can read, so a damaged entry costs only
// itself and adds a line to the list of problems.
class FastEntryOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void keyTexts_data();
    void keyTexts();
    void unreadableKeyTexts_data();
    void unreadableKeyTexts();
    void pressesFindTheirAction();
    void conflictsAreNamed();
    void roundTrip();
    void damagedSectionKeepsDefaults_data();
    void damagedSectionKeepsDefaults();
};

void FastEntryOptionsTest::defaults()
{
    const TicketKeys keys;
    QCOMPARE(keys.key(TicketKeys::PriceUp), int(Qt::Key_Up));
    QCOMPARE(keys.key(TicketKeys::PriceDown), int(Qt::Key_Down));
    QCOMPARE(keys.key(TicketKeys::PriceUpFast), int(Qt::Key_PageUp));
    QCOMPARE(keys.key(TicketKeys::PriceDownFast), int(Qt::Key_PageDown));
    QCOMPARE(keys.key(TicketKeys::Buy), int(Qt::Key_F1));
    QCOMPARE(keys.key(TicketKeys::Sell), int(Qt::Key_F2));
    QCOMPARE(keys.key(TicketKeys::Open), int(Qt::Key_F3));
    QCOMPARE(keys.key(TicketKeys::Close), int(Qt::Key_F4));
    QCOMPARE(keys.key(TicketKeys::AutoOffset), int(Qt::Key_F6));
    QCOMPARE(keys.key(TicketKeys::Submit), int(Qt::Key_Return));
    QCOMPARE(keys.key(TicketKeys::CancelLast), int(Qt::Key_Escape));
    // The modifier is part of the key's value, so this differs from the plain Escape of CancelLast
    // and the two do not conflict.
    QCOMPARE(keys.key(TicketKeys::CancelAll), int(Qt::ControlModifier) | Qt::Key_Escape);
    QVERIFY(keys.conflicts().isEmpty());
    // Ties the list of actions to the enum: an action added to one and not to the other fails
    // here.
    QCOMPARE(TicketKeys::actions().size(), int(TicketKeys::ActionCount));
    const FastEntryOptions options;
    // Both switches are off until the user turns them on.
    QVERIFY(!options.clickToTrade);
    QVERIFY(!options.autoOffset);
}

void FastEntryOptionsTest::keyTexts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("a plain function key") << int(Qt::Key_F4) << "F4";
    QTest::newRow("a named key") << int(Qt::Key_PageDown) << "PgDown";
    QTest::newRow("control and escape") << (int(Qt::ControlModifier) | Qt::Key_Escape) << "Ctrl+Esc";
    // The bits are joined in another order than the text names them; the text has one fixed order,
    // so equal keys give equal texts.
    QTest::newRow("modifiers in Qt's order")
        << (int(Qt::ShiftModifier) | int(Qt::ControlModifier) | int(Qt::AltModifier) | Qt::Key_B) << "Ctrl+Alt+Shift+B";
    QTest::newRow("a letter is written upper-case") << int(Qt::Key_Q) << "Q";
    // The plus is both separator and key name here, so a plain split at each plus would lose the
    // key.
    QTest::newRow("the plus key") << (int(Qt::ControlModifier) | Qt::Key_Plus) << "Ctrl++";
    // The highest function key that is read; F36 is among the unreadable texts below.
    QTest::newRow("F35") << int(Qt::Key_F35) << "F35";
    QTest::newRow("no key") << 0 << "";
}

void FastEntryOptionsTest::keyTexts()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QCOMPARE(TicketKeys::keyText(key), text);
    // For the last row this is an optional holding 0, not an empty one: an empty text is a
    // readable "no key". The lower-case check then reads two blanks, which give 0 as well.
    QCOMPARE(TicketKeys::keyOfText(text), std::optional<int>(key));
    // Case and blanks around it do not matter to the reader.
    QCOMPARE(TicketKeys::keyOfText(QStringLiteral(" ") + text.toLower() + QStringLiteral(" ")),
             std::optional<int>(key));
}

void FastEntryOptionsTest::unreadableKeyTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("an unknown name") << "Hyper";
    QTest::newRow("an unknown modifier") << "Super+F1";
    QTest::newRow("F0") << "F0";
    QTest::newRow("F36") << "F36";
    // The modifier is known but no key follows it, unlike "Ctrl++" above.
    QTest::newRow("a modifier alone") << "Ctrl+";
    QTest::newRow("a non-ASCII character") << "中";
}

void FastEntryOptionsTest::unreadableKeyTexts()
{
    QFETCH(QString, text);
    // No value, as distinct from 0: the reader can then tell a text it cannot read from a key
    // removed on purpose, and keep the default.
    QCOMPARE(TicketKeys::keyOfText(text), std::nullopt);
}

void FastEntryOptionsTest::pressesFindTheirAction()
{
    TicketKeys keys;
    QCOMPARE(keys.actionOf(Qt::Key_Escape, Qt::NoModifier), std::optional(TicketKeys::CancelLast));
    QCOMPARE(keys.actionOf(Qt::Key_Escape, Qt::ControlModifier), std::optional(TicketKeys::CancelAll));
    // Modifiers have to match exactly; Shift+Esc does not fall back to what plain Esc does, which
    // is a cancel.
    QCOMPARE(keys.actionOf(Qt::Key_Escape, Qt::ShiftModifier), std::nullopt);
    // The keypad's Enter is Return; the keypad flag is no modifier.
    QCOMPARE(keys.actionOf(Qt::Key_Enter, Qt::KeypadModifier), std::optional(TicketKeys::Submit));
    QCOMPARE(keys.actionOf(Qt::Key_Up, Qt::KeypadModifier), std::optional(TicketKeys::PriceUp));
    QCOMPARE(keys.actionOf(Qt::Key_F5, Qt::NoModifier), std::nullopt);
    // A modifier pressed alone is no key.
    QCOMPARE(keys.actionOf(Qt::Key_Control, Qt::ControlModifier), std::nullopt);

    // A new key replaces the old one, so F1 finds nothing afterwards.
    keys.setKey(TicketKeys::Buy, int(Qt::ControlModifier) | Qt::Key_B);
    QCOMPARE(keys.actionOf(Qt::Key_F1, Qt::NoModifier), std::nullopt);
    QCOMPARE(keys.actionOf(Qt::Key_B, Qt::ControlModifier), std::optional(TicketKeys::Buy));
    // Setting 0 takes the key away, and F2 then finds no action.
    keys.setKey(TicketKeys::Sell, 0);
    QCOMPARE(keys.actionOf(Qt::Key_F2, Qt::NoModifier), std::nullopt);
}

void FastEntryOptionsTest::conflictsAreNamed()
{
    TicketKeys keys;
    // F1 is still Buy's default, so this one call makes the conflict.
    keys.setKey(TicketKeys::Sell, Qt::Key_F1);
    keys.setKey(TicketKeys::Open, 0);
    keys.setKey(TicketKeys::Close, 0); // two actions without a key are no conflict
    const QStringList conflicts = keys.conflicts();
    // One line for the shared key, naming both actions, and not one line for each of them.
    QCOMPARE(conflicts.size(), 1);
    QVERIFY2(conflicts.first().contains(QStringLiteral("F1")) && conflicts.first().contains(QStringLiteral("买入")) &&
                 conflicts.first().contains(QStringLiteral("卖出")),
             qPrintable(conflicts.first()));
}

void FastEntryOptionsTest::roundTrip()
{
    FastEntryOptions options;
    options.clickToTrade = true;
    options.autoOffset = true;
    options.keys.setKey(TicketKeys::Submit, int(Qt::ControlModifier) | Qt::Key_Return);
    // A removed key has to be written out as such: were it left out of the file, reading would
    // bring PageUp back and the comparison below would fail.
    options.keys.setKey(TicketKeys::PriceUpFast, 0);
    // Through the file's text, as it is saved and read again.
    const QByteArray saved = QJsonDocument(options.toJson()).toJson();
    QStringList problems;
    const FastEntryOptions read = FastEntryOptions::fromJson(QJsonDocument::fromJson(saved).object(), &problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY(read == options);
    // Pins the names and the nesting in the file, which the round trip alone would not: renaming
    // "cancelAll" in both writer and reader would still compare equal, yet options saved earlier
    // would lose that key.
    QCOMPARE(options.toJson().value(QStringLiteral("keys")).toObject().value(QStringLiteral("cancelAll")).toString(),
             QStringLiteral("Ctrl+Esc"));
    // A missing section gives the defaults and no problem; absence is not damage.
    QVERIFY(FastEntryOptions::fromJson({}, &problems) == FastEntryOptions());
    QVERIFY(problems.isEmpty());
}

void FastEntryOptionsTest::damagedSectionKeepsDefaults_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("problems");
    QTest::addColumn<bool>("clickToTrade");
    QTest::addColumn<int>("buyKey");
    QTest::addColumn<int>("sellKey");

    // A text and a number are not taken for true; each is reported, hence 2.
    QTest::newRow("a flag that is no flag")
        << QByteArray(R"({"clickToTrade":"yes","autoOffset":1})") << 2 << false << int(Qt::Key_F1) << int(Qt::Key_F2);
    // The whole key table is passed over with one problem, while the flag beside it is still read.
    QTest::newRow("keys that are no object")
        << QByteArray(R"({"keys":["F1"],"clickToTrade":true})") << 1 << true << int(Qt::Key_F1) << int(Qt::Key_F2);
    // "Hyper+F1" is refused as a whole and not read as F1 without its modifier. Buy shows F1
    // because that is its default, and the reported problem tells the two cases apart.
    QTest::newRow("one unreadable key keeps its default, the others are read")
        << QByteArray(R"({"keys":{"buy":"Hyper+F1","sell":"F9"}})") << 1 << false << int(Qt::Key_F1) << int(Qt::Key_F9);
    QTest::newRow("a key that is no text")
        << QByteArray(R"({"keys":{"buy":112}})") << 1 << false << int(Qt::Key_F1) << int(Qt::Key_F2);
    // Sell reads F1 while Buy, not named in the section, has it by default. Conflicts are
    // therefore looked for in the finished table and not just among the keys read.
    QTest::newRow("two actions on one key are said, both keep it")
        << QByteArray(R"({"keys":{"sell":"F1"}})") << 1 << false << int(Qt::Key_F1) << int(Qt::Key_F1);
    // No problem is reported, and F1 under an unknown action makes no conflict with Buy.
    QTest::newRow("unknown names are left alone")
        << QByteArray(R"({"keys":{"fly":"F1"},"colour":"red"})") << 0 << false << int(Qt::Key_F1) << int(Qt::Key_F2);
}

void FastEntryOptionsTest::damagedSectionKeepsDefaults()
{
    QFETCH(QByteArray, json);
    QFETCH(int, problems);
    QFETCH(bool, clickToTrade);
    QFETCH(int, buyKey);
    QFETCH(int, sellKey);
    QStringList said;
    const FastEntryOptions options = FastEntryOptions::fromJson(QJsonDocument::fromJson(json).object(), &said);
    QCOMPARE(said.size(), problems);
    QCOMPARE(options.clickToTrade, clickToTrade);
    // The same for all rows, as none of them gives autoOffset a real true.
    QVERIFY(!options.autoOffset);
    QCOMPARE(options.keys.key(TicketKeys::Buy), buyKey);
    QCOMPARE(options.keys.key(TicketKeys::Sell), sellKey);
    // Without a list to say them in, the same section is read the same.
    QVERIFY(FastEntryOptions::fromJson(QJsonDocument::fromJson(json).object(), nullptr) == options);
}

// Needs no GUI application: key codes and JSON are plain data, and no widget is created.
QTEST_GUILESS_MAIN(FastEntryOptionsTest)
#include "tst_fastEntryOptions.moc"
