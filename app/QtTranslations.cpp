/*
 * Finds Qt's translation file and installs it in the application. folders sets the search order;
 * install walks it, passing over folders without the file and trying the next one when a load
 * fails. find stops at the first existing file without loading it.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

QStringList QtTranslations::folders(const QString& programFolder)
{
    QStringList result;
    // An empty path is left out because QDir would take it as the current directory.
    if (!programFolder.isEmpty())
        result << QDir(programFolder).filePath(QStringLiteral("translations"));
    result << QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    return result;
}

QString QtTranslations::find(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(fileName());
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

bool QtTranslations::install(QCoreApplication* app, const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(fileName());
        if (!QFileInfo(path).isFile())
            continue;
        // The app as parent keeps an installed translator alive; one that fails to load is deleted
        // below.
        auto* translator = new QTranslator(app);
        if (translator->load(path)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        qWarning().noquote() << "Qt 的中文翻译无法读取:" << path;
        delete translator;
    }
    qWarning().noquote() << "未找到 Qt 的中文翻译" << fileName()
                         << "，对话框按钮将显示英文；查找过:" << folders.join(QStringLiteral(", "));
    return false;
}
