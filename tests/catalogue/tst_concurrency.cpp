// Readers on two threads look the catalogue up while a third reloads it and
// resets the session counters. The two contract lists differ in every figure,
// so a reader that saw half of a rebuild would see a mix of them.
// Run it under ThreadSanitizer too: configure with -DKORVEL_TSAN=ON.
#include "CatalogueTestSupport.h"

#include "catalogue/DisplayNames.h"
#include "catalogue/InstrumentConfig.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// The one catalogue that the readers, the reloader and the main thread all share.
InstrumentConfig* cfg()
{
    return InstrumentConfig::instance();
}

// Version 1 and version 2 of the list: the shared product "sh" in both, "oa"
// only in version 1, "nb" only in version 2.
struct Version {
    // Equal to multiplier in both versions, which is how checkSnapshot() tells from a multiplier
    // which version it is looking at.
    int number;
    QString marker;   // first character of every name
    QString exchange; // of the shared contracts
    QString only;     // product listed only in this version
    int multiplier;
    // 0.5 and 0.25 are exact in binary, so the checks can compare with != after the trip through
    // text. They also need different numbers of decimals, 1 and 2.
    double tick;
};
const Version kV1{1, QStringLiteral("甲"), QStringLiteral("SHFE"), QStringLiteral("oa"), 1, 0.5};
const Version kV2{2, QStringLiteral("乙"), QStringLiteral("DCE"), QStringLiteral("nb"), 2, 0.25};
// Works on its own copy. The expected category names are sorted here because they are compared as
// whole lists, where order counts.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Any number but 1 gives version 2, so a number read from the catalogue must be checked before it
// is passed in.
const Version& versionOf(int n)
{
    return n == 1 ? kV1 : kV2;
}

// For "oa" and 5 this gives oa2605, oa2604 and so on down to oa2601.
QStringList contractsOfProduct(const QString& product, int count)
{
    QStringList list;
    for (int i = count; i >= 1; --i) // descending, so file order differs from key order
        list << QStringLiteral("%1%2").arg(product).arg(2600 + i);
    return list;
}
// sh2620 down to sh2601, in file order; first() is therefore sh2620.
const QStringList kShared = contractsOfProduct(QStringLiteral("sh"), 20);
QString sharedCategory(const Version& v)
{
    return v.marker + QStringLiteral("共用");
}
QString onlyCategory(const Version& v)
{
    return v.marker + QStringLiteral("独有");
}

// Builds 27 rows: a 9999 row and 20 contracts for the shared product, then a 9999 row and 5
// contracts for the version's own. The name of a 9999 row is the category name plus 主连, and
// checkSnapshot() expects the category without that ending and no 9999 entry among the contracts.
QStringList rowsOf(const Version& v)
{
    const QString mult = QString::number(v.multiplier);
    const QString tick = QString::number(v.tick);
    QStringList rows;
    rows << csvRow(QStringLiteral("sh9999"), v.exchange, sharedCategory(v) + QStringLiteral("主连"),
                   QStringLiteral("sh"), mult, tick);
    for (const QString& k : kShared)
        rows << csvRow(k, v.exchange, v.marker + k, QStringLiteral("sh"), mult, tick);
    // The version's own product is on SHFE in both versions; only the shared one changes exchange.
    rows << csvRow(v.only + QStringLiteral("9999"), QStringLiteral("SHFE"), onlyCategory(v) + QStringLiteral("主连"),
                   v.only, mult, tick);
    for (const QString& k : contractsOfProduct(v.only, 5))
        rows << csvRow(k, QStringLiteral("SHFE"), v.marker + k, v.only, mult, tick);
    return rows;
}

// Empty when the snapshot is wholly one version, else what is wrong.
QString checkSnapshot(const CatalogueTables& t, int* versionSeen)
{
    // One multiplier decides the version, and everything after is measured against it. A missing
    // contract gives 0, which the next line turns into a failure.
    const int n = t.m_contractMultipliers.value(kShared.first());
    if (n != 1 && n != 2)
        return QStringLiteral("multiplier %1 of %2").arg(n).arg(kShared.first());
    *versionSeen = n;
    const Version& v = versionOf(n);
    // 3 - n swaps 1 and 2.
    const Version& other = versionOf(3 - n);
    const QStringList only = contractsOfProduct(v.only, 5);
    QStringList expected = kShared + only;
    // The tables return their keys in ascending order while the lists here run downward, so the
    // expected keys are sorted before comparing. "only" stays unsorted for the category check.
    expected.sort();
    if (t.m_contractMultipliers.keys() != expected || t.m_contractTicks.keys() != expected ||
        t.m_contractNames.keys() != expected || t.m_contractCategories.keys() != expected)
        return QStringLiteral("contract set of version %1 mixed").arg(n);
    for (const QString& k : expected) {
        const bool shared = kShared.contains(k);
        if (t.m_contractMultipliers.value(k) != v.multiplier || t.m_contractTicks.value(k) != v.tick ||
            t.m_contractNames.value(k) != v.marker + k ||
            t.m_contractCategories.value(k) != (shared ? sharedCategory(v) : onlyCategory(v)) ||
            t.m_contractExchanges.value(k) != (shared ? v.exchange : QStringLiteral("SHFE")))
            return QStringLiteral("contract %1 does not match version %2").arg(k).arg(n);
    }
    // Contracts within a category keep the order of the file, so they are compared with the
    // descending lists. The other version's own product must be gone from the multipliers.
    if (t.m_categoryProducts.keys() != sorted({sharedCategory(v), onlyCategory(v)}) ||
        t.m_categoryContracts.value(sharedCategory(v)) != kShared ||
        t.m_categoryContracts.value(onlyCategory(v)) != only ||
        t.m_productMultipliers.value(QStringLiteral("sh")) != v.multiplier ||
        t.m_productTicks.value(v.only) != v.tick || t.m_productMultipliers.contains(other.only))
        return QStringLiteral("categories or products of version %1 mixed").arg(n);
    // contracts of the first version keep their exchange and product after it is replaced
    if (t.m_contractExchanges.value(QStringLiteral("oa2603")) != QStringLiteral("SHFE") ||
        t.m_contractProducts.value(QStringLiteral("oa2603")) != QStringLiteral("oa"))
        return QStringLiteral("dropped contract lost its exchange or product");
    return QString();
}

// Lookups one call at a time: each must answer from one version.
QString checkSingleLookups()
{
    // A reload may land between any two calls here, so no answer is compared with an earlier one:
    // each has to fit version 1 or version 2 by itself.
    const QStringList cats = cfg()->categories();
    const QStringList cats1 = sorted({sharedCategory(kV1), onlyCategory(kV1)});
    const QStringList cats2 = sorted({sharedCategory(kV2), onlyCategory(kV2)});
    if (cats != cats1 && cats != cats2)
        return QStringLiteral("categories() %1").arg(cats.join(QLatin1Char(' ')));
    // Asks for version 1's category: the full list in file order while that version is loaded,
    // empty under version 2. A shorter list would be half a rebuild.
    const QStringList list = cfg()->contractsOf(sharedCategory(kV1));
    if (!list.isEmpty() && list != kShared)
        return QStringLiteral("contractsOf() gave %1 contracts").arg(list.size());
    const QString name = cfg()->displayName(QStringLiteral("sh2605"));
    if (name != QStringLiteral("甲sh2605") && name != QStringLiteral("乙sh2605"))
        return QStringLiteral("displayName() %1").arg(name);
    const auto mult = cfg()->contractMultiplier(QStringLiteral("sh2610"));
    if (!mult || (*mult != 1 && *mult != 2))
        return QStringLiteral("contractMultiplier() missing or wrong");
    const auto tick = cfg()->contractTick(QStringLiteral("sh2611"));
    if (!tick || (*tick != 0.5 && *tick != 0.25))
        return QStringLiteral("contractTick() missing or wrong");
    // Follows from the tick: 0.5 needs 1 decimal, 0.25 needs 2.
    const int decimals = cfg()->priceDecimals(QStringLiteral("sh2601"));
    if (decimals != 1 && decimals != 2)
        return QStringLiteral("priceDecimals() %1").arg(decimals);
    const QString exchange = exchangeDisplayName(QStringLiteral("sh2601"));
    if (exchange != QStringLiteral("上期所") && exchange != QStringLiteral("大商所"))
        return QStringLiteral("exchangeDisplayName() %1").arg(exchange);
    // oa2603 is listed in version 1 only, yet its exchange and product must be known under version
    // 2 as well.
    if (cfg()->exchangeOf(QStringLiteral("oa2603")) != QStringLiteral("SHFE") ||
        cfg()->productOf(QStringLiteral("oa2603")) != QStringLiteral("oa"))
        return QStringLiteral("dropped contract lost its exchange or product");
    // The category, unlike the exchange and product, goes away with the version, so empty is also
    // a right answer.
    const QString category = cfg()->categoryOf(QStringLiteral("oa2601"));
    if (!category.isEmpty() && category != onlyCategory(kV1))
        return QStringLiteral("categoryOf() %1").arg(category);
    return QString();
}

// Carries failures from the worker threads to the main one. QCOMPARE and QVERIFY return from the
// function they stand in, so the threads note a text here and the test compares report() once they
// have ended.
class Failures {
public:
    void add(const QString& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Keeps the first text and counts the rest, so thousands of repeats still give a short
        // report.
        if (m_first.isEmpty())
            m_first = what;
        ++m_count;
    }
    // Empty when nothing failed, which is what the test compares with; otherwise for example "3
    // failures, first: ...".
    QString report() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count == 0 ? QString() : QStringLiteral("%1 failures, first: %2").arg(m_count).arg(m_first);
    }

private:
    // Mutable because report() is const but has to take the lock too.
    mutable std::mutex m_mutex;
    QString m_first;
    int m_count = 0;
};

} // namespace

// Both hooks reset the shared catalogue, so neither counters nor contracts pass from one test into
// the next, even after a failure.
class ConcurrencyTest : public QObject {
    Q_OBJECT
private slots:
    void init() { cfg()->resetForTesting(); }
    void cleanup() { cfg()->resetForTesting(); }

    void readersNeverSeeAMix()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file1 = dir.filePath(QStringLiteral("v1.csv"));
        const QString file2 = dir.filePath(QStringLiteral("v2.csv"));
        QVERIFY(writeCsv(file1, rowsOf(kV1)));
        QVERIFY(writeCsv(file2, rowsOf(kV2)));

        // Declared ahead of the threads, so it is still in place while they log and puts the
        // previous handler back at the end of the test.
        MessageCapture quiet; // the load summaries
        // Version 1 must be loaded before the readers start: they would otherwise meet an empty
        // catalogue, and the checks on the dropped oa2603 would have nothing to find.
        QVERIFY(cfg()->loadFromCsv(file1));
        int first = 0;
        QCOMPARE(checkSnapshot(*cfg()->tables(), &first), QString());
        QCOMPARE(first, 1);

        constexpr int kReloads = 300;
        constexpr int kOrderIds = 50;
        std::atomic<bool> done{false};
        std::atomic<int> readerRounds[2] = {{0}, {0}};
        std::atomic<int> versionsSeen{0}; // bit 1: version 1, bit 2: version 2
        Failures failures;

        // Captures the locals by reference, which holds because both readers are joined before the
        // test returns. The index picks the role: 1 also writes to the session state, 0 only
        // reads.
        const auto reader = [&](int index) {
            int round = 0;
            // Runs until the reloads are over and at least 50 rounds are done, so a reader that
            // starts late still does its share.
            while (!done.load() || round < 50) {
                int seen = 0;
                // One tables() result serves the whole check, so its tables must agree with each
                // other even when a reload lands midway.
                const QString snapshot = checkSnapshot(*cfg()->tables(), &seen);
                if (!snapshot.isEmpty())
                    failures.add(snapshot);
                else
                    versionsSeen.fetch_or(seen);
                const QString single = checkSingleLookups();
                if (!single.isEmpty())
                    failures.add(single);

                if (index == 1) {
                    // the callback dispatch's side: counters, rate caches, ticks, snapshot reads
                    const QString id = QString::number(round % kOrderIds);
                    // The ids repeat from "0" to "49". Status 5 comes in rounds 0, 7, 14 and so
                    // on, status 3 in the others.
                    cfg()->countOrderCallback(id, round % 7 == 0 ? QStringLiteral("5") : QStringLiteral("3"));
                    // The reloader may set the count back at any moment, so only the upper limit
                    // can be checked: 50 ids can never make more than 50 orders.
                    if (cfg()->orderCount() > kOrderIds)
                        failures.add(QStringLiteral("order count %1 above the ids used").arg(cfg()->orderCount()));
                    cfg()->addMarginRate(kShared.at(round % kShared.size()), MarginRate{0.1, 0, 0.1, 0});
                    cfg()->setCommissionRate(kShared.at(round % kShared.size()), CommissionRate{});
                    (void)cfg()->marginRate(kShared.first());
                    // Even rounds store a tick as a map, odd rounds a quote object, both for the
                    // contract that reader 0 looks up.
                    if (round % 2 == 0) {
                        cfg()->storeTick({{QStringLiteral("contract"), QStringLiteral("sh2601")},
                                          {QStringLiteral("lastPrice"), QString::number(round)}});
                    } else {
                        // A new object for each store: reader 0 may still be reading the one
                        // stored before, so that one must not be changed.
                        auto quote = std::make_shared<MarketQuote>();
                        quote->contract = QStringLiteral("sh2601");
                        quote->lastPrice = round;
                        cfg()->storeQuote(quote);
                    }
                    (void)cfg()->positionSnapshot();
                } else {
                    (void)cfg()->latestTick(QStringLiteral("sh2601"));
                    // Null until the first quote is stored. The local pointer holds the quote
                    // while its text is made, even if a newer one replaces it.
                    if (const MarketQuotePtr quote = cfg()->latestQuote(QStringLiteral("sh2601")))
                        (void)quote->text(MarketQuote::LastPrice);
                    (void)cfg()->commissionRate(kShared.first());
                    (void)cfg()->isOrderCounted(QStringLiteral("1"));
                    (void)cfg()->cancelCount();
                }
                ++round;
                readerRounds[index].store(round);
            }
        };

        std::thread readers[2] = {std::thread(reader, 0), std::thread(reader, 1)};
        std::thread reloader([&] {
            // Starting from version 1, even i loads version 2 and odd i version 1, so every reload
            // changes the contents. The last, i = 299, leaves version 1.
            for (int i = 0; i < kReloads; ++i) {
                if (!cfg()->loadFromCsv(i % 2 == 0 ? file2 : file1))
                    failures.add(QStringLiteral("reload %1 failed").arg(i));
                // Clears the counters while reader 1 is counting and reader 0 is asking.
                cfg()->resetSessionCounters();
                cfg()->setPositionSnapshot({{QStringLiteral("sh2601_买"), PositionSummary{}}});
            }
            // Set after the last reload; without it the readers would loop for ever and the joins
            // below would not return.
            done.store(true);
        });
        // All three threads are joined before the first check: a failing QCOMPARE returns at once,
        // and destroying a std::thread that is still joinable ends the program.
        reloader.join();
        readers[0].join();
        readers[1].join();

        QCOMPARE(failures.report(), QString());
        QVERIFY(readerRounds[0].load() >= 50 && readerRounds[1].load() >= 50);
        // 3 is 1 | 2: the readers met both versions. With one alone, the reloads would not have
        // been put to the test.
        QCOMPARE(versionsSeen.load(), 3);

        // Quiet again: the counters and the catalogue answer exactly.
        cfg()->resetSessionCounters();
        // Order "a" is reported twice but counts once; "b", first seen with status 5, adds to the
        // cancels and not to the orders. That makes 1 and 1.
        cfg()->countOrderCallback(QStringLiteral("a"), QStringLiteral("3"));
        cfg()->countOrderCallback(QStringLiteral("a"), QStringLiteral("1"));
        cfg()->countOrderCallback(QStringLiteral("b"), QStringLiteral("5"));
        QCOMPARE(cfg()->orderCount(), 1);
        QCOMPARE(cfg()->cancelCount(), 1);
        int last = 0;
        QCOMPARE(checkSnapshot(*cfg()->tables(), &last), QString());
        QCOMPARE(last, 1); // the last reload (odd index) was version 1
        // The mirror of the oa2603 check: nb2601 was dropped by the last reload, keeps its
        // exchange and product, and has no category any more.
        QCOMPARE(cfg()->exchangeOf(QStringLiteral("nb2601")), QStringLiteral("SHFE"));
        QCOMPARE(cfg()->productOf(QStringLiteral("nb2601")), QStringLiteral("nb"));
        QCOMPARE(cfg()->categoryOf(QStringLiteral("nb2601")), QString());
    }
};

QTEST_GUILESS_MAIN(ConcurrencyTest)
#include "tst_concurrency.moc"
