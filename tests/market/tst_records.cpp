// Decoding of the tick record into the market-data record, and the board's
// colour rules: no thread, no library, no window.

#include "TestCatalogue.h"
#include "TestTicks.h"

#include "catalogue/InstrumentConfig.h"
#include "market/MarketRecordBuilder.h"
#include "market/QuoteColumns.h"

#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

// Feeds hand-made ticks through MarketRecordBuilder::build and compares the resulting texts, then
// checks the tones QuoteColumns gives to those texts and to the numbers behind them. QtTest calls
// initTestCase first, then the test slots, running a slot once per row of its _data partner. Row
// values travel as QVariant, so the tick and tone types have to be declared as metatypes. The
// contract catalogue is a process-wide singleton loaded before the first test, and the names and
// decimals in the rows rest on it. Tests that build records bring their own volume cache, so no
// tick influences another test.
Q_DECLARE_METATYPE(MarketTick)
Q_DECLARE_METATYPE(PriceTone)

using Record = QMap<QString, QString>;

namespace {
// Unknown to the catalogue: two decimals.
MarketTick plainTick(double last, double preSettle, double preClose)
{
    MarketTick tick = TestTicks::make("xx2510", last);
    // Two references are needed because the change is last minus preSettle, while the percentage
    // divides that same change by preClose. With 3500, 3480 and 3490 the change is 20 and the
    // percentage 20 / 3490 = 0.57.
    tick.preSettlementPrice = preSettle;
    tick.preClosePrice = preClose;
    return tick;
}

// Only the keys a row names are compared, each one with its value.
QString mismatches(const Record& actual, const Record& expected)
{
    QStringList out;
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        // A key missing from the record reads as an empty string here, so it is reported as a
        // mismatch whenever the row expects some text.
        if (actual.value(it.key()) != it.value())
            out << QStringLiteral("%1: got \"%2\", want \"%3\"").arg(it.key(), actual.value(it.key()), it.value());
    }
    // An empty result means that everything matched; otherwise all differing keys appear in one
    // message instead of only the first.
    return out.join(QStringLiteral("; "));
}
} // namespace

class RecordsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void recordValues_data();
    void recordValues();
    void everyKeyIsPresent();
    void droppedTicks_data();
    void droppedTicks();
    void nowVolumeFollowsTheCache();
    void textFields();
    void changeColour_data();
    void changeColour();
    void percentColour_data();
    void percentColour();
    void rowTonesAgreeWithCellTones_data();
    void rowTonesAgreeWithCellTones();
    void quoteTonesAreThoseOfItsTexts_data();
    void quoteTonesAreThoseOfItsTexts();
    void quoteTonesAreThoseOfItsTextsNearEveryRounding();

private:
    // Folder handed to TestCatalogue::load. It lives as long as the test object, and QTemporaryDir
    // deletes it at destruction.
    QTemporaryDir m_dir;
};

// A failure here makes QtTest skip the test slots, so a catalogue that did not load shows up once
// and not as a wrong name or decimal count in many rows.
void RecordsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    InstrumentConfig::instance()->resetForTesting();
    QVERIFY2(TestCatalogue::load(m_dir.path(), marketContracts()), "contract list did not load");
}

void RecordsTest::cleanupTestCase()
{
    InstrumentConfig::instance()->resetForTesting();
}

void RecordsTest::recordValues_data()
{
    QTest::addColumn<MarketTick>("tick");
    // A QMap of two known types is a metatype without a declaration of its own, unlike the tick.
    QTest::addColumn<Record>("expected");

    QTest::newRow("change against pre-settlement, percent against pre-close") << plainTick(3500, 3480, 3490)
                                                                              << Record{{"lastPrice", "3500.00"},
                                                                                        {"change", "20.00"},
                                                                                        {"changePercent", "+0.57%"},
                                                                                        {"preSettle", "3480.00"},
                                                                                        {"preClose", "3490.00"}};
    // The change is 3470 - 3480 = -10, and -10 / 3490 gives -0.29%. Taking the percentage from the
    // pre-close difference of -20 would give -0.57%, so this row pins the numerator as well as the
    // sign.
    QTest::newRow("falling price has no plus sign")
        << plainTick(3470, 3480, 3490) << Record{{"change", "-10.00"}, {"changePercent", "-0.29%"}};
    // The two zeros are written differently: the change carries no sign, the percentage has a
    // plus. percentTone relies on that plus.
    QTest::newRow("unchanged price shows +0.00%")
        << plainTick(3480, 3480, 3480) << Record{{"change", "0.00"}, {"changePercent", "+0.00%"}};
    // With no divisor the text is a bare 0%, without sign or decimals, which keeps it distinct
    // from the +0.00% of an unchanged price.
    QTest::newRow("pre-close 0 gives 0%")
        << plainTick(3500, 3480, 0) << Record{{"change", "20.00"}, {"changePercent", "0%"}, {"preClose", "0.00"}};

    MarketTick fell = plainTick(3500, 3500, 3500);
    fell.openInterest = 1000;
    fell.preOpenInterest = 1200;
    QTest::newRow("open interest fell") << fell << Record{{"openInterestChange", "-200"}, {"openInterest", "1,000"}};
    // Copied from the row above, so preOpenInterest stays 1200 and the difference becomes 1200 -
    // 1200 = 0, which is written with a plus.
    MarketTick same = fell;
    same.openInterest = 1200;
    QTest::newRow("open interest unchanged") << same << Record{{"openInterestChange", "+0"}, {"openInterest", "1,200"}};

    MarketTick early = plainTick(3500, 3500, 3500);
    // Without the padding, 5 ms would read as .5 and look like half a second.
    early.updateMillisec = 5;
    QTest::newRow("milliseconds padded to three digits") << early << Record{{"tradeTime", "09:30:01.005"}};
    MarketTick late = early;
    late.updateMillisec = 500;
    TestTicks::setText(late.updateTime, sizeof late.updateTime, "14:59:59");
    QTest::newRow("milliseconds of three digits") << late << Record{{"tradeTime", "14:59:59.500"}};

    MarketTick unknown = plainTick(3500.5, 3500, 3500);
    QTest::newRow("unknown contract: two decimals, code as name")
        << unknown << Record{{"lastPrice", "3500.50"}, {"contractName", "xx2510"}, {"contract", "xx2510"}};

    MarketTick rb = TestTicks::make("rb2510", 3500);
    rb.preSettlementPrice = 3480;
    // At a price step of 1 the text has no decimals, so 3758.4 must come out rounded as 3758.
    rb.upperLimitPrice = 3758.4;
    QTest::newRow("tick 1: no decimals, catalogue name")
        << rb
        << Record{{"lastPrice", "3500"}, {"change", "20"}, {"upperLimit", "3758"}, {"contractName", "螺纹钢2510"}};
    QTest::newRow("tick 0.02: two decimals")
        << TestTicks::make("au2512", 780.06) << Record{{"lastPrice", "780.06"}, {"contractName", "黄金2512"}};
    QTest::newRow("tick 0.2: one decimal") << TestTicks::make("IF2509", 3912.4) << Record{{"lastPrice", "3912.4"}};
    QTest::newRow("tick 0.005: three decimals")
        << TestTicks::make("T2512", 108.125) << Record{{"lastPrice", "108.125"}};

    // The limit counts characters of the finished text. 123456789.00 has 12 and turns lastPrice
    // into 0, while upperLimit and bidPrice2 keep it; 12345678.90 has 11 and stays in openPrice.
    MarketTick huge = plainTick(123456789.0, 3500, 3500);
    huge.upperLimitPrice = 123456789.0;
    huge.levels[1].bidPrice = 123456789.0;
    huge.openPrice = 12345678.9;
    QTest::newRow("12-character price becomes 0 in P keys, not in F keys") << huge
                                                                           << Record{{"lastPrice", "0"},
                                                                                     {"upperLimit", "123456789.00"},
                                                                                     {"bidPrice2", "123456789.00"},
                                                                                     {"openPrice", "12345678.90"}};
    // The mark is the largest double. It gives a bare 0, whereas a real zero at two decimals reads
    // 0.00, as preClose does in an earlier row.
    MarketTick missing = plainTick(3500, 3500, 3500);
    missing.highestPrice = DBL_MAX;
    missing.levels[0].askPrice = DBL_MAX;
    QTest::newRow("library's missing-price mark shows as 0")
        << missing << Record{{"highPrice", "0"}, {"askPrice", "0"}, {"lastPrice", "3500.00"}};

    MarketTick busy = plainTick(3500, 3500, 3500);
    busy.volume = 1234567;
    // Turnover is rounded, so 98765432.6 reads 98,765,433. The depth volumes in the next row are
    // cut off instead.
    busy.turnover = 98765432.6;
    busy.openInterest = 154321;
    QTest::newRow("volume, turnover and open interest in digit groups")
        << busy << Record{{"volume", "1,234,567"}, {"turnover", "98,765,433"}, {"openInterest", "154,321"}};

    // Levels count from 0 but keys from 1, and the first level has no number in its key: levels[2]
    // feeds bidPrice3 and levels[4] feeds bidVolume5. The volumes 12.9 and 3.99 become 12 and 3,
    // where rounding would give 13 and 4.
    MarketTick depth = plainTick(3500, 3500, 3500);
    depth.levels[0] = {3499, 12.9, 3501, 7};
    depth.levels[2] = {3497, 40, 3503, 41};
    depth.levels[4] = {3495, 3.99, 3505, 50};
    QTest::newRow("depth: level 1 in P, others in F, volumes truncated")
        << depth
        << Record{{"bidPrice", "3499.00"},  {"bidVolume", "12"},  {"askPrice", "3501.00"}, {"askVolume", "7"},
                  {"bidPrice3", "3497.00"}, {"askVolume3", "41"}, {"bidVolume5", "3"},     {"askPrice5", "3505.00"}};
}

void RecordsTest::recordValues()
{
    QFETCH(MarketTick, tick);
    QFETCH(Record, expected);
    // A new cache for each row makes every tick the first of its contract, whatever order the rows
    // run in.
    MarketRecordBuilder::VolumeCache cache;
    const auto record = MarketRecordBuilder::build(tick, cache, *InstrumentConfig::instance());
    // QVERIFY returns from the slot on failure, so the dereference below is not reached with an
    // empty optional.
    QVERIFY(record.has_value());
    const QString diff = mismatches(*record, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void RecordsTest::everyKeyIsPresent()
{
    QStringList expected = {"contract",  "contractName", "lastPrice",          "change",     "changePercent",
                            "bidPrice",  "askPrice",     "bidVolume",          "askVolume",  "volume",
                            "nowVolume", "openInterest", "openInterestChange", "upperLimit", "lowerLimit",
                            "openPrice", "preClose",     "preSettle",          "highPrice",  "lowPrice",
                            "turnover",  "exchange",     "tradeTime"};
    // The first level is already in the list above under keys without a number, so the loop adds
    // levels 2 to 5: 16 keys on top of 23.
    for (int k = 2; k <= 5; ++k) {
        for (const char* side : {"bidPrice", "askPrice", "bidVolume", "askVolume"})
            expected << QString::fromLatin1(side) + QString::number(k);
    }
    // QMap::keys() comes in ascending order, so the expected list must be sorted as well.
    // Comparing whole lists catches an extra key as much as a missing one.
    expected.sort();
    MarketRecordBuilder::VolumeCache cache;
    const auto record =
        MarketRecordBuilder::build(TestTicks::make("rb2510", 3500), cache, *InstrumentConfig::instance());
    QVERIFY(record.has_value());
    QCOMPARE(record->keys(), expected);
    QCOMPARE(record->value("exchange"), QStringLiteral("SHFE"));
    for (auto it = record->constBegin(); it != record->constEnd(); ++it)
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
}

// The rows spell out the rule: a tick is kept when it has a contract code and at least one of
// price and volume is above zero. Negative values count as absent.
void RecordsTest::droppedTicks_data()
{
    QTest::addColumn<MarketTick>("tick");
    QTest::addColumn<bool>("kept");

    MarketTick empty = TestTicks::make("rb2510", 0, 0);
    QTest::newRow("neither price nor volume") << empty << false;
    MarketTick negative = TestTicks::make("rb2510", -1, 0);
    QTest::newRow("negative price, no volume") << negative << false;
    MarketTick negativeVolume = TestTicks::make("rb2510", 0, -5);
    QTest::newRow("no price, negative volume") << negativeVolume << false;
    QTest::newRow("price without volume") << TestTicks::make("rb2510", 3500, 0) << true;
    QTest::newRow("volume without price") << TestTicks::make("rb2510", 0, 10) << true;
    QTest::newRow("no contract code") << TestTicks::make("", 3500, 10) << false;
}

void RecordsTest::droppedTicks()
{
    QFETCH(MarketTick, tick);
    QFETCH(bool, kept);
    MarketRecordBuilder::VolumeCache cache;
    const auto record = MarketRecordBuilder::build(tick, cache, *InstrumentConfig::instance());
    // A kept tick leaves its volume in the cache as the base for the next one, so the state of the
    // cache has to follow the same flag.
    QCOMPARE(record.has_value(), kept);
    // A dropped tick leaves no trace for the next one.
    QCOMPARE(cache.isEmpty(), !kept);
}

void RecordsTest::nowVolumeFollowsTheCache()
{
    MarketRecordBuilder::VolumeCache cache;
    const InstrumentConfig& catalogue = *InstrumentConfig::instance();
    // All calls share one cache, so the order of the checks below is part of the test. The lambda
    // returns a marker for a dropped tick because QVERIFY's plain return does not fit a function
    // that yields a QString.
    auto nowVolume = [&](const QByteArray& contract, int volume) {
        const auto record = MarketRecordBuilder::build(TestTicks::make(contract, 3500, volume), cache, catalogue);
        return record ? record->value("nowVolume") : QStringLiteral("<dropped>");
    };
    QCOMPARE(nowVolume("rb2510", 100), QStringLiteral("0")); // first tick of the contract
    QCOMPARE(nowVolume("rb2510", 130), QStringLiteral("30"));
    QCOMPARE(nowVolume("au2512", 500), QStringLiteral("0"));  // contracts do not mix
    QCOMPARE(nowVolume("rb2510", 130), QStringLiteral("0"));  // volume did not grow
    QCOMPARE(nowVolume("rb2510", 120), QStringLiteral("0"));  // fell (a new session)
    // 150 - 120 = 30. A result of 20 would mean that the fall to 120 had not been stored and 130
    // was still the base.
    QCOMPARE(nowVolume("rb2510", 150), QStringLiteral("30")); // against the tick before
    QCOMPARE(nowVolume("au2512", 507), QStringLiteral("7"));
    cache.clear(); // what a reconnection does
    QCOMPARE(nowVolume("rb2510", 200), QStringLiteral("0"));
    // The cache stores the running total of the tick, not the growth shown: the text was 0, yet
    // 200 is the base for the next tick.
    QCOMPARE(cache.value("rb2510"), qint64(200));
}

void RecordsTest::textFields()
{
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    // codecForName returns null when the codec is not available, so this has to stand before its
    // first use.
    QVERIFY(gbk);
    MarketTick tick = TestTicks::make("rb2510", 3500);
    // The three characters take two bytes each in GBK, so they fit the nine-byte field with room
    // left. Reading those bytes in another encoding would not give the same text back.
    TestTicks::setText(tick.exchangeId, sizeof tick.exchangeId, gbk->fromUnicode(QStringLiteral("上期所")));
    MarketRecordBuilder::VolumeCache cache;
    auto record = MarketRecordBuilder::build(tick, cache, *InstrumentConfig::instance());
    QVERIFY(record.has_value());
    QCOMPARE(record->value("exchange"), QStringLiteral("上期所"));

    // A field that fills its whole width is read to its end, not into the next field.
    std::memset(tick.exchangeId, 'X', sizeof tick.exchangeId);
    // The neighbours get letters of their own: if a read ran past the end of a full field, Y or b
    // would turn up in the text instead of a silent stop at a zero byte.
    std::memset(tick.reserved1, 'Y', sizeof tick.reserved1);
    std::memset(tick.instrumentId, 'a', sizeof tick.instrumentId);
    std::memset(tick.reserved6, 'b', sizeof tick.reserved6);
    record = MarketRecordBuilder::build(tick, cache, *InstrumentConfig::instance());
    QVERIFY(record.has_value());
    QCOMPARE(record->value("exchange"), QString(9, QLatin1Char('X')));
    // 81 is the full width of the code field, so its last byte counts as text and no terminating
    // zero is required.
    QCOMPARE(record->value("contract"), QString(81, QLatin1Char('a')));
}

void RecordsTest::changeColour_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PriceTone>("tone");
    QTest::newRow("rise") << "20.00" << PriceTone::Up;
    QTest::newRow("fall") << "-0.50" << PriceTone::Down;
    QTest::newRow("zero with decimals") << "0.00" << PriceTone::Normal;
    // The minus sign alone does not decide; the value does. A small fall can round to this text
    // and must then look unchanged.
    QTest::newRow("negative zero") << "-0.00" << PriceTone::Normal;
    QTest::newRow("no number") << "--" << PriceTone::Normal;
    QTest::newRow("empty") << "" << PriceTone::Normal;
}

void RecordsTest::changeColour()
{
    QFETCH(QString, text);
    QFETCH(PriceTone, tone);
    QCOMPARE(QuoteColumns::changeTone(text), tone);
}

// Zero is treated differently from changeTone: +0.00% counts as Up, and only the 0% written for a
// missing pre-close is Normal.
void RecordsTest::percentColour_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PriceTone>("tone");
    QTest::newRow("unchanged is red") << "+0.00%" << PriceTone::Up;
    QTest::newRow("rise") << "+0.57%" << PriceTone::Up;
    QTest::newRow("fall") << "-0.29%" << PriceTone::Down;
    QTest::newRow("no pre-close") << "0%" << PriceTone::Normal;
}

void RecordsTest::percentColour()
{
    QFETCH(QString, text);
    QFETCH(PriceTone, tone);
    QCOMPARE(QuoteColumns::percentTone(text), tone);
}

void RecordsTest::rowTonesAgreeWithCellTones_data()
{
    QTest::addColumn<double>("last");
    QTest::addColumn<double>("preSettle");
    QTest::addColumn<bool>("stale");
    QTest::newRow("rise") << 3500.0 << 3480.0 << false;
    QTest::newRow("fall") << 3470.0 << 3480.0 << false;
    QTest::newRow("unchanged") << 3480.0 << 3480.0 << false;
    QTest::newRow("no pre-settlement") << 3480.0 << 0.0 << false;
    QTest::newRow("rise, stale") << 3500.0 << 3480.0 << true;
}

void RecordsTest::rowTonesAgreeWithCellTones()
{
    QFETCH(double, last);
    QFETCH(double, preSettle);
    QFETCH(bool, stale);
    MarketTick tick = TestTicks::make("rb2510", last);
    tick.preSettlementPrice = preSettle;
    // Bid and ask lie one below and one above the last price, so in the unchanged row they fall on
    // opposite sides of the reference: 3479 and 3481 against 3480.
    tick.levels[0] = {last - 1, 5, last + 1, 7};
    // With a reference of 3480 the limits are 3828 and 3132, one on each side. In the row without
    // pre-settlement both become 0.
    tick.upperLimitPrice = preSettle * 1.1;
    tick.lowerLimitPrice = preSettle * 0.9;
    MarketRecordBuilder::VolumeCache cache;
    const auto record = MarketRecordBuilder::build(tick, cache, *InstrumentConfig::instance());
    QVERIFY(record.has_value());
    const QVector<PriceTone> tones = QuoteColumns::rowTones(*record, stale);
    // The size is checked first because at(c) in the loop needs a tone for each column.
    QCOMPARE(tones.size(), QuoteColumns::count);
    for (int c = 0; c < QuoteColumns::count; ++c)
        QCOMPARE(tones.at(c), QuoteColumns::cellTone(c, *record, stale));
    // And what the rule says for the last price itself.
    QCOMPARE(tones.at(QuoteColumns::lastPriceColumn), priceTone(last, preSettle, stale));
}

namespace {
// Which columns' tones of the quote differ from those of its record's texts.
QString toneMismatches(const MarketQuote& quote)
{
    QStringList out;
    // The record is the yardstick: its texts are what the board shows, so tones worked out from
    // the raw numbers must match what those texts say after rounding and length limits.
    const Record record = quote.toRecord();
    for (const bool stale : {false, true}) {
        const QVector<PriceTone> byNumbers = QuoteColumns::rowTones(quote, stale);
        const QVector<PriceTone> byTexts = QuoteColumns::rowTones(record, stale);
        for (int c = 0; c < QuoteColumns::count; ++c) {
            if (byNumbers.at(c) != byTexts.at(c)) {
                const QString& key = QuoteColumns::columns().at(c).recordKey;
                // Placeholders are filled from the lowest number up: the column first, then key,
                // text, reference and stale mark in one call, then both tones as enum numbers.
                out << QStringLiteral("column %1 (%2 \"%3\", preSettle \"%4\"%5): %6 against %7")
                           .arg(c)
                           .arg(key, record.value(key), record.value(QStringLiteral("preSettle")),
                                stale ? QStringLiteral(", stale") : QString())
                           .arg(int(byNumbers.at(c)))
                           .arg(int(byTexts.at(c)));
            }
        }
    }
    return out.join(QStringLiteral("; "));
}
} // namespace

void RecordsTest::quoteTonesAreThoseOfItsTexts_data()
{
    // Every compared price of the row is set to `price`; `decimals` as the catalogue would give.
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("preSettle");
    QTest::addColumn<double>("preClose");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("rise") << 2 << 3500.0 << 3480.0 << 3490.0;
    QTest::newRow("fall") << 2 << 3470.0 << 3480.0 << 3490.0;
    QTest::newRow("unchanged") << 2 << 3480.0 << 3480.0 << 3490.0;
    QTest::newRow("no pre-settlement") << 2 << 3480.0 << 0.0 << 3490.0;
    QTest::newRow("no pre-close: 0%") << 2 << 3500.0 << 3480.0 << 0.0;
    // 3480.004 prints as 3480.00, the same as the reference. Comparing the raw numbers would call
    // it a rise that nobody can see in the text.
    QTest::newRow("a rise that rounds away") << 2 << 3480.004 << 3480.0 << 3490.0;
    QTest::newRow("a fall that rounds away") << 2 << 3479.996 << 3480.0 << 3490.0;
    // 3480.005 has no exact double, so the stored value lies slightly to one side of the half. The
    // tone from numbers must round the same way as the printed text.
    QTest::newRow("a rise of half the last decimal") << 2 << 3480.005 << 3480.0 << 3490.0;
    QTest::newRow("a fall of half the last decimal") << 2 << 3479.995 << 3480.0 << 3490.0;
    // Unlike the halves above, 3480.5 is exact in binary, so here the tie rule of the rounding
    // itself is tested.
    QTest::newRow("a half at the last decimal, whole numbers") << 0 << 3480.5 << 3480.0 << 3490.0;
    QTest::newRow("three decimals") << 3 << 100.0005 << 100.0 << 100.0;
    // The change of -0.001 over 1e9 is about -1e-10 percent, so at two decimals nothing but a sign
    // can remain.
    QTest::newRow("a percentage that rounds to a negative zero") << 2 << 3479.999 << 3480.0 << 1e9;
    // The change still shows as -0.01, but over 3490 it is only about -0.0003 percent, which
    // rounds to zero. Change and percentage can therefore call for different tones in the same
    // row.
    QTest::newRow("a percentage just below a hundredth") << 2 << 3479.99 << 3480.0 << 3490.0;
    QTest::newRow("eleven characters stay") << 2 << 12345678.25 << 3480.0 << 3490.0;
    QTest::newRow("twelve characters read 0") << 2 << 123456789.5 << 3480.0 << 3490.0;
    // The whole part has eight digits before rounding, but the text becomes 100000000.00 with
    // twelve characters. A length check on the unrounded value would miss this.
    QTest::newRow("twelve characters after rounding") << 2 << 99999999.996 << 3480.0 << 3490.0;
    QTest::newRow("a reference of twelve characters") << 2 << 3500.0 << 123456789.5 << 3490.0;
    QTest::newRow("the library's no value") << 2 << DBL_MAX << 3480.0 << 3490.0;
    // Twelve characters without any decimals: the limit concerns the length of the text, not a
    // fixed price.
    QTest::newRow("1e11") << 0 << 1e11 << 3480.0 << 3490.0;
    QTest::newRow("negative price") << 2 << -5.0 << 3480.0 << 3490.0;
    // Every ordered comparison with NaN is false, so a rule built from greater and less tests can
    // drift into its last branch and differ from the text.
    QTest::newRow("not a number") << 2 << nan << 3480.0 << 3490.0;
    QTest::newRow("infinity") << 2 << inf << 3480.0 << 3490.0;
    QTest::newRow("minus infinity") << 2 << -inf << 3480.0 << 3490.0;
    // Negative zero compares equal to zero but can print with a minus sign.
    QTest::newRow("negative zero") << 2 << -0.0 << 0.0 << 3490.0;
    QTest::newRow("nine decimals") << 9 << 1.0000000005 << 1.0 << 1.0;
    QTest::newRow("ten decimals: the texts decide") << 10 << 1.00000000005 << 1.0 << 1.0;
}

void RecordsTest::quoteTonesAreThoseOfItsTexts()
{
    QFETCH(int, decimals);
    QFETCH(double, price);
    QFETCH(double, preSettle);
    QFETCH(double, preClose);
    MarketQuote quote;
    quote.contract = QStringLiteral("xx2510");
    // Setting the quote directly, without builder or catalogue, allows decimal counts such as 9
    // and 10.
    quote.decimals = decimals;
    quote.preSettlement = preSettle;
    quote.preClose = preClose;
    quote.lastPrice = quote.openPrice = quote.highPrice = quote.lowPrice = price;
    quote.upperLimit = quote.lowerLimit = price;
    quote.levels[0] = {price, 1, price, 1};
    const QString mismatches = toneMismatches(quote);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches));
}

void RecordsTest::quoteTonesAreThoseOfItsTextsNearEveryRounding()
{
    // Prices a few units of the last decimal, and fractions of one, around
    // the reference, at every number of decimals the catalogue gives.
    std::mt19937 random(20270102);
    // The generator's sequence is fixed by the standard, but that of the distributions is up to
    // the library, so a failing case number repeats only with the same standard library.
    std::uniform_int_distribution<int> units(-40, 40);
    std::uniform_int_distribution<int> fraction(-1000, 1000);
    std::uniform_int_distribution<int> decimalsOf(0, 4);
    for (int i = 0; i < 5000; ++i) {
        MarketQuote quote;
        quote.contract = QStringLiteral("xx2510");
        quote.decimals = decimalsOf(random);
        // One step of the last decimal: 1 at no decimals, 0.01 at two, 0.0001 at four.
        const double unit = std::pow(10.0, -quote.decimals);
        quote.preSettlement = 3480 + units(random) * unit;
        // At the coarsest unit this stays between 3440 and 3520, so the pre-close is never 0 here;
        // that case is left to the table above.
        quote.preClose = 3480 + units(random) * unit;
        // fraction / 2000 spans -0.5 to 0.5 of a unit, both halves included. With two decimals, 3
        // units and a fraction of 1000 the price is the reference plus 0.035, right on a rounding
        // edge. The lambda reads preSettlement when called, so that field must be set before the
        // first price.
        const auto near = [&] { return quote.preSettlement + (units(random) + fraction(random) / 2000.0) * unit; };
        quote.lastPrice = near();
        quote.openPrice = near();
        quote.highPrice = near();
        quote.lowPrice = near();
        quote.upperLimit = near();
        quote.lowerLimit = near();
        quote.levels[0] = {near(), 1, near(), 1};
        const QString mismatches = toneMismatches(quote);
        QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("case %1: %2").arg(i).arg(mismatches)));
    }
}

// Creates a QCoreApplication only, so the test runs without a display. The moc file is included
// after it because a Q_OBJECT class defined in a source file needs its generated code in the same
// unit.
QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
