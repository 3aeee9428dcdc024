/*
 * Pairs the fields of a quote with text keys purely by position: recordLayout() in MarketQuote.cpp
 * takes all().at(f) as the key of Field f, then builds from it the lookups behind key() and
 * fieldOf() and the empty record that toRecord() copies. A new field therefore needs a constant
 * here, an entry in all() and an enumerator at the same position in MarketQuote::Field, as well as
 * a case in text().
 */
#pragma once

#include <QString>
#include <QStringList>

// The keys of a quote's record of texts (MarketQuote::toRecord), as the board,
// the ticket and the guard read it: each written once, so that a misspelt key
// does not compile. The quote itself travels as numbers; only this record, made
// where something still asks for texts, has keys.
namespace QuoteKey {
inline const QString Contract = QStringLiteral("contract");
inline const QString ContractName = QStringLiteral("contractName");
inline const QString LastPrice = QStringLiteral("lastPrice");
inline const QString Change = QStringLiteral("change");
inline const QString ChangePercent = QStringLiteral("changePercent");
inline const QString BidPrice = QStringLiteral("bidPrice");
inline const QString AskPrice = QStringLiteral("askPrice");
inline const QString BidVolume = QStringLiteral("bidVolume");
inline const QString AskVolume = QStringLiteral("askVolume");
// Level 1 carries no digit; the digit n of the other levels selects levels[n - 1]. For AskPrice3
// (field 14, with BidPrice2 at 9), text() computes 1 + 5 / 4 = 2 for the level and 5 % 4 = 1 for
// the ask price.
inline const QString BidPrice2 = QStringLiteral("bidPrice2");
inline const QString AskPrice2 = QStringLiteral("askPrice2");
inline const QString BidVolume2 = QStringLiteral("bidVolume2");
inline const QString AskVolume2 = QStringLiteral("askVolume2");
inline const QString BidPrice3 = QStringLiteral("bidPrice3");
inline const QString AskPrice3 = QStringLiteral("askPrice3");
inline const QString BidVolume3 = QStringLiteral("bidVolume3");
inline const QString AskVolume3 = QStringLiteral("askVolume3");
inline const QString BidPrice4 = QStringLiteral("bidPrice4");
inline const QString AskPrice4 = QStringLiteral("askPrice4");
inline const QString BidVolume4 = QStringLiteral("bidVolume4");
inline const QString AskVolume4 = QStringLiteral("askVolume4");
inline const QString BidPrice5 = QStringLiteral("bidPrice5");
inline const QString AskPrice5 = QStringLiteral("askPrice5");
inline const QString BidVolume5 = QStringLiteral("bidVolume5");
inline const QString AskVolume5 = QStringLiteral("askVolume5");
inline const QString Volume = QStringLiteral("volume");
inline const QString NowVolume = QStringLiteral("nowVolume");
inline const QString OpenInterest = QStringLiteral("openInterest");
inline const QString OpenInterestChange = QStringLiteral("openInterestChange");
inline const QString UpperLimit = QStringLiteral("upperLimit");
inline const QString LowerLimit = QStringLiteral("lowerLimit");
inline const QString OpenPrice = QStringLiteral("openPrice");
inline const QString PreClose = QStringLiteral("preClose");
inline const QString PreSettle = QStringLiteral("preSettle");
inline const QString HighPrice = QStringLiteral("highPrice");
inline const QString LowPrice = QStringLiteral("lowPrice");
inline const QString Turnover = QStringLiteral("turnover");
inline const QString Exchange = QStringLiteral("exchange");
inline const QString TradeTime = QStringLiteral("tradeTime");

// Every key, in the record's order.
inline const QStringList& all()
{
    // The assertion in recordLayout() compares only the number of keys, so two swapped entries
    // would go unnoticed and exchange their values. The key texts must also differ: a duplicate
    // would leave the empty record with fewer nodes than toRecord() steps through. A finished
    // record, being a QMap, iterates in sorted key order and not in this one.
    static const QStringList keys = {
        Contract,   ContractName, LastPrice, Change,       ChangePercent,      BidPrice,   AskPrice,   BidVolume,
        AskVolume,  BidPrice2,    AskPrice2, BidVolume2,   AskVolume2,         BidPrice3,  AskPrice3,  BidVolume3,
        AskVolume3, BidPrice4,    AskPrice4, BidVolume4,   AskVolume4,         BidPrice5,  AskPrice5,  BidVolume5,
        AskVolume5, Volume,       NowVolume, OpenInterest, OpenInterestChange, UpperLimit, LowerLimit, OpenPrice,
        PreClose,   PreSettle,    HighPrice, LowPrice,     Turnover,           Exchange,   TradeTime,
    };
    return keys;
}
} // namespace QuoteKey
