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

    struct Column : GridColumn {
        Content content;
        QString key; // record key for Content::RecordKey
        int field;   // the quote's field of that key, -1 for the other contents
    };

    static constexpr int deleteColumn = 0;
    static constexpr int contractColumn = 1;
    static constexpr int nameColumn = 2;
    static constexpr int lastPriceColumn = 3;
    static constexpr int changeColumn = 4;
    static constexpr int bidPriceColumn = 5;
    static constexpr int bidVolumeColumn = 6;
    static constexpr int askPriceColumn = 7;
    static constexpr int askVolumeColumn = 8;
    static constexpr int upperLimitColumn = 12;
    static constexpr int lowerLimitColumn = 13;
    static constexpr int openPriceColumn = 14;
    static constexpr int preSettleColumn = 16;
    static constexpr int highPriceColumn = 17;
    static constexpr int lowPriceColumn = 18;
    static constexpr int changePercentColumn = 20;
    static constexpr int exchangeColumn = 22;
    static constexpr int tradeTimeColumn = 23;
    // Columns 3 to 21 hold numbers and are refreshed by every record.
    static constexpr int firstNumericColumn = 3;
    static constexpr int lastNumericColumn = 21;
    static constexpr int count = 24;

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
