// scripts/screenshots.sh end to end: a virtual X server, the simulated broker
// and the panel through a short session, and the pictures it writes.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class ScreenshotsTest : public QObject {
    Q_OBJECT
private slots:
    void scriptWritesPicturesOfTheSession();
};

void ScreenshotsTest::scriptWritesPicturesOfTheSession()
{
    for (const char* tool : {"Xvfb", "openbox", "import", "xdotool", "python3"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is missing: scripts/install-deps.sh installs it").arg(tool)));
    }
    QTemporaryDir out;
    QVERIFY(out.isValid());
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEL_BUILD_DIR"), QDir(qEnvironmentVariable("KORVEL_BIN_DIR")).filePath(".."));
    env.insert(QStringLiteral("KORVEL_SCREENSHOT_DIR"), out.path());
    // An account of its own: the panel refuses a second instance of an account already open.
    env.insert(QStringLiteral("KORVEL_SCREENSHOT_USER"),
               QStringLiteral("shot%1").arg(QCoreApplication::applicationPid()));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(KORVEL_SOURCE_DIR "/scripts/screenshots.sh")});
    QVERIFY(script.waitForStarted());
    if (!script.waitForFinished(150000)) {
        script.terminate();
        script.waitForFinished(10000);
        QFAIL("the script did not finish");
    }
    const QByteArray output = script.readAll();
    if (script.exitStatus() == QProcess::NormalExit && script.exitCode() == 77)
        QSKIP(output.constData());
    QVERIFY2(script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0, output.constData());

    const struct {
        const char* name;
        QSize size;
    } pictures[] = {{"panel.png", {1400, 900}},
                    {"fills.png", {1400, 900}},
                    {"panel-1366x768.png", {1366, 768}},
                    {"panel-1920x1080.png", {1920, 1080}}};
    for (const auto& picture : pictures) {
        QImage image(QDir(out.path()).filePath(QString::fromLatin1(picture.name)));
        QVERIFY2(!image.isNull(), picture.name);
        // The whole window at its size, with its frame (a few pixels more, not a larger size).
        QVERIFY2(image.width() >= picture.size.width() && image.height() >= picture.size.height(), picture.name);
        QVERIFY2(image.width() < picture.size.width() + 60 && image.height() < picture.size.height() + 60,
                 picture.name);
        // A drawn panel, not an empty screen: many colours (texts, tones, frames) over the picture.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 8) {
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        }
        QVERIFY2(colours.size() > 100,
                 qPrintable(QStringLiteral("%1: %2 colours").arg(picture.name).arg(colours.size())));
    }
}

QTEST_MAIN(ScreenshotsTest)
#include "tst_screenshots.moc"
