/*
 * Turns headers and rows of cell texts into one delimited text. Both csvDocument forms end in the
 * one without column flags, which passes every cell through spreadsheetSafe before line and field
 * quote it; the numeric form first rewrites its own copies of the cells with plainNumber. tabText
 * goes straight to the joining, so its cells keep their text apart from the quoting.
 */
#include "base/CsvText.h"

#include <QRegularExpression>

namespace {
bool isPlainNumber(QString text)
{
    // Works on its own copy, so the cell keeps its commas and percent sign: "-0.57%" is tested as
    // "-0.57".
    text.remove(QLatin1Char(','));
    text.remove(QLatin1Char('%'));
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

QString joined(const QStringList& headers, const QList<QStringList>& rows, QChar separator, const QString& ending)
{
    QString out = CsvText::line(headers, separator) + ending;
    for (const QStringList& row : rows)
        out += CsvText::line(row, separator) + ending;
    return out;
}
} // namespace

QString CsvText::field(const QString& text, QChar separator)
{
    const bool quoted = text.contains(separator) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quoted)
        return text;
    QString out = text;
    // Doubled before the outer quotes are added, or those would be doubled too.
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString CsvText::line(const QStringList& fields, QChar separator)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString& text : fields)
        out << field(text, separator);
    return out.join(separator);
}

QString CsvText::spreadsheetSafe(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QChar first = text.at(0);
    const bool formulaLike = first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
                             first == QLatin1Char('@');
    // "+14" and "-0.57%" stay as they are, while "-A1" becomes "'-A1".
    if (!formulaLike || isPlainNumber(text))
        return text;
    return QLatin1Char('\'') + text;
}

QString CsvText::plainNumber(const QString& text, bool* percent)
{
    // Cleared first, so that a text that is no number leaves it false as well.
    if (percent)
        *percent = false;
    QString number = text.trimmed();
    const bool isPercent = number.endsWith(QLatin1Char('%'));
    if (isPercent)
        number.chop(1);
    // Thousands separators only between digits: "1,234" is a number, ",5" and "1,,2" are not.
    static const QRegularExpression shape(QStringLiteral("^[+-]?(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?([eE][+-]?\\d+)?$"));
    if (!shape.match(number).hasMatch())
        return QString();
    number.remove(QLatin1Char(','));
    if (percent)
        *percent = isPercent;
    return number;
}

QByteArray CsvText::csvDocument(const QStringList& headers, const QList<QStringList>& rows,
                                const QList<bool>& numericColumns)
{
    QStringList outHeaders = headers;
    QList<QStringList> outRows = rows;
    for (int column = 0; column < headers.size(); ++column) {
        // A flag list shorter than the headers leaves the remaining columns as text.
        if (!numericColumns.value(column, false))
            continue;
        bool anyPercent = false;
        for (QStringList& row : outRows) {
            if (column >= row.size())
                continue;
            bool percent = false;
            const QString number = plainNumber(row.at(column), &percent);
            // A cell such as "--" keeps its text and the rest of the column is still converted.
            if (number.isEmpty())
                continue;
            row[column] = number;
            anyPercent = anyPercent || percent;
        }
        // The cells have lost their percent signs by now, so the header has to carry the unit; one
        // percentage in the column is enough.
        if (anyPercent)
            outHeaders[column] += QStringLiteral("(%)");
    }
    return csvDocument(outHeaders, outRows);
}

QByteArray CsvText::csvDocument(const QStringList& headers, const QList<QStringList>& rows)
{
    QList<QStringList> safeRows;
    safeRows.reserve(rows.size());
    for (const QStringList& row : rows) {
        QStringList safe;
        safe.reserve(row.size());
        for (const QString& text : row)
            safe << spreadsheetSafe(text);
        safeRows << safe;
    }
    return QByteArray("\xEF\xBB\xBF") + joined(headers, safeRows, QLatin1Char(','), QStringLiteral("\r\n")).toUtf8();
}

QString CsvText::tabText(const QStringList& headers, const QList<QStringList>& rows)
{
    return joined(headers, rows, QLatin1Char('\t'), QStringLiteral("\n"));
}
