#include "app/InstanceGuard.h"

bool InstanceGuard::acquire(const QString& userId)
{
    if (userId.isEmpty())
        return false;
    m_segment.setKey(userId);
    // Attaching and detaching again removes a segment with no live holder.
    {
        QSharedMemory stale(userId);
        if (stale.attach())
            stale.detach();
    }
    return m_segment.create(1, QSharedMemory::ReadWrite);
}

void InstanceGuard::release()
{
    if (m_segment.isAttached())
        m_segment.detach();
}
