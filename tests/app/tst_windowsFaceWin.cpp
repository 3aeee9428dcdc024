// What Windows shows of the shipped binaries: the panel a GUI program, every
// exe and dll with the product's version resource, the programs with the
// panel's icon and a manifest; and the panel's own icon readable from its
// resources with the image formats that ship. Windows only.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <QtTest>

#include <windows.h>

namespace {
// The folder comes from the environment variable KORVEL_BIN_DIR. When it is unset the path becomes
// "/korvelApp.exe", and the existence check in binaries() fails and prints that path.
QString binPath(const QString& name)
{
    return qEnvironmentVariable("KORVEL_BIN_DIR") + QLatin1Char('/') + name;
}

// The subsystem field of the PE optional header (2 GUI, 3 console); 0 when unreadable.
int subsystemOf(const QString& path)
{
    // The header is parsed straight from the file's bytes, so the program is never started.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(4096);
    // The DOS header is 0x40 bytes long; a shorter file has no complete field at 0x3c to read
    // next.
    if (head.size() < 0x40 || !head.startsWith("MZ"))
        return 0;
    // The DOS header keeps the file offset of the PE signature at 0x3c, least significant byte
    // first.
    const quint32 pe = qFromLittleEndian<quint32>(head.constData() + 0x3c);
    // Signature (4), file header (20), then the optional header: subsystem at 68.
    if (head.size() < static_cast<int>(pe + 24 + 70) || head.mid(static_cast<int>(pe), 4) != QByteArray("PE\0\0", 4))
        return 0;
    // With the signature at 256, the size check asks for 256 + 94 = 350 bytes, and the two-byte
    // field is read from 348 and 349. The field sits at 68 in both the 32-bit and 64-bit optional
    // header.
    return qFromLittleEndian<quint16>(head.constData() + pe + 24 + 68);
}

// Gives an empty string when the file, its version resource or the key is absent, so a comparison
// with an expected text fails without a separate error path.
QString versionValue(const QString& path, const QString& key)
{
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0)
        return QString();
    // VerQueryValueW returns a pointer into this buffer, so it must live until the text has been
    // copied out.
    QByteArray data(static_cast<int>(size), '\0');
    if (!::GetFileVersionInfoW(file.c_str(), 0, size, data.data()))
        return QString();
    // String values are filed under a language and code page written as eight hex digits. A value
    // stored only under another pair is not found and reads as empty.
    const std::wstring query = (QStringLiteral("\\StringFileInfo\\080404b0\\") + key).toStdWString();
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(data.data(), query.c_str(), &value, &length) || length == 0)
        return QString();
    // The reported length counts the closing null: "Korvel" gives 7, and 6 characters are copied.
    return QString::fromWCharArray(static_cast<const wchar_t*>(value), static_cast<int>(length) - 1);
}

struct Resources {
    bool icon = false;
    QByteArray manifest;
};

// A file that cannot be loaded gives the same result as one without these resources: no icon and
// an empty manifest.
Resources resourcesOf(const QString& path)
{
    Resources found;
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    // Mapped as data only, so no code of the binary runs and its dependencies are not loaded.
    HMODULE module = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return found;
    found.icon = ::FindResourceW(module, L"IDI_ICON1", MAKEINTRESOURCEW(14)) != nullptr;       // RT_GROUP_ICON
    if (HRSRC manifest = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) { // RT_MANIFEST
        // The QByteArray constructor copies the bytes, which must happen before FreeLibrary unmaps
        // them.
        if (HGLOBAL loaded = ::LoadResource(module, manifest))
            found.manifest = QByteArray(static_cast<const char*>(::LockResource(loaded)),
                                        static_cast<int>(::SizeofResource(module, manifest)));
    }
    ::FreeLibrary(module);
    return found;
}
} // namespace

class WindowsFaceTest : public QObject {
    Q_OBJECT
private slots:
    void binaries_data();
    void binaries();
    void panelIcon();
};

void WindowsFaceTest::binaries_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("subsystem"); // 0: a library
    QTest::newRow("the panel, a GUI program") << QStringLiteral("korvelApp.exe") << 2;
    QTest::newRow("the updater, a console program") << QStringLiteral("korvelUpgrade.exe") << 3;
    QTest::newRow("the simulated front, a console program") << QStringLiteral("korvelSimFront.exe") << 3;
    QTest::newRow("the trading library") << QStringLiteral("korvel.dll") << 0;
    QTest::newRow("the market-data library") << QStringLiteral("korvelmd.dll") << 0;
}

void WindowsFaceTest::binaries()
{
    QFETCH(QString, file);
    QFETCH(int, subsystem);
    const QString path = binPath(file);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    // Libraries skip this check, because 0 is also what subsystemOf() returns for an unreadable
    // header.
    if (subsystem != 0)
        QCOMPARE(subsystemOf(path), subsystem);

    QCOMPARE(versionValue(path, QStringLiteral("ProductName")), QStringLiteral("Korvel"));
    QCOMPARE(versionValue(path, QStringLiteral("ProductVersion")), QStringLiteral(KORVEL_VERSION));
    QCOMPARE(versionValue(path, QStringLiteral("FileVersion")), QStringLiteral(KORVEL_VERSION));
    QCOMPARE(versionValue(path, QStringLiteral("OriginalFilename")), file);
    QVERIFY(versionValue(path, QStringLiteral("FileDescription")).startsWith(QStringLiteral("Korvel ")));

    const Resources resources = resourcesOf(path);
    // A library must not carry the icon, and its test ends here because the manifest is asked of
    // programs only.
    if (subsystem == 0) {
        QVERIFY(!resources.icon);
        return;
    }
    QVERIFY(resources.icon);
    QVERIFY2(resources.manifest.contains("PerMonitorV2"), resources.manifest.constData());
    // The tag is matched without its closing bracket, so attributes such as a namespace may follow
    // the name.
    QVERIFY(resources.manifest.contains("<activeCodePage"));
    QVERIFY(resources.manifest.contains(">UTF-8</activeCodePage>"));
    // Windows 10 and 11.
    QVERIFY(resources.manifest.contains("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"));
}

void WindowsFaceTest::panelIcon()
{
    QImageReader reader(QStringLiteral(":/korvelApp/MT5 Future Icon.jpg"));
    const QImage icon = reader.read();
    // A missing resource and an absent JPEG plugin both end in a null image; the reader's error
    // text tells them apart.
    QVERIFY2(!icon.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(icon.size(), QSize(256, 256));
}

QTEST_GUILESS_MAIN(WindowsFaceTest)
#include "tst_windowsFaceWin.moc"
