#include "app/callbacks/CallbackPump.h"

#include "app/callbacks/CallbackDispatcher.h"
#include "app/callbacks/CallbackTrace.h"

#include <QMetaObject>

CallbackPump::CallbackPump(CallbackDispatcher* dispatcher, Source source, QObject* parent)
    : QObject(parent), m_dispatcher(dispatcher), m_source(std::move(source))
{
}

void CallbackPump::onDatagramsReady()
{
    if (!m_posted)
        runSlice();
}

void CallbackPump::runSlice()
{
    m_posted = false;
    if (!m_dispatcher->hasQueued() && m_source)
        m_dispatcher->enqueue(m_source());
    if (!m_dispatcher->hasQueued())
        return;
    const qint64 start = CallbackTrace::nowMs();
    const std::size_t before = m_dispatcher->queuedCount();
    const bool more = m_dispatcher->dispatchSlice();
    CallbackTrace::slice(start, CallbackTrace::nowMs(), before - m_dispatcher->queuedCount(),
                         m_dispatcher->queuedCount());
    if (more) {
        // Queued behind what is waiting already: events posted meanwhile, and
        // the paints and input the loop collects before it runs them.
        m_posted = true;
        QMetaObject::invokeMethod(this, &CallbackPump::runSlice, Qt::QueuedConnection);
        return;
    }
    emit drained();
}
