// The 选项 dialog's 快捷键 and 下单 pages: both edit the "fastEntry" section,
// and 应用 writes what both show, once, beside the other sections.
#include "OptionsFileFolder.h"
#include "app/FastEntryOptionsPage.h"
#include "app/OptionsDialog.h"

#include <QCheckBox>
#include <QKeySequenceEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

// Drives the real dialog from a prepared options file through to the file it saves. The case loads
// the options before building the dialog, since the pages are checked for the loaded values before
// anything is edited. It then edits one control on each page, applies once, and checks both the
// change signal and the saved JSON.
class FastEntryOptionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_folder.start()); }

    void bothPagesWriteOneSection()
    {
        // The guard section belongs to neither page and is there to show that it survives the
        // save; buy and clickToTrade are left out, so the edits below must add them.
        QVERIFY(OptionsFileFolder::load(
            R"({"guard":{"maxLots":40},"fastEntry":{"keys":{"sell":"F9"},"autoOffset":true}})"));

        OptionsDialog dialog;
        const auto pages = FastEntryOptionsPage::makePages();
        dialog.addPage(pages.first);
        dialog.addPage(pages.second);
        QCOMPARE(pages.first->title(), QStringLiteral("快捷键"));
        QCOMPARE(pages.second->title(), QStringLiteral("下单"));
        QStringList tabs;
        const QTabWidget* tabWidget = dialog.findChild<QTabWidget*>();
        for (int index = 0; index < tabWidget->count(); ++index)
            tabs.append(tabWidget->tabText(index));
        // Comparing the whole list also catches an extra tab or a swapped order.
        QCOMPARE(tabs, (QStringList{QStringLiteral("快捷键"), QStringLiteral("下单")}));

        // As read: the key written, 自动 on, click-to-trade off.
        auto* sell = pages.first->findChild<QKeySequenceEdit*>(QStringLiteral("key_sell"));
        QCOMPARE(sell->keySequence().toString(QKeySequence::PortableText), QStringLiteral("F9"));
        auto* clickToTrade = pages.second->findChild<QCheckBox*>(QStringLiteral("clickToTrade"));
        QVERIFY(!clickToTrade->isChecked());
        QVERIFY(pages.second->findChild<QCheckBox*>(QStringLiteral("autoOffset"))->isChecked());

        // One edit on each page: neither undoes the other.
        pages.first->findChild<QKeySequenceEdit*>(QStringLiteral("key_buy"))->setKeySequence(QKeySequence(Qt::Key_F8));
        clickToTrade->setChecked(true);
        // Set up after both edits, so the count of 1 covers apply() alone: two edited pages, one
        // announced change.
        QSignalSpy changed(PanelOptions::instance(), &PanelOptions::changed);
        QVERIFY(dialog.apply());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), FastEntryOptions::sectionName());

        const QJsonObject all = OptionsFileFolder::saved();
        QCOMPARE(all.value("guard").toObject().value("maxLots").toInt(), 40);
        QStringList problems;
        const FastEntryOptions saved = FastEntryOptions::fromJson(all.value("fastEntry").toObject(), &problems);
        QVERIFY(problems.isEmpty());
        QCOMPARE(saved.keys.key(TicketKeys::Buy), int(Qt::Key_F8));
        QCOMPARE(saved.keys.key(TicketKeys::Sell), int(Qt::Key_F9));
        // Neither in the loaded file nor edited, so this key must come through the save as
        // Ctrl+Esc; the modifier and key codes use separate bits and combine with OR.
        QCOMPARE(saved.keys.key(TicketKeys::CancelAll), int(Qt::ControlModifier) | Qt::Key_Escape);
        QVERIFY(saved.clickToTrade);
        QVERIFY(saved.autoOffset);
    }

private:
    OptionsFileFolder m_folder;
};

QTEST_MAIN(FastEntryOptionsDialogTest)
#include "tst_fastEntryOptionsDialog.moc"
