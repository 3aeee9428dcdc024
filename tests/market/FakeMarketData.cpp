/*
 * Puts a prebuilt test library into a test's own folder, writes the token file beside it, points
 * the program at that folder and then steers the library through its exported control functions.
 * install() has to succeed first, since the other instance methods call through the pointers it
 * resolves without checking them. A library file is loaded once per process, so ticks pushed and
 * calls read here concern the same state as any code that loads that file.
 */
#include "FakeMarketData.h"

#include "base/AppPaths.h"
#include "base/PanelSettings.h"

#include <QFile>
#include <QSettings>

namespace {
QString builtLibrary(FakeMarketData::Variant variant)
{
    switch (variant) {
    case FakeMarketData::Variant::Full:
        return QStringLiteral(FAKEMD_FULL_PATH);
    case FakeMarketData::Variant::WithoutTickAndList:
        return QStringLiteral(FAKEMD_BARE_PATH);
    case FakeMarketData::Variant::WithoutSubscribe:
        return QStringLiteral(FAKEMD_NOSUBSCRIBE_PATH);
    }
    return QString();
}

// Asks twice: a null buffer yields the full length, then a buffer one byte longer receives the
// text and its closing NUL, which is chopped off again. For "abc" the length is 3, the buffer 4
// bytes and the result 3 characters.
QString readText(int (*fn)(char*, int))
{
    const int length = fn(nullptr, 0);
    QByteArray buffer(length + 1, '\0');
    fn(buffer.data(), buffer.size());
    buffer.chop(1);
    return QString::fromUtf8(buffer);
}
} // namespace

QString FakeMarketData::install(const QString& folder, Variant variant)
{
#ifdef _WIN32
    const QString target = folder + QStringLiteral("/korvelmd.dll");
#else
    const QString target = folder + QStringLiteral("/libkorvelmd.so");
#endif
    // QFile::copy() does not overwrite, so a library left by an earlier install has to go first.
    // With none there the removal fails, which does no harm.
    QFile::remove(target);
    if (!QFile::copy(builtLibrary(variant), target))
        return QStringLiteral("cannot copy %1 to %2").arg(builtLibrary(variant), target);
    {
        // The inner block ends the QSettings object, and sync() writes the token to disk, before
        // the settings are reloaded from the new folder.
        QSettings ini(folder + QStringLiteral("/korvelApp.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("panel/libraryAccessToken"), token());
        ini.sync();
    }
    AppPaths::setProgramFolder(folder);
    PanelSettings::reload();

    m_library.setFileName(target);
    if (!m_library.load())
        return m_library.errorString();
    m_pushTick = reinterpret_cast<decltype(m_pushTick)>(m_library.resolve("fakeMd_pushTick"));
    m_waitingTicks = reinterpret_cast<decltype(m_waitingTicks)>(m_library.resolve("fakeMd_waitingTicks"));
    m_getTickCalls = reinterpret_cast<decltype(m_getTickCalls)>(m_library.resolve("fakeMd_getTickCalls"));
    m_setConnectResult = reinterpret_cast<decltype(m_setConnectResult)>(m_library.resolve("fakeMd_setConnectResult"));
    m_setConnected = reinterpret_cast<decltype(m_setConnected)>(m_library.resolve("fakeMd_setConnected"));
    m_setConnectDelayPolls =
        reinterpret_cast<decltype(m_setConnectDelayPolls)>(m_library.resolve("fakeMd_setConnectDelayPolls"));
    m_connectionPolls = reinterpret_cast<decltype(m_connectionPolls)>(m_library.resolve("fakeMd_connectionPolls"));
    m_calls = reinterpret_cast<decltype(m_calls)>(m_library.resolve("fakeMd_calls"));
    m_lastToken = reinterpret_cast<decltype(m_lastToken)>(m_library.resolve("fakeMd_lastToken"));
    m_clearCalls = reinterpret_cast<decltype(m_clearCalls)>(m_library.resolve("fakeMd_clearCalls"));
    if (!m_pushTick || !m_waitingTicks || !m_getTickCalls || !m_setConnectResult || !m_setConnected ||
        !m_setConnectDelayPolls || !m_connectionPolls || !m_calls || !m_lastToken || !m_clearCalls)
        return QStringLiteral("control functions missing in %1").arg(target);
    return QString();
}

void FakeMarketData::pushTick(const MarketTick& tick)
{
    m_pushTick(&tick);
}
int FakeMarketData::waitingTicks()
{
    return m_waitingTicks();
}
int FakeMarketData::getTickCalls()
{
    return m_getTickCalls();
}
void FakeMarketData::setConnectResult(bool connected)
{
    m_setConnectResult(connected ? 1 : 0);
}
void FakeMarketData::setConnected(bool connected)
{
    m_setConnected(connected ? 1 : 0);
}
void FakeMarketData::setConnectDelayPolls(int polls)
{
    m_setConnectDelayPolls(polls);
}
int FakeMarketData::connectionPolls()
{
    return m_connectionPolls();
}
void FakeMarketData::clearCalls()
{
    m_clearCalls();
}
QString FakeMarketData::lastToken()
{
    return readText(m_lastToken);
}

QStringList FakeMarketData::calls()
{
    const QString all = readText(m_calls);
    // Splitting an empty string would give a list with one empty entry, so an empty log is
    // returned as an empty list.
    return all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
}

QStringList FakeMarketData::calls(const QString& prefix)
{
    QStringList matching;
    for (const QString& call : calls()) {
        // The prefix is cut off: "subscribe:rb2510" asked for with "subscribe:" gives "rb2510".
        if (call.startsWith(prefix))
            matching << call.mid(prefix.size());
    }
    return matching;
}
