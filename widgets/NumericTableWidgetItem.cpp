/*
 * Orders cells by the number in their text, parsed when first compared and kept until setData
 * changes the text. Two cells of this type compare their kept numbers; another kind of item is
 * parsed afresh at each comparison.
 */
#include "widgets/NumericTableWidgetItem.h"

#include "widgets/GridKit.h"

double NumericTableWidgetItem::numberOf(const QString& text, bool* ok)
{
    // "1,234" gives 1234 and "5%" gives 5, not 0.05; an empty text sets ok to false.
    QString cleaned = text;
    cleaned.remove(QLatin1Char(','));
    cleaned.remove(QLatin1Char('%'));
    return cleaned.toDouble(ok);
}

QVariant NumericTableWidgetItem::data(int role) const
{
    if (role == GridKit::kNumericRole)
        return true;
    return QTableWidgetItem::data(role);
}

const NumericTableWidgetItem::Key& NumericTableWidgetItem::key() const
{
    if (!m_key.known) {
        m_key.value = numberOf(text(), &m_key.ok);
        m_key.known = true;
    }
    return m_key;
}

void NumericTableWidgetItem::setData(int role, const QVariant& value)
{
    // Table items keep both roles as one text, so setting either outdates the number.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        m_key.known = false;
    QTableWidgetItem::setData(role, value);
}

bool NumericTableWidgetItem::operator<(const QTableWidgetItem& other) const
{
    const Key& left = key();
    bool rightOk = false;
    double right = 0;
    if (const auto* numeric = dynamic_cast<const NumericTableWidgetItem*>(&other)) {
        const Key& k = numeric->key();
        rightOk = k.ok;
        right = k.value;
    } else {
        right = numberOf(other.text(), &rightOk);
    }
    if (left.ok && rightOk)
        return left.value < right;
    return QTableWidgetItem::operator<(other);
}
