#include "FuzzSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

int g_argc = 1;
char g_name[] = "fuzz";
char* g_argv[] = {g_name, nullptr};
} // namespace

namespace FuzzSupport {

QString scratchFolder()
{
    static QTemporaryDir* dir = new QTemporaryDir; // lives until the process ends
    return dir->path();
}

QString writeScratchFile(const QString& name, const uint8_t* data, std::size_t size)
{
    const QString path = QDir(scratchFolder()).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

std::string writeScratchFileStd(const std::string& name, const uint8_t* data, std::size_t size)
{
    return writeScratchFile(QString::fromStdString(name), data, size).toStdString();
}

void startGuiApplication()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    if (!QCoreApplication::instance())
        new QApplication(g_argc, g_argv);
}

void startCoreApplication()
{
    qInstallMessageHandler(quiet);
    if (!QCoreApplication::instance())
        new QCoreApplication(g_argc, g_argv);
}

} // namespace FuzzSupport
