#pragma once
// TestZip: ZIP archives written by Python's zipfile (see makeZip.py), so the
// updater is tested against a real, independent ZIP writer.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

class TestZip {
public:
    // A file entry; `method` is "deflated" or "stored".
    static QVariantMap file(const QString& name, const QString& data,
                            const QString& method = QStringLiteral("deflated"));
    static QVariantMap folder(const QString& name);
    // A stored entry whose data is damaged after writing: only its CRC is wrong.
    static QVariantMap corrupt(const QString& name, const QString& data);

    // Writes `entries` to `path`. False (with the reason) on failure.
    static bool write(const QString& path, const QVariantList& entries, QString* error);
};
