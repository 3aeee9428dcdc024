#pragma once

#include <QStyledItemDelegate>

// Draws a stamp "yyyyMMdd hh:mm:ss[.zzz]" as its time only; the tooltip shows
// the whole stamp with its date. The cell keeps its text, so sorting, copying
// and the rows handed between grids see the record as it came. Other texts
// are drawn as they are.
class TimeOnlyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The time part of a stamp; any other text unchanged.
    static QString timeOf(const QString& text);
    // The whole stamp for a stamp, empty for any other text.
    static QString toolTipOf(const QString& text);

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
