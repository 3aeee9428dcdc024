#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVector>

#include <array>
#include <memory>

// The latest market data of one contract as it travels from the market worker
// to the board, the ticket and the catalogue: the tick's numbers, the decimals
// its prices are shown with, and its few texts. The figures' texts are made
// where they are shown (`text`), from the same formats the record always had;
// the record of text keys and values is made only for whoever still asks for
// one (`toRecord`). Read-only once built: a batch and the catalogue share it.
struct MarketQuote {
    // The record's keys, in the order the record has always listed them.
    enum Field {
        Contract,
        ContractName,
        LastPrice,
        Change,
        ChangePercent,
        BidPrice,
        AskPrice,
        BidVolume,
        AskVolume,
        // Depth levels 2 to 5, four fields each.
        BidPrice2,
        AskPrice2,
        BidVolume2,
        AskVolume2,
        BidPrice3,
        AskPrice3,
        BidVolume3,
        AskVolume3,
        BidPrice4,
        AskPrice4,
        BidVolume4,
        AskVolume4,
        BidPrice5,
        AskPrice5,
        BidVolume5,
        AskVolume5,
        Volume,
        NowVolume,
        OpenInterest,
        OpenInterestChange,
        UpperLimit,
        LowerLimit,
        OpenPrice,
        PreClose,
        PreSettle,
        HighPrice,
        LowPrice,
        Turnover,
        Exchange,
        TradeTime,
        FieldCount
    };

    struct Level {
        double bidPrice = 0;
        double bidVolume = 0;
        double askPrice = 0;
        double askVolume = 0;
    };

    QString contract;
    QString contractName;
    QString exchange;
    QString tradeTime; // hh:mm:ss.mmm
    int decimals = 2;  // of the contract's prices
    double lastPrice = 0;
    double preSettlement = 0;
    double preClose = 0;
    double preOpenInterest = 0;
    double openPrice = 0;
    double highPrice = 0;
    double lowPrice = 0;
    qint64 volume = 0; // cumulative
    qint64 nowVolume = 0;
    double turnover = 0;
    double openInterest = 0;
    double upperLimit = 0;
    double lowerLimit = 0;
    std::array<Level, 5> levels{};

    double change() const { return lastPrice - preSettlement; }

    // "lastPrice" for LastPrice; the field of a key, or -1 for a key the record lacks.
    static const QString& key(Field field);
    static int fieldOf(const QString& key);
    // The field's text, exactly as the record shows it.
    QString text(Field field) const;
    // The text of the field named `key`, empty for a key the record lacks (as a record reads).
    QString value(const QString& key) const;
    // Every key with its text.
    QMap<QString, QString> toRecord() const;

    // The record's number formats.
    // P: fixed with `decimals`, "0" when that text runs to 12 characters or more.
    static QString priceText(double value, int decimals);
    // F: fixed with `decimals`, never shortened.
    static QString fullPriceText(double value, int decimals);
    // G: digit groups of the Chinese locale, no decimals.
    static QString groupedText(double value);
    // N: truncated to an integer.
    static QString integerText(double value);
};

using MarketQuotePtr = std::shared_ptr<const MarketQuote>;
// One hand-over of the market worker: the latest quote of each contract that ticked.
using MarketQuoteBatch = QVector<MarketQuotePtr>;
Q_DECLARE_METATYPE(MarketQuoteBatch)
