/*
 * Sends info and error messages to a pair of callbacks, or to qDebug while none are set. Both log
 * functions go through writeLine, which reads the pair from one atomic pointer that setLogSinks
 * replaces whole.
 */
#include "widgets/logging.h"

#include "widgets/PanelSettings.h"

#include <QDebug>
#include <QThread>

#include <atomic>

namespace {
struct LogSinks {
    LogSinkFunction info;
    LogSinkFunction error;
};

// A published pair is never freed: readers on other threads may still hold it,
// and the pair is set once per process.
std::atomic<const LogSinks*> g_sinks{nullptr};

void writeLine(bool isError, const QString& message)
{
    // Loaded once, so a reset during the call cannot null the pair after the check.
    const LogSinks* sinks = g_sinks.load(std::memory_order_acquire);
    if (sinks) {
        const QString threadId = QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
        // Named locals keep the buffers behind utf16() alive during the call; a sink must copy
        // what it keeps.
        const QString text = QStringLiteral("[Thread: %1] %2").arg(threadId, message);
        const QString token = PanelSettings::libraryAccessToken();
        (isError ? sinks->error : sinks->info)(reinterpret_cast<const char16_t*>(text.utf16()),
                                               reinterpret_cast<const char16_t*>(token.utf16()));
        return;
    }
    qDebug().noquote() << (isError ? "[ERROR]" : "[INFO]") << message;
}
} // namespace

void logInfoMessage(const QString& message)
{
    writeLine(false, message);
}
void logErrorMessage(const QString& message)
{
    writeLine(true, message);
}

void setLogSinks(LogSinkFunction info, LogSinkFunction error)
{
    // One missing callback unbinds both, so a published pair is never half filled.
    if (!info || !error) {
        g_sinks.store(nullptr, std::memory_order_release);
        return;
    }
    g_sinks.store(new LogSinks{info, error}, std::memory_order_release);
}

bool logSinksBound()
{
    return g_sinks.load(std::memory_order_acquire) != nullptr;
}
