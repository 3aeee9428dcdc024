/*
 * Gives the fuzz targets a scratch folder, files written into it, and a Qt application object with
 * its messages silenced. The file helpers all go through writeScratchFile, so a name used again
 * replaces the earlier file.
 */
#include "FuzzSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// QApplication and QCoreApplication keep a reference to argc and use argv for as long as they
// live, so these are globals, not locals.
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
    // If the file cannot be opened the path is returned all the same, and the caller gets no sign
    // of it.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

QString writeSmallContractList()
{
    const QByteArray csv = "code,exchange,name,f3,product,f5,f6,f7,f8,f9,f10,f11,multiplier,tick\n"
                           "rb2610,SHFE,螺纹钢2610,,rb,,,,,,,,10,1\n"
                           "IF2509,CFFEX,沪深300指数2509,,IF,,,,,,,,300,0.2\n";
    return writeScratchFile(QStringLiteral("allContracts.csv"), reinterpret_cast<const uint8_t*>(csv.constData()),
                            static_cast<std::size_t>(csv.size()));
}

std::string writeScratchFileStd(const std::string& name, const uint8_t* data, std::size_t size)
{
    return writeScratchFile(QString::fromStdString(name), data, size).toStdString();
}

void startGuiApplication()
{
    // Must come before the application object is made, since Qt picks its platform plugin then.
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
