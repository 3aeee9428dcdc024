/*
 * Decodes one raw market-data tick into a MarketQuote, or into the text record made from it. A
 * tick first passes the tests for content and contract code, then its fields are copied, with
 * decimals and display name looked up in the catalogue by that code. The last step sets the tick's
 * volume against the caller's cache to get the volume traded since the previous tick. The cache is
 * the only state that changes between calls, so the ticks of one contract must be passed in the
 * order they arrived.
 */
#include "market/MarketRecordBuilder.h"

#include "catalogue/InstrumentConfig.h"

#include "base/DecimalText.h"

#include <QDebug>
#include <QTextCodec>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

namespace {
// Looked up once and kept. Null when Qt has no GBK codec, which fieldText must test for.
QTextCodec* gbkCodec()
{
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

// "hh:mm:ss.mmm": the time field and the milliseconds in three digits.
QString tradeTimeText(const char* field, int width, int milliseconds)
{
    // The field may fill its whole width without a NUL, so the search is bounded by the width.
    const void* nul = std::memchr(field, '\0', static_cast<size_t>(width));
    const int length = nul ? static_cast<int>(static_cast<const char*>(nul) - field) : width;
    bool plain = milliseconds >= 0 && milliseconds <= 999;
    for (int i = 0; i < length && plain; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        plain = c < 0x80 && c != '%';
    }
    if (!plain) {
        // The second arg() reads a '%' of the field as a placeholder, and pads
        // milliseconds outside 0..999 its own way: those texts stay Qt's.
        return QStringLiteral("%1.%2")
            .arg(MarketRecordBuilder::fieldText(field, width))
            .arg(milliseconds, 3, 10, QLatin1Char('0'));
    }
    // Room for the field, a point and three digits, each of which is written below because the
    // string starts uninitialized. "09:30:00" with 7 ms gives the digits 0, 0 and 7:
    // "09:30:00.007".
    QString text(length + 4, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < length; ++i)
        out[i] = QLatin1Char(field[i]);
    out[length] = QLatin1Char('.');
    out[length + 1] = QLatin1Char(static_cast<char>('0' + milliseconds / 100));
    out[length + 2] = QLatin1Char(static_cast<char>('0' + milliseconds / 10 % 10));
    out[length + 3] = QLatin1Char(static_cast<char>('0' + milliseconds % 10));
    return text;
}
} // namespace

// This and the next three forward to MarketQuote, so each number format has a single definition.
QString MarketRecordBuilder::priceText(double value, int decimals)
{
    return MarketQuote::priceText(value, decimals);
}

QString MarketRecordBuilder::fullPriceText(double value, int decimals)
{
    return MarketQuote::fullPriceText(value, decimals);
}

QString MarketRecordBuilder::groupedText(double value)
{
    return MarketQuote::groupedText(value);
}

QString MarketRecordBuilder::integerText(double value)
{
    return MarketQuote::integerText(value);
}

QString MarketRecordBuilder::fieldText(const char* field, int width)
{
    const void* end = std::memchr(field, '\0', static_cast<size_t>(width));
    const int length = end ? static_cast<int>(static_cast<const char*>(end) - field) : width;
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(field[i]) < 0x80;
    // ASCII bytes read the same in GBK and Latin-1, so the usual contract code skips the codec.
    // Without a codec, other bytes are read as Latin-1 too.
    if (ascii || !gbkCodec())
        return QString::fromLatin1(field, length);
    return gbkCodec()->toUnicode(field, length);
}

std::optional<MarketQuote> MarketRecordBuilder::buildQuote(const MarketTick& tick, VolumeCache& volumeCache,
                                                           const InstrumentConfig& catalogue)
{
    // Written as !(x > 0) so that a NaN price counts as no price. A tick dropped here or below
    // leaves the volume cache untouched.
    if (!(tick.lastPrice > 0) && !(tick.volume > 0))
        return std::nullopt;

    MarketQuote q;
    q.contract = fieldText(tick.instrumentId, sizeof(tick.instrumentId));
    if (q.contract.isEmpty()) {
        // Nothing could file such a record: no row, no latest tick, no price.
        qDebug() << "[MarketWorker] tick without contract code dropped";
        return std::nullopt;
    }
    q.decimals = catalogue.priceDecimals(q.contract);
    q.contractName = catalogue.displayName(q.contract);
    q.exchange = fieldText(tick.exchangeId, sizeof(tick.exchangeId));
    q.tradeTime = tradeTimeText(tick.updateTime, sizeof(tick.updateTime), tick.updateMillisec);
    q.lastPrice = tick.lastPrice;
    q.preSettlement = tick.preSettlementPrice;
    q.preClose = tick.preClosePrice;
    q.preOpenInterest = tick.preOpenInterest;
    q.openPrice = tick.openPrice;
    q.highPrice = tick.highestPrice;
    q.lowPrice = tick.lowestPrice;
    q.volume = tick.volume;
    q.turnover = tick.turnover;
    q.openInterest = tick.openInterest;
    q.upperLimit = tick.upperLimitPrice;
    q.lowerLimit = tick.lowerLimitPrice;
    for (size_t k = 0; k < q.levels.size(); ++k) {
        const MarketDepthLevel& level = tick.levels[k];
        q.levels[k] = {level.bidPrice, level.bidVolume, level.askPrice, level.askVolume};
    }
    // The first tick of a contract only fills the cache and leaves nowVolume at its default.
    const auto cached = volumeCache.find(q.contract);
    if (cached == volumeCache.end()) {
        volumeCache.insert(q.contract, q.volume);
    } else {
        // With 1200 cached, a tick of 1250 gives a nowVolume of 50. If the total falls, to 30 say,
        // nowVolume keeps its default, but 30 is still cached, so a following 45 gives 15.
        if (q.volume > *cached)
            q.nowVolume = q.volume - *cached;
        *cached = q.volume;
    }
    return q;
}

std::optional<MarketRecordBuilder::Record> MarketRecordBuilder::build(const MarketTick& tick, VolumeCache& volumeCache,
                                                                      const InstrumentConfig& catalogue)
{
    // Updates the volume cache just as buildQuote does, so passing one tick to both with the same
    // cache would count it twice.
    const std::optional<MarketQuote> quote = buildQuote(tick, volumeCache, catalogue);
    if (!quote)
        return std::nullopt;
    return quote->toRecord();
}
