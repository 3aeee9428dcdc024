// Delimited text of grids: quoting, the file form spreadsheets read, and a
// round trip through an independent reader.
#include "CsvReader.h"
#include "base/CsvText.h"

#include <QtTest>

// Checks how grid cells become comma or tab separated text, both as exact strings and by reading
// the output back with CsvReader, so that writer and reader do not share a mistake. Single-cell
// rules for quoting, guarding and number conversion are tested in data tables, where each _data
// slot fills the rows its test runs through. The document tests then combine those rules: a cell
// is first converted or guarded, and must come back from the quoted text as exactly that string.
// Numeric columns are the one case where the text read back is meant to differ from the grid by
// more than a guard.
class CsvTextTest : public QObject {
    Q_OBJECT
private slots:
    void quoting_data();
    void quoting();
    void documentReadsBackCellForCell();
    void documentForm();
    void formulaGuard_data();
    void formulaGuard();
    void tabTextReadsBack();
    void plainNumbers_data();
    void plainNumbers();
    void numericColumnsAreNumbers();
};

void CsvTextTest::quoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("field");
    const QChar comma(QLatin1Char(','));
    const QChar tab(QLatin1Char('\t'));
    QTest::newRow("plain text stays bare") << "rb2610" << comma << "rb2610";
    QTest::newRow("Chinese stays bare") << "螺纹钢2610" << comma << "螺纹钢2610";
    QTest::newRow("empty stays empty") << "" << comma << "";
    QTest::newRow("comma is quoted") << "1,234.50" << comma << "\"1,234.50\"";
    QTest::newRow("quote is doubled") << "say \"买\"" << comma << "\"say \"\"买\"\"\"";
    QTest::newRow("line feed is quoted") << "a\nb" << comma << "\"a\nb\"";
    QTest::newRow("carriage return is quoted") << "a\r\nb" << comma << "\"a\r\nb\"";
    // Only the separator in use forces quotes: a tab is ordinary text between commas, and the last
    // row shows the reverse for a comma between tabs.
    QTest::newRow("tab is bare in CSV") << "a\tb" << comma << "a\tb";
    QTest::newRow("tab is quoted in tab text") << "a\tb" << tab << "\"a\tb\"";
    QTest::newRow("comma is bare in tab text") << "1,234" << tab << "1,234";
}

void CsvTextTest::quoting()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QTEST(CsvText::field(text, separator), "field");
}

void CsvTextTest::documentReadsBackCellForCell()
{
    const QStringList headers{"报单编号", "合约", "名称", "详细状态"};
    // These cells hold what could break a reader: separators, quotes, both kinds of line break, an
    // empty cell and outer spaces that must not be trimmed. The cell of two quotes is written as
    // six, each one doubled plus the enclosing pair.
    const QList<QStringList> rows{
        {"101", "rb2610", "螺纹钢2610", "全部成交"},
        {"102", "a,b", "引号\"里\"", "第一行\n第二行"},
        {"103", "", " 前后空格 ", "\"\""},
        {"104", "CRLF", "x\r\ny", ","},
    };
    const QByteArray bytes = CsvText::csvDocument(headers, rows);
    QList<QStringList> read;
    QString error;
    QVERIFY2(CsvReader::read(bytes, QLatin1Char(','), &read, &error), qPrintable(error));
    // One row more than the data, for the headers; the final line break must not count as another,
    // empty row. A failure returns here, before at(r + 1) could go out of range.
    QCOMPARE(read.size(), rows.size() + 1);
    QCOMPARE(read.at(0), headers);
    for (int r = 0; r < rows.size(); ++r)
        QCOMPARE(read.at(r + 1), rows.at(r));
}

void CsvTextTest::documentForm()
{
    const QByteArray bytes = CsvText::csvDocument({"合约", "价格"}, {{"rb2610", "3500"}});
    // The UTF-8 byte order mark, which tells spreadsheets the encoding; its three bytes are
    // skipped in the comparisons below.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // Every row ends in CR LF, the last one included.
    QCOMPARE(bytes.mid(3), QStringLiteral("合约,价格\r\nrb2610,3500\r\n").toUtf8());
    // Headers alone still make a file a spreadsheet opens.
    QCOMPARE(CsvText::csvDocument({"合约"}, {}).mid(3), QByteArray("\xE5\x90\x88\xE7\xBA\xA6\r\n"));
}

void CsvTextTest::formulaGuard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("safe");
    QTest::newRow("formula") << "=1+1"
                             << "'=1+1";
    QTest::newRow("at sign") << "@SUM(A1)"
                             << "'@SUM(A1)";
    QTest::newRow("plus text") << "+cmd"
                               << "'+cmd";
    // A leading sign alone does not decide: "--" holds no number and gets the apostrophe, while
    // "-1,234" below starts with the same character and stays as it is.
    QTest::newRow("dashes") << "--"
                            << "'--";
    QTest::newRow("negative amount stays a number") << "-1,234"
                                                    << "-1,234";
    QTest::newRow("signed percent stays a number") << "+0.57%"
                                                   << "+0.57%";
    QTest::newRow("plain text") << "买"
                                << "买";
    QTest::newRow("empty") << ""
                           << "";
}

void CsvTextTest::formulaGuard()
{
    QFETCH(QString, text);
    // The expected text is checked twice, from the function itself and then through a whole
    // document, which shows that csvDocument applies the guard without being asked.
    QTEST(CsvText::spreadsheetSafe(text), "safe");
    // The file carries the guarded text; the reader sees it as one cell.
    QList<QStringList> read;
    QString error;
    QVERIFY(CsvReader::read(CsvText::csvDocument({"h"}, {{text}}), QLatin1Char(','), &read, &error));
    // Row 0 is the header "h", so the cell is in row 1.
    QTEST(read.value(1).value(0), "safe");
}

void CsvTextTest::tabTextReadsBack()
{
    const QStringList headers{"时间", "交易所返回"};
    // One cell holds the separator and one a line break, so both survive only if they are quoted.
    const QList<QStringList> rows{{"09:30:01", "报单\t已提交"}, {"09:30:02", "多行\n文本"}};
    const QString text = CsvText::tabText(headers, rows);
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    // The cells contain no carriage return, so this shows that rows of tab text end in a bare line
    // feed, unlike the file form.
    QVERIFY(!text.contains(QLatin1Char('\r')));
    QList<QStringList> read;
    QString error;
    QVERIFY2(CsvReader::read(text.toUtf8(), QLatin1Char('\t'), &read, &error), qPrintable(error));
    QCOMPARE(read, (QList<QStringList>{headers, rows.at(0), rows.at(1)}));
}

// An empty number column means that the text is not a number; the percent flag must then be false
// as well.
void CsvTextTest::plainNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("percent");
    QTest::newRow("plain") << "3500"
                           << "3500" << false;
    QTest::newRow("decimals") << "3500.50"
                              << "3500.50" << false;
    QTest::newRow("thousands") << "1,234,567.25"
                               << "1234567.25" << false;
    QTest::newRow("negative thousands") << "-59,394.10"
                                        << "-59394.10" << false;
    QTest::newRow("plus sign kept") << "+14"
                                    << "+14" << false;
    QTest::newRow("percent") << "8.6%"
                             << "8.6" << true;
    QTest::newRow("signed percent") << "-0.57%"
                                    << "-0.57" << true;
    QTest::newRow("zero percent") << "+0.00%"
                                  << "+0.00" << true;
    QTest::newRow("no value") << "--"
                              << "" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("text") << "螺纹钢"
                          << "" << false;
    QTest::newRow("code with digits") << "rb2610"
                                      << "" << false;
    // Separators are accepted only in front of groups of three digits: "1,234,567.25" passes, but
    // "12,34" leaves a group of two and is refused rather than read as 1234.
    QTest::newRow("misplaced separator") << "12,34"
                                         << "" << false;
    QTest::newRow("leading separator") << ",5"
                                       << "" << false;
    QTest::newRow("percent alone") << "%"
                                   << "" << false;
    QTest::newRow("time") << "09:30:01"
                          << "" << false;
}

void CsvTextTest::plainNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    QFETCH(bool, percent);
    // Starts as the opposite of the expected answer, so the test passes only if plainNumber writes
    // the flag in both cases. For "--" it starts true and must be set to false.
    bool wasPercent = !percent;
    QCOMPARE(CsvText::plainNumber(text, &wasPercent), number);
    QCOMPARE(wasPercent, percent);
    // The flag pointer may be left out, and the number must not change.
    QCOMPARE(CsvText::plainNumber(text), number);
}

void CsvTextTest::numericColumnsAreNumbers()
{
    const QStringList headers{"合约", "最新价", "涨跌幅", "持仓量", "状态"};
    const QList<QStringList> rows{{"rb2610", "3,500", "+0.57%", "1,234,567", "未成交"},
                                  {"m2605", "--", "-1.20%", "0", "12,345"}};
    // One flag per column, in header order. The last column is marked as text although one of its
    // cells, "12,345", looks like a number.
    const QList<bool> numeric{false, true, true, true, false};
    QList<QStringList> read;
    QString error;
    QVERIFY2(CsvReader::read(CsvText::csvDocument(headers, rows, numeric), QLatin1Char(','), &read, &error),
             qPrintable(error));
    // The percent sign moves from the cells to the header: "+0.57%" is written as "+0.57" under a
    // title ending in "(%)", so the unit is not lost.
    QCOMPARE(read.value(0), (QStringList{"合约", "最新价", "涨跌幅(%)", "持仓量", "状态"}));
    // Numbers bare; a cell that is no number stays text (guarded as ever); text columns keep their text.
    QCOMPARE(read.value(1), (QStringList{"rb2610", "3500", "+0.57", "1234567", "未成交"}));
    // "--" is refused as a number and falls back to guarded text, hence the apostrophe. "12,345"
    // keeps its comma because its column is not numeric.
    QCOMPARE(read.value(2), (QStringList{"m2605", "'--", "-1.20", "0", "12,345"}));
    // Without numeric columns the grid's texts are written as they are.
    QVERIFY(CsvReader::read(CsvText::csvDocument(headers, rows), QLatin1Char(','), &read, &error));
    // "3,500" and "+0.57%" come back with separator and percent sign, and the header names are not
    // consulted to guess which columns are numbers.
    QCOMPARE(read.value(1), rows.at(0));
}

QTEST_MAIN(CsvTextTest)
#include "tst_csvText.moc"
