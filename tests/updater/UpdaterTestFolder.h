#pragma once
// UpdaterTestFolder: the temporary folder of one updater test case with a data
// folder inside it, and the file helpers the updater tests share.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class UpdaterTestFolder {
public:
    // The data folder's name has Chinese characters and a blank, as under a
    // Chinese account name.
    explicit UpdaterTestFolder(const QString& dataName = QStringLiteral("终端 数据"));

    bool isValid() const { return m_dir.isValid(); }
    // The temporary folder, and a path below it (beside the data folder).
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // The data folder, with its trailing separator.
    QString dataFolder() const { return m_dataFolder; }

    // Writes `data` to `path`, making its folders; flushed, so that a write a
    // file-size limit stops is seen.
    static bool writeFile(const QString& path, const QByteArray& data);
    // The file's bytes, or "<absent>" when it cannot be read.
    static QByteArray readFile(const QString& path);
    // Writes `<package>.sha256` as sha256sum does: the digest, two blanks, the name.
    static bool publishChecksum(const QString& package);
    // The updater's settings file's lines for both products' hosts; the public
    // key's line only when `publicKey` is not empty.
    static QByteArray settingsLines(const QString& host, const QString& user, const QString& password,
                                    const QString& caBundle, const QString& publicKey);
    // The updater's temporary files (".korvelTemp-…") left below `root`.
    static QStringList temporaryFilesBelow(const QString& root);

private:
    QTemporaryDir m_dir;
    QString m_dataFolder;
};
