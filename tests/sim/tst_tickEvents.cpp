// The tick event between the front and the stand-in market-data library:
// the front's writer and the library's reader against the general JSON path
// they replace (SimMarket::tickJson and QJsonDocument on the front,
// QJsonDocument and TickRecordFill on the library), and the library's link
// handing tick lines to the reader.

#include "sim/core/FrontLink.h"
#include "sim/core/SimMarket.h"
#include "sim/core/TickEventReader.h"
#include "sim/core/TickEventWriter.h"
#include "sim/core/TickRecordFill.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

namespace {
using Tick = std::optional<MarketTick>;

// What the library made of a line before the reader: a tick event's record,
// or nothing.
Tick generalPath(const QByteArray& line)
{
    // A parse error yields a null document, so malformed lines and top-level arrays both leave
    // here as "no tick".
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject event = document.object();
    // A numeric id marks a reply, and that wins even if the line also says "event":"tick". The "a
    // reply" row below depends on this order.
    if (event.value(QStringLiteral("id")).isDouble() ||
        event.value(QStringLiteral("event")).toString() != QLatin1String("tick"))
        return std::nullopt;
    // toObject() turns a missing or non-object tick into an empty object, so such an event still
    // goes to fromJson instead of ending as nullopt.
    return TickRecordFill::fromJson(event.value(QStringLiteral("tick")).toObject());
}

// What the library makes of it now: the reader, and the general path for
// what the reader declines.
Tick libraryPath(const QByteArray& line, bool* byReader = nullptr)
{
    MarketTick tick;
    // The record starts as a recognisable non-zero pattern. A field or padding byte that the
    // reader accepts a line without writing then keeps 0x5a and shows up in the "bytes=" entry of
    // fieldsOf.
    std::memset(&tick, 0x5a, sizeof tick);
    const bool read = TickEventReader::read(line.constData(), static_cast<std::size_t>(line.size()), &tick);
    if (byReader)
        *byReader = read;
    // When the reader declines, whatever it may have left in tick is dropped and the general path
    // starts again from the line itself.
    if (read)
        return tick;
    return generalPath(line);
}

// Seventeen significant digits tell any two different finite doubles apart. The sign bit is added
// separately so that 0.0 and -0.0 cannot compare as the same text; an ordinary negative carries
// the mark too, as in "-1.5(-)".
QString number(double value)
{
    return QString::number(value, 'g', 17) + (std::signbit(value) ? QStringLiteral("(-)") : QString());
}

// Hex of the full width, not of the text up to its NUL, so leftover bytes behind the terminator
// count as a difference. It also keeps GBK bytes comparable without decoding them: "rb" begins
// 7262.
QString text(const char* field, int width)
{
    return QString::fromLatin1(QByteArray(field, width).toHex());
}

// The record field by field (as the panel reads them), then every byte, so a
// difference names its field.
QStringList fieldsOf(const Tick& tick)
{
    // An absent tick gets its own one-entry list, so tick against no tick fails as an ordinary
    // list difference and the empty optional is not dereferenced.
    if (!tick)
        return {QStringLiteral("no tick")};
    const MarketTick t = *tick;
    QStringList f;
    // text() reads exactly the width it is given, so these widths must not exceed the record's
    // arrays. If a field changes size, change its width here as well.
    f << QStringLiteral("tradingDay=") + text(t.reserved0, 9) << QStringLiteral("exchange=") + text(t.exchangeId, 9)
      << QStringLiteral("instrument=") + text(t.instrumentId, 81)
      << QStringLiteral("updateTime=") + text(t.updateTime, 9)
      << QStringLiteral("updateMillisec=%1").arg(t.updateMillisec) << QStringLiteral("volume=%1").arg(t.volume)
      << QStringLiteral("last=") + number(t.lastPrice)
      << QStringLiteral("preSettlement=") + number(t.preSettlementPrice)
      << QStringLiteral("preClose=") + number(t.preClosePrice)
      << QStringLiteral("preOpenInterest=") + number(t.preOpenInterest) << QStringLiteral("open=") + number(t.openPrice)
      << QStringLiteral("high=") + number(t.highestPrice) << QStringLiteral("low=") + number(t.lowestPrice)
      << QStringLiteral("turnover=") + number(t.turnover) << QStringLiteral("openInterest=") + number(t.openInterest)
      << QStringLiteral("upperLimit=") + number(t.upperLimitPrice)
      << QStringLiteral("lowerLimit=") + number(t.lowerLimitPrice);
    // The first arg() fills %1 with the level number, counted from 1. The four values then go in
    // through a single call, which replaces %2 to %5 together.
    for (int k = 0; k < 5; ++k) {
        const MarketDepthLevel level = t.levels[k];
        f << QStringLiteral("level%1=%2/%3 %4/%5")
                 .arg(k + 1)
                 .arg(number(level.bidPrice), number(level.bidVolume), number(level.askPrice), number(level.askVolume));
    }
    // The raw bytes also cover padding and whatever the named entries above leave out, so two
    // records match only if their whole memory does.
    f << QStringLiteral("bytes=") +
             QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(&t), sizeof t).toHex());
    return f;
}

// QJsonObject keeps its keys sorted, so this line has them in alphabetical order whatever the
// order of insertion. Compact output has no trailing newline, which is why callers need not chop
// it.
QByteArray generalLine(const QJsonObject& tick)
{
    QJsonObject event;
    event.insert(QStringLiteral("event"), QStringLiteral("tick"));
    event.insert(QStringLiteral("tick"), tick);
    return QJsonDocument(event).toJson(QJsonDocument::Compact);
}

QJsonObject tickJsonOf(const SimQuote& q, const QString& tradingDay)
{
    return SimMarket::tickJsonOf(q, tradingDay);
}

// The baseline the tests vary: short ASCII texts and normal finite numbers, which the reader takes
// itself. Rows change a copy of it, so a failure points at the changed fields.
SimQuote ordinaryQuote()
{
    SimQuote q;
    q.instrument = QStringLiteral("rb2705");
    q.exchange = QStringLiteral("SHFE");
    q.last = 3521.4;
    q.preSettlement = 3500;
    q.preClose = 3498.6;
    q.preOpenInterest = 182345;
    q.open = 3502;
    q.high = 3530.2;
    q.low = 3490.8;
    q.volume = 123456;
    q.turnover = 4.3471822e9;
    q.openInterest = 181002;
    q.upperLimit = 3780;
    q.lowerLimit = 3220;
    q.updateTime = QStringLiteral("21:05:09");
    q.updateMillisec = 500;
    // Prices move away from the middle by 0.2 per level while volumes grow by one. For k = 4 the
    // bid is about 3520.6 with 14 and the ask about 3522.4 with 24, so swapped levels or sides are
    // noticed.
    for (int k = 0; k < 5; ++k) {
        q.bids[k] = SimBookLevel{3521.4 - k * 0.2, 10 + k};
        q.asks[k] = SimBookLevel{3521.6 + k * 0.2, 20 + k};
    }
    return q;
}
} // namespace

// Needed for QTest::addColumn and QFETCH to carry a SimQuote in a data table. The macro has to
// stand at global scope and before its first use.
Q_DECLARE_METATYPE(SimQuote)

class TickEventsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot ending in _data with the slot of the same name: the first fills a
    // table, the second runs once per row.
    void writerAndReaderAgreeWithTheGeneralPath_data();
    void writerAndReaderAgreeWithTheGeneralPath();
    void readerAgreesWithTheGeneralPathOnAnyLine_data();
    void readerAgreesWithTheGeneralPathOnAnyLine();
    void writerOutputIsJsonOfTheSameFields();
    void volumeOutsideTheRecordIsClamped_data();
    void volumeOutsideTheRecordIsClamped();
    void linkHandsTickLinesToItsFilterAndReportsMalformedOnes();
};

void TickEventsTest::writerAndReaderAgreeWithTheGeneralPath_data()
{
    QTest::addColumn<SimQuote>("quote");
    QTest::addColumn<bool>("byReader"); // the reader itself takes the writer's line

    QTest::newRow("ordinary quote") << ordinaryQuote() << true;
    QTest::newRow("empty quote") << SimQuote() << true;

    SimQuote gbk = ordinaryQuote();
    gbk.instrument = QStringLiteral("螺纹钢2705");
    gbk.exchange = QStringLiteral("上海期货交易所"); // 14 GBK bytes: cut at a character
    QTest::newRow("Chinese texts (GBK in the record)") << gbk << false;

    SimQuote escaped = ordinaryQuote();
    // A quote, a backslash, a tab and a control character must all be escaped in JSON. The reader
    // declines texts with escapes, so this row checks that the writer's escapes come back intact
    // through the general path.
    escaped.instrument = QStringLiteral("rb\"27\\05\t\x01");
    QTest::newRow("texts that need escapes") << escaped << false;

    SimQuote longText = ordinaryQuote();
    // These are 100, 16 and 12 characters for fields of 81, 9 and 9 bytes. The reader takes the
    // line itself, so its cut must match the one made by the general path.
    longText.instrument = QString(100, QLatin1Char('x'));
    longText.exchange = QStringLiteral("VERYLONGEXCHANGE");
    longText.updateTime = QStringLiteral("21:05:09.123");
    QTest::newRow("texts longer than their fields") << longText << true;

    SimQuote extreme = ordinaryQuote();
    // Edge values for printing and parsing. DBL_MIN is the smallest normal double, next to the
    // subnormals the reader declines; 0.1 + 0.2 needs 17 digits (0.30000000000000004);
    // 9007199254740993 is 2^53 + 1, which a double already rounds to 9007199254740992. The volume
    // 2^62 lies far outside the int range of the record and has to be clamped.
    extreme.last = DBL_MAX;
    extreme.preSettlement = DBL_MIN;
    extreme.preClose = -DBL_MAX;
    extreme.open = -0.0;
    extreme.high = 0.1 + 0.2;
    extreme.low = 1e-300;
    extreme.turnover = 9007199254740993.0;
    extreme.openInterest = 123456789.12345678;
    extreme.upperLimit = 1e22;
    extreme.lowerLimit = 5e-7;
    extreme.volume = 1LL << 62;
    extreme.updateMillisec = std::numeric_limits<int>::min();
    extreme.bids[0] = SimBookLevel{2.2250738585072014e-308, std::numeric_limits<int>::max()};
    QTest::newRow("extreme doubles and integers") << extreme << true;

    SimQuote subnormal = ordinaryQuote();
    // The smallest positive double and another value below DBL_MIN. The writer must still print
    // them exactly, although the reader leaves such numbers to the general path.
    subnormal.low = 4.9406564584124654e-324;
    subnormal.high = 1e-310;
    QTest::newRow("subnormal doubles") << subnormal << false;

    SimQuote notFinite = ordinaryQuote();
    // JSON has no spelling for infinity or NaN. The reader must accept the null written in their
    // place and fill the field as the general path does.
    notFinite.last = std::numeric_limits<double>::infinity();
    notFinite.high = -std::numeric_limits<double>::infinity();
    notFinite.low = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("values that are not finite (null on the wire)") << notFinite << true;

    SimQuote negative = ordinaryQuote();
    negative.volume = -5;
    negative.updateMillisec = -1;
    negative.asks[4] = SimBookLevel{-1.5, -3};
    QTest::newRow("negative numbers") << negative << true;
}

void TickEventsTest::writerAndReaderAgreeWithTheGeneralPath()
{
    QFETCH(SimQuote, quote);
    QFETCH(bool, byReader);
    const QString tradingDay = QStringLiteral("20270302");
    // The reference is the old chain from end to end: general writer, then general reader. The new
    // chain below starts from the same quote, so a difference in either the writer or the reader
    // surfaces in the final comparison.
    const Tick before = generalPath(generalLine(tickJsonOf(quote, tradingDay)));
    QByteArray line;
    TickEventWriter::append(line, quote, tradingDay);
    // Events are separated by newlines, so one line must contain exactly one, at its end. A raw
    // newline inside a text would split the event in two.
    QVERIFY(line.endsWith('\n'));
    QCOMPARE(line.count('\n'), 1);
    line.chop(1);
    bool read = false;
    const Tick now = libraryPath(line, &read);
    // Checked apart from the record because libraryPath falls back silently: a reader that
    // declined everything would still pass the field comparison.
    QCOMPARE(read, byReader);
    QCOMPARE(fieldsOf(now), fieldsOf(before));
}

void TickEventsTest::readerAgreesWithTheGeneralPathOnAnyLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("byReader");

    QByteArray written;
    TickEventWriter::append(written, ordinaryQuote(), QStringLiteral("20270302"));
    written.chop(1);
    QTest::newRow("the writer's line") << written << true;
    QTest::newRow("the general writer's line (keys sorted)")
        << generalLine(tickJsonOf(ordinaryQuote(), QStringLiteral("20270302"))) << true;
    QTest::newRow("blanks everywhere") << QByteArray(" \t{ \"event\" :\t\"tick\" , \"tick\" : { \"last\" : 1 , "
                                                     "\"bids\" : [ [ 2 , 3 ] ] } }\r ")
                                       << true;
    // Absent fields must be written too. The buffer is pre-filled in libraryPath, so a reader that
    // skipped them would leave 0x5a bytes where the general path has its defaults.
    QTest::newRow("missing fields") << QByteArray(R"({"event":"tick","tick":{"instrument":"rb2705","last":3100}})")
                                    << true;
    QTest::newRow("empty tick object") << QByteArray(R"({"event":"tick","tick":{}})") << true;
    // The event name comes last here, so the reader cannot rely on knowing the kind of event
    // before it meets the tick. Unknown values must be skipped whole, with their nested arrays and
    // objects.
    QTest::newRow("tick before event, unknown keys of any shape")
        << QByteArray(R"({"tick":{"x":{"a":[1,{"b":null}],"c":true},"last":2,"y":[]},"seq":4,"event":"tick"})") << true;
    // The asks hold seven entries for five levels: a bare number, a short pair, a pair with a
    // text, a triple and a null, then two well-formed pairs beyond the last level. Odd entries
    // must still use up their position as they do on the general path.
    QTest::newRow("fields of the wrong type read as zero or empty")
        << QByteArray(R"({"event":"tick","tick":{"last":"3100","volume":true,"instrument":5,"bids":{"a":1},)"
                      R"("asks":[7,[1],["2",3],[4,5,6],null,[8,9],[10,11]],"updateMillisec":"5"}})")
        << true;
    // Covers exponent signs and cases, integer -0, an integer too long for 64 bits, and the two
    // ends of the signed 64-bit range. Integer -0 is taken by the reader, unlike the -0.0e3
    // declined further down.
    QTest::newRow("number forms") << QByteArray(R"({"event":"tick","tick":{"last":1E5,"open":1e+5,"high":2.5E-3,)"
                                                R"("low":-0,"preClose":0.0,"turnover":123456789012345678901234,)"
                                                R"("openInterest":9223372036854775807,"volume":-9223372036854775808}})")
                                  << true;
    QTest::newRow("milliseconds as doubles") << QByteArray(R"({"event":"tick","tick":{"updateMillisec":5.0}})") << true;
    // The volume 3e9 is above 2147483647, so this row also takes the reader through the clamp.
    QTest::newRow("milliseconds not an int")
        << QByteArray(R"({"event":"tick","tick":{"updateMillisec":5.5,"volume":3e9}})") << true;
    QTest::newRow("milliseconds beyond an int")
        << QByteArray(R"({"event":"tick","tick":{"updateMillisec":3000000000}})") << true;
    QTest::newRow("double at the top of the range")
        << QByteArray(R"({"event":"tick","tick":{"last":1.7976931348623157e308}})") << true;

    // Declined: the general path decides.
    QTest::newRow("overflowing double") << QByteArray(R"({"event":"tick","tick":{"last":1e400}})") << false;
    QTest::newRow("underflowing double") << QByteArray(R"({"event":"tick","tick":{"last":1e-400}})") << false;
    QTest::newRow("subnormal double") << QByteArray(R"({"event":"tick","tick":{"last":5e-324}})") << false;
    QTest::newRow("negative zero double") << QByteArray(R"({"event":"tick","tick":{"last":-0.0e3}})") << false;
    QTest::newRow("escape in a text") << QByteArray(R"({"event":"tick","tick":{"instrument":"rb\u0032705"}})") << false;
    // The three bytes are valid UTF-8 for one Chinese character, while the 0xff of the next row
    // cannot occur in UTF-8. The reader declines both, leaving conversion and error handling to
    // the general path.
    QTest::newRow("non-ASCII text") << QByteArray("{\"event\":\"tick\",\"tick\":{\"exchange\":\"\xe4\xb8\x8a\"}}")
                                    << false;
    QTest::newRow("invalid UTF-8 text") << QByteArray("{\"event\":\"tick\",\"tick\":{\"exchange\":\"\xff\"}}") << false;
    // Which of two equal keys counts is left to QJsonDocument. The reader declines repeats, even
    // of keys it does not know, so it needs no rule of its own.
    QTest::newRow("repeated key") << QByteArray(R"({"event":"tick","tick":{"last":1,"last":2}})") << false;
    // (A repeated object would do too, but Qt 5.15's parser leaks the object it replaces.)
    QTest::newRow("repeated unknown key")
        << QByteArray(R"({"event":"tick","tick":{"x":{"a":1,"a":2},"last":1},"seq":1,"seq":2})") << false;
    QTest::newRow("repeated event") << QByteArray(R"({"event":"order","tick":{"last":1},"event":"tick"})") << false;
    QTest::newRow("tick not an object") << QByteArray(R"({"event":"tick","tick":[1,2]})") << false;
    QTest::newRow("tick event without a tick") << QByteArray(R"({"event":"tick"})") << false;
    QTest::newRow("another event") << QByteArray(R"({"event":"tradingDay","tradingDay":"20270303"})") << false;
    QTest::newRow("a reply") << QByteArray(R"({"id":3,"ok":true,"event":"tick","tick":{}})") << false;
    QTest::newRow("cut short") << written.left(written.size() / 2) << false;
    QTest::newRow("garbage after the object") << QByteArray(R"({"event":"tick","tick":{}} x)") << false;
    QTest::newRow("two objects") << QByteArray(R"({"event":"tick","tick":{}}{"event":"tick","tick":{}})") << false;
    QTest::newRow("leading zero") << QByteArray(R"({"event":"tick","tick":{"last":01}})") << false;
    QTest::newRow("bare dot") << QByteArray(R"({"event":"tick","tick":{"last":1.}})") << false;
    QTest::newRow("NUL inside") << QByteArray("{\"event\":\"tick\",\"tick\":{\"instrument\":\"a\0b\"}}", 36) << false;
    QTest::newRow("unterminated text") << QByteArray(R"({"event":"tick","tick":{"instrument":"rb)") << false;
    QTest::newRow("trailing comma") << QByteArray(R"({"event":"tick","tick":{"last":1,}})") << false;
    QTest::newRow("array at the top") << QByteArray(R"([{"event":"tick","tick":{}}])") << false;
    QTest::newRow("not JSON") << QByteArray("tick rb2705 3100") << false;
    // The brackets balance, so this is well-formed JSON and is declined for its depth alone; the
    // shallow unknown values above are accepted.
    QTest::newRow("deep nesting") << QByteArray(R"({"event":"tick","tick":{"x":)") + QByteArray(200, '[') +
                                         QByteArray(200, ']') + "}}"
                                  << false;
}

void TickEventsTest::readerAgreesWithTheGeneralPathOnAnyLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, byReader);
    bool read = false;
    const Tick now = libraryPath(line, &read);
    QCOMPARE(read, byReader);
    QCOMPARE(fieldsOf(now), fieldsOf(generalPath(line)));
}

void TickEventsTest::writerOutputIsJsonOfTheSameFields()
{
    // Any JSON reader reads the new line as it read the old one: same keys,
    // and values that compare equal as numbers and texts.
    SimQuote quote = ordinaryQuote();
    quote.exchange = QStringLiteral("上期所");
    QByteArray line;
    TickEventWriter::append(line, quote, QStringLiteral("20270302"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject event = document.object();
    // keys() returns sorted names, so this and the comparison of the tick's keys ignore the order
    // in which the writer emits them.
    QCOMPARE(event.keys(), (QStringList{"event", "tick"}));
    QCOMPARE(event.value(QStringLiteral("event")).toString(), QStringLiteral("tick"));
    const QJsonObject written = event.value(QStringLiteral("tick")).toObject();
    const QJsonObject expected = tickJsonOf(quote, QStringLiteral("20270302"));
    QCOMPARE(written.keys(), expected.keys());
    for (const QString& key : expected.keys()) {
        const QJsonValue a = written.value(key);
        const QJsonValue b = expected.value(key);
        if (b.isArray()) {
            // Both arrays are printed by the same Qt serialiser, so spacing and number spelling in
            // the original line do not matter, only the values and their order.
            QCOMPARE(QJsonDocument(a.toArray()).toJson(), QJsonDocument(b.toArray()).toJson());
        } else if (b.isString()) {
            QCOMPARE(a.toString(), b.toString());
        } else {
            QVERIFY2(a.isDouble(), qPrintable(key));
            QCOMPARE(a.toDouble(), b.toDouble());
        }
    }
}

void TickEventsTest::volumeOutsideTheRecordIsClamped_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<int>("record");
    QTest::newRow("inside") << 5432.0 << 5432;
    // Fractions are dropped toward zero, not rounded: 7.9 becomes 7.
    QTest::newRow("fraction") << 7.9 << 7;
    QTest::newRow("above") << 1e12 << std::numeric_limits<int>::max();
    QTest::newRow("below") << -1e12 << std::numeric_limits<int>::min();
    QTest::newRow("lowest int") << -2147483648.0 << std::numeric_limits<int>::min();
    // NaN compares false with both limits, so a plain range check would let it through to the int
    // conversion, which is undefined for it. The expected result is the lowest int.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << std::numeric_limits<int>::min();
}

void TickEventsTest::volumeOutsideTheRecordIsClamped()
{
    QFETCH(double, volume);
    QFETCH(int, record);
    QCOMPARE(int(TickRecordFill::volumeOf(volume)), record);
}

void TickEventsTest::linkHandsTickLinesToItsFilterAndReportsMalformedOnes()
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, which is then passed to the link, so parallel
    // runs do not collide.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    // Guards the three lists, which the link's callbacks fill while the test polls them. Mutex and
    // lists are declared before the link, so they outlive it even when a failed check returns
    // early.
    std::mutex mutex;
    QStringList filtered;
    QStringList events;
    QStringList problems;
    FrontLink::Options options;
    options.port = server.serverPort();
    FrontLink link(
        options, nullptr,
        [&](const QJsonObject& event) {
            std::lock_guard<std::mutex> lock(mutex);
            events << event.value(QStringLiteral("event")).toString();
        },
        nullptr);
    // Returning true consumes the line; returning false hands it on to the general path, which
    // ends in the event callback or the malformed handler. Both hooks are installed before
    // start(), so no line can arrive ahead of them.
    link.setLineFilter([&](const char* line, std::size_t size) {
        MarketTick tick;
        if (!TickEventReader::read(line, size, &tick))
            return false;
        std::lock_guard<std::mutex> lock(mutex);
        filtered << QString::fromLatin1(tick.instrumentId);
        return true;
    });
    link.setMalformedHandler([&](const QString& problem) {
        std::lock_guard<std::mutex> lock(mutex);
        problems << problem;
    });
    link.start();
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* front = server.nextPendingConnection();
    SimQuote first = ordinaryQuote();
    SimQuote gbk = ordinaryQuote();
    gbk.exchange = QStringLiteral("上期所");
    SimQuote second = ordinaryQuote();
    second.instrument = QStringLiteral("m2709");
    // Several events in one write, as the front sends a step.
    QByteArray bytes;
    TickEventWriter::append(bytes, first, QStringLiteral("20270302"));
    // A tick event broken off by its newline: the reader declines it and the general parse fails,
    // giving the one expected problem. The blank line after it must produce neither an event nor a
    // problem.
    bytes += "{\"event\":\"tick\",\"tick\":{\"last\":\n";
    bytes += "  \r\n";
    bytes += "{\"event\":\"tradingDay\",\"tradingDay\":\"20270303\"}\n";
    TickEventWriter::append(bytes, gbk, QStringLiteral("20270302"));
    TickEventWriter::append(bytes, second, QStringLiteral("20270302"));
    front->write(bytes.left(bytes.size() - 100)); // and a line cut over two reads
    QVERIFY(front->waitForBytesWritten(1000));
    // The pause gives the link time to read the first part by itself, so the held-back 100 bytes
    // arrive as a separate read and the partial line has to be kept until then.
    QTest::qWait(20);
    front->write(bytes.mid(bytes.size() - 100));
    QVERIFY(front->waitForBytesWritten(1000));
    // Only ticks and events are awaited. The malformed line was sent ahead of them, so its report
    // is checked once the link has stopped, when the lists are read without the lock.
    auto done = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return filtered.size() == 2 && events.size() == 2;
    };
    QTRY_VERIFY(done());
    link.stop();
    // Order matters as well as content: lines must come out as they were sent, with the last one
    // rejoined from its two parts.
    QCOMPARE(filtered, (QStringList{"rb2705", "m2709"}));
    QCOMPARE(events, (QStringList{"tradingDay", "tick"})); // the GBK tick took the general path
    QCOMPARE(problems.size(), 1);
    QVERIFY2(!problems.first().isEmpty(), "the problem is named");
}

// Runs the tests under a QCoreApplication, which gives the sockets and the QTRY macros an event
// loop without needing a display.
QTEST_GUILESS_MAIN(TickEventsTest)
#include "tst_tickEvents.moc"
