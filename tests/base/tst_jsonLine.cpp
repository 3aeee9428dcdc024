// A journal line made by hand reads back as the same JSON and is byte for
// byte the line Qt's own writer makes of the same object, for texts with
// quotes, backslashes, control characters, Chinese and characters beyond
// the basic plane; and the callback's line of the journal equals the line of
// the same entry written as an object.
#include "base/Clock.h"
#include "base/JsonLine.h"
#include "base/OrderJournal.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using Record = QMap<QString, QString>;

namespace {

// Gives 32 characters, U+0000 first. A QString keeps its own length, so the leading NUL does not
// end the text.
QString allControls()
{
    QString text;
    for (int c = 0; c < 0x20; ++c)
        text += QChar(c);
    return text;
}

// The expected bytes. toJson() puts no newline after a compact document, so the one that ends a
// journal line is added here.
QByteArray qtLine(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// QJsonObject sorts its keys, as the QMap does, so the order of insertion has no effect on the
// bytes compared later.
QJsonObject objectOf(const Record& record)
{
    QJsonObject object;
    for (auto it = record.constBegin(); it != record.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

// Expected lines come from Qt's own JSON writer, so the tests hold no hand-written JSON.
// OrderJournal and Clock are shared by the whole process: a test that uses them sets them up
// itself and puts them back before its comparisons.
class JsonLineTest : public QObject {
    Q_OBJECT
private slots:
    void sameAsQtsWriter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("rb2705");
        QTest::newRow("quotes") << QStringLiteral("say \"no\"");
        QTest::newRow("backslashes") << QStringLiteral("C:\\journal\\\\x\\");
        QTest::newRow("control characters") << allControls();
        // The literal is split because a hex escape takes in every hex digit after it: written in
        // one piece, the b would become part of the escape.
        QTest::newRow("delete") << QStringLiteral("a\x7f"
                                                  "b");
        QTest::newRow("chinese") << QStringLiteral("全部成交 报单已提交");
        QTest::newRow("two-byte") << QString::fromUtf8("caf\xc3\xa9 \xc2\xa5");
        // Characters of four UTF-8 bytes take two QChars in a QString, a high surrogate and then a
        // low one.
        QTest::newRow("beyond the basic plane") << QString::fromUtf8("\xf0\x9f\x98\x80\xf0\xa0\x80\x80");
        QTest::newRow("line separator and byte-order mark") << (QString(QChar(0x2028)) + QChar(0xfeff));
        QTest::newRow("half a pair, high") << (QStringLiteral("x") + QChar(0xd800) + QStringLiteral("y"));
        // Low before high is the wrong order, so neither half has a partner in this text.
        QTest::newRow("half a pair, low") << (QString(QChar(0xdc00)) + QChar(0xd83d));
        QTest::newRow("everything") << (QStringLiteral("\"\\\t成交\n") + allControls() +
                                        QString::fromUtf8("\xf0\x9f\x98\x80") + QChar(0xdfff));
    }
    void sameAsQtsWriter()
    {
        QFETCH(QString, text);
        // StatusMsg doubles the text so that its end also meets its beginning. For "half a pair,
        // low" the doubled text is DC00 D83D DC00 D83D: the middle two now form a real pair, with
        // a lone half on either side.
        const Record record{{"ErrorText", text}, {"InstrumentID", "rb2705"}, {"StatusMsg", text + text}};
        JsonLine line;
        // Fields go in by ascending key, "kind" before "record", because Qt writes an object's
        // keys sorted; the other order would give different bytes.
        line.addText(QLatin1String("kind"), text);
        line.addTexts(QLatin1String("record"), record);
        const QByteArray mine = line.finishLine();
        const QJsonObject object{{"kind", text}, {"record", objectOf(record)}};
        QCOMPARE(mine, qtLine(object));
        // Read back: the same texts (a half of a pair reads back as it is).
        const QJsonObject read = QJsonDocument::fromJson(mine).object();
        QCOMPARE(read.value("record").toObject().value("ErrorText").toString(), text);
        QCOMPARE(read.value("kind").toString(), text);
    }

    void theExtraFieldTakesItsPlace_data()
    {
        QTest::addColumn<QString>("key");
        // The rows place the extra key by the sort order of the record's keys, InstrumentID,
        // OrderStatus and VolumeTraded. AAA comes first, TimeCondition falls between O and V, and
        // the lower-case zzz sorts after the capitals.
        QTest::newRow("before every key") << QStringLiteral("AAA");
        QTest::newRow("between keys") << QStringLiteral("TimeCondition");
        QTest::newRow("after every key") << QStringLiteral("zzz");
        // The key is in the record already, with "3". The line must hold it once, with the extra
        // value "1".
        QTest::newRow("replacing a key") << QStringLiteral("OrderStatus");
        QTest::newRow("none") << QString();
    }
    void theExtraFieldTakesItsPlace()
    {
        QFETCH(QString, key);
        const Record record{{"InstrumentID", "rb2705"}, {"OrderStatus", "3"}, {"VolumeTraded", "0"}};
        JsonLine line;
        line.addTexts(QLatin1String("record"), record, key, QStringLiteral("1"));
        Record expected = record;
        // An empty key means no extra field, so the expected record stays as it was. insert() also
        // covers the replacing row, since it overwrites the old value.
        if (!key.isEmpty())
            expected.insert(key, QStringLiteral("1"));
        QCOMPARE(line.finishLine(), qtLine(QJsonObject{{"record", objectOf(expected)}}));
    }

    void aCallbacksLineIsTheObjectsLine()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OrderJournal* journal = OrderJournal::instance();
        journal->resetForTesting();
        journal->setFolder(dir.path() + "/journal");
        journal->setTradingDay("20270104");
        // The clock stands still so that both lines carry the same time. Its 7 milliseconds must
        // come out padded, as .007.
        Clock::setNowFunction([] { return QDateTime(QDate(2027, 1, 4), QTime(23, 59, 59, 7)); });
        const Record record{
            {"InstrumentID", "rb2705"}, {"OrderStatus", "5"}, {"StatusMsg", QStringLiteral("已撤单 \"全部\"\\\n")}};
        // write() gets a record that already holds TimeCondition, while writeRecord() gets it as a
        // separate key and value; both must end in the same line.
        Record withCondition = record;
        withCondition.insert("TimeCondition", "3");
        QVERIFY(journal->write(QJsonObject{{"kind", "order"}, {"record", objectOf(withCondition)}}));
        QVERIFY(journal->writeRecord(QLatin1String("order"), record, "TimeCondition", "3"));
        QFile file(journal->filePath("20270104"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The newline inside StatusMsg is escaped in JSON, so splitting on the raw byte cuts
        // between entries and not inside one.
        const QList<QByteArray> lines = file.readAll().split('\n');
        // The shared journal and clock are put back before the comparisons, because a failing
        // QCOMPARE returns from the test at once.
        journal->resetForTesting();
        Clock::reset();
        QCOMPARE(lines.size(), 3); // two lines and nothing after the last newline
        QCOMPARE(lines.at(1), lines.at(0));
        const QJsonObject read = QJsonDocument::fromJson(lines.at(1)).object();
        QCOMPARE(read.value("time").toString(), QStringLiteral("2027-01-04 23:59:59.007"));
        QCOMPARE(read.value("tradingDay").toString(), QStringLiteral("20270104"));
        QCOMPARE(read.value("record").toObject().value("StatusMsg").toString(), record.value("StatusMsg"));
    }

    void stampsOfTheCalendar_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::newRow("leap day") << QDateTime(QDate(2028, 2, 29), QTime(9, 0, 0, 1));
        QTest::newRow("new year's eve") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
        QTest::newRow("new year") << QDateTime(QDate(2027, 1, 1), QTime(0, 0));
        // 2100 divides by 100 but not by 400, so 1 March follows 28 February. A plain
        // every-fourth-year rule would be a day off here.
        QTest::newRow("century, not leap") << QDateTime(QDate(2100, 3, 1), QTime(12, 30, 5, 50));
        // In UTC and in zones east of it this moment has a negative count of milliseconds since
        // 1970, where rounding toward zero instead of down would give a wrong stamp.
        QTest::newRow("before the epoch") << QDateTime(QDate(1969, 12, 31), QTime(21, 15, 3, 400));
    }
    void stampsOfTheCalendar()
    {
        QFETCH(QDateTime, when);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OrderJournal* journal = OrderJournal::instance();
        journal->resetForTesting();
        journal->setFolder(dir.path() + "/journal");
        // The trading day names the file, whatever date the clock shows, so each row reads the
        // same file name.
        journal->setTradingDay("20270104");
        Clock::setNowFunction([when] { return when; });
        QVERIFY(journal->writeRecord(QLatin1String("trade"), Record{{"TradeID", "1"}}));
        QFile file(journal->filePath("20270104"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject read = QJsonDocument::fromJson(file.readLine()).object();
        journal->resetForTesting();
        Clock::reset();
        QCOMPARE(read.value("time").toString(), when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
    }

    void nothingWrittenWithoutAFolder()
    {
        // After the reset no folder is set, and writeRecord() must report that as false.
        OrderJournal::instance()->resetForTesting();
        QVERIFY(!OrderJournal::instance()->writeRecord(QLatin1String("trade"), Record{{"TradeID", "1"}}));
    }
};

QTEST_GUILESS_MAIN(JsonLineTest)
#include "tst_jsonLine.moc"
