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
    // Header line and rows, tab-separated, each line ended by LF.
    static QString tabText(const QStringList& headers, const QList<QStringList>& rows);

    // A spreadsheet runs a cell that starts with "=", "+", "-" or "@" as a
    // formula; such a text that is not a plain number gets a leading "'".
    static QString spreadsheetSafe(const QString& text);
};
