// The ticket put together from its parts: the keyboard walks its controls in
// the form's order, top to bottom, whichever part owns them.
#include "TicketTestSupport.h"

#include "ticket/placeOrder.h"

#include <QWidget>

#include <memory>

class PlaceOrderPartsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tabWalksTheFormTopToBottom();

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
    do {
        if (form.contains(widget->objectName()) && !walked.contains(widget->objectName()))
            walked.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget && widget != first);
    QCOMPARE(walked, form);
}

QTEST_MAIN(PlaceOrderPartsTest)
#include "tst_placeOrderParts.moc"
