#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

// A contract list row with the 14 fields the catalogue reads; the unread
// fields carry filler so that a reader taking the wrong field is caught.
inline QString csvRow(const QString& code, const QString& exchange, const QString& name, const QString& product,
                      const QString& multiplier, const QString& tick)
{
    QStringList f;
    f << code << exchange << name << QStringLiteral("f3") << product;
    for (int i = 5; i <= 11; ++i)
        f << QStringLiteral("f%1").arg(i);
    f << multiplier << tick;
    return f.join(QLatin1Char(','));
}

inline bool writeCsv(const QString& path, const QStringList& rows,
                     const QString& header = QStringLiteral(
                         "code,exchange,name,exchangeCode,product,f5,f6,f7,f8,f9,f10,f11,multiplier,tick"))
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray bytes = header.toUtf8() + '\n';
    for (const QString& row : rows)
        bytes += row.toUtf8() + '\n';
    return file.write(bytes) == bytes.size();
}

// Collects the text of every message while alive (any thread), and keeps
// debug lines off the console so loads in a loop stay quiet.
class MessageCapture {
public:
    MessageCapture()
    {
        std::lock_guard<std::mutex> lock(mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList messages() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return lines();
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard<std::mutex> lock(mutex());
        lines().append(text);
    }
    // std::mutex rather than QMutex: ThreadSanitizer sees its locking.
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler m_previous = nullptr;
};
