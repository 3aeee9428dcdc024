// The money logic without any widget: profits of a detail, the folding per
// contract and direction, and the one-side margin rule.
#include "PositionTestSupport.h"

#include "catalogue/InstrumentConfig.h"
#include "positions/ClosePreset.h"
#include "positions/PositionDetailBook.h"
#include "positions/PositionSummaryBook.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace PositionTestSupport;

// Each test works on a book of its own; what they share is the catalogue singleton, which supplies
// exchanges and multipliers and is reloaded around every test.
class PositionsCoreTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void detailProfits_data();
    void detailProfits();
    void priceBatchChangesOnlyMarkableDetails();
    void foldingSkipsDetailsWithoutLots();
    void detailsOfAnyDirectionCodeCanBeRemoved_data();
    void detailsOfAnyDirectionCodeCanBeRemoved();
    void oneSideRuleStartsFromTheFoldedMargins();
    void closesFollowExchangeAndLots_data();
    void closesFollowExchangeAndLots();

private:
    // Created in init() and deleted in cleanup(), so each test gets an empty directory for its
    // catalogue. Resetting it to null keeps a later delete harmless.
    QTemporaryDir* m_dir = nullptr;
};

void PositionsCoreTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY2(loadTestCatalogue(*m_dir), "test catalogue did not load");
}

void PositionsCoreTest::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
    InstrumentConfig::instance()->resetForTesting();
}

// Float profit runs from the open price, position profit from the cost basis: the open price for
// today's lots, yesterday's settlement for older ones. With 2 lots and multiplier 10, a price of
// 3510 gives (3510 - 3500) x 20 = 200.
void PositionsCoreTest::detailProfits_data()
{
    QTest::addColumn<QString>("contract");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<bool>("yesterday");
    QTest::addColumn<double>("price"); // 0: no price yet
    QTest::addColumn<double>("floatProfit");
    QTest::addColumn<double>("positionProfit");
    QTest::addColumn<double>("costBasis");

    // 2 lots opened at 3500; yesterday's settlement 3480; the broker reports a position profit of 77.
    QTest::newRow("long today") << "rb2510"
                                << "0" << false << 3510.0 << 200.0 << 200.0 << 3500.0;
    // The basis is 3480 here, so the position profit is (3510 - 3480) x 20 = 600 while the float
    // profit stays at 200.
    QTest::newRow("long yesterday") << "rb2510"
                                    << "0" << true << 3510.0 << 200.0 << 600.0 << 3480.0;
    QTest::newRow("short yesterday") << "rb2510"
                                     << "1" << true << 3510.0 << -200.0 << -600.0 << 3480.0;
    // Code 3 counts as a sell like code 1, so a fall from 3500 to 3490 is a gain of 200.
    QTest::newRow("short as direction code 3") << "rb2510"
                                               << "3" << false << 3490.0 << 200.0 << 200.0 << 3500.0;
    QTest::newRow("multiplier 300") << "IF2509"
                                    << "0" << false << 3500.2 << 120.0 << 120.0 << 3500.0;
    // Without a price nothing can be computed: the float profit is 0 and the broker's 77 stands.
    // The basis is still settled, as it needs no price.
    QTest::newRow("no price yet") << "rb2510"
                                  << "0" << true << 0.0 << 0.0 << 77.0 << 3480.0;
    // A price is known here but the catalogue has no multiplier for the contract, so the result is
    // the same as without a price.
    QTest::newRow("unknown contract") << "zz2601"
                                      << "0" << false << 3510.0 << 0.0 << 77.0 << 3500.0;
}

void PositionsCoreTest::detailProfits()
{
    QFETCH(QString, contract);
    QFETCH(QString, direction);
    QFETCH(bool, yesterday);
    QFETCH(double, price);
    QFETCH(double, floatProfit);
    QFETCH(double, positionProfit);
    QFETCH(double, costBasis);

    PositionDetailBook book(InstrumentConfig::instance());
    // The price goes in before the detail, so apply() has to mark the new detail with a price the
    // book already holds. A zero row skips this and leaves the book without one.
    if (price > 0)
        book.applyPrices({{contract, price}});
    Detail detail;
    detail.tradeId = QStringLiteral("T1");
    detail.contract = contract;
    detail.direction = direction;
    detail.volume = 2;
    detail.openPrice = 3500;
    detail.yesterday = yesterday;
    detail.settlementPrice = 3480;
    // 77 matches none of the computed profits, so a result of 77 can only be the broker's figure
    // passed through.
    detail.positionProfit = 77;
    const DetailUpdate update = book.apply(detailRecord(detail));

    QCOMPARE(int(update.kind), int(DetailUpdate::Kind::Stored));
    // 3500.2 has no exact binary form, so (3500.2 - 3500) x 600 may miss 120 by a rounding error;
    // an absolute bound allows for that and also works for the zero rows.
    QVERIFY(qAbs(update.floatProfit - floatProfit) < 1e-6);
    QVERIFY(qAbs(update.positionProfit - positionProfit) < 1e-6);
    QCOMPARE(update.costBasis, costBasis);
    // The stored record carries the basis in its settlement field: for today's lots the reported
    // 3480 is replaced by the open price 3500.
    QCOMPARE(update.stored.value(QStringLiteral("settlementPrice")).toDouble(), costBasis);
    QCOMPARE(update.stored.value(QStringLiteral("Volume")), QStringLiteral("2"));
}

void PositionsCoreTest::priceBatchChangesOnlyMarkableDetails()
{
    PositionDetailBook book(InstrumentConfig::instance());
    Detail detail;
    detail.openPrice = 3500;
    detail.volume = 1;
    // The element type is deduced from the first entry, which is why that one alone spells out
    // std::pair. T3 goes in before T1, so the order of the result cannot come from the order of
    // arrival.
    for (const auto& [tradeId, contract] :
         {std::pair{"T3", "rb2510"}, {"T1", "rb2510"}, {"T2", "zz2601"}, {"T4", "m2601"}}) {
        detail.tradeId = QString::fromLatin1(tradeId);
        detail.contract = QString::fromLatin1(contract);
        book.apply(detailRecord(detail));
    }
    // Of the three prices only rb2510 can mark anything: zz2601 has no multiplier and a price of 0
    // counts as no price.
    const QList<PositionRecord> changed = book.applyPrices(
        {{QStringLiteral("rb2510"), 3501.0}, {QStringLiteral("zz2601"), 3600.0}, {QStringLiteral("m2601"), 0.0}});
    QStringList tradeIds;
    for (const PositionRecord& record : changed)
        tradeIds << record.value(QStringLiteral("TradeID")) + QLatin1Char('=') +
                        record.value(QStringLiteral("floatProfit"));
    // One lot up one point at multiplier 10 gives 10. The changed records come back in TradeID
    // order, T1 before T3.
    QCOMPARE(tradeIds, QStringList({QStringLiteral("T1=10"), QStringLiteral("T3=10")}));
    QCOMPARE(book.latestPrice(QStringLiteral("m2601")), 0.0);
    // The price of a contract the catalogue lacks is remembered although it marked nothing,
    // whereas the zero for m2601 reads back as no price.
    QCOMPARE(book.latestPrice(QStringLiteral("zz2601")), 3600.0);
}

void PositionsCoreTest::foldingSkipsDetailsWithoutLots()
{
    PositionSummaryBook book(InstrumentConfig::instance());
    Detail detail;
    detail.contract = QStringLiteral("rb2510");
    detail.tradeId = QStringLiteral("T1");
    detail.volume = 2;
    detail.openPrice = 3500;
    detail.settlementPrice = 3500;
    detail.margin = 100;
    // The hedge flag is written straight into the record so that T1 differs from the flag that T3
    // gets by default.
    PositionRecord first = detailRecord(detail);
    first.insert(QStringLiteral("HedgeFlag"), QStringLiteral("套保"));
    // storeDetail() only files the detail and returns the key, contract plus direction word; the
    // summary is folded later by recomputeSummary(), once for all three details.
    const QString key = book.storeDetail(first);
    QCOMPARE(key, QStringLiteral("rb2510_买"));
    detail.tradeId = QStringLiteral("T2");
    detail.volume = -2; // would cancel the weights of the averages
    detail.openPrice = 1;
    book.storeDetail(detailRecord(detail));
    detail.tradeId = QStringLiteral("T3");
    detail.volume = 3;
    detail.openPrice = 3510;
    detail.yesterday = true;
    detail.settlementPrice = 3480;
    detail.margin = 200;
    book.storeDetail(detailRecord(detail));
    book.recomputeSummary(key);

    const PositionSummary summary = book.summary(key);
    QCOMPARE(summary.totalVolume, 5);
    QCOMPARE(summary.todayVolume, 2);
    QCOMPARE(summary.oldVolume, 3);
    // T1 and T3 alone count: (2 x 3500 + 3 x 3510) / 5 = 3506, and for the position price (2 x
    // 3500 + 3 x 3480) / 5 = 3488. T2 still carries a margin of 100, so a total of 300 shows that
    // its margin was left out too.
    QCOMPARE(summary.avgOpenPrice, 3506.0);
    QCOMPARE(summary.avgPositionPrice, 3488.0);
    QCOMPARE(summary.margin, 300.0);
    QCOMPARE(summary.hedgeFlag, QStringLiteral("投机")); // the last detail in key order
    QCOMPARE(book.netPosition(QStringLiteral("rb2510")), 5);
}

// Code 2 is a buy, while an empty code falls to the sell side.
void PositionsCoreTest::detailsOfAnyDirectionCodeCanBeRemoved_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("word");
    QTest::newRow("sell code") << "1"
                               << "卖";
    QTest::newRow("buy code 2") << "2"
                                << "买";
    QTest::newRow("empty code") << ""
                                << "卖";
}

void PositionsCoreTest::detailsOfAnyDirectionCodeCanBeRemoved()
{
    QFETCH(QString, code);
    QFETCH(QString, word);
    // The detail book announces removals with the direction word; the summary
    // must file the detail under that same word or it could never go.
    PositionSummaryBook book(InstrumentConfig::instance());
    Detail detail;
    detail.contract = QStringLiteral("rb2510");
    detail.tradeId = QStringLiteral("T1");
    detail.direction = code;
    detail.volume = 1;
    const QString key = book.storeDetail(detailRecord(detail));
    QCOMPARE(key, QStringLiteral("rb2510_") + word);
    book.recomputeSummary(key);
    QVERIFY(book.hasSummary(key));
    QVERIFY(book.removeDetail(QStringLiteral("rb2510"), word, QStringLiteral("T1")));
    // Removing the detail does not drop the summary by itself; recomputing a key that has no
    // details left does.
    book.recomputeSummary(key);
    QVERIFY(book.summaries().isEmpty());
}

void PositionsCoreTest::oneSideRuleStartsFromTheFoldedMargins()
{
    PositionSummaryBook book(InstrumentConfig::instance());
    // Stores the detail, folds its summary and applies the one-side rule, returning the keys whose
    // margin the rule changed. Calling it again with the same TradeID, contract and direction
    // replaces the earlier detail.
    const auto put = [&](const QString& tradeId, const QString& contract, const QString& direction, double margin) {
        Detail detail;
        detail.tradeId = tradeId;
        detail.contract = contract;
        detail.direction = direction;
        detail.volume = 1;
        // m2601 trades on DCE, where today's lots would keep both sides' margins, so the lots must
        // be yesterday's for the rule to apply.
        detail.yesterday = true;
        detail.margin = margin;
        const QString key = book.storeDetail(detailRecord(detail));
        book.recomputeSummary(key);
        return book.applyLargeSideMargin();
    };
    QCOMPARE(put(QStringLiteral("L1"), QStringLiteral("m2601"), QStringLiteral("0"), 10000), QStringList());
    QCOMPARE(put(QStringLiteral("S1"), QStringLiteral("m2601"), QStringLiteral("1"), 6000),
             QStringList({QStringLiteral("m2601_卖")}));
    QCOMPARE(book.totals().margin, 10000.0);
    // The folded 6,000 is kept apart from the reduced margin of 0; without it the short side could
    // not get its margin back later.
    QCOMPARE(book.summedMargin(QStringLiteral("m2601_卖")), 6000.0);
    // Long shrinks to 4,000: now the short side carries the margin.
    QCOMPARE(put(QStringLiteral("L1"), QStringLiteral("m2601"), QStringLiteral("0"), 4000),
             QStringList({QStringLiteral("m2601_买"), QStringLiteral("m2601_卖")}));
    // Both keys were reported because both margins moved: the long side dropped to 0 and the short
    // side returned from 0 to 6,000.
    QCOMPARE(book.summary(QStringLiteral("m2601_买")).margin, 0.0);
    QCOMPARE(book.summary(QStringLiteral("m2601_卖")).margin, 6000.0);
    QCOMPARE(book.totals().margin, 6000.0);
}

// On SHFE and INE today's lots need their own kind of close, so a plain close covers the older
// lots alone. On the other exchanges listed a plain close covers both and close-today is off.
void PositionsCoreTest::closesFollowExchangeAndLots_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("old");
    QTest::addColumn<bool>("closeToday");
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("closeLots");
    QTest::addColumn<int>("closeTodayLots");
    QTest::newRow("SHFE, today's lots only") << "SHFE" << 2 << 0 << true << false << 0 << 2;
    QTest::newRow("SHFE, both: a plain close takes the older") << "SHFE" << 2 << 3 << true << true << 3 << 2;
    QTest::newRow("SHFE, older lots only") << "SHFE" << 0 << 3 << false << true << 3 << 0;
    QTest::newRow("INE, today's lots only") << "INE" << 1 << 0 << true << false << 0 << 1;
    QTest::newRow("SHFE, no lots") << "SHFE" << 0 << 0 << false << false << 0 << 0;
    // A plain close may take 2 + 3 = 5 lots; the close-today count is 0 even though two of the
    // lots are today's.
    QTest::newRow("DCE, both: a plain close takes all") << "DCE" << 2 << 3 << false << true << 5 << 0;
    QTest::newRow("CZCE, today's lots") << "CZCE" << 4 << 0 << false << true << 4 << 0;
    QTest::newRow("CFFEX, older lots") << "CFFEX" << 0 << 4 << false << true << 4 << 0;
    QTest::newRow("GFEX, both") << "GFEX" << 1 << 1 << false << true << 2 << 0;
    // The exchange code is compared with its case, so lower-case shfe gets the treatment of an
    // exchange without close-today.
    QTest::newRow("exchange spelled otherwise: no close today") << "shfe" << 2 << 0 << false << true << 2 << 0;
    QTest::newRow("unknown contract, no lots") << "" << 0 << 0 << false << false << 0 << 0;
}

void PositionsCoreTest::closesFollowExchangeAndLots()
{
    QFETCH(QString, exchange);
    QFETCH(int, today);
    QFETCH(int, old);
    QFETCH(bool, closeToday);
    QFETCH(bool, close);
    QFETCH(int, closeLots);
    QFETCH(int, closeTodayLots);
    QCOMPARE(ClosePreset::closeTodayAllowed(exchange, today, old), closeToday);
    QCOMPARE(ClosePreset::closeAllowed(exchange, today, old), close);
    // The second argument is the offset mode: 1 is a plain close, 2 is close-today, and 0 offers
    // no lots whatever is held.
    QCOMPARE(ClosePreset::closableVolume(exchange, 1, today, old), closeLots);
    QCOMPARE(ClosePreset::closableVolume(exchange, 2, today, old), closeTodayLots);
    QCOMPARE(ClosePreset::closableVolume(exchange, 0, today, old), 0);
}

QTEST_MAIN(PositionsCoreTest)
#include "tst_positionsCore.moc"
