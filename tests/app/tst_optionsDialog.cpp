// The 选项 dialog and its 风控 page: every check shown with its default, a bad
// value shown as the default, and 应用 writing the guard's section beside the
// others' sections, told to listeners at once.
#include "OptionsFileFolder.h"
#include "app/GuardOptionsPage.h"
#include "app/OptionsDialog.h"
#include "ticket/GuardOptions.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

// These tests work the guard page through a real OptionsDialog, reaching its widgets by object
// name, so renaming a widget breaks them. Options go in through OptionsFileFolder and are read
// back from what was saved, then parsed with GuardOptions::fromJson, so page and parser are
// checked against each other. PanelOptions is one instance shared by all the tests, which is why
// the folder is started anew before each. The text form of the per-product limits is tested
// directly on the page's static functions.
class OptionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and skips that function when the check here
    // fails.
    void init() { QVERIFY(m_folder.start()); }

    void guardPageShowsEveryCheckWithItsDefault()
    {
        OptionsDialog dialog;
        dialog.addPage(new GuardOptionsPage);
        auto* page = dialog.page(QStringLiteral("guard"));
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("风控"));
        const QList<QCheckBox*> boxes = page->findChildren<QCheckBox*>();
        // A check added to or removed from the page has to be counted here too.
        QCOMPARE(boxes.size(), 8);
        for (QCheckBox* box : boxes)
            QVERIFY2(box->text().contains(QStringLiteral("默认")), qPrintable(box->text()));
        QCOMPARE(page->findChild<QSpinBox*>(QStringLiteral("maxLots"))->value(), 100);
        QCOMPARE(page->findChild<QSpinBox*>(QStringLiteral("throughTicks"))->value(), 20);
        QCOMPARE(page->findChild<QSpinBox*>(QStringLiteral("countWarnPercent"))->value(), 80);
        QVERIFY(!page->findChild<QCheckBox*>(QStringLiteral("confirmEveryOrder"))->isChecked());
        QVERIFY(page->findChild<QCheckBox*>(QStringLiteral("confirmCancelAll"))->isChecked());
        // Untouched, the page writes the defaults.
        QStringList problems;
        // Compares with a default-constructed GuardOptions, so a default changed in the page but
        // not in the struct, or the other way round, fails here.
        QVERIFY(GuardOptions::fromJson(page->save(), &problems) == GuardOptions());
        QVERIFY(problems.isEmpty());
    }

    void applyWritesTheSectionAndKeepsTheOthers()
    {
        // maxLots is text where a number belongs, throughTicks is valid, and display is a section
        // this page does not own.
        QVERIFY(OptionsFileFolder::load(R"({"display":{"fontSize":15},"guard":{"maxLots":"many","throughTicks":5}})"));

        OptionsDialog dialog;
        dialog.addPage(new GuardOptionsPage);
        auto* page = dialog.page(QStringLiteral("guard"));
        // The bad value shows as its default, the good one as written.
        QCOMPARE(page->findChild<QSpinBox*>(QStringLiteral("maxLots"))->value(), 100);
        QCOMPARE(page->findChild<QSpinBox*>(QStringLiteral("throughTicks"))->value(), 5);
        page->findChild<QSpinBox*>(QStringLiteral("maxLots"))->setValue(40);
        // Mixes a full-width comma, blanks around the equals sign, an entry without a limit and a
        // limit of zero. Only rb=10 and hc=20 may be left in the saved map.
        page->findChild<QLineEdit*>(QStringLiteral("maxLotsByProduct"))
            ->setText(QStringLiteral("rb=10，hc = 20, x, au=0"));
        page->findChild<QCheckBox*>(QStringLiteral("selfTradeRefuses"))->setChecked(false);

        // The spy is created after the file was loaded and the widgets were edited, so the single
        // signal counted is the one from apply().
        QSignalSpy changed(PanelOptions::instance(), &PanelOptions::changed);
        QVERIFY(dialog.apply());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("guard"));

        const QJsonObject all = OptionsFileFolder::saved();
        QCOMPARE(all.value("display").toObject().value("fontSize").toInt(), 15);
        QStringList problems;
        const GuardOptions saved = GuardOptions::fromJson(all.value("guard").toObject(), &problems);
        QVERIFY(problems.isEmpty());
        QCOMPARE(saved.maxLots, 40);
        QCOMPARE(saved.throughTicks, 5);
        QVERIFY(!saved.selfTradeRefuses);
        QCOMPARE(saved.maxLotsByProduct, (QMap<QString, int>{{"rb", 10}, {"hc", 20}}));
    }

    void productLimitsText()
    {
        // The map is ordered by key, so hc precedes rb whatever the order in the braces.
        QCOMPARE(GuardOptionsPage::productLimitsText({{"hc", 20}, {"rb", 10}}), QStringLiteral("hc=20, rb=10"));
        QCOMPARE(GuardOptionsPage::productLimitsOf(QStringLiteral("")), (QMap<QString, int>{}));
        // The full-width semicolon separates entries as well, and upper-case product codes keep
        // their case.
        QCOMPARE(GuardOptionsPage::productLimitsOf(QStringLiteral("TA=5；SR=7")),
                 (QMap<QString, int>{{"TA", 5}, {"SR", 7}}));
    }

private:
    OptionsFileFolder m_folder;
};

QTEST_MAIN(OptionsDialogTest)
#include "tst_optionsDialog.moc"
