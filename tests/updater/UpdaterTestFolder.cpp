#include "tests/updater/UpdaterTestFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

UpdaterTestFolder::UpdaterTestFolder(const QString& dataName)
    : m_dataFolder(m_dir.filePath(dataName) + QLatin1Char('/'))
{
}

bool UpdaterTestFolder::writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

QByteArray UpdaterTestFolder::readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<absent>");
}

bool UpdaterTestFolder::publishChecksum(const QString& package)
{
    return writeFile(package + QStringLiteral(".sha256"),
                     QCryptographicHash::hash(readFile(package), QCryptographicHash::Sha256).toHex() + "  " +
                         QFileInfo(package).fileName().toUtf8() + "\n");
}

QByteArray UpdaterTestFolder::settingsLines(const QString& host, const QString& user, const QString& password,
                                            const QString& caBundle, const QString& publicKey)
{
    QString text = QStringLiteral("ctpHost=%1\ntalvexHost=%1\nuser=%2\npassword=%3\ncaBundle=%4\n")
                       .arg(host, user, password, caBundle);
    if (!publicKey.isEmpty())
        text += QStringLiteral("publicKey=") + publicKey + QLatin1Char('\n');
    return text.toUtf8();
}

QStringList UpdaterTestFolder::temporaryFilesBelow(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(QStringLiteral(".korvelTemp-")))
            found << path;
    }
    return found;
}
