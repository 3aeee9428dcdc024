// How every refused order is told: the line for the status bar and the log
// grid, and the ticket's warning box where it has one.
#include "trading/OrderRefusal.h"

#include <QtTest>

using OrderRefusal::Check;
// Lets a Check travel inside a QVariant, which the "check" column of ticketChecks and its QFETCH
// depend on.
Q_DECLARE_METATYPE(OrderRefusal::Check)

class OrderRefusalTest : public QObject {
    Q_OBJECT
private slots:
    void libraryCodes_data();
    void libraryCodes();
    void ticketCodes_data();
    void ticketCodes();
    void ticketChecks_data();
    void ticketChecks();
};

// Rows for the codes that the window explains itself. The trading hours matter for -103 and -104
// only: outside them both give the reason 非交易时间, while -105 keeps its own reason.
void OrderRefusalTest::libraryCodes_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("tradingTime");
    QTest::addColumn<QString>("line");         // empty: no line of the window's
    QTest::addColumn<bool>("aboutConnection"); // replaced once the connection changes
    // The values are streamed in the order of the addColumn calls above. QtTest matches them by
    // position and type, so a new column needs its value at the same place here.
    const auto row = [](const char* name, int result, bool tradingTime, const QString& line, bool aboutConnection) {
        QTest::newRow(name) << result << tradingTime << line << aboutConnection;
    };
    // The common start of each refused line; head(-105) gives "下单失败，错误码: -105", and the row adds
    // the reason in full-width brackets.
    const auto head = [](int code) { return QStringLiteral("下单失败，错误码: %1").arg(code); };
    row("accepted", 0, true, QString(), false);
    row("library not loaded", -1, true, head(-1) + QStringLiteral("（DLL未加载）"), false);
    row("export missing", -2, true, head(-2) + QStringLiteral("（获取下单函数失败）"), false);
    row("not logged in", -103, true, head(-103) + QStringLiteral("（交易未登录，交易前置可能已断开）"), true);
    row("not logged in outside the hours", -103, false, head(-103) + QStringLiteral("（非交易时间）"), true);
    row("no answer", -104, true, head(-104) + QStringLiteral("（交易前置无应答）"), true);
    row("no answer outside the hours", -104, false, head(-104) + QStringLiteral("（非交易时间）"), true);
    row("position short", -105, true, head(-105) + QStringLiteral("（可平手数不足）"), false);
    row("position short outside the hours keeps its reason", -105, false,
        head(-105) + QStringLiteral("（可平手数不足）"), false);
    row("money short", -106, true, head(-106) + QStringLiteral("（资金不足）"), false);
    row("invalid order", -108, true, head(-108) + QStringLiteral("（报单参数无效）"), false);
    row("a code without a reason", -3, true, head(-3) + QStringLiteral("（未知错误）"), false);
    // Codes with no reason of their own, on either side of the known range, still get a line,
    // ending in 未知错误.
    row("a code beyond the known ones", -109, true, head(-109) + QStringLiteral("（未知错误）"), false);
}

void OrderRefusalTest::libraryCodes()
{
    QFETCH(int, result);
    QFETCH(bool, tradingTime);
    QFETCH(QString, line);
    QFETCH(bool, aboutConnection);
    // The worker's own message, as it emits it with the code.
    QString message = QStringLiteral("下单失败，错误码: %1").arg(result);
    // For -1 and -2 the worker sends a cause instead of the code message. The expected line then
    // holds both: the code in front and that cause in brackets.
    if (result == -1)
        message = QStringLiteral("DLL未加载");
    else if (result == -2)
        message = QStringLiteral("获取下单函数失败");
    // None of the codes in this table may be claimed by the ticket, or the same refusal would be
    // told in two places.
    QVERIFY(!OrderRefusal::ticketExplains(result));
    if (result != 0) {
        QCOMPARE(OrderRefusal::statusText(result, message, tradingTime), line);
        // The library's own -1 or -2 comes with the plain code message: no cause is made up.
        if (result == -1 || result == -2)
            QCOMPARE(OrderRefusal::statusText(result, QStringLiteral("下单失败，错误码: %1").arg(result), tradingTime),
                     QStringLiteral("下单失败，错误码: %1").arg(result));
    } else
        QVERIFY(OrderRefusal::reasonOf(result, tradingTime).isEmpty());
    // Expected true for -103 and -104, inside and outside the trading hours alike, and false for
    // the other rows.
    QCOMPARE(OrderRefusal::concernsConnection(result), aboutConnection);
}

// Rows for the codes that the ticket explains: -100, -101, -102 and -107. Empty texts in the last
// three rows mean that the ticket must stay silent about that code.
void OrderRefusalTest::ticketCodes_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("contract");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("volume");
    QTest::addColumn<double>("tick");
    QTest::addColumn<int>("maxVolume"); // 0: the contract list names no limit
    QTest::addColumn<QString>("band");  // "lower upper" from the latest quote; empty: none
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("line");
    const auto row = [](const char* name, int result, const char* contract, double price, int volume, double tick,
                        int maxVolume, const char* band, const QString& box, const QString& line) {
        QTest::newRow(name) << result << QString::fromUtf8(contract) << price << volume << tick << maxVolume
                            << QString::fromUtf8(band) << box << line;
    };
    row("price off the tick", -100, "rb2510", 3456.5, 1, 1.0, 0, "",
        QStringLiteral("rb2510报单价格精度3456.5 不符合最小变动价位1"),
        QStringLiteral("下单失败，错误码: -100（rb2510 价格 3456.5 不是最小变动价位 1 的整数倍）"));
    // Numbers are written with six significant digits: 3456.123456 becomes 3456.12 in both texts,
    // while the tick 0.02 is short enough to stay whole.
    row("fine tick in general format", -100, "rb2510", 3456.123456, 7, 0.02, 0, "",
        QStringLiteral("rb2510报单价格精度3456.12 不符合最小变动价位0.02"),
        QStringLiteral("下单失败，错误码: -100（rb2510 价格 3456.12 不是最小变动价位 0.02 的整数倍）"));
    row("too many lots with the limit", -101, "rb2705", 3100.0, 600, 1.0, 500, "",
        QStringLiteral("rb2705报单失败，手数 600 超过单笔上限 500"),
        QStringLiteral("下单失败，错误码: -101（rb2705 手数 600 超过单笔上限 500）"));
    row("too many lots, no limit known", -101, "rb2510", 3456.0, 7, 1.0, 0, "",
        QStringLiteral("rb2510报单失败，委托手数7 超过限制"),
        QStringLiteral("下单失败，错误码: -101（rb2510 手数 7 超过单笔上限）"));
    row("no such contract", -102, "rb2510", 3456.0, 7, 1.0, 0, "", QStringLiteral("报单失败，没有该上市合约rb2510"),
        QStringLiteral("下单失败，错误码: -102（没有该上市合约 rb2510）"));
    // -107 has a status line but no warning box, so the box column is empty although the ticket
    // does explain the code.
    row("price outside the band", -107, "rb2705", 5000.0, 1, 1.0, 500, "2900 3300", QString(),
        QStringLiteral("下单失败，错误码: -107（rb2705 价格 5000 超出涨跌停板 2900 - 3300）"));
    row("price outside the band, no quote yet", -107, "rb2705", 5000.0, 1, 1.0, 500, "", QString(),
        QStringLiteral("下单失败，错误码: -107（rb2705 价格 5000 超出涨跌停板）"));
    row("accepted: nothing", 0, "rb2510", 3456.0, 7, 1.0, 500, "", QString(), QString());
    row("the library's code: not the ticket's", -106, "rb2510", 3456.0, 7, 1.0, 500, "", QString(), QString());
    row("not loaded: not the ticket's", -1, "rb2510", 3456.0, 7, 1.0, 500, "", QString(), QString());
}

void OrderRefusalTest::ticketCodes()
{
    QFETCH(int, result);
    QFETCH(QString, contract);
    QFETCH(double, price);
    QFETCH(int, volume);
    QFETCH(double, tick);
    QFETCH(int, maxVolume);
    QFETCH(QString, band);
    QFETCH(QString, box);
    QFETCH(QString, line);
    // maxVolume starts as nullopt and is set only for a positive table value. With 500 the text
    // names the limit; with 0 it says just that the limit was passed.
    OrderRefusal::TicketOrder order{contract, price, volume, tick, std::nullopt, QString(), QString()};
    if (maxVolume > 0)
        order.maxVolume = maxVolume;
    // "2900 3300" splits into lower limit 2900 and upper limit 3300. An empty band leaves both
    // limits empty, and the expected line then names no range.
    order.lowerLimit = band.section(QLatin1Char(' '), 0, 0);
    order.upperLimit = band.section(QLatin1Char(' '), 1, 1);
    // The two yes/no functions must agree with the two text functions, so their expected answers
    // are taken from whether the row's texts are empty.
    QCOMPARE(OrderRefusal::ticketExplains(result), !line.isEmpty());
    QCOMPARE(OrderRefusal::ticketShowsBox(result), !box.isEmpty());
    QCOMPARE(OrderRefusal::ticketBoxText(result, order), box);
    QCOMPARE(OrderRefusal::ticketStatusText(result, order), line);
    // The window leaves these codes to the ticket: no second line.
    if (!line.isEmpty())
        QVERIFY(OrderRefusal::reasonOf(result).isEmpty());
}

// Rows for refusals made before an order reaches the library, so these lines carry no error code.
// The value column holds the lots or the price as a double, whichever the check is about.
void OrderRefusalTest::ticketChecks_data()
{
    QTest::addColumn<Check>("check");
    QTest::addColumn<QString>("contract");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("box"); // empty: no box
    QTest::addColumn<QString>("line");
    // The missing trade worker is told in the status line alone; contract and value are given but
    // appear in neither text.
    QTest::newRow("no trade worker") << Check::NoTradeWorker << "rb2510" << 0.0 << ""
                                     << "下单失败（交易接口未就绪）";
    QTest::newRow("empty contract") << Check::EmptyContract << "" << 0.0 << "合约不能为空"
                                    << "下单失败（合约不能为空）";
    QTest::newRow("zero lots") << Check::BadVolume << "rb2510" << 0.0 << "手数无效：0"
                               << "下单失败（rb2510 手数无效：0）";
    // The lots arrive as the double -3.0 and must be printed as the whole number -3.
    QTest::newRow("negative lots") << Check::BadVolume << "m2509" << -3.0 << "手数无效：-3"
                                   << "下单失败（m2509 手数无效：-3）";
    QTest::newRow("price zero") << Check::BadPrice << "rb2510" << 0.0 << "价格无效：0"
                                << "下单失败（rb2510 价格无效：0）";
    QTest::newRow("price below zero, general format") << Check::BadPrice << "IF2509" << -0.2 << "价格无效：-0.2"
                                                      << "下单失败（IF2509 价格无效：-0.2）";
}

void OrderRefusalTest::ticketChecks()
{
    QFETCH(Check, check);
    QFETCH(QString, contract);
    QFETCH(double, value);
    QFETCH(QString, box);
    QFETCH(QString, line);
    QCOMPARE(OrderRefusal::checkBoxText(check, contract, value), box);
    QCOMPARE(OrderRefusal::checkStatusText(check, contract, value), line);
}

QTEST_GUILESS_MAIN(OrderRefusalTest)
#include "tst_orderRefusal.moc"
