// The ticket put together from its parts: the keyboard walks its controls in
// the form's order, top to bottom, whichever part owns them.
#include "TicketTestSupport.h"

#include "ticket/placeOrder.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

#include <memory>

// Builds a new placeOrder ticket in each test and checks it as a whole: first how keyboard focus
// moves through its controls, then the order it reads out of its boxes. Controls are found by
// object name, so renaming one breaks these tests. Qt Test runs init and cleanup around each test,
// and both reset the InstrumentConfig singleton, so that the catalogue loaded for one test does
// not carry over into the next.
class PlaceOrderPartsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tabWalksTheFormTopToBottom();
    void boxesReadIntoOneOrder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void PlaceOrderPartsTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(TicketTest::loadCatalogue(*m_dir, TicketTest::standardContracts()));
}

void PlaceOrderPartsTest::cleanup()
{
    m_dir.reset();
    InstrumentConfig::instance()->resetForTesting();
}

void PlaceOrderPartsTest::tabWalksTheFormTopToBottom()
{
    placeOrder ticket;
    ticket.show();
    const QStringList form = {
        QStringLiteral("m_symbolEdit"),    QStringLiteral("m_symbolButton"),  QStringLiteral("m_hedgeCheck"),
        QStringLiteral("m_orderTypeEdit"), QStringLiteral("m_buyRadio"),      QStringLiteral("m_sellRadio"),
        QStringLiteral("m_offsetButton"),  QStringLiteral("m_openRadio"),     QStringLiteral("m_closeTodayRadio"),
        QStringLiteral("m_closeRadio"),    QStringLiteral("m_volumeSpin"),    QStringLiteral("m_priceTypeButton"),
        QStringLiteral("m_priceSpin"),     QStringLiteral("m_limitRadio"),    QStringLiteral("m_queueRadio"),
        QStringLiteral("m_lastRadio"),     QStringLiteral("m_opponentRadio"), QStringLiteral("m_marketRadio"),
        QStringLiteral("m_submitButton")};
    auto* first = TicketTest::namedChild<QWidget>(&ticket, "m_symbolEdit");
    QStringList walked;
    QWidget* widget = first;
    // The focus chain is a ring, so the walk ends when it is back at the symbol box. Widgets not
    // in the list are passed over, and a name counts only at its first visit.
    do {
        if (form.contains(widget->objectName()) && !walked.contains(widget->objectName()))
            walked.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget && widget != first);
    QCOMPARE(walked, form);
}

void PlaceOrderPartsTest::boxesReadIntoOneOrder()
{
    placeOrder ticket;
    ticket.show();
    // The spaces around the code must not reach the order. The exchange, which no box set here
    // names, must come out as CFFEX.
    TicketTest::namedChild<QLineEdit>(&ticket, "m_symbolEdit")->setText(QStringLiteral(" IF2509 "));
    TicketTest::namedChild<QRadioButton>(&ticket, "m_sellRadio")->click();
    TicketTest::namedChild<QRadioButton>(&ticket, "m_limitRadio")->click();
    TicketTest::namedChild<QDoubleSpinBox>(&ticket, "m_priceSpin")->setValue(4001);
    TicketTest::namedChild<QSpinBox>(&ticket, "m_volumeSpin")->setValue(3);
    TicketTest::namedChild<QCheckBox>(&ticket, "m_hedgeCheck")->click();
    TicketTest::namedChild<QLineEdit>(&ticket, "m_orderTypeEdit")->setText(QStringLiteral("FAK"));

    const TicketOrder order = ticket.ticketOrder();
    QCOMPARE(order.contract, QStringLiteral("IF2509"));
    QCOMPARE(order.exchange, QStringLiteral("CFFEX"));
    QCOMPARE(order.buySell, '1');
    // No offset radio is clicked, so '0' is the offset a new ticket starts with.
    QCOMPARE(order.openClose, '0');
    QCOMPARE(order.hedge, '0');
    QCOMPARE(order.volume, 3);
    QCOMPARE(order.price, 4001.0);
    QVERIFY(!order.market);
    QCOMPARE(order.orderType, QStringLiteral("FAK"));
    QCOMPARE(order.priceTypeId, 0);
    QCOMPARE(order.origin, TicketOrder::Origin::Ticket);

    // Only the price type changes before the second reading, which moves priceTypeId from 0 to 4.
    TicketTest::namedChild<QRadioButton>(&ticket, "m_marketRadio")->click();
    const TicketOrder market = ticket.ticketOrder();
    QVERIFY(market.market);
    QCOMPARE(market.priceTypeId, 4);
}

// The macro supplies a main with a QApplication, which widgets need.
QTEST_MAIN(PlaceOrderPartsTest)
#include "tst_placeOrderParts.moc"
