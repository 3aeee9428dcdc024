/*
 * Answers data() for text and text colour from the cell's own members, so that assign can change
 * both without a call to the base, while setData updates the members first and then passes the
 * value on to the base.
 */
#include "market/QuoteCell.h"

#include <QBrush>

QuoteCell::QuoteCell(const QString& text, bool numeric)
    : NumericTableWidgetItem(text, cellType), m_text(text), m_colour(QBrush().color()), m_numeric(numeric)
{
}

QVariant QuoteCell::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_text;
    case Qt::ForegroundRole:
        return m_foreground;
    default:
        return NumericTableWidgetItem::data(role);
    }
}

void QuoteCell::setData(int role, const QVariant& value)
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_text = value.toString();
    else if (role == Qt::ForegroundRole) {
        m_foreground = value;
        // An invalid value unsets the colour and puts m_colour back to the default brush's colour,
        // the state the constructor starts from.
        m_colour = value.isValid() ? qvariant_cast<QBrush>(value).color() : QBrush().color();
    }
    // The base keeps its copy and tells the model, as for any cell.
    NumericTableWidgetItem::setData(role, value);
}

bool QuoteCell::operator<(const QTableWidgetItem& other) const
{
    // A text cell goes past NumericTableWidgetItem to QTableWidgetItem's own order.
    return m_numeric ? NumericTableWidgetItem::operator<(other) : QTableWidgetItem::operator<(other);
}

bool QuoteCell::assign(const QString& text, const QColor& colour)
{
    bool changed = false;
    if (m_text != text) {
        m_text = text;
        forgetKey();
        changed = true;
    }
    if (m_colour != colour) {
        m_colour = colour;
        m_foreground = QBrush(colour);
        changed = true;
    }
    return changed;
}
