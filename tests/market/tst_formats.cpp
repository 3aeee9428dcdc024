// The record's number texts and whole records against what Qt's own formatting
// gives: the fast formatting must never differ from it, for any value.

#include "TestCatalogue.h"
#include "TestTicks.h"

#include "base/DecimalText.h"
#include "catalogue/InstrumentConfig.h"
#include "market/MarketRecordBuilder.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

using Record = QMap<QString, QString>;

namespace {
// A function-local static builds the locale once. Naming it explicitly keeps the expected group
// separators independent of the machine's own locale.
const QLocale& chinese()
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

// The record texts as the builder wrote them with Qt's formatting alone.
namespace Reference {
// The length limit counts sign and point and applies after rounding. 12345678.9 at two decimals
// gives "12345678.90", eleven characters, and stays; 123456789.0 gives "123456789.00", twelve, and
// becomes "0", as does -12345678.9. NaN and infinity have short texts, so they pass through.
QString priceText(double value, int decimals)
{
    const QString text = QString::number(value, 'f', decimals);
    return text.size() >= 12 ? QStringLiteral("0") : text;
}

// No length limit here, so DBL_MAX is written out with all its 309 digits.
QString fullPriceText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Rounds to a whole number first and then groups it: -1234567.49 becomes "-1,234,567".
QString groupedText(double value)
{
    return chinese().toString(value, 'f', 0);
}

// Drops the fraction toward zero, so 7.9 gives "7" and -0.5 gives "0".
QString integerText(double value)
{
    // The limit sits a little below 2^63, about 9.223e18. Converting NaN, an infinity or a larger
    // value to qint64 would be undefined, so those take the trunc path and stay in floating point.
    constexpr double limit = 9.2e18;
    if (std::isfinite(value) && std::fabs(value) < limit)
        return QString::number(static_cast<qint64>(value));
    return QString::number(std::trunc(value), 'f', 0);
}

// Zero gets a plus too. NaN fails the comparison and gets none, and a negative value brings its
// own minus from the number text.
QString signedText(double value, int decimals)
{
    const QString sign = value >= 0 ? QStringLiteral("+") : QString();
    return sign + QString::number(value, 'f', decimals);
}

// Writes the expected record field by field and updates the caller's cache. It needs a cache of
// its own: sharing one with the builder under test would make the second call see the volume just
// stored and report a nowVolume of 0.
std::optional<Record> build(const MarketTick& tick, MarketRecordBuilder::VolumeCache& volumeCache,
                            const InstrumentConfig& catalogue)
{
    // Written as negations so that a NaN price counts as not positive. A tick is dropped only if
    // both tests fail: price 0 with volume 5 still makes a record. Both early returns come before
    // the cache is touched.
    if (!(tick.lastPrice > 0) && !(tick.volume > 0))
        return std::nullopt;
    const QString contract = MarketRecordBuilder::fieldText(tick.instrumentId, sizeof(tick.instrumentId));
    if (contract.isEmpty())
        return std::nullopt;

    const int d = catalogue.priceDecimals(contract);
    Record r;
    r.insert(QStringLiteral("contract"), contract);
    r.insert(QStringLiteral("contractName"), catalogue.displayName(contract));
    r.insert(QStringLiteral("lastPrice"), priceText(tick.lastPrice, d));
    const double change = tick.lastPrice - tick.preSettlementPrice;
    r.insert(QStringLiteral("change"), fullPriceText(change, d));
    // Avoids dividing by zero, and the literal has neither sign nor decimals. Otherwise a change
    // of 10 on a close of 3500 is 0.2857 percent and reads "+0.29%".
    if (tick.preClosePrice == 0)
        r.insert(QStringLiteral("changePercent"), QStringLiteral("0%"));
    else
        r.insert(QStringLiteral("changePercent"),
                 signedText(change / tick.preClosePrice * 100.0, 2) + QLatin1Char('%'));
    // The best level has keys without a number and goes through the length limit. A DBL_MAX bid
    // here reads "0", while the same bid one level deeper is written in full.
    const MarketDepthLevel& best = tick.levels[0];
    r.insert(QStringLiteral("bidPrice"), priceText(best.bidPrice, d));
    r.insert(QStringLiteral("askPrice"), priceText(best.askPrice, d));
    r.insert(QStringLiteral("bidVolume"), integerText(best.bidVolume));
    r.insert(QStringLiteral("askVolume"), integerText(best.askVolume));
    for (int k = 1; k < 5; ++k) {
        const MarketDepthLevel& level = tick.levels[k];
        // Keys count from one, so levels[1] fills bidPrice2 and levels[4] fills bidPrice5.
        const QString n = QString::number(k + 1);
        r.insert(QStringLiteral("bidPrice") + n, fullPriceText(level.bidPrice, d));
        r.insert(QStringLiteral("askPrice") + n, fullPriceText(level.askPrice, d));
        r.insert(QStringLiteral("bidVolume") + n, integerText(level.bidVolume));
        r.insert(QStringLiteral("askVolume") + n, integerText(level.askVolume));
    }
    r.insert(QStringLiteral("volume"), groupedText(tick.volume));
    // Widened to 64 bits before subtracting, because two int volumes can lie further apart than an
    // int can hold.
    const qint64 volume = tick.volume;
    qint64 nowVolume = 0;
    // Only growth since the contract's previous tick counts. A cached 100 and a new 130 give 30; a
    // first tick, an equal volume or a smaller one gives 0.
    const auto cached = volumeCache.constFind(contract);
    if (cached != volumeCache.constEnd() && volume > *cached)
        nowVolume = volume - *cached;
    // Stored after the comparison, or the difference would always be 0, and stored even if the
    // volume fell: after 130, 90 and 100 the third tick reports 10.
    volumeCache.insert(contract, volume);
    r.insert(QStringLiteral("nowVolume"), QString::number(nowVolume));
    r.insert(QStringLiteral("openInterest"), groupedText(tick.openInterest));
    r.insert(QStringLiteral("openInterestChange"), signedText(tick.openInterest - tick.preOpenInterest, 0));
    r.insert(QStringLiteral("upperLimit"), fullPriceText(tick.upperLimitPrice, d));
    r.insert(QStringLiteral("lowerLimit"), fullPriceText(tick.lowerLimitPrice, d));
    r.insert(QStringLiteral("openPrice"), priceText(tick.openPrice, d));
    r.insert(QStringLiteral("preClose"), priceText(tick.preClosePrice, d));
    r.insert(QStringLiteral("preSettle"), priceText(tick.preSettlementPrice, d));
    r.insert(QStringLiteral("highPrice"), priceText(tick.highestPrice, d));
    r.insert(QStringLiteral("lowPrice"), priceText(tick.lowestPrice, d));
    r.insert(QStringLiteral("turnover"), groupedText(tick.turnover));
    r.insert(QStringLiteral("exchange"), MarketRecordBuilder::fieldText(tick.exchangeId, sizeof(tick.exchangeId)));
    // The second arg call works on the result of the first, so a marker inside the time text is
    // replaced as well: time "%2" with 7 milliseconds gives "007.007". The width of three is a
    // minimum, so 1500 stays "1500".
    r.insert(QStringLiteral("tradeTime"),
             QStringLiteral("%1.%2")
                 .arg(MarketRecordBuilder::fieldText(tick.updateTime, sizeof(tick.updateTime)))
                 .arg(tick.updateMillisec, 3, 10, QLatin1Char('0')));
    return r;
}
} // namespace Reference

// Seventeen significant digits tell any two finite doubles apart. The bit pattern adds what the
// digits cannot show, such as which NaN it was.
QString describe(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return QString::number(value, 'g', 17) + QStringLiteral(" (bits ") + QString::number(bits, 16) + QLatin1Char(')');
}

// Every format of one value against Qt's; the first difference, or an empty text.
QString formatMismatch(double value, int decimals)
{
    const auto differs = [&](const char* what, const QString& got, const QString& want) {
        // The two texts go in with one arg call, which replaces both markers in a single pass, so
        // a percent sign in the first cannot capture the second.
        return QStringLiteral("%1 of %2 with %3 decimals: got \"%4\", want \"%5\"")
            .arg(QLatin1String(what), describe(value))
            .arg(decimals)
            .arg(got, want);
    };
    const QString qt = QString::number(value, 'f', decimals);
    // The plain fixed text is checked first, so a basic rounding error is reported as such and not
    // under one of the later formats.
    QString got = DecimalText::fixed(value, decimals);
    if (got != qt)
        return differs("fixed", got, qt);
    // The texts are put around the number whatever its sign: -1.5 at one decimal must give
    // "+-1.5%". Choosing the sign is covered by the record comparison.
    got = DecimalText::fixed(value, decimals, QLatin1String("+"), QLatin1String("%"));
    if (got != QLatin1Char('+') + qt + QLatin1Char('%'))
        return differs("fixed between texts", got, QLatin1Char('+') + qt + QLatin1Char('%'));
    got = MarketRecordBuilder::fullPriceText(value, decimals);
    if (got != qt)
        return differs("fullPriceText", got, qt);
    got = MarketRecordBuilder::priceText(value, decimals);
    if (got != Reference::priceText(value, decimals))
        return differs("priceText", got, Reference::priceText(value, decimals));
    // This format and the integer one take no decimals, so they are checked against the value
    // alone.
    got = MarketRecordBuilder::groupedText(value);
    if (got != Reference::groupedText(value))
        return differs("groupedText", got, Reference::groupedText(value));
    got = MarketRecordBuilder::integerText(value);
    if (got != Reference::integerText(value))
        return differs("integerText", got, Reference::integerText(value));
    return QString();
}

// Values of every kind the formats meet, in proportions that reach each
// branch: prices on a tick grid, values at and next to a rounding tie, any
// magnitude, whole numbers, and arbitrary bit patterns (NaN, infinities,
// subnormals).
class ValueSource {
public:
    // The engine's sequence is fixed by the C++ standard, but the distributions are left to the
    // library, so a seed repeats the same values only with the same standard library.
    explicit ValueSource(quint64 seed) : m_random(seed) {}

    int decimals() { return pick(0, 9); }

    // The decimals shape the value, so the caller must format with the same number to hit the
    // intended ties and range ends. Of 1000 draws about 300 are grid prices, 250 ties, 200 any
    // magnitude, 100 whole numbers, 100 tiny values, 45 near the range end and 5 raw bits.
    double next(int decimals)
    {
        const double scale = std::pow(10.0, decimals);
        const double sign = pick(0, 3) == 0 ? -1.0 : 1.0;
        const int kind = pick(0, 999);
        if (kind < 300) { // a price on the grid of its decimals, as the exchanges send them
            // At two decimals, 78006 units become 780.06.
            const auto units = static_cast<double>(pickWide(0, 1'000'000'000'000LL));
            return sign * units / scale;
        }
        if (kind < 550) { // a tie of the decimals, or a few units in the last place beside it
            // At two decimals, 12 units give 12.5 / 100 = 0.125, an exact tie. Most such quotients
            // have no exact binary form and fall just to one side, where rounding the scaled value
            // can go wrong.
            const double tie = (static_cast<double>(pickWide(0, 10'000'000'000LL)) + 0.5) / scale;
            double v = tie;
            // Counts steps down to zero from either side, moving one representable double each
            // time. The sign is applied afterwards, so for a negative result a step up leads away
            // from zero.
            for (int steps = pick(-3, 3); steps != 0; steps += steps > 0 ? -1 : 1)
                v = std::nextafter(v, steps > 0 ? INFINITY : -INFINITY);
            return sign * v;
        }
        if (kind < 750) { // any magnitude from 1e-12 to 1e22
            std::uniform_real_distribution<double> mantissa(1.0, 10.0);
            // Drawing the exponent evenly gives each power of ten the same share; an even draw
            // over the whole range would land almost entirely at its top.
            return sign * mantissa(m_random) * std::pow(10.0, pick(-12, 22));
        }
        if (kind < 850) // a whole number (volumes, open interest)
            return sign * static_cast<double>(pickWide(0, 10'000'000'000'000LL));
        if (kind < 950) { // small values that may round to zero
            // Up to two units of the last decimal: at two decimals this is 0 to 0.02, and anything
            // under 0.005 rounds to zero, with the sign still to be settled.
            std::uniform_real_distribution<double> small(0.0, 2.0);
            return sign * small(m_random) / scale;
        }
        if (kind < 995) { // the scaled magnitude near the end of the fast range
            // At three decimals this gives values around 1e12, whose scaled form falls on either
            // side of 1e15.
            std::uniform_real_distribution<double> near(0.999, 1.001);
            return sign * 1e15 / scale * near(m_random);
        }
        // Arbitrary bits: NaNs, infinities, subnormals and huge values (few:
        // Qt writes a huge value digit by digit, slowly).
        const quint64 bits = m_random();
        // The sign drawn earlier is not applied, as the pattern carries its own sign bit.
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    // Both ends are included, so pick(0, 9) == 0 is true one time in ten.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    qint64 pickWide(qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(m_random); }
    std::mt19937_64& random() { return m_random; }

private:
    std::mt19937_64 m_random;
};

// Returns the first difference, or an empty text if both were dropped or both agree.
QString recordMismatch(const std::optional<Record>& got, const std::optional<Record>& want)
{
    if (got.has_value() != want.has_value())
        return QStringLiteral("record %1, reference %2")
            .arg(QLatin1String(got ? "built" : "dropped"), QLatin1String(want ? "built" : "dropped"));
    if (!got)
        return QString();
    // QMap keeps its keys sorted, so comparing the lists compares the sets. It must come before
    // the values: value() returns an empty text for a missing key, which would pass for an empty
    // field.
    if (got->keys() != want->keys())
        return QStringLiteral("keys differ: %1").arg(got->keys().join(QLatin1Char(',')));
    for (auto it = want->constBegin(); it != want->constEnd(); ++it) {
        if (got->value(it.key()) != it.value())
            return QStringLiteral("%1: got \"%2\", want \"%3\"").arg(it.key(), got->value(it.key()), it.value());
    }
    return QString();
}
} // namespace

// Qt Test runs initTestCase first and then the slots in the order declared, calling a slot's _data
// function before it to fill its table. The record test depends on the contracts loaded at the
// start.
class FormatsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void formatsMatchQt_data();
    void formatsMatchQt();
    void randomValuesMatchQt();
    void integersMatchQt_data();
    void integersMatchQt();
    void recordsMatchReference();

private:
    QTemporaryDir m_dir;
};

void FormatsTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Ticks without a contract are part of the sweep; their drop notes are not.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    InstrumentConfig::instance()->resetForTesting();
    // Six decimals, and ten: more than the fast formatting takes.
    const QStringList extra = {QStringLiteral("zq2601,SHFE,六位2601,,zq,,,,,,,,1,0.000001,"),
                               QStringLiteral("zw2601,SHFE,十位2601,,zw,,,,,,,,1,0.0000000001,")};
    QVERIFY2(TestCatalogue::load(m_dir.path(), marketContracts(), extra), "contract list did not load");
    // Confirms that the price steps 0.000001 and 0.0000000001 arrived as 6 and 10 decimals.
    // Otherwise the record sweep would run at other precisions without anyone noticing.
    QCOMPARE(InstrumentConfig::instance()->priceDecimals(QStringLiteral("zq2601")), 6);
    QCOMPARE(InstrumentConfig::instance()->priceDecimals(QStringLiteral("zw2601")), 10);
}

void FormatsTest::cleanupTestCase()
{
    InstrumentConfig::instance()->resetForTesting();
}

// The rows hold inputs only; the expected text is computed with Qt when the row runs.
void FormatsTest::formatsMatchQt_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("zero") << 0.0 << 2;
    QTest::newRow("negative zero, no decimals") << -0.0 << 0;
    QTest::newRow("negative zero, two decimals") << -0.0 << 2;
    QTest::newRow("negative rounding to -0.00") << -0.001 << 2;
    QTest::newRow("negative rounding to -0") << -0.4 << 0;
    QTest::newRow("negative just below a tie to zero") << -0.0049999 << 2;
    QTest::newRow("negative tie away from zero") << -0.005 << 2;
    QTest::newRow("negative subnormal") << -5e-324 << 6;
    QTest::newRow("positive subnormal") << 5e-324 << 9;
    QTest::newRow("tie 0.5 to 1") << 0.5 << 0;
    // Separates rounding away from zero, which gives 3, from rounding to even, which would give 2.
    QTest::newRow("tie 2.5 to 3") << 2.5 << 0;
    QTest::newRow("tie -2.5 to -3") << -2.5 << 0;
    QTest::newRow("exact binary tie 0.125") << 0.125 << 2;
    QTest::newRow("exact binary tie -0.375") << -0.375 << 2;
    QTest::newRow("1.005 is below its tie") << 1.005 << 2;
    // The stored double is slightly below 2.675, so the right text is "2.67". Multiplying by 100
    // rounds to exactly 267.5, which would look like a tie and give "2.68".
    QTest::newRow("2.675 is below its tie") << 2.675 << 2;
    QTest::newRow("1.0000005 at six decimals") << 1.0000005 << 6;
    QTest::newRow("one ulp above 0.5") << std::nextafter(0.5, 1.0) << 0;
    // Adding 0.5 to this value in double arithmetic gives exactly 1, so rounding by adding a half
    // would print "1" instead of "0".
    QTest::newRow("one ulp below 0.5") << std::nextafter(0.5, 0.0) << 0;
    // 3500.125 is exact in binary, so its neighbours are the closest possible values on each side:
    // this one gives "3500.12", the next row "3500.13".
    QTest::newRow("one ulp below a tie of a price") << std::nextafter(3500.125, 0.0) << 2;
    QTest::newRow("one ulp above a tie of a price") << std::nextafter(3500.125, 1e9) << 2;
    QTest::newRow("price of two decimals") << 780.06 << 2;
    QTest::newRow("price with more decimals than shown") << 3912.4 << 0;
    QTest::newRow("eleven characters") << 12345678.9 << 2;
    QTest::newRow("twelve characters") << 123456789.0 << 2;
    QTest::newRow("twelve characters, negative") << -12345678.9 << 2;
    QTest::newRow("1e11 without decimals") << 1e11 << 0;
    // The value is below 1e11 but rounds to the twelve characters "100000000000", so priceText
    // must give "0". Testing the value against the limit before rounding would miss this.
    QTest::newRow("just below 1e11") << std::nextafter(1e11, 0.0) << 0;
    QTest::newRow("just below 1e11 rounding up") << 99999999999.6 << 0;
    QTest::newRow("-1e11") << -1e11 << 0;
    QTest::newRow("scaled just below 1e15") << 999999999999999.4 << 0;
    QTest::newRow("scaled at 1e15") << 1e15 << 0;
    QTest::newRow("scaled above 1e15") << 1e13 << 3;
    QTest::newRow("2^53") << 9007199254740992.0 << 0;
    // Larger than a qint64 can hold, so the integer text takes its floating-point path.
    QTest::newRow("past the integer range") << 1e19 << 0;
    QTest::newRow("huge") << 1e300 << 2;
    QTest::newRow("library's missing price, no decimals") << DBL_MAX << 0;
    QTest::newRow("library's missing price, two decimals") << DBL_MAX << 2;
    QTest::newRow("library's missing price, nine decimals") << DBL_MAX << 9;
    QTest::newRow("missing price, ten decimals") << DBL_MAX << 10;
    QTest::newRow("negative DBL_MAX") << -DBL_MAX << 3;
    QTest::newRow("smallest normal") << DBL_MIN << 4;
    // NaN compares false with everything, so a range check that only rejects values above a limit
    // would let it through to an integer conversion.
    QTest::newRow("NaN") << nan << 2;
    QTest::newRow("negative NaN") << -nan << 0;
    QTest::newRow("infinity") << inf << 2;
    QTest::newRow("negative infinity") << -inf << 0;
    QTest::newRow("ten decimals: Qt formats") << 0.1 << 10;
    QTest::newRow("fifteen decimals: Qt formats") << 0.1 << 15;
    QTest::newRow("negative decimals: Qt's shortest form") << 3500.25 << -1;
    QTest::newRow("group of three") << 1000.0 << 0;
    // 999.5 rounds up before grouping, so the grouped text is "1,000".
    QTest::newRow("no group below 1000") << 999.5 << 0;
    QTest::newRow("groups of a negative") << -1234567.49 << 0;
    QTest::newRow("turnover") << 98765432.6 << 0;
}

void FormatsTest::formatsMatchQt()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    const QString mismatch = formatMismatch(value, decimals);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void FormatsTest::randomValuesMatchQt()
{
    ValueSource source(20251221);
    constexpr int count = 200000;
    for (int i = 0; i < count; ++i) {
        // Drawn before the value, which is built around these decimals.
        const int decimals = source.decimals();
        const double value = source.next(decimals);
        const QString mismatch = formatMismatch(value, decimals);
        // Stops at the first difference. The fixed seed makes the reported index enough to reach
        // the same value again.
        if (!mismatch.isEmpty())
            QFAIL(qPrintable(QStringLiteral("value %1: ").arg(i) + mismatch));
    }
}

void FormatsTest::integersMatchQt_data()
{
    QTest::addColumn<qint64>("value");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("one digit") << qint64(7);
    QTest::newRow("two digits") << qint64(42);
    QTest::newRow("three digits") << qint64(100);
    QTest::newRow("largest of the shared texts") << qint64(999);
    QTest::newRow("first after the shared texts") << qint64(1000);
    QTest::newRow("negative") << qint64(-5);
    QTest::newRow("negative, odd number of digits") << qint64(-12345);
    QTest::newRow("largest") << std::numeric_limits<qint64>::max();
    // Its magnitude is one more than the largest qint64, so code that negates first and then
    // writes the digits would overflow.
    QTest::newRow("lowest") << std::numeric_limits<qint64>::min();
}

void FormatsTest::integersMatchQt()
{
    QFETCH(qint64, value);
    QCOMPARE(DecimalText::integer(value), QString::number(value));
    // Every value near this one, then values of any size.
    for (qint64 near = -1100; near <= 1100; ++near) {
        // Adding near could overflow at the ends of the range, which is undefined for signed
        // integers. The largest and lowest rows therefore skip this sweep and rely on the direct
        // comparison above.
        if (value > std::numeric_limits<qint64>::max() - 1100 || value < std::numeric_limits<qint64>::min() + 1100)
            break;
        if (DecimalText::integer(value + near) != QString::number(value + near))
            QFAIL(qPrintable(QStringLiteral("%1: got %2").arg(value + near).arg(DecimalText::integer(value + near))));
    }
    // Seeding with the row's value gives each row a different but repeatable sequence.
    std::mt19937_64 random(static_cast<quint64>(value));
    for (int i = 0; i < 20000; ++i) {
        const quint64 shift = random() % 64;
        // The random shift spreads the values over all digit counts: a shift of 60 leaves 0 to 7
        // after the final bit is dropped. That last shift clears the top bit, so the value fits a
        // qint64 and can be negated without overflow.
        const auto magnitude = static_cast<qint64>((random() >> shift) >> 1);
        const qint64 v = i % 2 ? -magnitude : magnitude;
        if (DecimalText::integer(v) != QString::number(v))
            QFAIL(qPrintable(QStringLiteral("%1: got %2").arg(v).arg(DecimalText::integer(v))));
    }
}

// Feeds the same ticks to the builder and the reference, and compares each record and finally the
// caches.
void FormatsTest::recordsMatchReference()
{
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    QVERIFY(gbk);
    // Few contracts over many ticks mean each recurs often, so the volume difference is exercised
    // and not just the first-tick case. The empty one must be dropped by both sides.
    const QList<QByteArray> contracts = {"rb2510", "au2512", "IF2509", "T2512", "zq2601", "zw2601", "xx2510", ""};
    const QList<QByteArray> exchanges = {"SHFE", "CFFEX", gbk->fromUnicode(QStringLiteral("上期所")),
                                         "",     "%1%2",  QByteArray(9, 'X')};
    // Texts with percent markers check that the builder treats them exactly as the chained arg
    // calls do.
    const QList<QByteArray> times = {
        "09:30:01", "23:59:59", "", "%2", "%1:%L2", "1%", QByteArray(9, '9'), gbk->fromUnicode(QStringLiteral("时间"))};
    ValueSource source(77);
    MarketRecordBuilder::VolumeCache cache;
    MarketRecordBuilder::VolumeCache referenceCache;
    const InstrumentConfig& catalogue = *InstrumentConfig::instance();
    for (int i = 0; i < 10000; ++i) {
        const QByteArray contract = contracts.at(source.pick(0, contracts.size() - 1));
        const int decimals = catalogue.priceDecimals(QString::fromLatin1(contract));
        // Mostly plausible prices of the contract's decimals, often values of any kind.
        auto price = [&] { return source.next(source.pick(0, 2) ? decimals : source.decimals()); };
        // Volumes span the whole int range, so the growth between two ticks can reach about
        // 4.29e9, beyond what an int holds.
        MarketTick tick = TestTicks::make(contract, price(), static_cast<int>(source.pickWide(INT_MIN, INT_MAX)));
        // Small volumes, zero and negatives among them, make the drop rule reachable when the
        // price is not positive either.
        if (source.pick(0, 9) == 0)
            tick.volume = source.pick(-100, 100);
        TestTicks::setText(tick.exchangeId, sizeof tick.exchangeId, exchanges.at(source.pick(0, exchanges.size() - 1)));
        TestTicks::setText(tick.updateTime, sizeof tick.updateTime, times.at(source.pick(0, times.size() - 1)));
        // One tick in six may get a negative number or one of four digits, to test padding outside
        // the usual three.
        tick.updateMillisec = source.pick(0, 5) ? source.pick(0, 999) : source.pick(-2000, 2000);
        tick.preSettlementPrice = price();
        // About one tick in ten has no previous close, which leads to the plain "0%".
        tick.preClosePrice = source.pick(0, 9) ? price() : 0.0;
        tick.preOpenInterest = price();
        tick.openPrice = price();
        // DBL_MAX stands for a missing price. Here it must read "0", but the upper limit below
        // must show it in full.
        tick.highestPrice = source.pick(0, 19) ? price() : DBL_MAX;
        tick.lowestPrice = price();
        tick.turnover = price();
        tick.openInterest = price();
        tick.upperLimitPrice = source.pick(0, 19) ? price() : DBL_MAX;
        tick.lowerLimitPrice = price();
        for (MarketDepthLevel& level : tick.levels) {
            level.bidPrice = source.pick(0, 19) ? price() : DBL_MAX;
            level.askPrice = source.pick(0, 4) ? price() : 0.0;
            level.bidVolume = source.next(0);
            // Scaling by random decimals yields fractional volumes too, which the integer text
            // must cut and not round.
            level.askVolume = source.next(source.decimals());
        }
        // Both builds see the same tick but keep separate caches, so each computes its own volume
        // growth.
        const auto record = MarketRecordBuilder::build(tick, cache, catalogue);
        const auto reference = Reference::build(tick, referenceCache, catalogue);
        const QString mismatch = recordMismatch(record, reference);
        if (!mismatch.isEmpty())
            QFAIL(qPrintable(QStringLiteral("tick %1 of %2: ").arg(i).arg(QString::fromLatin1(contract)) + mismatch));
    }
    // Catches a wrong stored volume that no later tick of the same contract would have revealed,
    // and a store made for a dropped tick.
    QCOMPARE(cache, referenceCache);
}

// Creates a QCoreApplication only, so the test runs without a display.
QTEST_GUILESS_MAIN(FormatsTest)
#include "tst_formats.moc"
