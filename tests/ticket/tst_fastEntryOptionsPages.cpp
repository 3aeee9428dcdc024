// The 快捷键 and 下单 pages: what they show of the options, what they write
// back, and the conflicts they name.
#include "ticket/FastEntryKeysPage.h"
#include "ticket/FastEntryOrderPage.h"

#include <QCheckBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Finds the editors, buttons and boxes of the two pages by object name, changes them as a user
// would, and reads back what store() puts into a FastEntryOptions. Each test builds its own page
// and options, so the tests share nothing and may run in any order. The object names, such as
// key_submit or clear_cancelAll, tie the pages to these tests and have to change in both together.
// A page writes its own fields alone, so both pages can store into one struct.
class FastEntryOptionsPagesTest : public QObject {
    Q_OBJECT
private slots:
    void keysPageShowsAndWritesTheKeys();
    void keysPageNamesConflicts();
    void keysPageDefaultAndClear();
    void orderPageWritesItsTwoChoices();
};

void FastEntryOptionsPagesTest::keysPageShowsAndWritesTheKeys()
{
    FastEntryKeysPage page;
    FastEntryOptions options;
    options.keys.setKey(TicketKeys::Submit, int(Qt::ControlModifier) | Qt::Key_Return);
    page.load(options);
    auto* submit = page.findChild<QKeySequenceEdit*>(QStringLiteral("key_submit"));
    QVERIFY(submit);
    QCOMPARE(submit->keySequence().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Return"));
    // The key table's own text is Qt's portable text, key for key.
    for (TicketKeys::Action action : TicketKeys::actions()) {
        // An action new to actions() needs an editor named key_ plus its jsonName for this loop to
        // get through.
        auto* edit = page.findChild<QKeySequenceEdit*>(QStringLiteral("key_") + TicketKeys::jsonName(action));
        QCOMPARE(edit->keySequence().toString(QKeySequence::PortableText),
                 TicketKeys::keyText(options.keys.key(action)));
    }
    page.findChild<QKeySequenceEdit*>(QStringLiteral("key_sell"))->setKeySequence(QKeySequence(Qt::Key_F9));
    FastEntryOptions written;
    // Marks a field of the other page, to see that store() fills the struct it is given and does
    // not replace it.
    written.clickToTrade = true;
    page.store(&written);
    QCOMPARE(written.keys.key(TicketKeys::Sell), int(Qt::Key_F9));
    QCOMPARE(written.keys.key(TicketKeys::Submit), int(Qt::ControlModifier) | Qt::Key_Return);
    QVERIFY(written.clickToTrade); // not this page's choice
}

void FastEntryOptionsPagesTest::keysPageNamesConflicts()
{
    FastEntryKeysPage page;
    auto* problems = page.findChild<QLabel*>(QStringLiteral("keyProblems"));
    QVERIFY(problems->text().isEmpty());
    // The conflict check follows the editor at once; neither load() nor store() is called here.
    page.findChild<QKeySequenceEdit*>(QStringLiteral("key_open"))->setKeySequence(QKeySequence(Qt::Key_F1));
    QCOMPARE(page.problems().size(), 1);
    QVERIFY2(problems->text().contains(QStringLiteral("F1")), qPrintable(problems->text()));
}

void FastEntryOptionsPagesTest::keysPageDefaultAndClear()
{
    FastEntryKeysPage page;
    auto* cancelAll = page.findChild<QKeySequenceEdit*>(QStringLiteral("key_cancelAll"));
    page.findChild<QPushButton*>(QStringLiteral("clear_cancelAll"))->click();
    FastEntryOptions written;
    page.store(&written);
    // An emptied editor is stored as key 0.
    QCOMPARE(written.keys.key(TicketKeys::CancelAll), 0);
    // The button sets the editor alone, so the options hold 0 until the next store().
    page.findChild<QPushButton*>(QStringLiteral("default_cancelAll"))->click();
    QCOMPARE(cancelAll->keySequence().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Esc"));
    page.store(&written);
    QCOMPARE(written.keys.key(TicketKeys::CancelAll), int(Qt::ControlModifier) | Qt::Key_Escape);
}

void FastEntryOptionsPagesTest::orderPageWritesItsTwoChoices()
{
    FastEntryOrderPage page;
    auto* clickToTrade = page.findChild<QCheckBox*>(QStringLiteral("clickToTrade"));
    auto* autoOffset = page.findChild<QCheckBox*>(QStringLiteral("autoOffset"));
    QVERIFY(!clickToTrade->isChecked());
    QVERIFY(!autoOffset->isChecked());
    FastEntryOptions options;
    // One choice comes in through load(), the other is ticked by hand, and store() has to write
    // both.
    options.autoOffset = true;
    page.load(options);
    QVERIFY(autoOffset->isChecked());
    clickToTrade->setChecked(true);
    FastEntryOptions written;
    written.keys.setKey(TicketKeys::Buy, Qt::Key_F12);
    page.store(&written);
    QVERIFY(written.clickToTrade);
    QVERIFY(written.autoOffset);
    QCOMPARE(written.keys.key(TicketKeys::Buy), int(Qt::Key_F12)); // not this page's choice
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(FastEntryOptionsPagesTest)
#include "tst_fastEntryOptionsPages.moc"
