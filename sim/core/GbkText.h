#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// GBK, the 8-bit code page of the panel's datagrams and fixed records.
class GbkText {
public:
    static QByteArray encode(const QString& text);
    static QString decode(const QByteArray& bytes);
    // Writes text into a fixed field as a NUL-terminated GBK string, cut at a
    // character boundary when it does not fit; the rest of the field is zero.
    static void copyTo(char* field, std::size_t width, const QString& text);
    // A NUL-terminated UTF-16 argument of the C interface; null reads as empty.
    static QString fromUtf16(const char16_t* text);
};
