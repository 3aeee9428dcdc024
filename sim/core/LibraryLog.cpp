/*
 * Formats each entry on the calling thread and takes the lock only to write it, so entries from
 * several threads do not mix but may land slightly out of time order.
 */
#include "sim/core/LibraryLog.h"

#include <QFile>

#include <chrono>
#include <ctime>

LibraryLog::~LibraryLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void LibraryLog::open(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Opening the same path again keeps the file; if the last attempt failed, m_file is null and
    // it is tried again.
    if (m_file && path == m_path)
        return;
    if (m_file)
        std::fclose(m_file);
    m_path = path;
#if defined(_WIN32)
    // "N": not inherited by programs the host starts ("e" is glibc's alone).
    m_file = ::_wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"aN");
#else
    m_file = std::fopen(QFile::encodeName(path).constData(), "ae");
#endif
}

QString LibraryLog::path() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

void LibraryLog::write(const char* level, const QString& text)
{
    // localtime_r, not QDateTime: QDateTime re-reads the time zone (tzset)
    // on every call, which races with the host's own calls on other threads.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const long long millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
#if defined(_WIN32)
    ::localtime_s(&local, &seconds);
#else
    ::localtime_r(&seconds, &local);
#endif
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03lld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
    // All three values go into one arg() call, so a "%1" inside the text is left as it stands.
    const QByteArray line =
        QStringLiteral("%1 [%2] %3\n").arg(QLatin1String(stamp), QLatin1String(level), text).toUtf8();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Entries written before open(), or after it failed, are dropped.
    if (!m_file)
        return;
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), m_file);
    std::fflush(m_file);
}
