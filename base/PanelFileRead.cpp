/*
 * Reads a whole file through BoundedFile under a byte limit and hands the outcome over in Qt
 * types: the bytes on success, otherwise an empty buffer and one line naming the file and the
 * reason.
 */
#include "base/PanelFileRead.h"

#include <QFile>

BoundedFile::Status readPanelFile(const QString& path, std::uint64_t limit, QByteArray* bytes, QString* problem)
{
#ifdef Q_OS_WIN
    // The Windows reader takes UTF-8 and widens it itself.
    BoundedFile::Result result = BoundedFile::read(path.toUtf8().toStdString(), limit);
#else
    BoundedFile::Result result = BoundedFile::read(QFile::encodeName(path).toStdString(), limit);
#endif
    if (result.status == BoundedFile::Status::Ok) {
        *bytes = QByteArray::fromStdString(result.bytes);
        return result.status;
    }
    // Emptied on failure so that a reused buffer keeps nothing of an earlier read.
    bytes->clear();
    if (problem) {
        *problem = path + QStringLiteral("：") + QString::fromStdString(BoundedFile::statusText(result.status, limit));
        if (!result.systemError.empty())
            *problem += QStringLiteral("（%1）").arg(QString::fromLocal8Bit(result.systemError.c_str()));
    }
    return result.status;
}
