// A fault planted on purpose, for the sanitizer gate: a functor queued to
// another thread writes a plain variable that this thread writes too, with
// nothing ordering the two. ThreadSanitizer must report it; if it does not,
// its suppressions hide races on the receiving side of a queued functor.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <cstdio>

namespace {
int g_shared = 0;

// Not inlined, so that the report names it.
__attribute__((noinline)) void plantedRaceWrite(int value)
{
    g_shared = value;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QThread thread;
    QObject context;
    context.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(
        &context,
        [] {
            plantedRaceWrite(2);
            QThread::msleep(50);
        },
        Qt::QueuedConnection);
    QThread::msleep(10);
    plantedRaceWrite(1);
    QMetaObject::invokeMethod(
        &context, [&thread] { thread.quit(); }, Qt::QueuedConnection);
    thread.wait();
    std::printf("planted race ran: %d\n", g_shared);
    return 0;
}
