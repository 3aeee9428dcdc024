/*
 * Reads the order guard's options from JSON, writes them back and compares them. fromJson() starts
 * from the defaults and overwrites a field only when its entry is valid, so a bad entry costs one
 * note and leaves the others in force. A new option has to be added to knownKeys(), fromJson() and
 * toJson() together: the first decides what is reported as unknown, and operator== sees only what
 * toJson() writes.
 */
#include "ticket/GuardOptions.h"

#include "base/JsonNumber.h"

#include <QJsonValue>

namespace {

// Small enough for an int, so the casts from qint64 after a range check lose nothing. It also
// serves as the ceiling for throughTicks.
constexpr qint64 kMostLots = 1000000;

void note(QStringList* problems, const QString& text)
{
    if (problems)
        problems->append(text);
}

// Shows the rejected value in a message. Strings keep their quotes, so a "5" written as text can
// be told from the number 5.
QString valueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 12);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    // Objects and arrays are named by kind only, which keeps the message to one line.
    default:
        return QStringLiteral("(对象或数组)");
    }
}

// target has to hold the default on entry: it is left alone when the entry is missing or wrong,
// and the message quotes it as the value in force.
void readBool(const QJsonObject& json, const QString& key, bool* target, QStringList* problems)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined())
        return;
    if (!value.isBool()) {
        note(problems, QStringLiteral("guard.%1: %2 不是 true/false，取默认值 %3")
                           .arg(key, valueText(value), *target ? QStringLiteral("true") : QStringLiteral("false")));
        return;
    }
    *target = value.toBool();
}

// Works like readBool(), with target holding the default on entry. The bounds must lie within int,
// as the accepted number is cast to it. With bounds 0 and 100, an entry of 150 is noted and the
// default stays.
void readWhole(const QJsonObject& json, const QString& key, qint64 lowest, qint64 highest, int* target,
               QStringList* problems)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined())
        return;
    const auto number = jsonWholeNumber(value, lowest, highest);
    if (!number) {
        note(problems, QStringLiteral("guard.%1: %2 不是 %3..%4 的整数，取默认值 %5")
                           .arg(key, valueText(value))
                           .arg(lowest)
                           .arg(highest)
                           .arg(*target));
        return;
    }
    *target = int(*number);
}

// Built once, on the first call. A key missing here is reported as ignored even if fromJson()
// reads it.
const QStringList& knownKeys()
{
    static const QStringList keys{
        QStringLiteral("maxLots"),          QStringLiteral("maxLotsByProduct"),  QStringLiteral("priceTick"),
        QStringLiteral("priceLimits"),      QStringLiteral("throughTicks"),      QStringLiteral("closableLots"),
        QStringLiteral("marginWarning"),    QStringLiteral("selfTrade"),         QStringLiteral("selfTradeRefuses"),
        QStringLiteral("countWarnPercent"), QStringLiteral("confirmEveryOrder"), QStringLiteral("confirmCancelAll"),
    };
    return keys;
}

} // namespace

int GuardOptions::maxLotsOf(const QString& product) const
{
    // A product's own entry replaces the general limit in either direction: with maxLots 50 and an
    // entry of 200, that product may have 200. The name has to match exactly, including case.
    return maxLotsByProduct.value(product, maxLots);
}

GuardOptions GuardOptions::ticketChecksOnly()
{
    GuardOptions options;
    // The lot limit has no off value, as fromJson() accepts nothing below 1, so it is raised to
    // the highest accepted number instead. selfTradeRefuses is not touched and keeps its default.
    options.maxLots = int(kMostLots);
    options.priceTick = false;
    options.priceLimits = false;
    options.throughTicks = 0;
    options.closableLots = false;
    options.marginWarning = false;
    options.selfTrade = false;
    options.countWarnPercent = 0;
    options.confirmEveryOrder = false;
    options.confirmCancelAll = false;
    return options;
}

GuardOptions GuardOptions::fromJson(const QJsonObject& json, QStringList* problems)
{
    GuardOptions options;
    // Unknown keys are only reported, which brings a misspelt option to light. They are not kept,
    // so toJson() does not write them back.
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        if (!knownKeys().contains(it.key()))
            note(problems, QStringLiteral("guard.%1: 未知选项，已忽略").arg(it.key()));
    }
    // Read before the product table, because the notes on bad products quote maxLots as the value
    // that applies to them.
    readWhole(json, QStringLiteral("maxLots"), 1, kMostLots, &options.maxLots, problems);
    const QJsonValue byProduct = json.value(QStringLiteral("maxLotsByProduct"));
    if (byProduct.isObject()) {
        const QJsonObject products = byProduct.toObject();
        for (auto it = products.constBegin(); it != products.constEnd(); ++it) {
            const auto lots = jsonWholeNumber(it.value(), 1, kMostLots);
            // A rejected product gets no entry, so maxLotsOf() falls back to maxLots for it. The
            // other products are still read.
            if (it.key().trimmed().isEmpty() || !lots) {
                note(problems, QStringLiteral("guard.maxLotsByProduct.%1: %2 不是 1..%3 的整数，取默认值 %4")
                                   .arg(it.key(), valueText(it.value()))
                                   .arg(kMostLots)
                                   .arg(options.maxLots));
                continue;
            }
            // Names are stored trimmed, so two keys that differ only in outer spaces share one
            // entry and the one read later wins.
            options.maxLotsByProduct.insert(it.key().trimmed(), int(*lots));
        }
    } else if (!byProduct.isUndefined()) {
        note(problems, QStringLiteral("guard.maxLotsByProduct: %1 不是对象，取默认值（无）").arg(valueText(byProduct)));
    }
    readBool(json, QStringLiteral("priceTick"), &options.priceTick, problems);
    readBool(json, QStringLiteral("priceLimits"), &options.priceLimits, problems);
    readWhole(json, QStringLiteral("throughTicks"), 0, kMostLots, &options.throughTicks, problems);
    readBool(json, QStringLiteral("closableLots"), &options.closableLots, problems);
    readBool(json, QStringLiteral("marginWarning"), &options.marginWarning, problems);
    readBool(json, QStringLiteral("selfTrade"), &options.selfTrade, problems);
    readBool(json, QStringLiteral("selfTradeRefuses"), &options.selfTradeRefuses, problems);
    readWhole(json, QStringLiteral("countWarnPercent"), 0, 100, &options.countWarnPercent, problems);
    readBool(json, QStringLiteral("confirmEveryOrder"), &options.confirmEveryOrder, problems);
    readBool(json, QStringLiteral("confirmCancelAll"), &options.confirmCancelAll, problems);
    return options;
}

// Every option is written, defaults included, and the product table appears even when it is empty.
QJsonObject GuardOptions::toJson() const
{
    QJsonObject products;
    for (auto it = maxLotsByProduct.constBegin(); it != maxLotsByProduct.constEnd(); ++it)
        products.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("maxLots"), maxLots},
        {QStringLiteral("maxLotsByProduct"), products},
        {QStringLiteral("priceTick"), priceTick},
        {QStringLiteral("priceLimits"), priceLimits},
        {QStringLiteral("throughTicks"), throughTicks},
        {QStringLiteral("closableLots"), closableLots},
        {QStringLiteral("marginWarning"), marginWarning},
        {QStringLiteral("selfTrade"), selfTrade},
        {QStringLiteral("selfTradeRefuses"), selfTradeRefuses},
        {QStringLiteral("countWarnPercent"), countWarnPercent},
        {QStringLiteral("confirmEveryOrder"), confirmEveryOrder},
        {QStringLiteral("confirmCancelAll"), confirmCancelAll},
    };
}

bool GuardOptions::operator==(const GuardOptions& other) const
{
    // A field left out of toJson() would not count as a difference, and GuardContext::setOptions()
    // would then discard a change to it.
    return toJson() == other.toJson();
}
