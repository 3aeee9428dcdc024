// The order record built from the library's 852-byte order record.

#include "trading/RtnOrderRecord.h"
#include "trading/TradeMetaTypes.h"

#include <QTest>

#include <cstring>
#include <limits>

namespace {
// Fills the rest of the field with NUL, so nothing of the earlier content follows the text. N is
// deduced from the array; a text of N bytes or more is cut at N and leaves no terminating NUL.
template <std::size_t N> void put(char (&field)[N], const QByteArray& bytes)
{
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), std::min<std::size_t>(N, std::size_t(bytes.size())));
}

// A complete order as the library writes it; rows change what they test.
mt5RtnOrder sampleOrder()
{
    mt5RtnOrder order;
    std::memset(&order, 0x5A, sizeof order); // filler the panel must not read
    // OrderRef and OrderSysID are padded with blanks on the left here, so that completeRecord also
    // shows the trimming: "       12" must come out as "12".
    put(order.OrderRef, "       12");
    order.Direction = '1';
    put(order.CombOffsetFlag, "3");
    order.LimitPrice = 3512.0;
    order.VolumeTotalOriginal = 5;
    put(order.ExchangeID, "SHFE");
    put(order.OrderSysID, "      123456");
    order.OrderStatus = '1';
    order.VolumeTraded = 2;
    put(order.InsertDate, "20250610");
    put(order.InsertTime, "21:05:09");
    put(order.CancelTime, "");
    order.FrontID = 3;
    order.SessionID = -1602874367;
    // "部分成交" in GBK
    put(order.StatusMsg, QByteArray("\xB2\xBF\xB7\xD6\xB3\xC9\xBD\xBB"));
    put(order.InstrumentID, "rb2510");
    return order;
}

// Writes the record as "key=value;key=value". QMap iterates in ascending key order, so the text is
// the same on each run and one comparison covers all keys and values.
QString recordText(const QMap<QString, QString>& record)
{
    QStringList parts;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value();
    return parts.join(QLatin1Char(';'));
}
} // namespace

class RtnOrderRecordTest : public QObject {
    Q_OBJECT
private slots:
    // Compares the whole record at once, so a key that is added, dropped or renamed fails here
    // even if no other row looks at it.
    void completeRecord()
    {
        const auto record = orderRecordFromRtnOrder(sampleOrder());
        QCOMPARE(recordText(record),
                 QStringLiteral("CancelTime=;Direction=1;ExchangeId=SHFE;FrontId=3;InsertDate=20250610;"
                                "InsertTime=21:05:09;InstrumentID=rb2510;LimitPrice=3512;Offset=3;"
                                "OrderRef=12;OrderStatus=1;OrderSysID=123456;SessionId=-1602874367;"
                                "StatusMsg=部分成交;VolumeTotalOriginal=5;VolumeTraded=2"));
    }

    // Lot counts are held between 0 and 1000000000. The largest qint32, 2147483647, comes out as
    // 1000000000, and both the smallest one and -1 come out as 0.
    void lotCountsAreClamped_data()
    {
        QTest::addColumn<qint32>("total");
        QTest::addColumn<qint32>("traded");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordinary") << 5 << 2 << "5/2";
        QTest::newRow("largest int") << std::numeric_limits<qint32>::max() << std::numeric_limits<qint32>::max()
                                     << "1000000000/1000000000";
        QTest::newRow("smallest int") << std::numeric_limits<qint32>::min() << -1 << "0/0";
        QTest::newRow("at the bound") << 1000000000 << 0 << "1000000000/0";
    }

    void lotCountsAreClamped()
    {
        QFETCH(qint32, total);
        QFETCH(qint32, traded);
        mt5RtnOrder order = sampleOrder();
        order.VolumeTotalOriginal = total;
        order.VolumeTraded = traded;
        const auto record = orderRecordFromRtnOrder(order);
        // Joins both counts into one text such as "5/2", so that a single expected column covers
        // the pair.
        QTEST(record.value("VolumeTotalOriginal") + QLatin1Char('/') + record.value("VolumeTraded"), "expected");
    }

    // Each row changes one field of the sample order. The bytes column is used for text and
    // character fields and the price column for LimitPrice; key is the name in the record, which
    // can differ from the field's, as Offset does from CombOffsetFlag.
    void fieldConversions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("blank OrderSysID becomes empty")
            << "OrderSysID" << QByteArray("                    ") << 0.0 << "OrderSysID"
            << "";
        QTest::newRow("OrderSysID with leading blanks is trimmed")
            << "OrderSysID" << QByteArray("        7788") << 0.0 << "OrderSysID"
            << "7788";
        // Six significant digits in general format: 1234567 has seven, so it is rounded and
        // switches to the exponent form 1.23457e+06.
        QTest::newRow("price over six significant digits is rounded")
            << "LimitPrice" << QByteArray() << 1234567.0 << "LimitPrice"
            << "1.23457e+06";
        QTest::newRow("price with a fraction keeps six digits")
            << "LimitPrice" << QByteArray() << 3500.123456 << "LimitPrice"
            << "3500.12";
        QTest::newRow("half-point price") << "LimitPrice" << QByteArray() << 3500.5 << "LimitPrice"
                                          << "3500.5";
        QTest::newRow("status outside the list is carried through")
            << "OrderStatus" << QByteArray("x") << 0.0 << "OrderStatus"
            << "x";
        QTest::newRow("unknown status 'a'") << "OrderStatus" << QByteArray("a") << 0.0 << "OrderStatus"
                                            << "a";
        // The length is given because a QByteArray built from the bare literal would be empty, and
        // fieldConversions reads bytes.at(0).
        QTest::newRow("NUL status reads as empty") << "OrderStatus" << QByteArray("\0", 1) << 0.0 << "OrderStatus"
                                                   << "";
        QTest::newRow("offset flag keeps its first character") << "CombOffsetFlag" << QByteArray("1") << 0.0 << "Offset"
                                                               << "1";
        QTest::newRow("cancel time") << "CancelTime" << QByteArray("21:06:00") << 0.0 << "CancelTime"
                                     << "21:06:00";
        QTest::newRow("Chinese status message decoded from GBK")
            << "StatusMsg" << QByteArray("\xD2\xD1\xB3\xB7\xB5\xA5 ") << 0.0 << "StatusMsg"
            << "已撤单";
        // The length 11 keeps the four bytes after the NUL, so the field really holds "junk"
        // behind its text and the reader has to stop before it.
        QTest::newRow("a text ends at its NUL")
            << "InstrumentID" << QByteArray("ag2512\0junk", 11) << 0.0 << "InstrumentID"
            << "ag2512";
        // ExchangeID is nine bytes wide. The fourteen letters fill it to the last byte, and
        // reading must stop at the width and not run on into the next field.
        QTest::newRow("a full field without NUL ends at its width")
            << "ExchangeID" << QByteArray("ABCDEFGHIJKLMN") << 0.0 << "ExchangeId"
            << "ABCDEFGHI";
    }

    void fieldConversions()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, bytes);
        QFETCH(double, price);
        QFETCH(QString, key);
        QFETCH(QString, expected);

        mt5RtnOrder order = sampleOrder();
        if (field == "OrderSysID")
            put(order.OrderSysID, bytes);
        else if (field == "LimitPrice")
            order.LimitPrice = price;
        else if (field == "OrderStatus")
            order.OrderStatus = bytes.at(0);
        else if (field == "CombOffsetFlag")
            put(order.CombOffsetFlag, bytes);
        else if (field == "CancelTime")
            put(order.CancelTime, bytes);
        else if (field == "StatusMsg")
            put(order.StatusMsg, bytes);
        else if (field == "InstrumentID")
            put(order.InstrumentID, bytes);
        else if (field == "ExchangeID")
            std::memcpy(order.ExchangeID, bytes.constData(), sizeof order.ExchangeID);
        else
            QFAIL("unknown field");

        const auto record = orderRecordFromRtnOrder(order);
        // The record has its 16 keys whatever the field holds. This also backs the rows that
        // expect an empty text, since QMap::value gives an empty string for a missing key as well.
        QCOMPARE(record.size(), 16);
        QCOMPARE(record.value(key), expected);
    }

    void conditionsAtTheirBytes_data()
    {
        QTest::addColumn<char>("timeByte");
        QTest::addColumn<char>("volumeByte");
        QTest::addColumn<QString>("timeCondition");
        QTest::addColumn<QString>("volumeCondition");
        QTest::newRow("day order") << '3' << '1' << "3"
                                   << "1";
        QTest::newRow("FAK") << '1' << '1' << "1"
                             << "1";
        QTest::newRow("FOK") << '1' << '3' << "1"
                             << "3";
        QTest::newRow("NUL bytes read as empty") << '\0' << '\0' << ""
                                                 << "";
        QTest::newRow("volume condition left NUL") << '1' << '\0' << "1"
                                                   << "";
    }

    void conditionsAtTheirBytes()
    {
        QFETCH(char, timeByte);
        QFETCH(char, volumeByte);
        // Written at their offsets, between the library's filler bytes.
        mt5RtnOrder order = sampleOrder();
        // The two conditions are written through a byte copy of the struct at offsets 108 and 118,
        // so the test depends on the layout of the record and not on member names.
        QByteArray bytes(reinterpret_cast<const char*>(&order), int(sizeof order));
        bytes[108] = timeByte;
        bytes[118] = volumeByte;
        std::memcpy(&order, bytes.constData(), sizeof order);

        const auto record = orderRecordWithConditions(order);
        QTEST(record.value(QStringLiteral("TimeCondition")), "timeCondition");
        QTEST(record.value(QStringLiteral("VolumeCondition")), "volumeCondition");
        // The rest is the plain record, which itself stays without them.
        QMap<QString, QString> rest = record;
        // With the two extra keys taken out, what remains must equal the plain record, so the
        // variant with conditions may add keys but change none.
        rest.remove(QStringLiteral("TimeCondition"));
        rest.remove(QStringLiteral("VolumeCondition"));
        QCOMPARE(rest, orderRecordFromRtnOrder(order));
        QVERIFY(!orderRecordFromRtnOrder(order).contains(QStringLiteral("VolumeCondition")));
    }

    void recordsFollowEachOtherWithoutGap()
    {
        // An array as the library fills it: record i starts at byte 852 * i.
        QByteArray bytes(852 * 2, '\0');
        // Byte 852 + 656 = 1508 is the InstrumentID of the second record. The bytes around it are
        // zero, which ends the text after "m2509".
        std::memcpy(bytes.data() + 852 + 656, "m2509", 5);
        std::vector<mt5RtnOrder> orders(2);
        // Copies 1704 bytes into two structs. That fits only while the struct is exactly 852
        // bytes; padding or another packing would move the second contract out of its field.
        std::memcpy(orders.data(), bytes.constData(), std::size_t(bytes.size()));
        // The first record is all zero and must give an empty contract, which shows that nothing
        // of its neighbour is read into it.
        QCOMPARE(orderRecordFromRtnOrder(orders.at(0)).value(QStringLiteral("InstrumentID")), QString());
        QCOMPARE(orderRecordFromRtnOrder(orders.at(1)).value(QStringLiteral("InstrumentID")), QStringLiteral("m2509"));
    }
};

QTEST_GUILESS_MAIN(RtnOrderRecordTest)
#include "tst_rtnOrderRecord.moc"
