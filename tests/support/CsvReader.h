#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// A strict reader of RFC 4180 text for the tests, written apart from the
// writer so that the two do not share a mistake: quoted fields may hold
// separators, doubled quotes and line breaks; lines end with CRLF or LF.
// A quote in an unquoted field or an unclosed quote is an error.
class CsvReader {
public:
    // Rows of the text (a UTF-8 byte order mark is dropped); false with the
    // position of the fault on damaged text.
    static bool read(const QByteArray& bytes, QChar separator, QList<QStringList>* rows, QString* error);
};
