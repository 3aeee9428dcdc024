#include "catalogue/DisplayNames.h"

#include "base/ExchangeRules.h"
#include "base/TradeWords.h"
#include "catalogue/InstrumentConfig.h"

#include <QHash>

namespace {

const QHash<QString, QString>& exchangeNames()
{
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

const QHash<QString, QString>& productNames()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("rb"), QStringLiteral("螺纹钢")},      {QStringLiteral("hc"), QStringLiteral("热卷")},
        {QStringLiteral("i"), QStringLiteral("铁矿石")},       {QStringLiteral("jm"), QStringLiteral("焦煤")},
        {QStringLiteral("j"), QStringLiteral("焦炭")},         {QStringLiteral("sm"), QStringLiteral("锰硅")},
        {QStringLiteral("sf"), QStringLiteral("硅铁")},        {QStringLiteral("m"), QStringLiteral("豆粕")},
        {QStringLiteral("rm"), QStringLiteral("菜粕")},        {QStringLiteral("y"), QStringLiteral("豆油")},
        {QStringLiteral("oi"), QStringLiteral("菜油")},        {QStringLiteral("p"), QStringLiteral("棕榈油")},
        {QStringLiteral("a"), QStringLiteral("豆一")},         {QStringLiteral("b"), QStringLiteral("豆二")},
        {QStringLiteral("c"), QStringLiteral("玉米")},         {QStringLiteral("cs"), QStringLiteral("玉米淀粉")},
        {QStringLiteral("jd"), QStringLiteral("鸡蛋")},        {QStringLiteral("lh"), QStringLiteral("生猪")},
        {QStringLiteral("ap"), QStringLiteral("苹果")},        {QStringLiteral("pk"), QStringLiteral("花生")},
        {QStringLiteral("SR"), QStringLiteral("白糖")},        {QStringLiteral("CF"), QStringLiteral("棉花")},
        {QStringLiteral("CY"), QStringLiteral("棉纱")},        {QStringLiteral("TA"), QStringLiteral("PTA")},
        {QStringLiteral("MA"), QStringLiteral("甲醇")},        {QStringLiteral("FG"), QStringLiteral("玻璃")},
        {QStringLiteral("SA"), QStringLiteral("纯碱")},        {QStringLiteral("UR"), QStringLiteral("尿素")},
        {QStringLiteral("PF"), QStringLiteral("短纤")},        {QStringLiteral("EG"), QStringLiteral("乙二醇")},
        {QStringLiteral("EB"), QStringLiteral("苯乙烯")},      {QStringLiteral("PP"), QStringLiteral("聚丙烯")},
        {QStringLiteral("PVC"), QStringLiteral("聚氯乙烯")},   {QStringLiteral("V"), QStringLiteral("聚氯乙烯")},
        {QStringLiteral("L"), QStringLiteral("聚乙烯")},       {QStringLiteral("sc"), QStringLiteral("原油")},
        {QStringLiteral("fu"), QStringLiteral("燃料油")},      {QStringLiteral("lu"), QStringLiteral("低硫燃料油")},
        {QStringLiteral("bu"), QStringLiteral("沥青")},        {QStringLiteral("ru"), QStringLiteral("橡胶")},
        {QStringLiteral("nr"), QStringLiteral("20号胶")},      {QStringLiteral("br"), QStringLiteral("丁二烯橡胶")},
        {QStringLiteral("lpg"), QStringLiteral("液化石油气")}, {QStringLiteral("pg"), QStringLiteral("液化石油气")},
        {QStringLiteral("cu"), QStringLiteral("铜")},          {QStringLiteral("al"), QStringLiteral("铝")},
        {QStringLiteral("zn"), QStringLiteral("锌")},          {QStringLiteral("pb"), QStringLiteral("铅")},
        {QStringLiteral("ni"), QStringLiteral("镍")},          {QStringLiteral("sn"), QStringLiteral("锡")},
        {QStringLiteral("ao"), QStringLiteral("氧化铝")},      {QStringLiteral("bc"), QStringLiteral("国际铜")},
        {QStringLiteral("au"), QStringLiteral("黄金")},        {QStringLiteral("ag"), QStringLiteral("白银")},
        {QStringLiteral("IF"), QStringLiteral("沪深300")},     {QStringLiteral("IC"), QStringLiteral("中证500")},
        {QStringLiteral("IM"), QStringLiteral("中证1000")},    {QStringLiteral("IH"), QStringLiteral("上证50")},
        {QStringLiteral("T"), QStringLiteral("10年期国债")},   {QStringLiteral("TF"), QStringLiteral("5年期国债")},
        {QStringLiteral("TS"), QStringLiteral("2年期国债")},   {QStringLiteral("TL"), QStringLiteral("30年期国债")},
    };
    return table;
}

} // namespace

int firstDecimalDigitIndex(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        uint codePoint = text.at(i).unicode();
        const int start = i;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (QChar::category(codePoint) == QChar::Number_DecimalDigit)
            return start;
    }
    return -1;
}

QString exchangeNameOfCode(const QString& code)
{
    return exchangeNames().value(code, code);
}

QString exchangeDisplayName(const QString& contract)
{
    return InstrumentConfig::instance()->exchangeDisplayName(contract);
}

QString directionText(const QString& code)
{
    return directionTexts().value(code, TradeWords::sell());
}

QString productChineseName(const QString& code)
{
    const int digit = firstDecimalDigitIndex(code);
    const QString prefix = digit < 0 ? code : code.left(digit);
    return productNames().value(prefix, prefix);
}

QString contractDisplayName(const QString& code)
{
    const int digit = firstDecimalDigitIndex(code);
    const QString name = productChineseName(code);
    return digit < 0 ? name : name + code.mid(digit);
}
