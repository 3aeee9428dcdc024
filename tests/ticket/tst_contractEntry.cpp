// The contract entry alone: the order type it shows beside the price, its
// order-type menu and the exchange's FOK rule, and the code it hands on.
#include "ticket/ContractEntry.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

// Drives one ContractEntry inside a bare host widget and checks what it shows and what it hands
// on. init builds a fresh host and entry for each data row and cleanup destroys them, so no order
// type or open menu carries over from one row to the next. The order type is read back as a code,
// with the empty string standing for the plain order that is shown as 普通. The menu tests set the
// exchange first, then press the order-type box, then look up actions in the open menu by the
// start of their text.
class ContractEntryTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void orderTypeShownBesideThePrice_data();
    void orderTypeShownBesideThePrice();
    void menuSetsTheOrderType_data();
    void menuSetsTheOrderType();
    void fokRuleOfTheExchange_data();
    void fokRuleOfTheExchange();
    void codeAndHedgeAsTheyGoOut();

private:
    QMenu* pressOrderTypeBox();
    QAction* action(QMenu* menu, const QString& prefix) const;

    // Owns the host, and through Qt's parent link the entry in it; m_entry only points into it and
    // is valid from init to cleanup.
    std::unique_ptr<QWidget> m_host;
    ContractEntry* m_entry = nullptr;
};

void ContractEntryTest::init()
{
    m_host = std::make_unique<QWidget>();
    m_entry = new ContractEntry(m_host.get());
    // Shown after the entry is built: Qt shows existing children along with their parent, while a
    // child added to a visible parent stays hidden until it is shown itself.
    m_host->show();
}

void ContractEntryTest::cleanup()
{
    m_host.reset();
    m_entry = nullptr;
}

// Presses the order-type box and returns the menu that opened, or null when none is visible. The
// search runs as soon as the press returns, so the menu has to open without blocking in an event
// loop of its own.
QMenu* ContractEntryTest::pressOrderTypeBox()
{
    QTest::mousePress(m_entry->orderTypeEdit(), Qt::LeftButton);
    // A replaced menu lingers until its deferred deletion; the open one is the answer.
    for (QMenu* menu : m_host->findChildren<QMenu*>(QStringLiteral("m_orderTypeMenu"))) {
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Returns the first action whose text starts with the prefix, or null. Matching the start alone
// keeps the tests free of the wording that follows the code, as in "FOK:" and its explanation.
QAction* ContractEntryTest::action(QMenu* menu, const QString& prefix) const
{
    for (QAction* candidate : menu->actions()) {
        if (candidate->text().startsWith(prefix))
            return candidate;
    }
    return nullptr;
}

void ContractEntryTest::orderTypeShownBesideThePrice_data()
{
    QTest::addColumn<QString>("orderType");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("style");
    QTest::newRow("plain") << ""
                           << "普通"
                           << "color: black; font-size: 14px;";
    QTest::newRow("FAK") << "FAK"
                         << "FAK"
                         << "color: #A04000; font-size: 14px; font-weight: bold;";
    QTest::newRow("FOK") << "FOK"
                         << "FOK"
                         << "color: #A04000; font-size: 14px; font-weight: bold;";
}

void ContractEntryTest::orderTypeShownBesideThePrice()
{
    QFETCH(QString, orderType);
    QFETCH(QString, shown);
    QFETCH(QString, style);
    // Starts from FAK so that the plain row is a real change: a line edit signals a change only
    // when the text differs, and setting "" on an empty box would signal nothing.
    m_entry->orderTypeEdit()->setText(QStringLiteral("FAK"));
    m_entry->orderTypeEdit()->setText(orderType);
    QCOMPARE(m_entry->orderType(), orderType);
    QCOMPARE(m_entry->orderTypeLabel()->text(), shown);
    // The style sheet is compared as one string, so a reordered property or a changed blank fails
    // too.
    QCOMPARE(m_entry->orderTypeLabel()->styleSheet(), style);
}

void ContractEntryTest::menuSetsTheOrderType_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("entry");
    // The state of the FOK action, whichever action the row chooses: the CZCE row triggers FAK and
    // still expects FOK to be disabled.
    QTest::addColumn<bool>("fokEnabled");
    QTest::addColumn<QString>("orderType");
    QTest::newRow("FAK") << "SHFE"
                         << "FAK:" << true << "FAK";
    QTest::newRow("FOK where the exchange takes it") << "DCE"
                                                     << "FOK:" << true << "FOK";
    QTest::newRow("plain again") << "DCE"
                                 << "普通" << true << "";
    QTest::newRow("CZCE: FAK, its FOK disabled") << "CZCE"
                                                 << "FAK:" << false << "FAK";
}

void ContractEntryTest::menuSetsTheOrderType()
{
    QFETCH(QString, exchange);
    QFETCH(QString, entry);
    QFETCH(bool, fokEnabled);
    QFETCH(QString, orderType);
    m_entry->setExchange(exchange);
    // A type is set beforehand so that "plain again" has something to clear: FAK becomes "" once
    // 普通 is triggered.
    m_entry->orderTypeEdit()->setText(QStringLiteral("FAK"));
    QMenu* menu = pressOrderTypeBox();
    QVERIFY(menu);
    QAction* fok = action(menu, QStringLiteral("FOK:"));
    QVERIFY(fok);
    QCOMPARE(fok->isEnabled(), fokEnabled);
    // An action without a tool tip of its own shows its text.
    QCOMPARE(fok->toolTip() == QStringLiteral("当前交易所不支持FOK指令"), !fokEnabled);
    QAction* chosen = action(menu, entry);
    QVERIFY(chosen);
    chosen->trigger();
    QCOMPARE(m_entry->orderType(), orderType);
    // The press opened the menu and went no further.
    QVERIFY(m_entry->orderTypeEdit()->selectedText().isEmpty());
}

void ContractEntryTest::fokRuleOfTheExchange_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<QString>("orderType");
    QTest::addColumn<QString>("kept");
    QTest::newRow("CZCE clears a FOK") << "CZCE"
                                       << "FOK"
                                       << "";
    QTest::newRow("CZCE keeps a FAK") << "CZCE"
                                      << "FAK"
                                      << "FAK";
    QTest::newRow("DCE keeps a FOK") << "DCE"
                                     << "FOK"
                                     << "FOK";
}

void ContractEntryTest::fokRuleOfTheExchange()
{
    QFETCH(QString, exchange);
    QFETCH(QString, orderType);
    QFETCH(QString, kept);
    // An open menu follows the rule too.
    m_entry->setExchange(QStringLiteral("DCE"));
    QMenu* menu = pressOrderTypeBox();
    QVERIFY(menu);
    m_entry->orderTypeEdit()->setText(orderType);
    // The menu was opened under DCE, where FOK is enabled. With CZCE and a FOK, the rule must
    // empty the type, bring the label back to 普通 and disable the action; with a FAK only the
    // action changes.
    m_entry->applyFokRule(exchange);
    QCOMPARE(m_entry->orderType(), kept);
    QCOMPARE(m_entry->orderTypeLabel()->text(), kept.isEmpty() ? QStringLiteral("普通") : kept);
    // This is the menu found before the rule ran, so the rule has to update its action in place; a
    // change that took effect at the next opening would come too late here.
    QCOMPARE(action(menu, QStringLiteral("FOK:"))->isEnabled(), exchange != QLatin1String("CZCE"));
}

void ContractEntryTest::codeAndHedgeAsTheyGoOut()
{
    m_entry->symbolEdit()->setText(QStringLiteral("  rb2510 "));
    // text() keeps the blanks as typed, while contract() drops them on both sides: "  rb2510 "
    // goes out as "rb2510".
    QCOMPARE(m_entry->text(), QStringLiteral("  rb2510 "));
    QCOMPARE(m_entry->contract(), QStringLiteral("rb2510"));
    QVERIFY(!m_entry->hedgeChecked());
    m_entry->hedgeCheck()->click();
    QVERIFY(m_entry->hedgeChecked());
    QCOMPARE(m_entry->hedgeCheck()->text(), QStringLiteral("保值"));
}

QTEST_MAIN(ContractEntryTest)
#include "tst_contractEntry.moc"
