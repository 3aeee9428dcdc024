#pragma once
// OptionsFileFolder: a program folder of the test's own for korvelAppOptions.json,
// the file gone and the options forgotten before each case (start), a file of
// given bytes read as the panel reads it at start (load), the file as written
// back (saved). Header only: the options live in the base library.

#include "base/AppPaths.h"
#include "base/PanelOptions.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

class OptionsFileFolder {
public:
    ~OptionsFileFolder()
    {
        PanelOptions::instance()->resetForTesting();
        AppPaths::setProgramFolder(QString());
    }

    bool start()
    {
        if (!m_dir.isValid())
            return false;
        AppPaths::setProgramFolder(m_dir.path());
        QFile::remove(PanelOptions::filePath());
        PanelOptions::instance()->resetForTesting();
        return true;
    }

    // The file holds exactly `bytes`, then the options are read from it.
    static bool load(const QByteArray& bytes)
    {
        if (!write(bytes))
            return false;
        PanelOptions::instance()->load();
        return true;
    }
    static bool write(const QByteArray& bytes)
    {
        QFile file(PanelOptions::filePath());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    static QByteArray bytes()
    {
        QFile file(PanelOptions::filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QJsonObject saved() { return QJsonDocument::fromJson(bytes()).object(); }

private:
    QTemporaryDir m_dir;
};
