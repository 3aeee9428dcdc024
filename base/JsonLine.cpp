/*
 * Builds one line of JSON in a single byte buffer. The constructor or clear() opens the object,
 * addText and addTexts append a key with its value, and finishLine closes it. finishLine returns
 * the buffer itself, so the line must be used before the object changes, and clear() must come
 * before the next line is begun.
 */
#include "base/JsonLine.h"

namespace {

const char kHex[] = "0123456789abcdef";

// Takes four bits at a time from the top, so 0x1f gives the digits 001f.
void appendEscape(QByteArray& out, ushort unit)
{
    const char escaped[] = {
        '\\', 'u', kHex[(unit >> 12) & 0xf], kHex[(unit >> 8) & 0xf], kHex[(unit >> 4) & 0xf], kHex[unit & 0xf]};
    out.append(escaped, int(sizeof escaped));
}

} // namespace

JsonLine::JsonLine()
{
    m_text.reserve(2048);
    m_text.append('{');
}

void JsonLine::clear()
{
    m_text.resize(0); // the reserved capacity stays
    m_text.append('{');
    m_first = true;
}

void JsonLine::appendString(QByteArray& out, const QString& text)
{
    out.append('"');
    const ushort* unit = text.utf16();
    const ushort* const end = unit + text.size();
    for (; unit != end; ++unit) {
        const ushort u = *unit;
        if (u < 0x80) {
            switch (u) {
            case '"':
                out.append("\\\"", 2);
                break;
            case '\\':
                out.append("\\\\", 2);
                break;
            case '\b':
                out.append("\\b", 2);
                break;
            case '\f':
                out.append("\\f", 2);
                break;
            case '\n':
                out.append("\\n", 2);
                break;
            case '\r':
                out.append("\\r", 2);
                break;
            case '\t':
                out.append("\\t", 2);
                break;
            default:
                if (u < 0x20)
                    appendEscape(out, u);
                else
                    out.append(char(u));
            }
        } else if (u < 0x800) {
            // The upper 5 and lower 6 bits: U+00E9 becomes C3 A9.
            out.append(char(0xc0 | (u >> 6)));
            out.append(char(0x80 | (u & 0x3f)));
        } else if (QChar::isHighSurrogate(u) && unit + 1 != end && QChar::isLowSurrogate(unit[1])) {
            // D83D followed by DE00 gives U+1F600, written as F0 9F 98 80. The extra step of unit
            // skips the low half, which would otherwise be escaped as a lone one.
            const uint code = QChar::surrogateToUcs4(u, unit[1]);
            ++unit;
            out.append(char(0xf0 | (code >> 18)));
            out.append(char(0x80 | ((code >> 12) & 0x3f)));
            out.append(char(0x80 | ((code >> 6) & 0x3f)));
            out.append(char(0x80 | (code & 0x3f)));
        } else if (QChar::isSurrogate(u)) {
            // A half of a pair has no UTF-8 of its own: Qt writes it escaped.
            appendEscape(out, u);
        } else {
            // 4, 6 and 6 bits: U+4E2D becomes E4 B8 AD.
            out.append(char(0xe0 | (u >> 12)));
            out.append(char(0x80 | ((u >> 6) & 0x3f)));
            out.append(char(0x80 | (u & 0x3f)));
        }
    }
    out.append('"');
}

void JsonLine::appendKey(QLatin1String key)
{
    if (!m_first)
        m_text.append(',');
    m_first = false;
    m_text.append('"');
    // Copied without escaping or conversion, so a key must be plain ASCII without quotes,
    // backslashes or control characters.
    m_text.append(key.data(), key.size());
    m_text.append("\":", 2);
}

void JsonLine::addText(QLatin1String key, const QString& value)
{
    appendKey(key);
    appendString(m_text, value);
}

void JsonLine::addTexts(QLatin1String key, const QMap<QString, QString>& record, const QString& extraKey,
                        const QString& extraValue)
{
    appendKey(key);
    m_text.append('{');
    bool first = true;
    // An empty extraKey counts as already written, so the record goes out unchanged.
    bool extraDone = extraKey.isEmpty();
    auto field = [&](const QString& name, const QString& value) {
        if (!first)
            m_text.append(',');
        first = false;
        appendString(m_text, name);
        m_text.append(':');
        appendString(m_text, value);
    };
    for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
        // QMap walks its keys in ascending order, so the extra field goes before the first key
        // that is not less than it: "b" lands between "a" and "c". A record key equal to it is
        // then skipped, or the object would hold the key twice.
        if (!extraDone && !(it.key() < extraKey)) {
            field(extraKey, extraValue);
            extraDone = true;
            if (it.key() == extraKey)
                continue;
        }
        field(it.key(), it.value());
    }
    // Reached when the extra key sorts behind every key of the record, or the record is empty.
    if (!extraDone)
        field(extraKey, extraValue);
    m_text.append('}');
}

const QByteArray& JsonLine::finishLine()
{
    m_text.append("}\n", 2);
    return m_text;
}
