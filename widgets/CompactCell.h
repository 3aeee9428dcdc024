#pragma once

#include "widgets/NumericTableWidgetItem.h"

#include <QBrush>
#include <QColor>
#include <QString>
#include <QTableWidgetItem>
#include <QVariant>

#include <type_traits>

// A grid cell that holds its text, alignment and plain foreground colour in
// members until it is in a table: a QTableWidgetItem keeps each role in a
// vector of variants (and a brush per colour) of its own, and a day's grids
// hold hundreds of thousands of cells that never change after they are put.
// A role set while the cell is in a table is stored as usual, so the table is
// told of it (and sorts) as for any cell.
template <typename Base> class CompactCell : public Base {
    static_assert(std::is_base_of<QTableWidgetItem, Base>::value, "a table cell");

public:
    explicit CompactCell(const QString& text) : m_text(text) {}

    QVariant data(int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (m_ownText)
                return m_text;
            break;
        case Qt::TextAlignmentRole:
            if (m_ownAlignment)
                return m_alignment;
            break;
        case Qt::ForegroundRole:
            if (m_ownForeground)
                return QBrush(QColor::fromRgba(m_foreground));
            break;
        default:
            break;
        }
        return Base::data(role);
    }

    void setData(int role, const QVariant& value) override
    {
        if (!this->tableWidget() && keep(role, value))
            return;
        // The same value again tells the table nothing, as for any cell.
        if (ownsRole(role) && data(role) == value)
            return;
        // From here on the role is the base's, which tells the table.
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            m_ownText = false;
            m_text.clear();
            break;
        case Qt::TextAlignmentRole:
            m_ownAlignment = false;
            break;
        case Qt::ForegroundRole:
            m_ownForeground = false;
            break;
        default:
            break;
        }
        Base::setData(role, value);
    }

    QTableWidgetItem* clone() const override { return new CompactCell(*this); }

private:
    bool ownsRole(int role) const
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_ownText;
        case Qt::TextAlignmentRole:
            return m_ownAlignment;
        case Qt::ForegroundRole:
            return m_ownForeground;
        default:
            return false;
        }
    }

    bool keep(int role, const QVariant& value)
    {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (!m_ownText && Base::data(Qt::DisplayRole).isValid())
                return false;
            m_text = value.toString();
            m_ownText = true;
            // A cell taken out of its table to be changed keeps a sort key read from the old text.
            if constexpr (std::is_base_of<NumericTableWidgetItem, Base>::value)
                this->forgetKey();
            return true;
        case Qt::TextAlignmentRole:
            if (!m_ownAlignment && Base::data(Qt::TextAlignmentRole).isValid())
                return false;
            m_alignment = value.toInt();
            m_ownAlignment = true;
            return true;
        case Qt::ForegroundRole: {
            if (!value.canConvert<QBrush>() || (!m_ownForeground && Base::data(Qt::ForegroundRole).isValid()))
                return false;
            const QBrush brush = qvariant_cast<QBrush>(value);
            if (brush.style() != Qt::SolidPattern || !brush.transform().isIdentity())
                return false;
            m_foreground = brush.color().rgba();
            m_ownForeground = true;
            return true;
        }
        default:
            return false;
        }
    }

    QString m_text;
    QRgb m_foreground = 0;
    int m_alignment = 0;
    bool m_ownText = true;
    bool m_ownAlignment = false;
    bool m_ownForeground = false;
};
