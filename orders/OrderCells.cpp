#include "orders/OrderCells.h"

#include "widgets/NumericTableWidgetItem.h"

#include <QHeaderView>
#include <QTableWidget>

#include <cmath>

namespace OrderCells {

void setupColumns(QTableWidget* table, const QVector<Column>& columns)
{
    table->setColumnCount(columns.size());
    QStringList headers;
    for (const Column& column : columns)
        headers.append(column.header);
    table->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < columns.size(); ++i)
        table->setColumnWidth(i, columns.at(i).width);
}

QTableWidgetItem* makeCell(const QString& text, bool numeric, const QColor& foreground)
{
    QTableWidgetItem* item = numeric ? new NumericTableWidgetItem(text) : new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    if (foreground.isValid())
        item->setForeground(foreground);
    return item;
}

void setCell(QTableWidget* table, int row, int column, const QVector<Column>& columns, const QString& text,
             const QColor& foreground)
{
    table->setItem(row, column, makeCell(text, columns.at(column).numeric, foreground));
}

const QColor& buyColor()
{
    static const QColor color(255, 0, 0);
    return color;
}

const QColor& sellColor()
{
    static const QColor color(0, 128, 0);
    return color;
}

const QColor& openColor()
{
    static const QColor color(0, 0, 139);
    return color;
}

const QColor& closeColor()
{
    static const QColor color(255, 165, 0);
    return color;
}

QColor directionColor(const QString& text)
{
    if (text == QStringLiteral("买"))
        return buyColor();
    if (text == QStringLiteral("卖"))
        return sellColor();
    return QColor();
}

QColor offsetColor(const QString& text)
{
    if (text.contains(QStringLiteral("开")))
        return openColor();
    if (text.contains(QStringLiteral("平")))
        return closeColor();
    return QColor();
}

int volumeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

double priceNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString directionText(const QString& code)
{
    if (code == QLatin1String("0"))
        return QStringLiteral("买");
    if (code == QLatin1String("1"))
        return QStringLiteral("卖");
    return code;
}

QString offsetText(const QString& code)
{
    if (code == QLatin1String("0"))
        return QStringLiteral("开仓");
    if (code == QLatin1String("1"))
        return QStringLiteral("平仓");
    if (code == QLatin1String("3"))
        return QStringLiteral("平今");
    if (code == QLatin1String("4"))
        return QStringLiteral("平昨");
    return code;
}

void setupGridTable(QTableWidget* table, const QVector<Column>& columns, int selectionMode)
{
    setupColumns(table, columns);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(static_cast<QAbstractItemView::SelectionMode>(selectionMode));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->setAlternatingRowColors(true);
}

} // namespace OrderCells
