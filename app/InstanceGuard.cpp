/*
 * Claims one account by creating a segment named after it: the creation itself is the lock, since
 * it fails while a segment with that key exists.
 */
#include "app/InstanceGuard.h"

#include <QCryptographicHash>

QString InstanceGuard::keyOf(const QString& userId)
{
    return QStringLiteral("korvelApp-") +
           QString::fromLatin1(QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool InstanceGuard::acquire(const QString& userId)
{
    m_heldByAnother = false;
    m_error.clear();
    if (userId.isEmpty()) {
        m_error = QStringLiteral("empty user id");
        return false;
    }
    const QString key = keyOf(userId);
    m_segment.setKey(key);
    // Attaching and detaching again removes a segment with no live holder.
    {
        QSharedMemory stale(key);
        if (stale.attach())
            stale.detach();
    }
    if (m_segment.create(1, QSharedMemory::ReadWrite))
        return true;
    // Any other failure leaves this false, so that the caller reports it with m_error instead of
    // ending silently.
    m_heldByAnother = m_segment.error() == QSharedMemory::AlreadyExists;
    m_error = m_segment.errorString();
    return false;
}

void InstanceGuard::release()
{
    if (m_segment.isAttached())
        m_segment.detach();
}
