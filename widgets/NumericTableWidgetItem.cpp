#include "widgets/NumericTableWidgetItem.h"

namespace {
QString numericText(const QString& text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char(','));
    cleaned.remove(QLatin1Char('%'));
    return cleaned;
}
} // namespace

bool NumericTableWidgetItem::operator<(const QTableWidgetItem& other) const
{
    bool leftOk = false;
    bool rightOk = false;
    const double left = numericText(text()).toDouble(&leftOk);
    const double right = numericText(other.text()).toDouble(&rightOk);
    if (leftOk && rightOk)
        return left < right;
    return QTableWidgetItem::operator<(other);
}
