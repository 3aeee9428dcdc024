/*
 * Shortens date-and-time stamps while painting and gives the full text back in a tooltip, leaving
 * the model's data untouched.
 */
#include "widgets/TimeOnlyDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QToolTip>

QString TimeOnlyDelegate::timeOf(const QString& text)
{
    // Group 1 is the time with its optional fraction: "yyyyMMdd 09:30:01.25" gives "09:30:01.25".
    // The anchors make a stamp inside a longer text fail.
    static const QRegularExpression stamp(QStringLiteral("^\\d{8} (\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?)$"));
    const QRegularExpressionMatch match = stamp.match(text);
    return match.hasMatch() ? match.captured(1) : text;
}

QString TimeOnlyDelegate::toolTipOf(const QString& text)
{
    return timeOf(text) != text ? text : QString();
}

QString TimeOnlyDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    if (value.userType() == QMetaType::QString)
        return timeOf(value.toString());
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
