#pragma once

#include <QSharedMemory>
#include <QString>

// One running panel per trading account: a 1-byte shared-memory segment named
// by the user id. A segment left by a panel that ended without detaching (a
// closed or killed process on Unix) is cleared first, so it cannot lock the
// account out; a segment that a live panel holds is left alone.
class InstanceGuard {
public:
    // False when the name is empty or a live panel holds it.
    bool acquire(const QString& userId);
    void release();

private:
    QSharedMemory m_segment;
};
