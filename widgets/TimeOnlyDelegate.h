#pragma once

#include <QStyledItemDelegate>

// Draws a stamp "yyyyMMdd hh:mm:ss[.zzz]" as its time only when its date is
// the current trading day, else with its date in front ("MM-dd hh:mm:ss"), so
// that rows of two dates (a night session's) never look alike; the tooltip
// shows the whole stamp. The cell keeps its text, so sorting, copying
// and the rows handed between grids see the record as it came. Other texts
// are drawn as they are.
class TimeOnlyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The time part of a stamp; any other text unchanged.
    static QString timeOf(const QString& text);
    // What a cell shows for text while currentDay (yyyyMMdd) is the trading
    // day: the time alone on that day or with no day known, else date and time.
    static QString shownText(const QString& text, const QString& currentDay);
    // Shorter forms of a date and time shown by shownText, for a cell too
    // narrow for it, longest first: "MM-dd hh:mm", then "dd日hh:mm"; empty for
    // any other text.
    static QStringList compactTexts(const QString& text);
    // The panel's current trading day, set by the window as it learns it; read
    // when cells are drawn. User-interface thread only.
    static void setCurrentTradingDay(const QString& day);
    static QString currentTradingDay();
    // The whole stamp for a stamp, empty for any other text.
    static QString toolTipOf(const QString& text);

    QString displayText(const QVariant& value, const QLocale& locale) const override;

protected:
    // A date and time that do not fit the cell drop their seconds, not their date.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

public:
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
