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

// Two books are tested, alone and in sequence. PositionDetailBook takes detail records and prices,
// works out the profits of each detail, and reports what was stored, changed or removed.
// PositionSummaryBook files details under a key of contract and direction word, such as rb2510_买.
// There storeDetail() or removeDetail() has to be followed by recomputeSummary(), and
// applyLargeSideMargin() works on the recomputed summaries. Both books read contract data from the
// one InstrumentConfig instance, so that is loaded afresh around each test.
class CoreTest : public QObject {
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
    void priceBatchesOfAnyShape_data();
    void priceBatchesOfAnyShape();
    void completeAnswerReplacesTheBook_data();
    void completeAnswerReplacesTheBook();
    void lotsText_data();
    void lotsText();
    void lotsSumInSixtyFourBits();
    void oneSideTieKeepsTheLongSide_data();
    void oneSideTieKeepsTheLongSide();
    void closesFollowExchangeAndLots_data();
    void closesFollowExchangeAndLots();

private:
    // Folder of the catalogue files; created by init() and deleted by cleanup(), so it is null
    // between tests.
    QTemporaryDir* m_dir = nullptr;
};

// Runs before each test, and in a data-driven test before each row. The catalogue is a
// process-wide instance, so it is emptied first and no contract from an earlier test can remain.
void CoreTest::init()
{
    InstrumentConfig::instance()->resetForTesting();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY2(loadTestCatalogue(*m_dir), "test catalogue did not load");
}

// Deleting the QTemporaryDir also removes the folder from disk. The pointer is set to null so that
// it does not dangle until the next init().
void CoreTest::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
    InstrumentConfig::instance()->resetForTesting();
}

// With a multiplier of 10 for rb2510, 2 lots from 3500 to 3510 make (3510 - 3500) * 2 * 10 = 200.
// The floating profit starts from the open price; the position profit starts from the cost basis,
// which is the open price for today's lots and the settlement price for yesterday's.
void CoreTest::detailProfits_data()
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
    // Position profit from the settlement price: (3510 - 3480) * 2 * 10 = 600, beside a floating
    // profit of 200.
    QTest::newRow("long yesterday") << "rb2510"
                                    << "0" << true << 3510.0 << 200.0 << 600.0 << 3480.0;
    QTest::newRow("short yesterday") << "rb2510"
                                     << "1" << true << 3510.0 << -200.0 << -600.0 << 3480.0;
    // Code 3 counts as a sell, so the falling price is a gain: (3500 - 3490) * 2 * 10 = 200.
    QTest::newRow("short as direction code 3") << "rb2510"
                                               << "3" << false << 3490.0 << 200.0 << 200.0 << 3500.0;
    // (3500.2 - 3500) * 2 * 300 = 120.
    QTest::newRow("multiplier 300") << "IF2509"
                                    << "0" << false << 3500.2 << 120.0 << 120.0 << 3500.0;
    // Without a price nothing can be marked: the floating profit stays 0 and the position profit
    // is the 77 from the record. The cost basis needs no price and is still set.
    QTest::newRow("no price yet") << "rb2510"
                                  << "0" << true << 0.0 << 0.0 << 77.0 << 3480.0;
    // A contract missing from the catalogue has no multiplier, so even with a price the record's
    // own profit of 77 stands.
    QTest::newRow("unknown contract") << "zz2601"
                                      << "0" << false << 3510.0 << 0.0 << 77.0 << 3500.0;
}

void CoreTest::detailProfits()
{
    QFETCH(QString, contract);
    QFETCH(QString, direction);
    QFETCH(bool, yesterday);
    QFETCH(double, price);
    QFETCH(double, floatProfit);
    QFETCH(double, positionProfit);
    QFETCH(double, costBasis);

    PositionDetailBook book(InstrumentConfig::instance());
    // The price comes before the detail, so apply() itself has to mark the new detail from the
    // price held. Rows with price 0 skip the call and leave the book without one.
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
    detail.positionProfit = 77;
    const DetailUpdate update = book.apply(detailRecord(detail));

    // The enum is cast to int so that QCOMPARE can print both values on failure.
    QCOMPARE(int(update.kind), int(DetailUpdate::Kind::Stored));
    // Compared with a tolerance, since a difference such as 3500.2 - 3500 is not exact in binary.
    QVERIFY(qAbs(update.floatProfit - floatProfit) < 1e-6);
    QVERIFY(qAbs(update.positionProfit - positionProfit) < 1e-6);
    QCOMPARE(update.costBasis, costBasis);
    // The stored record's settlementPrice is overwritten with the cost basis: today's lots came in
    // with 3480 but are stored with 3500.
    QCOMPARE(update.stored.value(QStringLiteral("settlementPrice")).toDouble(), costBasis);
    QCOMPARE(update.stored.value(QStringLiteral("Volume")), QStringLiteral("2"));
}

// applyPrices() returns only the details whose profits it could mark. The unknown zz2601 has its
// price kept but its detail left out, and the price of 0 for m2601 is not taken at all. For rb2510
// each detail gains (3501 - 3500) * 1 * 10 = 10.
void CoreTest::priceBatchChangesOnlyMarkableDetails()
{
    PositionDetailBook book(InstrumentConfig::instance());
    Detail detail;
    detail.openPrice = 3500;
    detail.volume = 1;
    // T3 is stored before T1 on purpose of the order check below: the changed details must come
    // back by TradeID, not by arrival.
    for (const auto& [tradeId, contract] :
         {std::pair{"T3", "rb2510"}, {"T1", "rb2510"}, {"T2", "zz2601"}, {"T4", "m2601"}}) {
        detail.tradeId = QString::fromLatin1(tradeId);
        detail.contract = QString::fromLatin1(contract);
        book.apply(detailRecord(detail));
    }
    const QVector<MarkedDetail> changed = book.applyPrices(
        {{QStringLiteral("rb2510"), 3501.0}, {QStringLiteral("zz2601"), 3600.0}, {QStringLiteral("m2601"), 0.0}});
    QStringList tradeIds;
    for (const MarkedDetail& marked : changed)
        tradeIds << marked.tradeId + QLatin1Char('=') + QString::number(marked.floatProfit) + QLatin1Char(' ') +
                        marked.summaryKey;
    QCOMPARE(tradeIds, QStringList({QStringLiteral("T1=10 rb2510_买"), QStringLiteral("T3=10 rb2510_买")}));
    // The stored records read the marked profits too.
    for (const QString& tradeId : {QStringLiteral("T1"), QStringLiteral("T3")}) {
        QCOMPARE(book.details().value(tradeId).value(QStringLiteral("floatProfit")), QStringLiteral("10"));
        QCOMPARE(book.details().value(tradeId).value(QStringLiteral("positionProfit")), QStringLiteral("10"));
    }
    QCOMPARE(book.details().value(QStringLiteral("T2")).value(QStringLiteral("floatProfit")), QStringLiteral("0"));
    QCOMPARE(book.latestPrice(QStringLiteral("m2601")), 0.0);
    QCOMPARE(book.latestPrice(QStringLiteral("zz2601")), 3600.0);
}

// T2 has -2 lots and must leave no trace. From T1 and T3 the average open price is (2 * 3500 + 3 *
// 3510) / 5 = 3506 and the average position price (2 * 3500 + 3 * 3480) / 5 = 3488. Counting T2
// would make the total 3 lots instead of 5 and the margin 400 instead of 300.
void CoreTest::foldingSkipsDetailsWithoutLots()
{
    PositionSummaryBook book(InstrumentConfig::instance());
    Detail detail;
    detail.contract = QStringLiteral("rb2510");
    detail.tradeId = QStringLiteral("T1");
    detail.volume = 2;
    detail.openPrice = 3500;
    detail.settlementPrice = 3500;
    detail.margin = 100;
    PositionRecord first = detailRecord(detail);
    first.insert(QStringLiteral("HedgeFlag"), QStringLiteral("套保"));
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
    // One call after the three stores is enough, because the summary is folded again from the
    // details filed under the key.
    book.recomputeSummary(key);

    const PositionSummary summary = book.summary(key);
    QCOMPARE(summary.totalVolume, 5);
    QCOMPARE(summary.todayVolume, 2);
    // The yesterday flag alone decides the split: T1's 2 lots are today's, T3's 3 lots are older.
    QCOMPARE(summary.oldVolume, 3);
    QCOMPARE(summary.avgOpenPrice, 3506.0);
    QCOMPARE(summary.avgPositionPrice, 3488.0);
    QCOMPARE(summary.margin, 300.0);
    QCOMPARE(summary.hedgeFlag, QStringLiteral("投机")); // the last detail in key order
    QCOMPARE(book.netPosition(QStringLiteral("rb2510")), 5);
}

// Maps the record's direction code to the word used in the summary key. Code 2 is a buy, and an
// empty code counts as a sell.
void CoreTest::detailsOfAnyDirectionCodeCanBeRemoved_data()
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

void CoreTest::detailsOfAnyDirectionCodeCanBeRemoved()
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
    // The summary appears only now, with one detail in it. The second recompute further down finds
    // none left under the key and drops the summary instead of keeping one with 0 lots.
    book.recomputeSummary(key);
    QVERIFY(book.hasSummary(key));
    QVERIFY(book.removeDetail(QStringLiteral("rb2510"), word, QStringLiteral("T1")));
    book.recomputeSummary(key);
    QVERIFY(book.summaries().isEmpty());
}

// The margin rule may zero a summary's margin, but summedMargin() keeps the folded sum, and each
// run starts from that. Short 6000 against long 10000 is zeroed first; when the long side shrinks
// to 4000, the short side gets its 6000 back. Starting from the zeroed value, it could never
// return.
void CoreTest::oneSideRuleStartsFromTheFoldedMargins()
{
    PositionSummaryBook book(InstrumentConfig::instance());
    // Stores one detail, then recomputes and applies the rule in that order, and returns the keys
    // whose margin the rule changed. A TradeID used again replaces the earlier detail, which is
    // how L1 goes from 10000 to 4000.
    const auto put = [&](const QString& tradeId, const QString& contract, const QString& direction, double margin) {
        Detail detail;
        detail.tradeId = tradeId;
        detail.contract = contract;
        detail.direction = direction;
        detail.volume = 1;
        detail.yesterday = true;
        detail.margin = margin;
        const QString key = book.storeDetail(detailRecord(detail));
        book.recomputeSummary(key);
        return book.applyLargeSideMargin();
    };
    QCOMPARE(put(QStringLiteral("L1"), QStringLiteral("m2601"), QStringLiteral("0"), 10000), QStringList());
    // Only the short key is reported, since the larger long side keeps its 10000.
    QCOMPARE(put(QStringLiteral("S1"), QStringLiteral("m2601"), QStringLiteral("1"), 6000),
             QStringList({QStringLiteral("m2601_卖")}));
    QCOMPARE(book.totals().margin, 10000.0);
    QCOMPARE(book.summedMargin(QStringLiteral("m2601_卖")), 6000.0);
    // Long shrinks to 4,000: now the short side carries the margin.
    QCOMPARE(put(QStringLiteral("L1"), QStringLiteral("m2601"), QStringLiteral("0"), 4000),
             QStringList({QStringLiteral("m2601_买"), QStringLiteral("m2601_卖")}));
    QCOMPARE(book.summary(QStringLiteral("m2601_买")).margin, 0.0);
    QCOMPARE(book.summary(QStringLiteral("m2601_卖")).margin, 6000.0);
    QCOMPARE(book.totals().margin, 6000.0);
}

namespace {

// "T1=200": TradeID and floating profit of each changed detail.
QStringList changedProfits(const QVector<MarkedDetail>& changed)
{
    QStringList out;
    for (const MarkedDetail& marked : changed)
        out << marked.tradeId + QLatin1Char('=') + QString::number(marked.floatProfit);
    return out;
}

} // namespace

// The batch is a QVariantMap, a type QtTest columns can hold without registration; the test turns
// it into the map of doubles that applyPrices() takes.
void CoreTest::priceBatchesOfAnyShape_data()
{
    QTest::addColumn<QVariantMap>("batch");
    QTest::addColumn<QStringList>("changed");

    // Held before each case: rb2510 3510, m2601 3010, IF2509 3510.
    QTest::newRow("only the contract that moved") << QVariantMap{{"rb2510", 3520.0}} << QStringList{"T1=200", "T2=400"};
    // Only T3 is reported, with (3020 - 3000) * 1 * 10 = 200; a price equal to the one held is no
    // change.
    QTest::newRow("every contract, one of them moved")
        << QVariantMap{{"rb2510", 3510.0}, {"m2601", 3020.0}, {"IF2509", 3510.0}} << QStringList{"T3=200"};
    QTest::newRow("every contract, none moved")
        << QVariantMap{{"rb2510", 3510.0}, {"m2601", 3010.0}, {"IF2509", 3510.0}} << QStringList{};
    // IF2509 comes before rb2510 in the batch, but the result is ordered by TradeID. At the open
    // price the profits are 0, and the details are still listed because they changed.
    QTest::newRow("two contracts moved, in TradeID order")
        << QVariantMap{{"IF2509", 3500.0}, {"rb2510", 3500.0}} << QStringList{"T1=0", "T2=0", "T4=0"};
    QTest::newRow("a contract without details") << QVariantMap{{"sc2511", 500.0}} << QStringList{};
    QTest::newRow("prices of 0 or below change nothing")
        << QVariantMap{{"rb2510", 0.0}, {"m2601", -1.0}} << QStringList{};
}

// Brings the book to known prices, applies the row's batch, then checks both the reported changes
// and the prices left in the book.
void CoreTest::priceBatchesOfAnyShape()
{
    QFETCH(QVariantMap, batch);
    QFETCH(QStringList, changed);

    PositionDetailBook book(InstrumentConfig::instance());
    Detail detail;
    detail.openPrice = 3500;
    for (const auto& [tradeId, contract, lots] :
         {std::tuple{"T1", "rb2510", 1}, {"T2", "rb2510", 2}, {"T3", "m2601", 1}, {"T4", "IF2509", 1}}) {
        detail.tradeId = QString::fromLatin1(tradeId);
        detail.contract = QString::fromLatin1(contract);
        detail.volume = lots;
        // m2601 opens at 3000 and the others at 3500, so each contract is 10 above its open price
        // after the first batch. That makes T4 the largest at 10 * 1 * 300 = 3000.
        detail.openPrice = detail.contract == QLatin1String("m2601") ? 3000 : 3500;
        book.apply(detailRecord(detail));
    }
    QCOMPARE(changedProfits(book.applyPrices({{QStringLiteral("rb2510"), 3510.0},
                                              {QStringLiteral("m2601"), 3010.0},
                                              {QStringLiteral("IF2509"), 3510.0}})),
             (QStringList{"T1=100", "T2=200", "T3=100", "T4=3000"}));

    QMap<QString, double> prices;
    for (auto it = batch.constBegin(); it != batch.constEnd(); ++it)
        prices.insert(it.key(), it.value().toDouble());
    QCOMPARE(changedProfits(book.applyPrices(prices)), changed);

    // A partial batch is merged into the prices held: every contract keeps its
    // last positive price, and a new detail is marked from it.
    for (const QString& contract : {QStringLiteral("rb2510"), QStringLiteral("m2601"), QStringLiteral("IF2509")}) {
        // The expected price is the batch's if that is positive, else the one set by the first
        // batch. A contract absent from the batch reads as 0.0 and so falls into the second case.
        const double expected = prices.value(contract, 0.0) > 0.0    ? prices.value(contract)
                                : contract == QLatin1String("m2601") ? 3010.0
                                                                     : 3510.0;
        QCOMPARE(book.latestPrice(contract), expected);
    }
    detail.tradeId = QStringLiteral("T9");
    detail.contract = QStringLiteral("m2601");
    detail.volume = 1;
    detail.openPrice = 3000;
    // The multiplier of m2601 is 10: with 3010 held the new detail gets 100, and in the row that
    // moved it to 3020 it gets 200.
    QCOMPARE(book.apply(detailRecord(detail)).floatProfit, (book.latestPrice(QStringLiteral("m2601")) - 3000) * 10);
}

// Each row gives the TradeIDs held, the records of the next answer, and what completeAnswer() must
// remove and leave behind.
void CoreTest::completeAnswerReplacesTheBook_data()
{
    QTest::addColumn<QStringList>("book");   // TradeIDs stored before the answer
    QTest::addColumn<QStringList>("answer"); // "TradeID:lots" of the answer's records
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("answer repeats every detail")
        << QStringList{"T1", "T2"} << QStringList{"T1:1", "T2:1"} << QStringList{} << QStringList{"T1", "T2"};
    QTest::newRow("a detail missing from the answer")
        << QStringList{"T1", "T2", "T3"} << QStringList{"T1:1", "T3:1"} << QStringList{"T2"} << QStringList{"T1", "T3"};
    QTest::newRow("answer without details")
        << QStringList{"T1", "T2"} << QStringList{} << QStringList{"T1", "T2"} << QStringList{};
    QTest::newRow("answer brings a new detail")
        << QStringList{"T1"} << QStringList{"T1:1", "T5:2"} << QStringList{} << QStringList{"T1", "T5"};
    // T1 is not in the removed list, because apply() already takes out a detail with 0 lots before
    // the answer is completed.
    QTest::newRow("closed in the answer with 0 lots")
        << QStringList{"T1", "T2"} << QStringList{"T1:0", "T2:1"} << QStringList{} << QStringList{"T2"};
    // A record with -1 lots is not stored, but it still names T1, so T1 stays as it was. T2 is not
    // named and goes.
    QTest::newRow("an unusable record keeps its detail")
        << QStringList{"T1", "T2"} << QStringList{"T1:-1"} << QStringList{"T2"} << QStringList{"T1"};
    QTest::newRow("empty book, empty answer") << QStringList{} << QStringList{} << QStringList{} << QStringList{};
}

// The book remembers which TradeIDs were named since the last completeAnswer(). That call removes
// the details not named, returns them and begins a new round.
void CoreTest::completeAnswerReplacesTheBook()
{
    QFETCH(QStringList, book);
    QFETCH(QStringList, answer);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, left);

    PositionDetailBook details(InstrumentConfig::instance());
    Detail detail;
    detail.contract = QStringLiteral("rb2510");
    detail.openPrice = 3500;
    for (const QString& tradeId : book) {
        detail.tradeId = tradeId;
        detail.direction = tradeId == QLatin1String("T2") ? QStringLiteral("1") : QStringLiteral("0");
        details.apply(detailRecord(detail));
    }
    // Without this call the details just stored would count as named in the answer under test, and
    // none would be removed.
    details.completeAnswer(); // the book came from an earlier answer
    for (const QString& record : answer) {
        detail.tradeId = record.section(QLatin1Char(':'), 0, 0);
        detail.volume = record.section(QLatin1Char(':'), 1).toInt();
        details.apply(detailRecord(detail));
    }

    QStringList gone;
    for (const RemovedDetail& d : details.completeAnswer()) {
        gone << d.tradeId;
        QCOMPARE(d.contract, QStringLiteral("rb2510"));
        // A removed detail is reported with the direction word, not the record's code, and that
        // word is what PositionSummaryBook::removeDetail() expects.
        QCOMPARE(d.direction, d.tradeId == QLatin1String("T2") ? QStringLiteral("卖") : QStringLiteral("买"));
    }
    QCOMPARE(gone, removed);
    QCOMPARE(details.details().keys(), left);
    // tradeIdsOf() lists the details per contract and has to stay in step with details() through
    // each removal.
    QCOMPARE(details.tradeIdsOf(QStringLiteral("rb2510")), left);
    // The next answer starts afresh: one that names nothing empties the book.
    QCOMPARE(details.completeAnswer().size(), left.size());
    QVERIFY(details.details().isEmpty());
    QVERIFY(details.tradeIdsOf(QStringLiteral("rb2510")).isEmpty());
}

// Lots text is clamped to plus or minus 2147483647, the limit being the same on both sides. Text
// that is not a whole number gives 0, and a fraction is not rounded.
void CoreTest::lotsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("lots");
    QTest::newRow("plain") << "12" << qint64(12);
    QTest::newRow("largest int") << "2147483647" << qint64(2147483647);
    QTest::newRow("one above int's range is clamped, not 0") << "2147483648" << qint64(2147483647);
    QTest::newRow("beyond 64 bits is clamped") << "99999999999999999999" << qint64(2147483647);
    // The sign is kept, so that callers can tell an unusable negative count from 0, which closes a
    // detail.
    QTest::newRow("negative stays negative") << "-5" << qint64(-5);
    QTest::newRow("hugely negative") << "-99999999999999999999" << qint64(-2147483647);
    QTest::newRow("not a number") << "abc" << qint64(0);
    QTest::newRow("fraction") << "2.5" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void CoreTest::lotsText()
{
    QFETCH(QString, text);
    QFETCH(qint64, lots);
    QCOMPARE(lotsOf(text), lots);
}

// One detail holds at most 2147483647 lots, but a sum of details may exceed that. Two such longs
// make 4294967294; a 32-bit sum would wrap around to -2.
void CoreTest::lotsSumInSixtyFourBits()
{
    PositionDetailBook details(InstrumentConfig::instance());
    PositionSummaryBook summaries(InstrumentConfig::instance());
    QStringList notStored;
    const auto put = [&](const QString& tradeId, const QString& direction, const QString& lots) -> DetailUpdate {
        Detail detail;
        detail.tradeId = tradeId;
        detail.contract = QStringLiteral("rb2510");
        detail.direction = direction;
        detail.openPrice = 3500;
        detail.settlementPrice = 3500;
        PositionRecord record = detailRecord(detail);
        // Written as text over the record, because Detail::volume is an int and cannot hold
        // 2147483648.
        record.insert(QStringLiteral("Volume"), lots);
        const DetailUpdate update = details.apply(record);
        // Failures are collected and checked at the end: QVERIFY leaves a function with a plain
        // return, which does not fit a lambda that returns a value.
        if (update.kind != DetailUpdate::Kind::Stored)
            notStored << tradeId;
        // The summary book gets the stored record, with the lots already clamped, and not the raw
        // one.
        summaries.recomputeSummary(summaries.storeDetail(update.stored));
        return update;
    };
    QCOMPARE(put(QStringLiteral("L1"), QStringLiteral("0"), QStringLiteral("2147483647")).volume, qint64(2147483647));
    // Beyond int's range: kept, at the most lots one detail can hold.
    QCOMPARE(put(QStringLiteral("L2"), QStringLiteral("0"), QStringLiteral("2147483648"))
                 .stored.value(QStringLiteral("Volume")),
             QStringLiteral("2147483647"));
    put(QStringLiteral("S1"), QStringLiteral("1"), QStringLiteral("2147483647"));

    const PositionSummary longSide = summaries.summary(QStringLiteral("rb2510_买"));
    QCOMPARE(longSide.totalVolume, qint64(4294967294));
    QCOMPARE(longSide.todayVolume, qint64(4294967294));
    QCOMPARE(longSide.avgOpenPrice, 3500.0);
    QCOMPARE(summaries.summary(QStringLiteral("rb2510_卖")).totalVolume, qint64(2147483647));
    // Long minus short: 4294967294 - 2147483647 = 2147483647.
    QCOMPARE(summaries.netPosition(QStringLiteral("rb2510")), qint64(2147483647));
    put(QStringLiteral("S2"), QStringLiteral("1"), QStringLiteral("2147483647"));
    put(QStringLiteral("S3"), QStringLiteral("1"), QStringLiteral("2147483647"));
    // Three shorts make 6442450941 lots, so the net is 4294967294 - 6442450941 = -2147483647.
    QCOMPARE(summaries.netPosition(QStringLiteral("rb2510")), qint64(-2147483647));
    QCOMPARE(lotsForTicket(longSide.totalVolume), 2147483647);
    // For a ticket the lots are clamped to the full int range, one lower at the bottom than
    // lotsOf() goes. The limit is written as a subtraction because 2147483648 does not fit an int
    // literal.
    QCOMPARE(lotsForTicket(-longSide.totalVolume), int(-2147483647 - 1));
    QVERIFY2(notStored.isEmpty(), qPrintable(notStored.join(QLatin1Char(' '))));
}

// The sides are compared over all contracts of the product, so the longs in rb2510 and rb2601 are
// added up against the short in rb2510. On a tie the long side keeps its margin.
void CoreTest::oneSideTieKeepsTheLongSide_data()
{
    QTest::addColumn<QVariantList>("longMargins"); // one summary each: rb2510, rb2601
    QTest::addColumn<double>("shortMargin");       // rb2510
    QTest::addColumn<bool>("shortZeroed");

    QTest::newRow("equal margins: the short side goes") << QVariantList{10000.0} << 10000.0 << true;
    // An exact comparison would see 5600.3 as larger than the binary sum and zero the long side,
    // so the rule has to treat such a difference as a tie.
    QTest::newRow("equal money summed in another order")
        << QVariantList{1500.1, 4100.2} << 5600.3 << true; // 1500.1 + 4100.2 is 5600.299999... in binary
    // 1500.1 + 4100.19 = 5600.29, one cent below the short side. The tolerance for ties must be
    // smaller than that cent.
    QTest::newRow("short larger by a cent") << QVariantList{1500.1, 4100.19} << 5600.3 << false;
    QTest::newRow("long larger") << QVariantList{6000.0} << 5999.99 << true;
}

void CoreTest::oneSideTieKeepsTheLongSide()
{
    QFETCH(QVariantList, longMargins);
    QFETCH(double, shortMargin);
    QFETCH(bool, shortZeroed);

    PositionSummaryBook book(InstrumentConfig::instance());
    const auto put = [&](const QString& tradeId, const QString& contract, const QString& direction, double margin) {
        Detail detail;
        detail.tradeId = tradeId;
        detail.contract = contract;
        detail.direction = direction;
        detail.margin = margin;
        PositionRecord record = detailRecord(detail);
        // Writes the margin with two fixed decimals, so the text the book reads carries the cents
        // that decide these rows.
        record.insert(QStringLiteral("margin"), QString::number(margin, 'f', 2));
        book.recomputeSummary(book.storeDetail(record));
    };
    const QStringList longContracts{QStringLiteral("rb2510"), QStringLiteral("rb2601")};
    double longSum = 0.0;
    for (int i = 0; i < longMargins.size(); ++i) {
        // The contract is picked by position, so a row can have at most two long margins; L%1
        // gives each its own TradeID.
        put(QStringLiteral("L%1").arg(i), longContracts.at(i), QStringLiteral("0"), longMargins.at(i).toDouble());
        longSum += longMargins.at(i).toDouble();
    }
    put(QStringLiteral("S1"), QStringLiteral("rb2510"), QStringLiteral("1"), shortMargin);
    book.applyLargeSideMargin();

    QCOMPARE(book.summary(QStringLiteral("rb2510_卖")).margin, shortZeroed ? 0.0 : shortMargin);
    // first() is rb2510's own margin. When the short side wins, the long summary is zeroed even
    // though it alone holds only part of the long sum.
    QCOMPARE(book.summary(QStringLiteral("rb2510_买")).margin, shortZeroed ? longMargins.first().toDouble() : 0.0);
    // The total is the winning side's sum. It is compared with a tolerance because the book may
    // add the margins in another order than longSum.
    QVERIFY(qAbs(book.totals().margin - (shortZeroed ? longSum : shortMargin)) < 1e-6);
}

// SHFE and INE keep today's and older lots apart: a plain close takes the older ones and a
// close-today takes today's. On the other exchanges a plain close takes both and close-today is
// not offered.
void CoreTest::closesFollowExchangeAndLots_data()
{
    QTest::addColumn<QString>("exchange");
    QTest::addColumn<int>("today");
    QTest::addColumn<int>("old");
    QTest::addColumn<bool>("closeToday");
    QTest::addColumn<bool>("close");
    QTest::addColumn<int>("closeLots");
    QTest::addColumn<int>("closeTodayLots");
    QTest::newRow("SHFE, today's lots only") << "SHFE" << 2 << 0 << true << false << 0 << 2;
    // With 2 lots of today and 3 older ones, the plain close gets 3 and the close-today 2.
    QTest::newRow("SHFE, both: a plain close takes the older") << "SHFE" << 2 << 3 << true << true << 3 << 2;
    QTest::newRow("SHFE, older lots only") << "SHFE" << 0 << 3 << false << true << 3 << 0;
    QTest::newRow("INE, today's lots only") << "INE" << 1 << 0 << true << false << 0 << 1;
    QTest::newRow("SHFE, no lots") << "SHFE" << 0 << 0 << false << false << 0 << 0;
    // The same lots on DCE: 2 + 3 = 5 for the plain close and nothing for close-today.
    QTest::newRow("DCE, both: a plain close takes all") << "DCE" << 2 << 3 << false << true << 5 << 0;
    QTest::newRow("CZCE, today's lots") << "CZCE" << 4 << 0 << false << true << 4 << 0;
    QTest::newRow("CFFEX, older lots") << "CFFEX" << 0 << 4 << false << true << 4 << 0;
    QTest::newRow("GFEX, both") << "GFEX" << 1 << 1 << false << true << 2 << 0;
    // The exchange is matched with its case, so "shfe" follows the rule of the other exchanges.
    QTest::newRow("exchange spelled otherwise: no close today") << "shfe" << 2 << 0 << false << true << 2 << 0;
    QTest::newRow("unknown contract, no lots") << "" << 0 << 0 << false << false << 0 << 0;
}

// A close is allowed just where it has lots to take, so the flags and the lot counts of a row must
// agree.
void CoreTest::closesFollowExchangeAndLots()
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
    // The second argument selects the kind of close: 1 is the plain close, 2 is close-today, and 0
    // is neither and gives no lots whatever is held.
    QCOMPARE(ClosePreset::closableVolume(exchange, 1, today, old), closeLots);
    QCOMPARE(ClosePreset::closableVolume(exchange, 2, today, old), closeTodayLots);
    QCOMPARE(ClosePreset::closableVolume(exchange, 0, today, old), 0);
}

QTEST_MAIN(CoreTest)
#include "tst_core.moc"
