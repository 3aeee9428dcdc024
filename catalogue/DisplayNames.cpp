/*
 * Maps codes of exchanges, directions and products to the Chinese texts shown to the user. Most
 * lookups read constant hash tables, each built on first use inside a function and never changed
 * afterwards, which is why they need no lock. Contract codes are split at their first decimal
 * digit: the part before it is looked up as the product, the rest is appended unchanged. Only the
 * exchange of a contract needs the loaded catalogue, and that question goes to InstrumentConfig,
 * which comes back here for the name.
 */
#include "catalogue/DisplayNames.h"

#include "base/ExchangeRules.h"
#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"

#include <QHash>

namespace {

// One row of the product table: the name to show and the initials to search by.
struct ProductName {
    QString name;
    QString initials;
};

// Every exchange is entered under its code and under its Chinese name, so translating a text that
// is already translated leaves it as it is.
const QHash<QString, QString>& exchangeNames()
{
    // The language runs this initialiser once, even when several threads arrive together; the
    // others wait until the table is complete.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const ExchangeRules& rules : ExchangeRules::all()) {
            t.insert(rules.code, rules.chineseName);
            t.insert(rules.chineseName, rules.chineseName);
        }
        return t;
    }();
    return table;
}

// Codes, English words and Chinese words all lead to the two words of TradeWords. Those words are
// keys as well, so a direction that is already translated keeps its meaning.
const QHash<QString, QString>& directionTexts()
{
    static const QHash<QString, QString> table = [] {
        const QString buy = TradeWords::buy();
        const QString sell = TradeWords::sell();
        return QHash<QString, QString>{
            {QStringLiteral("0"), buy},
            {QStringLiteral("1"), sell},
            {QStringLiteral("2"), buy},
            {QStringLiteral("3"), sell},
            {QStringLiteral("Buy"), buy},
            {QStringLiteral("Sell"), sell},
            {buy, buy},
            {sell, sell},
            {QStringLiteral("多"), buy},
            {QStringLiteral("空"), sell},
        };
    }();
    return table;
}

// Code -> name and the name's pinyin initials (digits as they are), which the
// contract picker's search matches.
const QHash<QString, ProductName>& productNames()
{
    // Keys are product codes without digits, since productChineseName cuts the code at its first
    // digit, and case counts: "rb" is found, "RB" is not. Several codes can share a name, as PVC
    // and V do, so a name does not lead back to one code. Initials are in lower case and keep the
    // digits of the name, as in hs300 for 沪深300.
    static const QHash<QString, ProductName> table{
        {QStringLiteral("rb"), {QStringLiteral("螺纹钢"), QStringLiteral("lwg")}},
        {QStringLiteral("hc"), {QStringLiteral("热卷"), QStringLiteral("rj")}},
        {QStringLiteral("i"), {QStringLiteral("铁矿石"), QStringLiteral("tks")}},
        {QStringLiteral("jm"), {QStringLiteral("焦煤"), QStringLiteral("jm")}},
        {QStringLiteral("j"), {QStringLiteral("焦炭"), QStringLiteral("jt")}},
        {QStringLiteral("sm"), {QStringLiteral("锰硅"), QStringLiteral("mg")}},
        {QStringLiteral("sf"), {QStringLiteral("硅铁"), QStringLiteral("gt")}},
        {QStringLiteral("m"), {QStringLiteral("豆粕"), QStringLiteral("dp")}},
        {QStringLiteral("rm"), {QStringLiteral("菜粕"), QStringLiteral("cp")}},
        {QStringLiteral("y"), {QStringLiteral("豆油"), QStringLiteral("dy")}},
        {QStringLiteral("oi"), {QStringLiteral("菜油"), QStringLiteral("cy")}},
        {QStringLiteral("p"), {QStringLiteral("棕榈油"), QStringLiteral("zly")}},
        {QStringLiteral("a"), {QStringLiteral("豆一"), QStringLiteral("dy")}},
        {QStringLiteral("b"), {QStringLiteral("豆二"), QStringLiteral("de")}},
        {QStringLiteral("c"), {QStringLiteral("玉米"), QStringLiteral("ym")}},
        {QStringLiteral("cs"), {QStringLiteral("玉米淀粉"), QStringLiteral("ymdf")}},
        {QStringLiteral("jd"), {QStringLiteral("鸡蛋"), QStringLiteral("jd")}},
        {QStringLiteral("lh"), {QStringLiteral("生猪"), QStringLiteral("sz")}},
        {QStringLiteral("ap"), {QStringLiteral("苹果"), QStringLiteral("pg")}},
        {QStringLiteral("pk"), {QStringLiteral("花生"), QStringLiteral("hs")}},
        {QStringLiteral("SR"), {QStringLiteral("白糖"), QStringLiteral("bt")}},
        {QStringLiteral("CF"), {QStringLiteral("棉花"), QStringLiteral("mh")}},
        {QStringLiteral("CY"), {QStringLiteral("棉纱"), QStringLiteral("ms")}},
        {QStringLiteral("TA"), {QStringLiteral("PTA"), QStringLiteral("pta")}},
        {QStringLiteral("MA"), {QStringLiteral("甲醇"), QStringLiteral("jc")}},
        {QStringLiteral("FG"), {QStringLiteral("玻璃"), QStringLiteral("bl")}},
        {QStringLiteral("SA"), {QStringLiteral("纯碱"), QStringLiteral("cj")}},
        {QStringLiteral("UR"), {QStringLiteral("尿素"), QStringLiteral("ns")}},
        {QStringLiteral("PF"), {QStringLiteral("短纤"), QStringLiteral("dx")}},
        {QStringLiteral("EG"), {QStringLiteral("乙二醇"), QStringLiteral("yec")}},
        {QStringLiteral("EB"), {QStringLiteral("苯乙烯"), QStringLiteral("byx")}},
        {QStringLiteral("PP"), {QStringLiteral("聚丙烯"), QStringLiteral("jbx")}},
        {QStringLiteral("PVC"), {QStringLiteral("聚氯乙烯"), QStringLiteral("jlyx")}},
        {QStringLiteral("V"), {QStringLiteral("聚氯乙烯"), QStringLiteral("jlyx")}},
        {QStringLiteral("L"), {QStringLiteral("聚乙烯"), QStringLiteral("jyx")}},
        {QStringLiteral("sc"), {QStringLiteral("原油"), QStringLiteral("yy")}},
        {QStringLiteral("fu"), {QStringLiteral("燃料油"), QStringLiteral("rly")}},
        {QStringLiteral("lu"), {QStringLiteral("低硫燃料油"), QStringLiteral("dlrly")}},
        {QStringLiteral("bu"), {QStringLiteral("沥青"), QStringLiteral("lq")}},
        {QStringLiteral("ru"), {QStringLiteral("橡胶"), QStringLiteral("xj")}},
        {QStringLiteral("nr"), {QStringLiteral("20号胶"), QStringLiteral("20hj")}},
        {QStringLiteral("br"), {QStringLiteral("丁二烯橡胶"), QStringLiteral("dexj")}},
        {QStringLiteral("lpg"), {QStringLiteral("液化石油气"), QStringLiteral("yhsyq")}},
        {QStringLiteral("pg"), {QStringLiteral("液化石油气"), QStringLiteral("yhsyq")}},
        {QStringLiteral("cu"), {QStringLiteral("铜"), QStringLiteral("t")}},
        {QStringLiteral("al"), {QStringLiteral("铝"), QStringLiteral("l")}},
        {QStringLiteral("zn"), {QStringLiteral("锌"), QStringLiteral("x")}},
        {QStringLiteral("pb"), {QStringLiteral("铅"), QStringLiteral("q")}},
        {QStringLiteral("ni"), {QStringLiteral("镍"), QStringLiteral("n")}},
        {QStringLiteral("sn"), {QStringLiteral("锡"), QStringLiteral("x")}},
        {QStringLiteral("ao"), {QStringLiteral("氧化铝"), QStringLiteral("yhl")}},
        {QStringLiteral("bc"), {QStringLiteral("国际铜"), QStringLiteral("gjt")}},
        {QStringLiteral("au"), {QStringLiteral("黄金"), QStringLiteral("hj")}},
        {QStringLiteral("ag"), {QStringLiteral("白银"), QStringLiteral("by")}},
        {QStringLiteral("IF"), {QStringLiteral("沪深300"), QStringLiteral("hs300")}},
        {QStringLiteral("IC"), {QStringLiteral("中证500"), QStringLiteral("zz500")}},
        {QStringLiteral("IM"), {QStringLiteral("中证1000"), QStringLiteral("zz1000")}},
        {QStringLiteral("IH"), {QStringLiteral("上证50"), QStringLiteral("sz50")}},
        {QStringLiteral("T"), {QStringLiteral("10年期国债"), QStringLiteral("10nqgz")}},
        {QStringLiteral("TF"), {QStringLiteral("5年期国债"), QStringLiteral("5nqgz")}},
        {QStringLiteral("TS"), {QStringLiteral("2年期国债"), QStringLiteral("2nqgz")}},
        {QStringLiteral("TL"), {QStringLiteral("30年期国债"), QStringLiteral("30nqgz")}},
    };
    return table;
}

} // namespace

// Walks the text by code points, not by code units, so that a digit stored as a surrogate pair is
// recognised. For rb2510 the result is 2.
int firstDecimalDigitIndex(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        uint codePoint = text.at(i).unicode();
        // Remembers where the character begins before i moves on to the second half of a pair.
        // Callers cut the text at this index, and a cut in the middle would split the character.
        const int start = i;
        // Both halves must be there; a lone surrogate is judged by itself and is not a digit.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // This category covers the decimal digits of all scripts, full-width ones included, not
        // just 0 to 9.
        if (QChar::category(codePoint) == QChar::Number_DecimalDigit)
            return start;
    }
    return -1;
}

QString exchangeNameOfCode(const QString& code)
{
    // The second argument is the fallback, so an exchange that the table lacks shows its own code.
    return exchangeNames().value(code, code);
}

QString exchangeDisplayName(const QString& contract)
{
    // The catalogue finds the contract's exchange code and passes it to exchangeNameOfCode, so the
    // answer depends on the contract list loaded so far.
    return InstrumentConfig::instance()->exchangeDisplayName(contract);
}

QString directionText(const QString& code)
{
    // Sell is the fallback as well as an entry, and case counts, so callers must pass one of the
    // listed keys to get a buy.
    return directionTexts().value(code, TradeWords::sell());
}

// rb2510 is cut at index 2, and "rb" gives 螺纹钢. A code without a digit is looked up whole, and a
// product that the table lacks gives the prefix itself, without the digits.
QString productChineseName(const QString& code)
{
    const int digit = firstDecimalDigitIndex(code);
    const QString prefix = digit < 0 ? code : code.left(digit);
    const auto it = productNames().constFind(prefix);
    return it == productNames().constEnd() ? prefix : it->name;
}

QString productInitials(const QString& product)
{
    // Expects the bare product code, since nothing is cut off here: "rb" gives lwg, "rb2510" gives
    // nothing. A missing key yields a default ProductName, whose initials are empty.
    return productNames().value(product).initials;
}

QString contractDisplayName(const QString& code)
{
    const int digit = firstDecimalDigitIndex(code);
    const QString name = productChineseName(code);
    // Everything from the first digit on is kept, so m2509-C-3000 becomes 豆粕2509-C-3000. Without a
    // digit the name stands alone; mid(-1) would return the whole code and append it to the name.
    return digit < 0 ? name : name + code.mid(digit);
}
