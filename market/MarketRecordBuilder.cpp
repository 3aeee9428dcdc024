#include "market/MarketRecordBuilder.h"

#include "catalogue/InstrumentConfig.h"

#include <QDebug>
#include <QLocale>
#include <QTextCodec>

#include <cmath>
#include <cstring>

namespace {
const QLocale& chineseLocale()
{
    static const QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

QTextCodec* gbkCodec()
{
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

QString signedText(double value, int decimals)
{
    const QString sign = value >= 0 ? QStringLiteral("+") : QString();
    return sign + QString::number(value, 'f', decimals);
}
} // namespace

QString MarketRecordBuilder::priceText(double value, int decimals)
{
    const QString text = QString::number(value, 'f', decimals);
    // The library marks a price it does not have with a huge value (DBL_MAX);
    // the board shows those as 0.
    return text.size() >= 12 ? QStringLiteral("0") : text;
}

QString MarketRecordBuilder::fullPriceText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString MarketRecordBuilder::groupedText(double value)
{
    return chineseLocale().toString(value, 'f', 0);
}

QString MarketRecordBuilder::integerText(double value)
{
    constexpr double limit = 9.2e18; // inside the range of qint64
    if (std::isfinite(value) && std::fabs(value) < limit)
        return QString::number(static_cast<qint64>(value));
    // Out of range: the cast would be undefined, the text still truncates.
    return QString::number(std::trunc(value), 'f', 0);
}

QString MarketRecordBuilder::fieldText(const char* field, int width)
{
    const void* end = std::memchr(field, '\0', static_cast<size_t>(width));
    const int length = end ? static_cast<int>(static_cast<const char*>(end) - field) : width;
    bool ascii = true;
    for (int i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(field[i]) < 0x80;
    if (ascii || !gbkCodec())
        return QString::fromLatin1(field, length);
    return gbkCodec()->toUnicode(field, length);
}

std::optional<MarketRecordBuilder::Record> MarketRecordBuilder::build(const MarketTick& tick, VolumeCache& volumeCache,
                                                                      const InstrumentConfig& catalogue)
{
    if (!(tick.lastPrice > 0) && !(tick.volume > 0))
        return std::nullopt;

    const QString contract = fieldText(tick.instrumentId, sizeof(tick.instrumentId));
    if (contract.isEmpty()) {
        // Nothing could file such a record: no row, no latest tick, no price.
        qDebug() << "[MarketWorker] tick without contract code dropped";
        return std::nullopt;
    }

    const int d = catalogue.priceDecimals(contract);
    Record r;
    r.insert(QStringLiteral("contract"), contract);
    r.insert(QStringLiteral("contractName"), catalogue.displayName(contract));
    r.insert(QStringLiteral("lastPrice"), priceText(tick.lastPrice, d));

    const double change = tick.lastPrice - tick.preSettlementPrice;
    r.insert(QStringLiteral("change"), fullPriceText(change, d));
    // The percentage is taken against the pre-close price, the change against
    // the pre-settlement price; that is how the board has always shown it.
    if (tick.preClosePrice == 0)
        r.insert(QStringLiteral("changePercent"), QStringLiteral("0%"));
    else
        r.insert(QStringLiteral("changePercent"),
                 signedText(change / tick.preClosePrice * 100.0, 2) + QLatin1Char('%'));

    const MarketDepthLevel& best = tick.levels[0];
    r.insert(QStringLiteral("bidPrice"), priceText(best.bidPrice, d));
    r.insert(QStringLiteral("askPrice"), priceText(best.askPrice, d));
    r.insert(QStringLiteral("bidVolume"), integerText(best.bidVolume));
    r.insert(QStringLiteral("askVolume"), integerText(best.askVolume));
    static const QString bidPriceKeys[] = {QStringLiteral("bidPrice2"), QStringLiteral("bidPrice3"),
                                           QStringLiteral("bidPrice4"), QStringLiteral("bidPrice5")};
    static const QString askPriceKeys[] = {QStringLiteral("askPrice2"), QStringLiteral("askPrice3"),
                                           QStringLiteral("askPrice4"), QStringLiteral("askPrice5")};
    static const QString bidVolumeKeys[] = {QStringLiteral("bidVolume2"), QStringLiteral("bidVolume3"),
                                            QStringLiteral("bidVolume4"), QStringLiteral("bidVolume5")};
    static const QString askVolumeKeys[] = {QStringLiteral("askVolume2"), QStringLiteral("askVolume3"),
                                            QStringLiteral("askVolume4"), QStringLiteral("askVolume5")};
    for (int k = 1; k < 5; ++k) {
        const MarketDepthLevel& level = tick.levels[k];
        r.insert(bidPriceKeys[k - 1], fullPriceText(level.bidPrice, d));
        r.insert(askPriceKeys[k - 1], fullPriceText(level.askPrice, d));
        r.insert(bidVolumeKeys[k - 1], integerText(level.bidVolume));
        r.insert(askVolumeKeys[k - 1], integerText(level.askVolume));
    }

    r.insert(QStringLiteral("volume"), groupedText(tick.volume));
    const qint64 volume = tick.volume;
    qint64 nowVolume = 0;
    const auto cached = volumeCache.constFind(contract);
    if (cached != volumeCache.constEnd() && volume > *cached)
        nowVolume = volume - *cached;
    volumeCache.insert(contract, volume);
    r.insert(QStringLiteral("nowVolume"), QString::number(nowVolume));

    r.insert(QStringLiteral("openInterest"), groupedText(tick.openInterest));
    r.insert(QStringLiteral("openInterestChange"), signedText(tick.openInterest - tick.preOpenInterest, 0));
    r.insert(QStringLiteral("upperLimit"), fullPriceText(tick.upperLimitPrice, d));
    r.insert(QStringLiteral("lowerLimit"), fullPriceText(tick.lowerLimitPrice, d));
    r.insert(QStringLiteral("openPrice"), priceText(tick.openPrice, d));
    r.insert(QStringLiteral("preClose"), priceText(tick.preClosePrice, d));
    r.insert(QStringLiteral("preSettle"), priceText(tick.preSettlementPrice, d));
    r.insert(QStringLiteral("highPrice"), priceText(tick.highestPrice, d));
    r.insert(QStringLiteral("lowPrice"), priceText(tick.lowestPrice, d));
    r.insert(QStringLiteral("turnover"), groupedText(tick.turnover));
    r.insert(QStringLiteral("exchange"), fieldText(tick.exchangeId, sizeof(tick.exchangeId)));
    r.insert(QStringLiteral("tradeTime"), QStringLiteral("%1.%2")
                                              .arg(fieldText(tick.updateTime, sizeof(tick.updateTime)))
                                              .arg(tick.updateMillisec, 3, 10, QLatin1Char('0')));
    return r;
}
