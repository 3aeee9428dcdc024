#include "tests/updater/TestSigner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

bool runMinisign(const QStringList& arguments, QString* error)
{
    QProcess minisign;
    minisign.setProcessChannelMode(QProcess::MergedChannels);
    minisign.start(QStringLiteral("minisign"), arguments);
    if (!minisign.waitForFinished(30000) || minisign.exitStatus() != QProcess::NormalExit || minisign.exitCode() != 0) {
        *error = QStringLiteral("minisign failed: ") + QString::fromLocal8Bit(minisign.readAll());
        return false;
    }
    return true;
}

} // namespace

QString TestSigner::missingTool()
{
    return QStandardPaths::findExecutable(QStringLiteral("minisign")).isEmpty() ? QStringLiteral("minisign")
                                                                                : QString();
}

bool TestSigner::makeKey(const QString& folder, QString* error)
{
    m_folder = folder;
    if (!QDir().mkpath(folder) || !runMinisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"),
                                                folder + QStringLiteral("/minisign.pub"), QStringLiteral("-s"),
                                                folder + QStringLiteral("/minisign.key")},
                                               error))
        return false;
    QFile file(folder + QStringLiteral("/minisign.pub"));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no public key written");
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.size() < 2) {
        *error = QStringLiteral("public key file without a key line");
        return false;
    }
    m_publicKey = QString::fromLatin1(lines.at(1).trimmed());
    return true;
}

bool TestSigner::sign(const QString& file, const QString& trustedComment, QString* error, bool legacy) const
{
    QStringList arguments{QStringLiteral("-S"),
                          QStringLiteral("-s"),
                          m_folder + QStringLiteral("/minisign.key"),
                          QStringLiteral("-m"),
                          file,
                          QStringLiteral("-t"),
                          trustedComment};
    if (legacy)
        arguments << QStringLiteral("-l");
    QFile::remove(file + QStringLiteral(".minisig"));
    return runMinisign(arguments, error);
}
