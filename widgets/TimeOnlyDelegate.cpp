#include "widgets/TimeOnlyDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QToolTip>

namespace {
QString g_currentTradingDay;

QRegularExpressionMatch matchStamp(const QString& text)
{
    static const QRegularExpression stamp(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2}) (\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?)$"));
    return stamp.match(text);
}
} // namespace

QString TimeOnlyDelegate::timeOf(const QString& text)
{
    const QRegularExpressionMatch match = matchStamp(text);
    return match.hasMatch() ? match.captured(4) : text;
}

QString TimeOnlyDelegate::shownText(const QString& text, const QString& currentDay)
{
    const QRegularExpressionMatch match = matchStamp(text);
    if (!match.hasMatch())
        return text;
    if (currentDay.isEmpty() || text.startsWith(currentDay))
        return match.captured(4);
    return QStringLiteral("%1-%2 %3").arg(match.captured(2), match.captured(3), match.captured(4));
}

QStringList TimeOnlyDelegate::compactTexts(const QString& text)
{
    static const QRegularExpression dated(QStringLiteral("^(\\d{2})-(\\d{2}) (\\d{2}:\\d{2}):\\d{2}(\\.\\d{1,3})?$"));
    const QRegularExpressionMatch match = dated.match(text);
    if (!match.hasMatch())
        return {};
    return {QStringLiteral("%1-%2 %3").arg(match.captured(1), match.captured(2), match.captured(3)),
            QStringLiteral("%1日%2").arg(match.captured(2), match.captured(3))};
}

void TimeOnlyDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Room for the text: the cell less the style's text margins on both sides.
    const int room = option->rect.width() - 2 * 4 - 2;
    if (room <= 0 || option->fontMetrics.horizontalAdvance(option->text) <= room)
        return;
    // The first shorter form that fits, else the shortest: the date stays, the seconds go first.
    const QStringList shorter = compactTexts(option->text);
    for (const QString& text : shorter) {
        option->text = text;
        if (option->fontMetrics.horizontalAdvance(text) <= room)
            break;
    }
}

void TimeOnlyDelegate::setCurrentTradingDay(const QString& day)
{
    g_currentTradingDay = day;
}

QString TimeOnlyDelegate::currentTradingDay()
{
    return g_currentTradingDay;
}

QString TimeOnlyDelegate::toolTipOf(const QString& text)
{
    return timeOf(text) != text ? text : QString();
}

QString TimeOnlyDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (value.userType() == QMetaType::QString)
        return shownText(value.toString(), g_currentTradingDay);
    return QStyledItemDelegate::displayText(value, locale);
}

bool TimeOnlyDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    // A tooltip set on the cell itself wins; the base class shows it.
    if (event && event->type() == QEvent::ToolTip && index.isValid() && !index.data(Qt::ToolTipRole).isValid()) {
        const QString tip = toolTipOf(index.data(Qt::DisplayRole).toString());
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
