#pragma once

#include "base/GridColumn.h"

#include <QString>
#include <QVector>

// The quote board's column table and its colour rules, kept apart from the
// widget so that the rules are tested without a window.
class QuoteColumns {
public:
    enum class Content { DeleteMark, RecordKey, ExchangeName };
    enum class SignColour { Black, Red, Green };

    struct Column : GridColumn {
        Content content;
        QString key; // record key for Content::RecordKey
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
    static constexpr int changePercentColumn = 20;
    static constexpr int exchangeColumn = 22;
    static constexpr int tradeTimeColumn = 23;
    // Columns 3 to 21 hold numbers and are refreshed by every record.
    static constexpr int firstNumericColumn = 3;
    static constexpr int lastNumericColumn = 21;
    static constexpr int count = 24;

    static const QVector<Column>& columns();

    // "涨跌": red above 0, green below 0, black at 0 or for a text that is no number.
    static SignColour changeColour(const QString& text);
    // "涨跌幅": red for a leading "+", green for a leading "-", black otherwise.
    static SignColour percentColour(const QString& text);
};
