// The ladder column alone: which row each text of a record reaches, the
// colours of its prices and their grey while the market data is down, and
// what a click on a price offers.
#include "base/PriceTone.h"
#include "ticket/DepthLadder.h"
#include "widgets/ThemeColours.h"
#include "widgets/ToneColour.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds the depth record that the ladder tests show, anew on each call so that a test can alter
// its own copy. The first level has no number in its field names, the deeper ones do. All values
// differ, so a row filled from the wrong field is noticed. With preSettle at 3500, the ask 3503
// and the last price 3502 lie above it and the bid 3498 below, which gives both tones.
QMap<QString, QString> depthRecord()
{
    return {{QStringLiteral("contract"), QStringLiteral("rb2510")},
            {QStringLiteral("lastPrice"), QStringLiteral("3502")},
            {QStringLiteral("preSettle"), QStringLiteral("3500")},
            {QStringLiteral("bidPrice"), QStringLiteral("3498")},
            {QStringLiteral("bidVolume"), QStringLiteral("11")},
            {QStringLiteral("askPrice"), QStringLiteral("3503")},
            {QStringLiteral("askVolume"), QStringLiteral("12")},
            {QStringLiteral("bidPrice2"), QStringLiteral("3497")},
            {QStringLiteral("bidVolume2"), QStringLiteral("21")},
            {QStringLiteral("askPrice5"), QStringLiteral("3507")},
            {QStringLiteral("askVolume5"), QStringLiteral("52")},
            // The feed's mark of an empty level.
            {QStringLiteral("bidPrice5"), QStringLiteral("1.79769e+308")},
            {QStringLiteral("upperLimit"), QStringLiteral("3850")},
            {QStringLiteral("lowerLimit"), QStringLiteral("3150")}};
}

} // namespace

// Each test builds its own ladder, changes it through its public calls and finds the labels by
// object name. The names are therefore part of what is tested: renaming a label in the ladder
// breaks these lookups.
class DepthLadderTest : public QObject {
    Q_OBJECT
private slots:
    void recordReachesItsRows_data();
    void recordReachesItsRows();
    void onlyALiveRecordMovesTheLastPrice();
    void pricesTakeTheirToneAndGreyWhileTheFeedIsDown();
    void clickOffersOnlyARealPrice_data();
    void clickOffersOnlyARealPrice();

private:
    // A label that is not found yields a text with its name, so the comparison fails and says
    // which one instead of reading through a null pointer.
    QString text(const DepthLadder& ladder, const QString& name) const
    {
        const auto* label = ladder.findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }
    // Reads the colour name that the ladder keeps in the label's "textColour" property, not the
    // palette or painted pixels.
    QString colour(const DepthLadder& ladder, const QString& name) const
    {
        const auto* label = ladder.findChild<QLabel*>(name);
        return label ? label->property("textColour").toString() : QStringLiteral("<missing %1>").arg(name);
    }
};

// Rows count from 0 where the record's fields count from 1: bidPrice2 reaches m_buyPrice_1 and
// askPrice5 reaches m_sellPrice_4. Index 5 lies beyond the five levels and holds the limits, the
// upper one on the sell side and the lower one on the buy side.
void DepthLadderTest::recordReachesItsRows_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::newRow("买1") << "m_buyPrice_0"
                         << "3498";
    QTest::newRow("买1 lots") << "m_buyVolume_0"
                              << "11";
    QTest::newRow("买2") << "m_buyPrice_1"
                         << "3497";
    QTest::newRow("买2 lots") << "m_buyVolume_1"
                              << "21";
    QTest::newRow("买5 empty level shows 0, not the mark") << "m_buyPrice_4"
                                                           << "0";
    QTest::newRow("卖1") << "m_sellPrice_0"
                         << "3503";
    QTest::newRow("卖1 lots") << "m_sellVolume_0"
                              << "12";
    QTest::newRow("卖5") << "m_sellPrice_4"
                         << "3507";
    QTest::newRow("卖5 lots") << "m_sellVolume_4"
                              << "52";
    QTest::newRow("limit-up row") << "m_sellPrice_5"
                                  << "3850";
    QTest::newRow("limit-down row") << "m_buyPrice_5"
                                    << "3150";
    QTest::newRow("last") << "m_lastPriceLabel"
                          << "3502";
}

void DepthLadderTest::recordReachesItsRows()
{
    QFETCH(QString, label);
    QFETCH(QString, expected);
    DepthLadder ladder;
    ladder.showRecord(depthRecord(), true);
    QCOMPARE(text(ladder, label), expected);
    // What the price types fill from is what the rows show.
    QCOMPARE(ladder.bestBidText(), QStringLiteral("3498"));
    QCOMPARE(ladder.bestAskText(), QStringLiteral("3503"));
    QCOMPARE(ladder.upperLimitText(), QStringLiteral("3850"));
    QCOMPARE(ladder.lowerLimitText(), QStringLiteral("3150"));
}

void DepthLadderTest::onlyALiveRecordMovesTheLastPrice()
{
    DepthLadder ladder;
    ladder.showRecord(depthRecord(), true);
    QMap<QString, QString> cached = depthRecord();
    cached.insert(QStringLiteral("lastPrice"), QStringLiteral("3600"));
    cached.insert(QStringLiteral("bidPrice"), QStringLiteral("3599"));
    // With false the record counts as cached: the best bid moves from 3498 to 3599, but the last
    // price stays at 3502 although the record says 3600.
    ladder.showRecord(cached, false);
    QCOMPARE(ladder.lastPriceText(), QStringLiteral("3502"));
    QCOMPARE(ladder.bestBidText(), QStringLiteral("3599"));

    // A quote-board click moves the best levels and limits, nothing else.
    ladder.showBest(QStringLiteral("3900"), QStringLiteral("3100"), QStringLiteral("3601"), QStringLiteral("7"),
                    QStringLiteral("3602"), QStringLiteral("8"));
    // The arguments above are upper limit, lower limit, bid with its lots and ask with its lots,
    // so 3900 lands in the sell side's limit row and 7 beside the best bid.
    QCOMPARE(text(ladder, QStringLiteral("m_sellPrice_5")), QStringLiteral("3900"));
    QCOMPARE(text(ladder, QStringLiteral("m_buyPrice_5")), QStringLiteral("3100"));
    QCOMPARE(text(ladder, QStringLiteral("m_buyVolume_0")), QStringLiteral("7"));
    QCOMPARE(text(ladder, QStringLiteral("m_sellVolume_0")), QStringLiteral("8"));
    // The second level still shows the record's 3497.
    QCOMPARE(text(ladder, QStringLiteral("m_buyPrice_1")), QStringLiteral("3497"));

    ladder.setContractInfo(QStringLiteral("rb2510 每跳1价值10元"));
    ladder.clear();
    // Only labels whose name starts with "m_" must be empty; others, such as fixed captions, may
    // keep their text.
    for (const QLabel* label : ladder.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^m_"))))
        QVERIFY2(label->text().isEmpty(), qPrintable(label->objectName()));
}

void DepthLadderTest::pricesTakeTheirToneAndGreyWhileTheFeedIsDown()
{
    // Expected colours are asked from the same functions the program uses, so a change of the
    // palette does not break the test.
    const QString up = toneColour(PriceTone::Up).name();
    const QString down = toneColour(PriceTone::Down).name();
    const QString stale = toneColour(PriceTone::Stale).name();
    // If two tones shared a colour, the checks below could pass with the wrong tone.
    QVERIFY(up != down && up != stale && down != stale);

    DepthLadder ladder;
    ladder.showRecord(depthRecord(), true);
    // Called after each change and before colours are read; the contract given is the one whose
    // staleness decides between tone and grey.
    ladder.updateTones(QStringLiteral("rb2510"));
    QCOMPARE(colour(ladder, QStringLiteral("m_sellPrice_0")), up);  // 3503 above 3500
    QCOMPARE(colour(ladder, QStringLiteral("m_buyPrice_0")), down); // 3498 below
    QCOMPARE(colour(ladder, QStringLiteral("m_lastPriceLabel")), up);
    // Lots take the fixed colour of their side, Down for buy and Up for sell, whatever their
    // number.
    QCOMPARE(colour(ladder, QStringLiteral("m_buyVolume_0")), ThemeColours::colour(ThemeColour::Down).name());

    ladder.setFeedConnected(false);
    ladder.updateTones(QStringLiteral("rb2510"));
    QVERIFY(ladder.staleFor(QStringLiteral("rb2510")));
    QCOMPARE(colour(ladder, QStringLiteral("m_sellPrice_0")), stale);
    // Lots turn grey as well, although their usual colour does not depend on a price.
    QCOMPARE(colour(ladder, QStringLiteral("m_buyVolume_0")), stale);
    QCOMPARE(colour(ladder, QStringLiteral("m_lastPriceLabel")), stale);

    // Coming back is not enough: only the contract's own live record makes its numbers current.
    ladder.setFeedConnected(true);
    // A live record of another contract: rb2510 has to stay grey, so being live is kept for each
    // contract and not for the feed as a whole.
    ladder.noteLive(QStringLiteral("au2512"));
    ladder.updateTones(QStringLiteral("rb2510"));
    QCOMPARE(colour(ladder, QStringLiteral("m_buyPrice_0")), stale);
    ladder.noteLive(QStringLiteral("rb2510"));
    ladder.updateTones(QStringLiteral("rb2510"));
    QVERIFY(!ladder.staleFor(QStringLiteral("rb2510")));
    // The tone is worked out again from the numbers already shown: 3498 is below 3500, so Down,
    // with no new showRecord.
    QCOMPARE(colour(ladder, QStringLiteral("m_buyPrice_0")), down);
    QCOMPARE(colour(ladder, QStringLiteral("m_sellVolume_0")), ThemeColours::colour(ThemeColour::Up).name());
}

void DepthLadderTest::clickOffersOnlyARealPrice_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("offered");
    QTest::newRow("a level price") << "m_sellPrice_0"
                                   << "3503.5" << true;
    QTest::newRow("the limit-down row") << "m_buyPrice_5"
                                        << "3150" << true;
    QTest::newRow("an empty level") << "m_buyPrice_3"
                                    << "" << false;
    QTest::newRow("zero") << "m_buyPrice_0"
                          << "0" << false;
    // The text 11 would pass as a price, so the label that was clicked decides as well as what it
    // shows.
    QTest::newRow("a lots label is no price") << "m_buyVolume_0"
                                              << "11" << false;
}

void DepthLadderTest::clickOffersOnlyARealPrice()
{
    QFETCH(QString, label);
    QFETCH(QString, shown);
    QFETCH(bool, offered);
    DepthLadder ladder;
    ladder.show();
    auto* target = ladder.findChild<QLabel*>(label);
    QVERIFY(target);
    // Written straight into the label, with no record shown before. The offered price thus has to
    // come from the label's text at the time of the click.
    target->setText(shown);
    // Connected before the click, since a spy records only what is emitted after it exists.
    QSignalSpy clicks(&ladder, &DepthLadder::priceClicked);
    QTest::mouseClick(target, Qt::LeftButton);
    QCOMPARE(clicks.size(), offered ? 1 : 0);
    // The comparison above leaves the test when the count is wrong, so the first signal exists
    // here. The price is compared as a number, which leaves its formatting open.
    if (offered)
        QCOMPARE(clicks.first().first().toDouble(), shown.toDouble());
}

QTEST_MAIN(DepthLadderTest)
#include "tst_depthLadder.moc"
