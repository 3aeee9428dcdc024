#pragma once

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <cstdio>
#include <mutex>

// QtTest keeps the messages a test expects (QTest::ignoreMessage) in a list it
// walks and changes without a lock, from whatever thread logs: a worker
// thread's message while the test thread adds or matches one can corrupt it.
// Installed in initTestCase (after QtTest has put its own handler in place),
// this hands QtTest only the test thread's messages and writes every other
// thread's straight to stderr under a lock of its own, so an expected message
// must come from the test thread.
namespace TestThreadMessages {

inline QtMessageHandler& testLogHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        if (QtMessageHandler handler = testLogHandler())
            handler(type, context, message);
        return;
    }
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    std::fprintf(stderr, "[worker thread] %s\n", qUtf8Printable(message));
}

inline void install()
{
    testLogHandler() = qInstallMessageHandler(handle);
}

} // namespace TestThreadMessages
