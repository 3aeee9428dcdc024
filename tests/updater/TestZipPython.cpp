// ZIP archives for the updater's tests on Linux: written by Python's zipfile
// through makeZip.py.
#include "tests/updater/TestZip.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>

// Hands the entries to makeZip.py through a JSON file beside the archive: for "a.zip" that is
// "a.zip.entries.json". The file is removed only after success and stays in place when the script
// fails.
bool TestZip::write(const QString& path, const QVariantList& entries, QString* error)
{
    const QString entriesPath = path + QStringLiteral(".entries.json");
    QSaveFile entriesFile(entriesPath);
    // QSaveFile writes to a temporary file until commit() renames it, so the commit must come
    // before Python starts or the script would find no entries file.
    if (!entriesFile.open(QIODevice::WriteOnly) ||
        entriesFile.write(QJsonDocument(QJsonArray::fromVariantList(entries)).toJson()) < 0 || !entriesFile.commit()) {
        *error = QStringLiteral("cannot write ") + entriesPath;
        return false;
    }
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(KORVEL_UPDATER_TEST_SCRIPTS "/makeZip.py"), path, entriesPath});
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *error = QStringLiteral("makeZip.py failed: ") + QString::fromLocal8Bit(python.readAll());
        return false;
    }
    QFile::remove(entriesPath);
    return true;
}
