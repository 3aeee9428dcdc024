#pragma once

#include <QSharedMemory>
#include <QString>

// One running panel per trading account: a 1-byte shared-memory segment whose
// key is a hash of the user id, so that an id of any length or any characters
// gives a usable name. A segment left by a panel that ended without detaching
// (a closed or killed process on Unix) is cleared first, so it cannot lock the
// account out; a segment that a live panel holds is left alone.
class InstanceGuard {
public:
    // False when the name is empty, a live panel holds it or the system refuses the segment.
    bool acquire(const QString& userId);
    void release();
    // After a failed acquire: whether another panel holds the account.
    bool heldByAnother() const { return m_heldByAnother; }
    QString errorString() const { return m_error; }

    static QString keyOf(const QString& userId);

private:
    QSharedMemory m_segment;
    bool m_heldByAnother = false;
    QString m_error;
};
