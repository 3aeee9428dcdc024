// Linked into every test (and the planted race) of a ThreadSanitizer build:
// makes Qt's own hand-overs between threads visible. Debian's Qt is not built
// for ThreadSanitizer, so the locks under which a posted event (a queued call,
// its copied arguments, a queued functor) passes to another thread, and under
// which QThread::wait learns that a thread has ended, are invisible: every
// queued call would look like a race at the receiver. The calls through which
// our code hands work to Qt, and glib's wake-up of a thread's loop, release;
// the delivery of every event and the return of QThread::wait acquire; a
// thread releases again before its loop waits and when Qt ends it (after its
// last deferred deletes).
// A race with no such hand-over between its two accesses (a queued functor
// racing the thread that queued it) is still reported.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>
#include <QThreadStorage>
#include <QTimer>

#include <dlfcn.h>

extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);

namespace {
char g_handover;

template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Destroyed by Qt as the thread ends, after its last events and before QThread::wait returns.
struct ReleaseAtThreadEnd {
    ~ReleaseAtThreadEnd() { __tsan_release(&g_handover); }
};
QThreadStorage<ReleaseAtThreadEnd*>& threadEnd()
{
    static QThreadStorage<ReleaseAtThreadEnd*> storage;
    return storage;
}

bool beforeDelivery(void**)
{
    __tsan_acquire(&g_handover);
    __tsan_release(&g_handover);
    if (!threadEnd().hasLocalData()) {
        threadEnd().setLocalData(new ReleaseAtThreadEnd);
        // Before the thread waits again, everything Qt did with the events just
        // delivered (their arguments freed) is published too.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(
                dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [] { __tsan_release(&g_handover); },
                Qt::DirectConnection);
    }
    return false; // the event is delivered as usual
}

struct Registration {
    Registration() { QInternal::registerCallback(QInternal::EventNotifyCallback, &beforeDelivery); }
} g_registration;

struct Released {
    Released() { __tsan_release(&g_handover); }
    ~Released() { __tsan_release(&g_handover); }
};
} // namespace

// glib's wake-up of a thread's loop, which Qt calls after queuing an event for that thread.
extern "C" void g_main_context_wakeup(void* context)
{
    __tsan_release(&g_handover);
    static const auto real = next<void (*)(void*)>("g_main_context_wakeup");
    real(context);
}

// Signals emitted by our code (the moc's code calls this), queued or not.
void QMetaObject::activate(QObject* sender, const QMetaObject* m, int localSignalIndex, void** argv)
{
    Released released;
    static const auto real =
        next<void (*)(QObject*, const QMetaObject*, int, void**)>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    real(sender, m, localSignalIndex, argv);
}

// A functor queued to an object's thread.
bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    Released released;
    static const auto real = next<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    return real(object, slot, type, ret);
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority)
{
    Released released;
    static const auto real =
        next<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    real(receiver, event, priority);
}

// A single-shot functor run on a context object's thread.
void QTimer::singleShotImpl(int msec, Qt::TimerType timerType, const QObject* receiver,
                            QtPrivate::QSlotObjectBase* slotObj)
{
    Released released;
    static const auto real = next<void (*)(int, Qt::TimerType, const QObject*, QtPrivate::QSlotObjectBase*)>(
        "_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE");
    real(msec, timerType, receiver, slotObj);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real = next<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = real(this, deadline);
    __tsan_acquire(&g_handover);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto real = next<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = real(this, time);
    __tsan_acquire(&g_handover);
    return ended;
}
