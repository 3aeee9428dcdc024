/*
 * Both document builders go through joined, which puts the header and each row through line and
 * field, so what gets quoted depends on the separator in use. csvDocument first passes the row
 * texts, not the headers, through spreadsheetSafe.
 */
#include "base/CsvText.h"

namespace {
bool isPlainNumber(QString text)
{
    // Grouping commas and percent signs are dropped first, so "-1,234.5%" is tested as "-1234.5"
    // and counts as a number.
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
    // Doubling comes before the outer quotes are added, so those stay single: a"b becomes "a""b".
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
    // "-5" stays as it is, while "-A1" becomes "'-A1".
    if (!formulaLike || isPlainNumber(text))
        return text;
    return QLatin1Char('\'') + text;
}

QByteArray CsvText::csvDocument(const QStringList& headers, const QList<QStringList>& rows)
{
    QList<QStringList> safeRows;
    safeRows.reserve(rows.size());
    for (const QStringList& row : rows) {
        QStringList safe;
        safe.reserve(row.size());
        // Done before quoting, so that the apostrophe lands inside the quotes: =A,B ends up as
        // "'=A,B".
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
