#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QMap>
#include <QString>

// A compact JSON object built by hand, byte for byte as QJsonDocument writes
// it (strings escaped the same way, other text as UTF-8), for the journal's
// lines of the order callbacks: a storm writes thousands a second, and an
// object of Qt's own costs a copy of every field and a parse of its binary
// form. The caller adds keys in QJsonObject's order (sorted) so that a line
// reads the same whichever way it was made.
class JsonLine {
public:
    JsonLine();

    // An empty object again, the text's memory kept: a line a callback reuses
    // no allocation (one of a kilobyte makes the allocator tidy its small blocks
    // first, most of a line's cost in a storm).
    void clear();

    void addText(QLatin1String key, const QString& value);
    // An object of texts: the record's keys in their order, with extraKey
    // given extraValue (added, or replacing the record's own) when not empty.
    void addTexts(QLatin1String key, const QMap<QString, QString>& record, const QString& extraKey = QString(),
                  const QString& extraValue = QString());
    // The object closed and a newline after it.
    const QByteArray& finishLine();

    // Appends text as a quoted JSON string.
    static void appendString(QByteArray& out, const QString& text);

private:
    void appendKey(QLatin1String key);

    QByteArray m_text;
    bool m_first = true;
};
