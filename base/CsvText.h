#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Grid texts as delimited text: CSV files (RFC 4180) for spreadsheet programs
// and tab-separated text for the clipboard. A field is quoted when it holds the
// separator, a quote or a line break; quotes inside are doubled.
class CsvText {
public:
    static QString field(const QString& text, QChar separator = QLatin1Char(','));
    static QString line(const QStringList& fields, QChar separator = QLatin1Char(','));

    // Header line and rows, each line ended by CRLF, in UTF-8 behind a byte
    // order mark so that spreadsheet programs read the Chinese headers.
    static QByteArray csvDocument(const QStringList& headers, const QList<QStringList>& rows);
    // The same with the grid's numeric columns written as a spreadsheet reads
    // numbers (plainNumber); a column of percentages has "(%)" after its header.
    static QByteArray csvDocument(const QStringList& headers, const QList<QStringList>& rows,
                                  const QList<bool>& numericColumns);

    // A number as the grids show it ("1,234.50", "+14", "-0.57%") as a plain
    // number: no thousands separator, its sign kept, a percentage without its
    // "%" (percent says it was one). Empty for a text that is no number.
    static QString plainNumber(const QString& text, bool* percent = nullptr);
    // Header line and rows, tab-separated, each line ended by LF.
    static QString tabText(const QStringList& headers, const QList<QStringList>& rows);

    // A spreadsheet runs a cell that starts with "=", "+", "-" or "@" as a
    // formula; such a text that is not a plain number gets a leading "'".
    static QString spreadsheetSafe(const QString& text);
};
