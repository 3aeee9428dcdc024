#pragma once

#include "TestContracts.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

using TestContracts::csvRow;
using TestContracts::writeCsv;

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
