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
    if (!m_posted && !m_inSlice)
        runSlice();
}

void CallbackPump::runSlice()
{
    // Never inside a slice (a nested event loop of a target): the slice under
    // way posts the next one when it is through.
    if (m_inSlice)
        return;
    m_posted = false;
    if (!m_dispatcher->hasQueued() && m_source)
        m_dispatcher->enqueue(m_source());
    if (!m_dispatcher->hasQueued()) {
        emit drained();
        return;
    }
    const qint64 start = CallbackTrace::nowMs();
    const std::size_t before = m_dispatcher->queuedCount();
    m_inSlice = true;
    m_dispatcher->dispatchSlice();
    m_inSlice = false;
    CallbackTrace::slice(start, CallbackTrace::nowMs(), before - m_dispatcher->queuedCount(),
                         m_dispatcher->queuedCount());
    // Also when this hand-over is through: the receiver's word that it holds
    // more may have come while this slice was posted, so the next slice asks it.
    // Queued behind what is waiting already: events posted meanwhile, and the
    // paints and input the loop collects before it runs them.
    m_posted = true;
    QMetaObject::invokeMethod(this, &CallbackPump::runSlice, Qt::QueuedConnection);
}
