#include "base/PanelFileRead.h"

#include <QFile>

BoundedFile::Status readPanelFile(const QString& path, std::uint64_t limit, QByteArray* bytes, QString* problem)
{
    BoundedFile::Result result = BoundedFile::read(QFile::encodeName(path).toStdString(), limit);
    if (result.status == BoundedFile::Status::Ok) {
        *bytes = QByteArray::fromStdString(result.bytes);
        return result.status;
    }
    bytes->clear();
    if (problem) {
        *problem = path + QStringLiteral("：") + QString::fromStdString(BoundedFile::statusText(result.status, limit));
        if (!result.systemError.empty())
            *problem += QStringLiteral("（%1）").arg(QString::fromLocal8Bit(result.systemError.c_str()));
    }
    return result.status;
}
