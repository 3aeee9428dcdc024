/*
 * Edits the limits and switches of the order checks, one form row per option. The constructor lays
 * out the widgets and writes the defaults into their labels only; load puts the values in, so it
 * has to run before save. load and save mirror each other field by field, so a new option needs a
 * widget and a line in both. The per-product limits are the one option edited as text, converted
 * by productLimitsText and productLimitsOf.
 */
#include "app/GuardOptionsPage.h"

#include "base/PanelOptions.h"
#include "ticket/GuardOptions.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>

namespace {

QString onOff(bool value)
{
    return value ? QStringLiteral("开") : QStringLiteral("关");
}

// defaultValue ends up in the label only, such as 检查自成交（默认开） for true; the box itself stays
// unchecked until load sets it.
QCheckBox* checkBox(QWidget* parent, const QString& name, const QString& text, bool defaultValue)
{
    auto* box = new QCheckBox(QStringLiteral("%1（默认%2）").arg(text, onOff(defaultValue)), parent);
    box->setObjectName(name);
    return box;
}

// Both bounds are inclusive, and QSpinBox pulls a value outside them to the nearer one, so load
// cannot show a number out of range.
QSpinBox* spinBox(QWidget* parent, const QString& name, int lowest, int highest, const QString& suffix)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(lowest, highest);
    box->setSuffix(suffix);
    return box;
}

} // namespace

GuardOptionsPage::GuardOptionsPage(QWidget* parent) : OptionsPage(parent)
{
    const GuardOptions d;
    auto* form = new QFormLayout(this);
    // productLimitsOf applies the same bounds to each product, so keep the two in step. Starting
    // at 1, this limit cannot be switched off here, unlike throughTicks below, where 0 turns the
    // hint off.
    m_maxLots = spinBox(this, QStringLiteral("maxLots"), 1, 1000000, QStringLiteral(" 手"));
    form->addRow(QStringLiteral("单笔最大手数（默认 %1，超过即拒绝）").arg(d.maxLots), m_maxLots);
    m_productLimits = new QLineEdit(this);
    m_productLimits->setObjectName(QStringLiteral("maxLotsByProduct"));
    m_productLimits->setPlaceholderText(QStringLiteral("rb=10, hc=20"));
    form->addRow(QStringLiteral("品种单笔上限（默认无）"), m_productLimits);
    m_priceTick =
        checkBox(this, QStringLiteral("priceTick"), QStringLiteral("价格不在最小变动价位上即拒绝"), d.priceTick);
    form->addRow(m_priceTick);
    m_priceLimits =
        checkBox(this, QStringLiteral("priceLimits"), QStringLiteral("价格超出涨跌停即拒绝"), d.priceLimits);
    form->addRow(m_priceLimits);
    m_throughTicks = spinBox(this, QStringLiteral("throughTicks"), 0, 1000000, QStringLiteral(" 跳"));
    form->addRow(QStringLiteral("价格偏离最新价提示（默认 %1 跳，0 关闭）").arg(d.throughTicks), m_throughTicks);
    m_closableLots =
        checkBox(this, QStringLiteral("closableLots"), QStringLiteral("平仓超过可平手数即拒绝"), d.closableLots);
    form->addRow(m_closableLots);
    m_marginWarning =
        checkBox(this, QStringLiteral("marginWarning"), QStringLiteral("保证金超过可用资金提示"), d.marginWarning);
    form->addRow(m_marginWarning);
    m_selfTrade = checkBox(this, QStringLiteral("selfTrade"), QStringLiteral("检查自成交"), d.selfTrade);
    form->addRow(m_selfTrade);
    m_selfTradeRefuses = checkBox(this, QStringLiteral("selfTradeRefuses"),
                                  QStringLiteral("自成交即拒绝（关：仅提示）"), d.selfTradeRefuses);
    form->addRow(m_selfTradeRefuses);
    m_countWarnPercent = spinBox(this, QStringLiteral("countWarnPercent"), 0, 100, QStringLiteral(" %"));
    // The second percent sign in %1% is literal, since arg replaces only a percent sign followed
    // by a digit: a default of 80 would read 80%.
    form->addRow(QStringLiteral("异常交易计数提示起点（默认 %1%，0 仅在最后一次前询问）").arg(d.countWarnPercent),
                 m_countWarnPercent);
    m_confirmEveryOrder =
        checkBox(this, QStringLiteral("confirmEveryOrder"), QStringLiteral("每笔下单前确认"), d.confirmEveryOrder);
    form->addRow(m_confirmEveryOrder);
    m_confirmCancelAll =
        checkBox(this, QStringLiteral("confirmCancelAll"), QStringLiteral("全撤多笔前确认笔数"), d.confirmCancelAll);
    form->addRow(m_confirmCancelAll);
}

void GuardOptionsPage::load(const QJsonObject& contents)
{
    QStringList problems;
    const GuardOptions o = GuardOptions::fromJson(contents, &problems);
    m_maxLots->setValue(o.maxLots);
    m_productLimits->setText(productLimitsText(o.maxLotsByProduct));
    m_priceTick->setChecked(o.priceTick);
    m_priceLimits->setChecked(o.priceLimits);
    m_throughTicks->setValue(o.throughTicks);
    m_closableLots->setChecked(o.closableLots);
    m_marginWarning->setChecked(o.marginWarning);
    m_selfTrade->setChecked(o.selfTrade);
    m_selfTradeRefuses->setChecked(o.selfTradeRefuses);
    m_countWarnPercent->setValue(o.countWarnPercent);
    m_confirmEveryOrder->setChecked(o.confirmEveryOrder);
    m_confirmCancelAll->setChecked(o.confirmCancelAll);
}

QJsonObject GuardOptionsPage::save() const
{
    GuardOptions o;
    o.maxLots = m_maxLots->value();
    // Only pairs that parse reach the section: a field reading "rb=10, hc" saves just rb=10.
    o.maxLotsByProduct = productLimitsOf(m_productLimits->text());
    o.priceTick = m_priceTick->isChecked();
    o.priceLimits = m_priceLimits->isChecked();
    o.throughTicks = m_throughTicks->value();
    o.closableLots = m_closableLots->isChecked();
    o.marginWarning = m_marginWarning->isChecked();
    o.selfTrade = m_selfTrade->isChecked();
    o.selfTradeRefuses = m_selfTradeRefuses->isChecked();
    o.countWarnPercent = m_countWarnPercent->value();
    o.confirmEveryOrder = m_confirmEveryOrder->isChecked();
    o.confirmCancelAll = m_confirmCancelAll->isChecked();
    return o.toJson();
}

// QMap iterates in key order, so the text comes out sorted by product whatever order was typed:
// "rb=10, hc=20" returns as "hc=20, rb=10". An empty map gives an empty text, and the field then
// shows its placeholder.
QString GuardOptionsPage::productLimitsText(const QMap<QString, int>& limits)
{
    QStringList parts;
    for (auto it = limits.constBegin(); it != limits.constEnd(); ++it)
        parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

// Splits at ASCII or full-width commas and semicolons, then keeps the parts made of letters, an
// equals sign and digits. For "rb=10，hc=0；rb=5" the result is rb=5 alone: hc falls below the lower
// bound and the second rb replaces the first. Letter case is kept, so rb and RB are separate keys.
QMap<QString, int> GuardOptionsPage::productLimitsOf(const QString& text)
{
    QMap<QString, int> limits;
    // Seven digits are enough for 1000000 and too few to overflow toInt; 9999999 still matches
    // here and is dropped by the range check below.
    static const QRegularExpression pair(QStringLiteral("^\\s*([A-Za-z]+)\\s*=\\s*(\\d{1,7})\\s*$"));
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,，;；]")), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = pair.match(part);
        // A part that does not match counts as 0 lots, so the one range check drops it together
        // with a typed 0.
        const int lots = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (lots >= 1 && lots <= 1000000)
            limits.insert(match.captured(1), lots);
    }
    return limits;
}
