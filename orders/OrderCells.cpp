/*
 * Turns the text of order and fill records into numbers and time keys, and keeps values behind
 * table cells in item data roles, so that sorting and rewriting need not rely on the shown text.
 * Times pass through hand-written readers and then localMs, which keeps zone offsets per thread. A
 * row filled from fallback data carries a mark on its name cell, by which refreshFallbackRows
 * later finds it and asks the catalogue again. A cell must exist before a mark or price is
 * attached, as both are silently dropped without an item.
 */
#include "orders/OrderCells.h"

#include "base/Clock.h"
#include "catalogue/CatalogueTables.h"
#include "catalogue/InstrumentConfig.h"
#include "orders/SortKeyItem.h"
#include "widgets/GridKit.h"

#include <QHash>
#include <QTableWidget>

#include <cmath>

namespace OrderCells {

namespace {
// Exchange clocks and the local clock differ a little: a fill stamped a bit
// after the local now is still today's.
constexpr qint64 kClockSlackMs = 3600 * 1000;
} // namespace

int volumeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

double priceNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

namespace {

// Gives 0 to 99, or -1 when either character is not an ASCII digit. The text must reach at least
// to at + 1; both readers check for a size of 8 first.
int twoDigits(const QString& text, int at)
{
    const QChar a = text.at(at);
    const QChar b = text.at(at + 1);
    if (a < QLatin1Char('0') || a > QLatin1Char('9') || b < QLatin1Char('0') || b > QLatin1Char('9'))
        return -1;
    return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

// The forms every callback carries are read by hand: Qt's format parser
// costs more than the rest of a row. Anything else goes to it.
QTime readTime(const QString& text)
{
    if (text.size() == 8 && text.at(2) == QLatin1Char(':') && text.at(5) == QLatin1Char(':')) {
        const int h = twoDigits(text, 0);
        const int m = twoDigits(text, 3);
        const int s = twoDigits(text, 6);
        if (h >= 0 && m >= 0 && s >= 0)
            return QTime(h, m, s);
    }
    return QTime::fromString(text, QStringLiteral("hh:mm:ss"));
}

QDate readDate(const QString& text)
{
    if (text.size() == 8) {
        // The year comes in two halves: 20240315 gives c = 20 and y = 24, so 20 * 100 + 24 = 2024,
        // month 3, day 15.
        const int c = twoDigits(text, 0);
        const int y = twoDigits(text, 2);
        const int m = twoDigits(text, 4);
        const int d = twoDigits(text, 6);
        if (c >= 0 && y >= 0 && m >= 0 && d >= 0)
            return QDate(c * 100 + y, m, d);
    }
    return QDate::fromString(text, QStringLiteral("yyyyMMdd"));
}

// Local date and time to ms since the epoch. Qt asks the system's zone on
// every conversion; the offset of an hour with no change of offset in it is
// kept instead (an hour with a change is converted by Qt every time).
qint64 localMs(const QDate& day, const QTime& clock)
{
    struct Offsets {
        QHash<qint64, int> ofHour; // seconds east of UTC
    };
    thread_local Offsets cache;
    const qint64 hourKey = day.toJulianDay() * 24 + clock.hour();
    auto found = cache.ofHour.constFind(hourKey);
    if (found == cache.ofHour.constEnd()) {
        const QDateTime first(day, QTime(clock.hour(), 0));
        const QDateTime last(day, QTime(clock.hour(), 59, 59, 999));
        // One offset can stand for the hour only if both ends exist, share it and lie 3,599,999 ms
        // apart.
        if (!first.isValid() || !last.isValid() || first.offsetFromUtc() != last.offsetFromUtc() ||
            last.toMSecsSinceEpoch() - first.toMSecsSinceEpoch() != 3600 * 1000 - 1)
            return QDateTime(day, clock).toMSecsSinceEpoch();
        if (cache.ofHour.size() > 256)
            cache.ofHour.clear();
        found = cache.ofHour.insert(hourKey, first.offsetFromUtc());
    }
    constexpr qint64 kUnixEpochJulianDay = 2440588;
    // Local time counted as if it were UTC, less the offset: 1970-01-02 08:00:00 at 28800 s east
    // gives 86400000 + 28800000 - 28800000 = 86400000.
    return (day.toJulianDay() - kUnixEpochJulianDay) * 86400 * 1000 + clock.msecsSinceStartOfDay() -
           qint64(found.value()) * 1000;
}

} // namespace

qint64 timeSortKey(const QString& date, const QString& time, const QDateTime& now)
{
    QTime clock = readTime(time.trimmed());
    const QDate day = readDate(date.trimmed());
    if (!clock.isValid()) {
        if (!day.isValid())
            return 0;
        clock = QTime(0, 0);
    }
    if (day.isValid())
        return localMs(day, clock);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 today = localMs(now.date(), clock);
    // With now at 00:10:00, a time of 01:05:00 is 55 minutes ahead and stays today's; 01:15:00 is
    // 65 minutes ahead and becomes yesterday's.
    return today > nowMs + kClockSlackMs ? localMs(now.date().addDays(-1), clock) : today;
}

qint64 timeSortKey(const QString& date, const QString& time)
{
    // The null value is never read: with a valid date the other overload returns before it looks
    // at now.
    const QDateTime noClock;
    const bool dated = readDate(date.trimmed()).isValid();
    return timeSortKey(date, time, dated ? noClock : Clock::now());
}

void setTimeCell(QTableWidget* table, int row, int column, const QString& text, qint64 sortKey)
{
    auto* item = new SortKeyItem(text, sortKey);
    item->setTextAlignment(Qt::AlignCenter);
    table->setItem(row, column, item);
}

qint64 timeSortKeyOf(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->data(SortKeyItem::kSortKeyRole).toLongLong() : 0;
}

bool usesFallback(const InstrumentConfig* config, const QString& contract)
{
    // Holding the pointer makes all three lookups read the same tables.
    const std::shared_ptr<const CatalogueTables> tables = config->tables();
    return !tables->m_contractNames.contains(contract) || !tables->m_contractTicks.contains(contract) ||
           tables->m_contractExchanges.value(contract).isEmpty();
}

void refreshFallbackRows(QTableWidget* table, const QVector<GridColumn>& columns, const InstrumentConfig* config,
                         const FallbackColumns& at)
{
    // Row numbers must hold still here: with sorting on, a rewritten cell could move its row and
    // the next write would hit another one.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!hasFallbackMark(table, row, at.name))
            continue;
        const QTableWidgetItem* contractItem = table->item(row, at.contract);
        const QString contract = contractItem ? contractItem->text() : QString();
        if (usesFallback(config, contract))
            continue;
        GridKit::putCell(table, row, at.name, columns, config->displayName(contract));
        // The kept number is read before the cell is rewritten, so 3.125 shown as 3 becomes 3.125
        // with three decimals, not 3.000.
        setPriceCell(table, row, at.price, columns, priceOf(table, row, at.price), config->priceDecimals(contract));
        if (at.exchange >= 0)
            GridKit::putCell(table, row, at.exchange, columns, config->exchangeDisplayName(contract));
    }
}

void setFallbackMark(QTableWidget* table, int row, int column, bool fallback)
{
    if (QTableWidgetItem* item = table->item(row, column))
        item->setData(kFallbackRole, fallback ? QVariant(true) : QVariant());
}

bool hasFallbackMark(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item && item->data(kFallbackRole).toBool();
}

void setPriceCell(QTableWidget* table, int row, int column, const QVector<GridColumn>& columns, double price,
                  int decimals)
{
    GridKit::putCell(table, row, column, columns, QString::number(price, 'f', decimals));
    setPriceValue(table, row, column, price);
}

void setPriceValue(QTableWidget* table, int row, int column, double price)
{
    if (QTableWidgetItem* item = table->item(row, column))
        item->setData(kPriceRole, price);
}

double priceOf(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    if (!item)
        return 0.0;
    const QVariant kept = item->data(kPriceRole);
    // A kept 0 is still valid and is used; only a cell without a kept number is parsed from its
    // text, with the decimals shown there.
    return kept.isValid() ? kept.toDouble() : priceNumber(item->text());
}

} // namespace OrderCells
