/*
 * Converts orders, trades, position details and rates to JSON objects and back. Each of these
 * records has a table that pairs a JSON key with a pointer to the member, and writeFields and
 * readFields walk that table in opposite directions, so a field added to a table is both saved and
 * loaded. Enums and the self-trade flag don't fit the tables and are handled in the from/to
 * functions. Reading a record reports no errors: a missing or unusable value becomes zero, empty
 * or a fallback, so range and consistency checks are left to the caller. The tables are the only
 * state, and they don't change once built.
 */
#include "sim/core/SimJson.h"

#include "base/JsonNumber.h"

#include <initializer_list>
#include <vector>

namespace {
// None has no text of its own: it is written as an empty string, which closeBucketOf reads back as
// None.
QString closeBucketText(SimCloseBucket bucket)
{
    switch (bucket) {
    case SimCloseBucket::Today:
        return QStringLiteral("today");
    case SimCloseBucket::Yesterday:
        return QStringLiteral("yesterday");
    case SimCloseBucket::Any:
        return QStringLiteral("any");
    case SimCloseBucket::None:
        break;
    }
    return QString();
}

// The match is case-sensitive, and an unknown text gives None just as an empty one does.
SimCloseBucket closeBucketOf(const QString& text)
{
    if (text == QLatin1String("today"))
        return SimCloseBucket::Today;
    if (text == QLatin1String("yesterday"))
        return SimCloseBucket::Yesterday;
    if (text == QLatin1String("any"))
        return SimCloseBucket::Any;
    return SimCloseBucket::None;
}

// Ids are written as text, but a plain number is read too. It counts only up to 2^53 either way,
// because beyond that a double skips whole numbers: 9007199254740993 would arrive as
// 9007199254740992. Text that doesn't parse as a 64-bit integer gives 0.
qint64 idOf(const QJsonValue& value)
{
    // A number beyond the 64-bit range would be undefined as a cast: it is no id.
    return value.isString() ? value.toString().trimmed().toLongLong()
                            : jsonWholeNumber(value, -(qint64(1) << 53), qint64(1) << 53).value_or(0);
}

QString str(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

// No conversion from text: a price stored as "3.5" in quotes reads as 0.
double num(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toDouble();
}

// A fraction or a number outside the int range reads as 0 and is not rounded: 2.5 lots become 0,
// not 2.
int integer(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toInt();
}
} // namespace

char SimJson::codeOf(const QJsonValue& value, char fallback)
{
    const QString text = value.toString();
    // The cast below keeps only the low byte, so without the range check U+0130 would turn into
    // 0x30, the valid code '0'. A value that isn't a string has an empty text and gets the
    // fallback as well.
    if (text.isEmpty() || text.at(0).unicode() > 0x7f)
        return fallback;
    return static_cast<char>(text.at(0).unicode());
}

QString SimJson::priceTypeText(SimPriceType type)
{
    return type == SimPriceType::Market ? QStringLiteral("market") : QStringLiteral("limit");
}

// Anything but the exact text "market" is a limit order, including an empty or misspelled one.
SimPriceType SimJson::priceTypeOf(const QString& text)
{
    return text == QLatin1String("market") ? SimPriceType::Market : SimPriceType::Limit;
}

QString SimJson::timeInForceText(SimTimeInForce tif)
{
    switch (tif) {
    case SimTimeInForce::FillAndKill:
        return QStringLiteral("FAK");
    case SimTimeInForce::FillOrKill:
        return QStringLiteral("FOK");
    case SimTimeInForce::Day:
        break;
    }
    return QStringLiteral("GFD");
}

// The result is usable even when ok comes back false: an unknown text gives Day. An empty text
// also gives Day but counts as valid, so a request may leave the field out. Callers that pass no
// ok can't tell these cases apart.
SimTimeInForce SimJson::timeInForceOf(const QString& text, bool* ok)
{
    if (ok)
        *ok = true;
    if (text == QLatin1String("FAK"))
        return SimTimeInForce::FillAndKill;
    if (text == QLatin1String("FOK"))
        return SimTimeInForce::FillOrKill;
    if (ok && text != QLatin1String("GFD") && !text.isEmpty())
        *ok = false;
    return SimTimeInForce::Day;
}

namespace {
// One field of a record with its JSON key: exactly one of the members is set.
template <typename Record> struct Field {
    // The member's type picks the constructor, which sets one pointer and leaves the others null;
    // writeFields and readFields find the kind by testing for the non-null one. An enum or bool
    // member matches no constructor and won't compile here.
    Field(const char* k, qint64 Record::*m) : key(k), id(m) {}
    Field(const char* k, QString Record::*m) : key(k), text(m) {}
    Field(const char* k, int Record::*m) : key(k), integer(m) {}
    Field(const char* k, double Record::*m) : key(k), number(m) {}
    // A code needs its fallback spelled out, since 0 is not a usable direction, offset or status.
    Field(const char* k, char Record::*m, char empty) : key(k), code(m), emptyCode(empty) {}

    const char* key = nullptr;
    qint64 Record::*id = nullptr; // as text: a double would lose digits
    QString Record::*text = nullptr;
    int Record::*integer = nullptr;
    double Record::*number = nullptr;
    char Record::*code = nullptr;
    char emptyCode = 0; // what an empty code text reads as
};

template <typename Record, typename Member> Field<Record> field(const char* key, Member Record::*member)
{
    return Field<Record>(key, member);
}

template <typename Record> Field<Record> field(const char* key, char Record::*member, char emptyCode)
{
    return Field<Record>(key, member, emptyCode);
}

template <typename Record> using Fields = std::vector<Field<Record>>;

// Takes the base list by value, so the caller's list stays as it was. If a key appeared twice, the
// later entry would win on writing.
template <typename Record> Fields<Record> joined(Fields<Record> fields, std::initializer_list<Field<Record>> more)
{
    fields.insert(fields.end(), more);
    return fields;
}

// What an order, its trades and a position detail have alike.
template <typename Record> Fields<Record> contractFields()
{
    // Works for a record only if it has members of exactly these names and types. The offset is
    // left to dealFields because a position detail has none.
    return {field("instrument", &Record::instrument), field("exchange", &Record::exchange),
            field("direction", &Record::direction, '0'), field("hedge", &Record::hedge, '1'),
            field("volume", &Record::volume)};
}

// What an order and its trades have alike.
template <typename Record> Fields<Record> dealFields()
{
    return joined(contractFields<Record>(),
                  {field("orderSysId", &Record::orderSysId), field("userId", &Record::userId),
                   field("orderRef", &Record::orderRef), field("offset", &Record::offset, '0'),
                   field("tradingDay", &Record::tradingDay)});
}

// Writing and reading go through the same fields, so the two always agree.
template <typename Record> QJsonObject writeFields(const Record& record, const Fields<Record>& fields)
{
    QJsonObject j;
    for (const Field<Record>& f : fields) {
        const QLatin1String key(f.key);
        if (f.id)
            j.insert(key, QString::number(record.*f.id));
        else if (f.text)
            j.insert(key, record.*f.text);
        else if (f.code)
            j.insert(key, SimJson::codeText(record.*f.code));
        else if (f.integer)
            j.insert(key, record.*f.integer);
        else
            j.insert(key, record.*f.number);
    }
    return j;
}

// A key that is missing reads as empty or zero, not as the record's default.
template <typename Record> Record readFields(const QJsonObject& j, const Fields<Record>& fields)
{
    // Members outside the table keep the defaults of the struct; those in it are overwritten even
    // when the key is absent. Rates saved without openByMoney therefore load as 0, not as the
    // default 0.0001.
    Record record;
    for (const Field<Record>& f : fields) {
        if (f.id)
            record.*f.id = idOf(j.value(QLatin1String(f.key)));
        else if (f.text)
            record.*f.text = str(j, f.key);
        else if (f.code)
            record.*f.code = SimJson::codeOf(j.value(QLatin1String(f.key)), f.emptyCode);
        else if (f.integer)
            record.*f.integer = integer(j, f.key);
        else
            record.*f.number = num(j, f.key);
    }
    return record;
}

const Fields<SimOrder>& orderFields()
{
    using O = SimOrder;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. An order without a status reads as 'a', which isActive() counts as active.
    static const Fields<O> fields = joined(
        dealFields<O>(),
        {field("statusMsg", &O::statusMsg), field("insertDate", &O::insertDate), field("insertTime", &O::insertTime),
         field("updateTime", &O::updateTime), field("cancelTime", &O::cancelTime), field("status", &O::status, 'a'),
         field("volumeTraded", &O::volumeTraded), field("frontId", &O::frontId), field("sessionId", &O::sessionId),
         field("limitPrice", &O::limitPrice), field("frozenMargin", &O::frozenMargin),
         field("frozenCommission", &O::frozenCommission)});
    return fields;
}

const Fields<SimTrade>& tradeFields()
{
    using T = SimTrade;
    static const Fields<T> fields =
        joined(dealFields<T>(), {field("tradeId", &T::tradeId), field("price", &T::price),
                                 field("tradeDate", &T::tradeDate), field("tradeTime", &T::tradeTime)});
    return fields;
}

const Fields<SimPositionDetail>& detailFields()
{
    using D = SimPositionDetail;
    // The key lastSettlementPrice differs from the member's name lastSettlement. The keys are the
    // stored form: renaming one makes objects written earlier read as zero or empty for that
    // field.
    static const Fields<D> fields =
        joined(contractFields<D>(),
               {field("tradeId", &D::tradeId), field("openDate", &D::openDate), field("closeVolume", &D::closeVolume),
                field("openPrice", &D::openPrice), field("lastSettlementPrice", &D::lastSettlement),
                field("closeProfitByDate", &D::closeProfitByDate), field("closeProfitByTrade", &D::closeProfitByTrade),
                field("closeAmount", &D::closeAmount), field("margin", &D::margin)});
    return fields;
}

const Fields<SimRates>& ratesFields()
{
    using R = SimRates;
    static const Fields<R> fields{field("longMarginByMoney", &R::longMarginByMoney),
                                  field("longMarginByVolume", &R::longMarginByVolume),
                                  field("shortMarginByMoney", &R::shortMarginByMoney),
                                  field("shortMarginByVolume", &R::shortMarginByVolume),
                                  field("openByMoney", &R::openByMoney),
                                  field("openByVolume", &R::openByVolume),
                                  field("closeByMoney", &R::closeByMoney),
                                  field("closeByVolume", &R::closeByVolume),
                                  field("closeTodayByMoney", &R::closeTodayByMoney),
                                  field("closeTodayByVolume", &R::closeTodayByVolume)};
    return fields;
}
} // namespace

QJsonObject SimJson::fromOrder(const SimOrder& o)
{
    QJsonObject j = writeFields(o, orderFields());
    j.insert(QStringLiteral("priceType"), priceTypeText(o.priceType));
    j.insert(QStringLiteral("timeInForce"), timeInForceText(o.timeInForce));
    j.insert(QStringLiteral("closeBucket"), closeBucketText(o.closeBucket));
    return j;
}

// The three enums are set after readFields, which returns a fresh record with them at their
// defaults. No ok is passed to timeInForceOf, so an unknown text quietly becomes Day.
SimOrder SimJson::toOrder(const QJsonObject& j)
{
    SimOrder o = readFields(j, orderFields());
    o.priceType = priceTypeOf(str(j, "priceType"));
    o.timeInForce = timeInForceOf(str(j, "timeInForce"));
    o.closeBucket = closeBucketOf(str(j, "closeBucket"));
    return o;
}

QJsonObject SimJson::fromTrade(const SimTrade& t)
{
    QJsonObject j = writeFields(t, tradeFields());
    // Written only when true; toTrade reads the missing key as false, so an ordinary trade still
    // comes back unchanged.
    if (t.selfTrade)
        j.insert(QStringLiteral("selfTrade"), true);
    return j;
}

SimTrade SimJson::toTrade(const QJsonObject& j)
{
    SimTrade t = readFields(j, tradeFields());
    t.selfTrade = j.value(QStringLiteral("selfTrade")).toBool();
    return t;
}

QJsonObject SimJson::fromDetail(const SimPositionDetail& d)
{
    return writeFields(d, detailFields());
}

SimPositionDetail SimJson::toDetail(const QJsonObject& j)
{
    return readFields(j, detailFields());
}

QJsonObject SimJson::fromRates(const SimRates& r)
{
    return writeFields(r, ratesFields());
}

SimRates SimJson::toRates(const QJsonObject& j)
{
    return readFields(j, ratesFields());
}
