#include "CsvReader.h"

bool CsvReader::read(const QByteArray& bytes, QChar separator, QList<QStringList>* rows, QString* error)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    rows->clear();
    QStringList row;
    QString field;
    bool inQuotes = false;
    bool wasQuoted = false;
    bool rowStarted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (!field.isEmpty() || wasQuoted) {
                *error = QStringLiteral("quote inside an unquoted field at %1").arg(i);
                return false;
            }
            inQuotes = true;
            wasQuoted = true;
            rowStarted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
            wasQuoted = false;
            rowStarted = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r')) {
                if (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n')) {
                    *error = QStringLiteral("lone CR at %1").arg(i);
                    return false;
                }
                ++i;
            }
            row << field;
            rows->append(row);
            row.clear();
            field.clear();
            wasQuoted = false;
            rowStarted = false;
        } else {
            if (wasQuoted) {
                *error = QStringLiteral("text after a closing quote at %1").arg(i);
                return false;
            }
            field += c;
            rowStarted = true;
        }
    }
    if (inQuotes) {
        *error = QStringLiteral("unclosed quote");
        return false;
    }
    if (rowStarted || !field.isEmpty()) {
        row << field;
        rows->append(row);
    }
    return true;
}
