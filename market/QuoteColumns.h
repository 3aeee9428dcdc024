#pragma once

#include "base/GridColumn.h"
#include "base/PriceTone.h"
#include "catalogue/MarketQuote.h"

#include <QMap>
#include <QString>
#include <QVector>

// The quote board's column table and its colour rules, kept apart from the
// widget so that the rules are tested without a window.
class QuoteColumns {
public:
    enum class Content { DeleteMark, RecordKey, ExchangeName };

    // GridColumn::recordKey: the record key of Content::RecordKey.
    struct Column : GridColumn {
        Content content;
        int field; // the quote's field of its record key, -1 for the other contents
    };

    // The board's columns, in their order.
    enum : int {
        deleteColumn,
        contractColumn,
        nameColumn,
        lastPriceColumn,
        changeColumn,
        bidPriceColumn,
        bidVolumeColumn,
        askPriceColumn,
        askVolumeColumn,
        volumeColumn,
        openInterestColumn,
        openInterestChangeColumn,
        upperLimitColumn,
        lowerLimitColumn,
        openPriceColumn,
        preCloseColumn,
        preSettleColumn,
        highPriceColumn,
        lowPriceColumn,
        nowVolumeColumn,
        changePercentColumn,
        turnoverColumn,
        exchangeColumn,
        tradeTimeColumn,
        count
    };
    // The columns from the last price to the turnover hold numbers and are refreshed by every record.
    static constexpr int firstNumericColumn = lastPriceColumn;
    static constexpr int lastNumericColumn = turnoverColumn;

    static const QVector<Column>& columns();

    // "涨跌": up above 0, down below 0, plain at 0 or for a text that is no number.
    static PriceTone changeTone(const QString& text, bool stale = false);
    // "涨跌幅": up for a leading "+", down for a leading "-", plain otherwise.
    static PriceTone percentTone(const QString& text, bool stale = false);
    // Whether the column's colour follows its price against the pre-settlement
    // price: last, bid, ask, the limits, open, high and low.
    static bool isComparedPrice(int column);
    // The tone of a record's cell in `column`: compared prices against the
    // record's "preSettle", the change columns by their sign, everything else
    // plain; every figure and the time are stale while quotes are old.
    static PriceTone cellTone(int column, const QMap<QString, QString>& record, bool stale);
    // cellTone of every column at once, each key read once (a tick's whole row).
    static QVector<PriceTone> rowTones(const QMap<QString, QString>& record, bool stale);
    // The same from a quote's numbers: prices compare as their texts read
    // (rounded to the contract's decimals, the shortened ones as 0), signs
    // are those of the texts; only where the numbers cannot say for sure (a
    // half at the last decimal, the edge of a shortened text, values out of
    // range) is the text made and read.
    static QVector<PriceTone> rowTones(const MarketQuote& quote, bool stale);
    // What one record or quote puts into a row: the contract, the text of
    // every column that shows a record key (empty elsewhere) and the tones
    // of fresh quotes. A quote's texts are made here, where they are shown.
    struct RowFigures {
        QString contract;
        QVector<QString> texts;
        QVector<PriceTone> tones;
    };
    static RowFigures figures(const MarketQuote& quote);
    static RowFigures figures(const QMap<QString, QString>& record);
    // Whether a cell of `column` shows a record's figure that goes stale.
    static bool isFigure(int column);
};
