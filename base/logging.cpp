/*
 * Both log calls go through writeLine, which loads the published sink pair once and either calls
 * the matching sink or falls back to qDebug. setLogSinks swaps in a complete new pair through one
 * atomic pointer, so a writer on another thread sees the old pair or the new one, not a mix.
 */
#include "base/logging.h"

#include "base/PanelSettings.h"

#include <QDebug>
#include <QThread>

#include <mutex>

#include <atomic>
#include <memory>
#include <vector>

namespace {
struct LogSinks {
    LogSinkFunction info;
    LogSinkFunction error;
};

// A published pair is never freed while the process runs: readers on other
// threads may still hold it. The pairs stay owned here (set once per process,
// a few times in tests).
std::atomic<const LogSinks*> g_sinks{nullptr};

const LogSinks* keepPair(LogSinkFunction info, LogSinkFunction error)
{
    static std::mutex mutex;
    static std::vector<std::unique_ptr<const LogSinks>> pairs;
    std::lock_guard<std::mutex> lock(mutex);
    pairs.push_back(std::make_unique<const LogSinks>(LogSinks{info, error}));
    // The address stays valid as the vector grows, because each pair has its own allocation.
    return pairs.back().get();
}

void writeLine(bool isError, const QString& message)
{
    const LogSinks* sinks = g_sinks.load(std::memory_order_acquire);
    if (sinks) {
        const QString threadId = QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
        // Both places are filled in one pass, so a "%1" inside the message stays as it is.
        const QString text = QStringLiteral("[Thread: %1] %2").arg(threadId, message);
        // A named local, so that its UTF-16 buffer lives until the sink returns.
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
    // One null pointer is enough to go back to the debug output.
    if (!info || !error) {
        g_sinks.store(nullptr, std::memory_order_release);
        return;
    }
    g_sinks.store(keepPair(info, error), std::memory_order_release);
}

bool logSinksBound()
{
    return g_sinks.load(std::memory_order_acquire) != nullptr;
}
