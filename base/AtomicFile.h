#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file in one step: the new bytes go to a temporary file beside it,
// which is renamed over the old one only when every byte was written. A full
// disk or a crash leaves the previous file as it was.
class AtomicFile {
public:
    static bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);
    // Removes the temporary files that a process ended during a write left
    // beside path ("<name>.XXXXXX"). Returns how many were removed.
    static int removeLeftovers(const QString& path);
};
