// The gate before every order: each check of the ordered list against a
// table of (order, positions, working orders, tick, account, counts, options).
#include "base/TradeWords.h"
#include "ticket/OrderGate.h"

#include <QtTest>

// The tables below keep these types in their columns, which needs them known to the meta-type
// system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(TicketOrder)
Q_DECLARE_METATYPE(GateState)
Q_DECLARE_METATYPE(GateVerdict)

namespace {

// Builds a limit order. Hedge and order type stay at the defaults of TicketOrder, and the
// confirmation row relies on them: they are what it shows as 投机 and GFD. The default contract
// matches the one state() is built around.
TicketOrder order(char buySell, char openClose, int volume, double price, const QString& exchange = "SHFE",
                  const QString& contract = "rb2705")
{
    TicketOrder o;
    o.contract = contract;
    o.exchange = exchange;
    o.buySell = buySell;
    o.openClose = openClose;
    o.volume = volume;
    o.price = price;
    o.priceTypeId = 0;
    return o;
}

// The price is 0 on purpose, so a check that wrongly looks at the price of a market order refuses
// it or finds it outside the band.
TicketOrder marketOrder(char buySell, char openClose, int volume, const QString& exchange = "SHFE")
{
    TicketOrder o = order(buySell, openClose, volume, 0.0, exchange);
    o.market = true;
    o.priceTypeId = 4;
    return o;
}

// rb2705 at 3250 within 3041..3291, tick 1, multiplier 10, 10 % margin, plenty of money.
GateState state()
{
    GateState s;
    s.tickKnown = true;
    s.lastPrice = 3250;
    s.upperLimit = 3291;
    s.lowerLimit = 3041;
    s.tickSize = 1;
    s.product = "rb";
    MarginRate rate;
    rate.longByMoney = 0.1;
    rate.shortByMoney = 0.1;
    s.marginRate = rate;
    s.multiplier = 10;
    s.available = 1000000;
    // Both thresholds are far above the counts in the rows, so they stay silent unless a row
    // lowers them.
    s.orderCountLimit = 1000;
    s.cancelCountLimit = 1000;
    return s;
}

// The state comes in and goes out by value, so calls can be nested to build up several positions.
// A second call for the same contract and side replaces the first.
GateState withPosition(GateState s, const QString& side, qint64 today, qint64 old, const QString& contract = "rb2705")
{
    PositionSummary p;
    p.todayVolume = today;
    p.oldVolume = old;
    p.totalVolume = today + old;
    // The key is contract, underscore and side word. The side must come from TradeWords, as the
    // gate would not find the position under another spelling.
    s.positions.insert(contract + "_" + side, p);
    return s;
}

GateState withWorking(GateState s, const QString& id, char buySell, char openClose, double price, int pending,
                      const QString& contract = "rb2705")
{
    // The fields are filled by position, so their order here must follow the declaration of
    // GateWorkingOrder.
    s.workingOrders.append(GateWorkingOrder{id, contract, buySell, openClose, price, pending});
    return s;
}

// Lets a row state its one difference from the baseline in place. The change works on a copy, so
// rows cannot affect each other.
template <typename F> GateState changed(GateState s, F change)
{
    change(s);
    return s;
}

} // namespace

// Each test builds a GateState, hands it to OrderGate together with an order, a cancel or a plan,
// and looks at the returned decision. No state is kept between tests, so there is no setup or
// cleanup and the order of the slots does not matter.
class OrderGateTest : public QObject {
    Q_OBJECT
private slots:
    // Every row names the complete expected text, so a change to any wording the trader sees fails
    // here. Rows that pass expect an empty text.
    void orderChecks_data()
    {
        QTest::addColumn<TicketOrder>("request");
        QTest::addColumn<GateState>("panel");
        QTest::addColumn<GateVerdict>("verdict");
        QTest::addColumn<QString>("text");

        const QString buy = TradeWords::buy();
        const QString sell = TradeWords::sell();
        const auto Pass = GateVerdict::Pass;
        const auto Warn = GateVerdict::Warn;
        const auto Refuse = GateVerdict::Refuse;

        // If this row fails, the baseline itself trips a check and the other rows say little.
        QTest::newRow("a plain order passes") << order('0', '0', 1, 3250) << state() << Pass << "";
        // The ticket's own checks, their texts kept.
        QTest::newRow("empty contract") << order('0', '0', 1, 3250, "SHFE", "") << state() << Refuse << "合约不能为空";
        QTest::newRow("no lots") << order('0', '0', 0, 3250) << state() << Refuse << "手数无效：0";
        QTest::newRow("limit price 0") << order('0', '0', 1, 0) << state() << Refuse << "价格无效：0";
        QTest::newRow("a market order needs no price") << marketOrder('0', '0', 1) << state() << Pass << "";
        QTest::newRow("price off the tick")
            << order('0', '0', 1, 3250.5) << state() << Refuse << "价格 3250.5 不是最小变动价位 1 的整数倍";
        // Neither 0.2 nor 3900.4 is exact in binary, so a plain remainder test could call this
        // price off the tick. The tick data is switched off because 3900.4 lies far above the
        // baseline's limit-up of 3291 and would be refused for that instead.
        QTest::newRow("a tick of 0.2: 3900.4 is on it") << order('0', '0', 1, 3900.4, "CFFEX", "IF2703")
                                                        << changed(state(),
                                                                   [](GateState& s) {
                                                                       s.tickSize = 0.2;
                                                                       s.tickKnown = false;
                                                                   })
                                                        << Pass << "";
        QTest::newRow("tick check off") << order('0', '0', 1, 3250.5)
                                        << changed(state(), [](GateState& s) { s.options.priceTick = false; }) << Pass
                                        << "";
        // Reaching the threshold is enough: a count of 5 against a limit of 5 warns, although the
        // text says that it has been passed.
        QTest::newRow("order count at its threshold warns")
            << order('0', '0', 1, 3250)
            << changed(state(), [](GateState& s) { s.orderCount = 5, s.orderCountLimit = 5; }) << Warn
            << "报单笔数已超过阈值5";
        // Zero is a threshold like any other and does not switch the check off.
        QTest::newRow("threshold 0 warns every order")
            << order('0', '0', 1, 3250) << changed(state(), [](GateState& s) { s.orderCountLimit = 0; }) << Warn
            << "报单笔数已超过阈值0";

        // Lots per order.
        QTest::newRow("200 lots over the default 100")
            << order('0', '0', 200, 3250) << state() << Refuse << "rb2705 手数 200 超过单笔上限 100 手";
        // The limit is inclusive. The 100 is the default of the options, since state() sets no lot
        // limit.
        QTest::newRow("100 lots is the limit itself") << order('0', '0', 100, 3250) << state() << Pass << "";
        // The key is the product of the state, not the contract, and the product's figure replaces
        // the general 100: 20 lots would pass without it.
        QTest::newRow("a product's own limit") << order('0', '0', 20, 3250) << changed(state(), [](GateState& s) {
            s.options.maxLotsByProduct.insert("rb", 10);
        }) << Refuse << "rb2705 手数 20 超过单笔上限 10 手";
        QTest::newRow("another product's limit does not apply")
            << order('0', '0', 20, 3250)
            << changed(state(), [](GateState& s) { s.options.maxLotsByProduct.insert("hc", 10); }) << Pass << "";

        // The price band of the latest tick.
        QTest::newRow("buy at 3300 above limit-up 3291")
            << order('0', '0', 1, 3300) << state() << Refuse << "价格 3300 超出涨停 3291";
        QTest::newRow("sell below limit-down")
            << order('1', '0', 1, 3000) << state() << Refuse << "价格 3000 低于跌停 3041";
        // The band includes its edge, so 3291 is not refused. It is still 3291 - 3250 = 41 ticks
        // of 1 above the last price, and the next check warns. This also shows that the two checks
        // are independent.
        QTest::newRow("at limit-up exactly passes the band, warns through the last")
            << order('0', '0', 1, 3291) << state() << Warn << "rb2705 买入价 3291 高于最新价 3250 共 41 跳，超过 20 跳";
        // Both options have to go: with the band alone switched off, 3300 would still be 50 ticks
        // through the last price and warn. Zero ticks switches that second check off.
        QTest::newRow("band off") << order('0', '0', 1, 3300) << changed(state(), [](GateState& s) {
            s.options.priceLimits = false;
            s.options.throughTicks = 0;
        }) << Pass << "";
        // The limits and last price are still filled in, so the flag alone decides that they are
        // not used.
        QTest::newRow("no tick yet: nothing to compare")
            << order('0', '0', 1, 3300) << changed(state(), [](GateState& s) { s.tickKnown = false; }) << Pass << "";
        // The price is set by hand to the limit-up, 41 ticks above the last. A limit order at the
        // same price warns, as a row above shows, so the exemption must come from the order being
        // a market order.
        QTest::newRow("a CFFEX market order goes at limit-up and is exempt") << [] {
            TicketOrder o = marketOrder('0', '0', 1, "CFFEX");
            o.price = 3291;
            return o;
        }() << state() << Pass << "";

        // Ticks through the last price.
        QTest::newRow("buy 20 ticks above the last passes") << order('0', '0', 1, 3270) << state() << Pass << "";
        // The limit of 20 ticks is inclusive: 3270 passes, and 3271 is the first price to warn.
        QTest::newRow("buy 21 ticks above warns")
            << order('0', '0', 1, 3271) << state() << Warn << "rb2705 买入价 3271 高于最新价 3250 共 21 跳，超过 20 跳";
        // For a sell the distance counts downwards: 3250 - 3220 = 30 ticks.
        QTest::newRow("sell 30 ticks below warns")
            << order('1', '0', 1, 3220) << state() << Warn << "rb2705 卖出价 3220 低于最新价 3250 共 30 跳，超过 20 跳";
        // The price is 150 ticks away, but on the side that cannot cost the trader more. Measuring
        // the plain distance would warn here.
        QTest::newRow("a buy far below the last is not through it")
            << order('0', '0', 1, 3100) << state() << Pass << "";

        // Closable lots by the exchange's rules.
        QTest::newRow("SHFE close takes older lots only")
            << order('1', '1', 2, 3250) << withPosition(state(), buy, 3, 1) << Refuse
            << "rb2705 平仓 2 手超过可平仓位：可平今 3 手，可平昨 1 手";
        // The reverse of the row above: code '3' takes only today's lots, so the one older lot
        // does not help. Both figures are in the text, which lets the trader see that the other
        // close code would work.
        QTest::newRow("SHFE close-today without today's lots")
            << order('1', '3', 1, 3250) << withPosition(state(), buy, 0, 1) << Refuse
            << "rb2705 平今 1 手超过可平仓位：可平今 0 手，可平昨 1 手";
        QTest::newRow("SHFE close within older lots")
            << order('1', '1', 1, 3250) << withPosition(state(), buy, 3, 1) << Pass << "";
        // The side of the position is the opposite of the order's. The five lots held are on the
        // buy side, so a closing buy finds nothing to close.
        QTest::newRow("a buy closes the short side")
            << order('0', '1', 1, 3250) << withPosition(state(), buy, 0, 5) << Refuse
            << "rb2705 平仓 1 手超过可平仓位：可平今 0 手，可平昨 0 手";
        // The two pending lots of the working close are taken off first: 2 - 2 = 0 lots are left
        // for a new one.
        QTest::newRow("working closes hold their lots")
            << order('1', '1', 1, 3250) << withWorking(withPosition(state(), buy, 0, 2), "17", '1', '1', 3260, 2)
            << Refuse << "rb2705 平仓 1 手超过可平仓位：可平今 0 手，可平昨 0 手";
        // Today's and older lots count together here: 3 + 1 = 4, so four lots just fit. The same
        // position on SHFE would give code '1' only one.
        QTest::newRow("DCE close takes any lots")
            << order('1', '1', 4, 3250, "DCE") << withPosition(state(), buy, 3, 1) << Pass << "";
        // The working close takes the single older lot, which leaves 3 + 0, and 4 is more than 3.
        // The split matters for the text: taking today's lots first would report 2 and 1.
        QTest::newRow("DCE close above all lots, a working close holding older ones first")
            << order('1', '1', 4, 3250, "DCE") << withWorking(withPosition(state(), buy, 3, 1), "9", '1', '1', 3260, 1)
            << Refuse << "rb2705 平仓 4 手超过可平仓位：可平今 3 手，可平昨 0 手";
        // An unknown position differs from an empty one. The state holds no position in either
        // case, and only the flag keeps this close from being refused for lack of lots.
        QTest::newRow("no position answer yet: the broker decides")
            << order('1', '1', 5, 3250) << changed(state(), [](GateState& s) { s.positionsKnown = false; }) << Pass
            << "";
        QTest::newRow("closable check off")
            << order('1', '1', 5, 3250) << changed(state(), [](GateState& s) { s.options.closableLots = false; })
            << Pass << "";

        // Margin against the available money.
        QTest::newRow("margin above the money warns")
            << order('0', '0', 10, 3250) << changed(state(), [](GateState& s) { s.available = 30000; }) << Warn
            << "rb2705 本单保证金 32500.00 超过可用资金 30000.00";
        // Available money is 0, so any margin at all would warn. The position is needed because
        // otherwise the closable check would refuse first.
        QTest::newRow("a close needs no margin")
            << order('1', '1', 1, 3250)
            << changed(withPosition(state(), buy, 0, 1), [](GateState& s) { s.available = 0; }) << Pass << "";
        // The available money is optional: empty means that no figure has come yet and the check
        // is skipped, unlike the 0 in the row above.
        QTest::newRow("money not known yet")
            << order('0', '0', 10, 3250) << changed(state(), [](GateState& s) { s.available.reset(); }) << Pass << "";

        // Self-trade with the trader's own working orders.
        QTest::newRow("a buy at an own working sell")
            << order('0', '0', 1, 3255) << withWorking(state(), "42", '1', '0', 3255, 1) << Refuse
            << "rb2705 买入 3255 会与本账户挂单 42（卖出 3255）成交，构成自成交";
        // The comparison turns round for a sell: 3240 is at or below the working buy at 3245, so
        // the two would trade with each other.
        QTest::newRow("a sell below an own working buy")
            << order('1', '0', 1, 3240) << withWorking(state(), "7", '0', '0', 3245, 3) << Refuse
            << "rb2705 卖出 3240 会与本账户挂单 7（买入 3245）成交，构成自成交";
        // The buy is 5 below the own sell. In the row with both at 3255 the order is refused, so
        // equal prices count as crossing.
        QTest::newRow("a buy below the own sell does not cross")
            << order('0', '0', 1, 3250) << withWorking(state(), "42", '1', '0', 3255, 1) << Pass << "";
        // The working sell at 3250 is below the buy at 3255 and would cross if contracts were not
        // compared.
        QTest::newRow("another contract's sell does not count")
            << order('0', '0', 1, 3255) << withWorking(state(), "42", '1', '0', 3250, 1, "rb2710") << Pass << "";
        // The request carries price 0, which would not reach the sell at 3280 as a number. The
        // market flag has to decide, and the text says 市价 in place of the price.
        QTest::newRow("a market buy crosses any own sell")
            << marketOrder('0', '0', 1) << withWorking(state(), "42", '1', '0', 3280, 1) << Refuse
            << "rb2705 买入 市价 会与本账户挂单 42（卖出 3280）成交，构成自成交";
        // The option changes only the verdict. The text stays the same as for the refusal, but now
        // it must come from the warnings.
        QTest::newRow("self-trade as a warning")
            << order('0', '0', 1, 3255)
            << changed(withWorking(state(), "42", '1', '0', 3255, 1),
                       [](GateState& s) { s.options.selfTradeRefuses = false; })
            << Warn << "rb2705 买入 3255 会与本账户挂单 42（卖出 3255）成交，构成自成交";

        // The exchange's counts.
        QTest::newRow("cancels at 80 % warn an order")
            << order('0', '0', 1, 3250) << changed(state(), [](GateState& s) { s.counts.cancels = 400; }) << Warn
            << "rb2705 今日撤单 400 次，达 500 次构成异常交易";
        // Warning starts at 80 % of 500, which is exactly 400, so 399 is the last quiet count.
        QTest::newRow("cancels below 80 % are quiet")
            << order('0', '0', 1, 3250) << changed(state(), [](GateState& s) { s.counts.cancels = 399; }) << Pass << "";
        // The lower line of 400 applies, and 80 % of it is 320. The product is set as well, since
        // the baseline says rb and the line depends on exchange and product together.
        QTest::newRow("CFFEX index futures: 320 of 400") << order('0', '0', 1, 3250, "CFFEX", "IF2703")
                                                         << changed(state(),
                                                                    [](GateState& s) {
                                                                        s.product = "IF";
                                                                        s.counts.cancels = 320;
                                                                    })
                                                         << Warn << "IF2703 今日撤单 320 次，达 400 次构成异常交易";
        // The same 320 cancels stay below 80 % of 500. Deciding by exchange alone would warn here.
        QTest::newRow("CFFEX treasury bond futures keep 500") << order('0', '0', 1, 3250, "CFFEX", "T2703")
                                                              << changed(state(),
                                                                         [](GateState& s) {
                                                                             s.product = "T";
                                                                             s.counts.cancels = 320;
                                                                         })
                                                              << Pass << "";
        // A percentage of 0 turns off the early warnings but not this one: with four self-trades
        // the next would be the fifth and reach the line.
        QTest::newRow("the order before the fifth self-trade asks even without warnings")
            << order('0', '0', 1, 3250)
            << changed(state(),
                       [](GateState& s) {
                           s.counts.selfTrades = 4;
                           s.options.countWarnPercent = 0;
                       })
            << Warn << "rb2705 今日自成交 4 次，达 5 次构成异常交易";
        // Large cancels have their own line of 50. Its 80 % mark is 40, so 45 is past it.
        QTest::newRow("large cancels on SHFE")
            << order('0', '0', 1, 3250) << changed(state(), [](GateState& s) { s.counts.largeCancels = 45; }) << Warn
            << "rb2705 今日大额撤单 45 次，达 50 次构成异常交易";

        // Confirmation of every order.
        QTest::newRow("confirm every order: the summary line")
            << order('0', '0', 2, 3250) << changed(state(), [](GateState& s) { s.options.confirmEveryOrder = true; })
            << Warn << "合约:rb2705 买入 开仓 限价:3250 手数:2 保值:投机 订单类型:GFD";

        // The list's order: the first refusal wins, warnings gather.
        QTest::newRow("lots refused before the price band")
            << order('0', '0', 200, 3300) << state() << Refuse << "rb2705 手数 200 超过单笔上限 100 手";
        // Two independent findings: 3280 - 3250 = 30 ticks, and a margin of 3280 x 10 x 10 x 0.1 =
        // 32800 against 1000. They are joined by a line break in the order of the checks, so
        // moving a check changes this text.
        QTest::newRow("two warnings in one box")
            << order('0', '0', 10, 3280) << changed(state(), [](GateState& s) { s.available = 1000; }) << Warn
            << "rb2705 买入价 3280 高于最新价 3250 共 30 跳，超过 20 跳\nrb2705 本单保证金 32800.00 超过可用资金 "
               "1000.00";
    }
    void orderChecks()
    {
        QFETCH(TicketOrder, request);
        QFETCH(GateState, panel);
        QFETCH(GateVerdict, verdict);
        QFETCH(QString, text);

        const GateDecision decision = OrderGate::decide(request, panel);
        // Comparing names rather than enum values makes a failure readable in the test output.
        QCOMPARE(OrderGate::verdictName(decision.verdict), OrderGate::verdictName(verdict));
        // Refusals and warnings sit in different places of the decision, so the text is taken from
        // the place that fits the verdict actually returned.
        const QString said = decision.verdict == GateVerdict::Refuse ? decision.refusal.text : decision.warningText();
        QCOMPARE(said, text);
        // For a single order a refusal stands alone. A plan is different and may carry warnings of
        // earlier orders along with its refusal, as planIsOneDecision checks.
        if (verdict == GateVerdict::Refuse)
            QVERIFY(decision.warnings.isEmpty());
    }

    void cancelChecks_data()
    {
        QTest::addColumn<int>("cancels");
        QTest::addColumn<int>("largeCancels");
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("exchange");
        QTest::addColumn<QString>("text");

        QTest::newRow("far from the line") << 10 << 0 << 1 << 80 << "SHFE"
                                           << "";
        // A cancel counts itself: 399 + 1 = 400 is 80 % of 500, so it warns, while an order at 399
        // is quiet. The text still gives the 399 made so far.
        QTest::newRow("the cancel that reaches 80 %") << 399 << 0 << 1 << 80 << "SHFE"
                                                      << "rb2705 今日撤单 399 次，达 500 次构成异常交易";
        // Percent 0 stops the early warnings, but this cancel would be number 500 and is asked
        // about all the same.
        QTest::newRow("the last one before the line, warnings off") << 499 << 0 << 1 << 0 << "SHFE"
                                                                    << "rb2705 今日撤单 499 次，达 500 次构成异常交易";
        // One fewer: 498 + 1 = 499 stays below the line.
        QTest::newRow("498 with warnings off is quiet") << 498 << 0 << 1 << 0 << "SHFE"
                                                        << "";
        // A cancel counts as large from 300 lots, and 49 + 1 reaches the line of 50. The next row
        // has 299 lots and adds nothing to that count.
        QTest::newRow("a large cancel near its line") << 0 << 49 << 300 << 0 << "SHFE"
                                                      << "rb2705 今日大额撤单 49 次，达 50 次构成异常交易";
        QTest::newRow("299 lots is no large cancel") << 0 << 49 << 299 << 0 << "SHFE"
                                                     << "";
        // The same numbers as in the SHFE row, so only the exchange makes the difference.
        QTest::newRow("DCE draws no large-cancel line") << 0 << 49 << 300 << 0 << "DCE"
                                                        << "";
    }
    void cancelChecks()
    {
        QFETCH(int, cancels);
        QFETCH(int, largeCancels);
        QFETCH(int, volume);
        QFETCH(int, percent);
        QFETCH(QString, exchange);
        QFETCH(QString, text);

        // The trader's own cancel threshold keeps its high baseline value, so a text in these rows
        // can only come from the exchange's counts.
        GateState s = state();
        s.counts.cancels = cancels;
        s.counts.largeCancels = largeCancels;
        s.options.countWarnPercent = percent;
        const GateDecision decision = OrderGate::decideCancel(GateCancel{"rb2705", exchange, "1", volume}, s);
        QCOMPARE(decision.warningText(), text);
        // The verdict is derived from the expected text: a cancel in this table passes or warns
        // and is not refused.
        QCOMPARE(decision.verdict, text.isEmpty() ? GateVerdict::Pass : GateVerdict::Warn);
    }

    void cancelThresholdKeepsItsText()
    {
        // This threshold is the one set by the user and is separate from the exchange's counts,
        // which are left untouched. As with orders, 3 of 3 is enough to warn.
        GateState s = state();
        s.cancelCount = 3;
        s.cancelCountLimit = 3;
        const GateDecision decision = OrderGate::decideCancel(GateCancel{"rb2705", "SHFE", "1", 1}, s);
        // Exactly one warning may appear, and its title is checked apart from the text because
        // warningText() would not show it.
        QCOMPARE(decision.warnings.size(), 1);
        QCOMPARE(decision.warnings.first().title, QStringLiteral("撤单笔数超过阈值"));
        QCOMPARE(decision.warnings.first().text, QStringLiteral("撤单笔数已超过阈值3"));
    }

    void planIsOneDecision()
    {
        const QVector<TicketOrder> plan{order('1', '1', 1, 3250), order('1', '1', 1, 3250, "SHFE", "hc2705"),
                                        order('1', '1', 9, 3250, "SHFE", "ag2706")};
        // One older lot each for rb2705 and hc2705 covers the first two closes. Nothing is held in
        // ag2706, so only the third order can be refused.
        GateState s = withPosition(withPosition(state(), TradeWords::buy(), 0, 1), TradeWords::buy(), 0, 1, "hc2705");
        s.orderCountLimit = 0;
        // The plan asks for a state per order. Returning the same one each time means every order
        // raises the same threshold warning, which is what the merging is tested on.
        const auto stateOf = [&s](const TicketOrder&) { return s; };
        GateDecision decision = OrderGate::decidePlan(plan.mid(0, 2), stateOf);
        // The threshold is said once for the whole plan.
        QCOMPARE(decision.verdict, GateVerdict::Warn);
        QCOMPARE(decision.warningText(), QStringLiteral("报单笔数已超过阈值0"));
        // A close the position cannot take stops the plan at it; the orders
        // before it go, asked about once.
        decision = OrderGate::decidePlan(plan, stateOf);
        QCOMPARE(decision.verdict, GateVerdict::Refuse);
        // The index counts from 0, so 2 is the third order.
        QCOMPARE(decision.refusedIndex, 2);
        QCOMPARE(decision.refusal.text, QStringLiteral("ag2706 平仓 9 手超过可平仓位：可平今 0 手，可平昨 0 手"));
        // The warning of the first two orders survives the refusal of the third, since the trader
        // must still confirm them before they are sent.
        QCOMPARE(decision.warningText(), QStringLiteral("报单笔数已超过阈值0"));
    }

    void cancelCountLabel()
    {
        AbnormalTradingCounts::Counts counts;
        counts.cancels = 412;
        GuardOptions options;
        QCOMPARE(OrderGate::cancelCountText("SHFE", "rb", counts), QStringLiteral("撤单 412/500"));
        // The default options are used: 412 is past 400, the 80 % mark of 500, and 399 below is
        // not.
        QVERIFY(OrderGate::cancelCountAlarming("SHFE", "rb", counts, options));
        counts.cancels = 399;
        QVERIFY(!OrderGate::cancelCountAlarming("SHFE", "rb", counts, options));
        QCOMPARE(OrderGate::cancelCountText("CFFEX", "IF", counts), QStringLiteral("撤单 399/400"));
        // The count is still 399 and was quiet for rb. Against the IF line of 400 the mark is 320,
        // so the same number raises the alarm.
        QVERIFY(OrderGate::cancelCountAlarming("CFFEX", "IF", counts, options));
        // Without an exchange there is no line to count against, and the label is empty rather
        // than showing a guess.
        QCOMPARE(OrderGate::cancelCountText("", "rb", counts), QString());
    }

    void refusalLineNamesTheContract()
    {
        // 3300 breaks the band and is also 50 ticks through the last price, so the first finding
        // checked below also proves which of the two comes first.
        const TicketOrder o = order('0', '0', 1, 3300);
        const GateDecision decision = OrderGate::decide(o, state());
        QCOMPARE(OrderGate::refusalLine(o, decision), QStringLiteral("下单失败（rb2705 价格 3300 超出涨停 3291）"));
        // The journal entry is built from the same order, state and decision. It records the
        // limits in force as well as the verdict, so a refusal can be explained later.
        const QJsonObject entry = OrderGate::journalEntry(o, state(), decision);
        QCOMPARE(entry.value("decision").toString(), QStringLiteral("refuse"));
        QCOMPARE(entry.value("findings").toArray().first().toObject().value("check").toString(),
                 QStringLiteral("priceLimits"));
        QCOMPARE(entry.value("limits").toObject().value("upperLimit").toDouble(), 3291.0);
        QCOMPARE(entry.value("limits").toObject().value("maxLots").toInt(), 100);
    }
};

// No application object is created, so these tests have no event loop. The gate has to work on
// plain values; a test that needs widgets or queued signals would need another main macro.
QTEST_APPLESS_MAIN(OrderGateTest)
#include "tst_orderGate.moc"
