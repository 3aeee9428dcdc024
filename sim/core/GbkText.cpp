/*
 * Converts text through Qt's GBK codec, falling back to Latin-1 where Qt has no such codec.
 */
#include "sim/core/GbkText.h"

#include <QTextCodec>

#include <cstring>

namespace {
QTextCodec* gbk()
{
    static QTextCodec* codec = QTextCodec::codecForName("GBK");
    return codec;
}
} // namespace

QByteArray GbkText::encode(const QString& text)
{
    QTextCodec* codec = gbk();
    return codec ? codec->fromUnicode(text) : text.toLatin1();
}

QString GbkText::decode(const QByteArray& bytes)
{
    QTextCodec* codec = gbk();
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

void GbkText::copyTo(char* field, std::size_t width, const QString& text)
{
    std::memset(field, 0, width);
    // For a width of 0, width - 1 below would wrap round to a huge number.
    if (width == 0)
        return;
    const QByteArray bytes = encode(text);
    std::size_t length = 0;
    // GBK: a byte of 0x81 or more leads a two-byte character.
    while (length < static_cast<std::size_t>(bytes.size())) {
        const unsigned char lead = static_cast<unsigned char>(bytes.at(static_cast<int>(length)));
        const std::size_t step = lead >= 0x81 ? 2 : 1;
        // One byte is kept for the NUL. Three two-byte characters in a field of 5 stop at length
        // 4, since 4 + 2 exceeds 4, so two characters are copied.
        if (length + step > width - 1)
            break;
        length += step;
    }
    std::memcpy(field, bytes.constData(), length);
}

QString GbkText::fromUtf16(const char16_t* text)
{
    if (!text)
        return QString();
    return QString::fromUtf16(text);
}
