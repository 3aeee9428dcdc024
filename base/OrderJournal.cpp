#include "base/OrderJournal.h"

#include "base/Clock.h"
#include "base/logging.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

OrderJournal* OrderJournal::instance()
{
    static OrderJournal* journal = new OrderJournal;
    return journal;
}

OrderJournal::~OrderJournal()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
}

void OrderJournal::setFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (folder == m_folder)
        return;
    closeLocked();
    m_folder = folder;
}

QString OrderJournal::folder() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return folderLocked();
}

bool OrderJournal::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_folder.isEmpty();
}

QString OrderJournal::folderLocked() const
{
    return m_folder;
}

void OrderJournal::setTradingDay(const QString& tradingDay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (tradingDay.isEmpty() || tradingDay == m_tradingDay)
        return;
    m_tradingDay = tradingDay;
}

QString OrderJournal::tradingDay() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return dayLocked();
}

QString OrderJournal::dayLocked() const
{
    return m_tradingDay.isEmpty() ? Clock::now().date().toString(QStringLiteral("yyyyMMdd")) : m_tradingDay;
}

QString OrderJournal::filePath(const QString& tradingDay) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return folderLocked() + QLatin1Char('/') + tradingDay + QStringLiteral(".jsonl");
}

int OrderJournal::removeOld(const QString& tradingDay)
{
    const QDate day = QDate::fromString(tradingDay, QStringLiteral("yyyyMMdd"));
    const QString journalFolder = folder();
    if (!day.isValid() || journalFolder.isEmpty())
        return 0;
    const QString oldest = day.addDays(-kKeepDays).toString(QStringLiteral("yyyyMMdd"));
    QDir dir(journalFolder);
    static const QRegularExpression name(QStringLiteral("^(\\d{8})\\.jsonl$"));
    int removed = 0;
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*.jsonl")}, QDir::Files);
    for (const QString& file : files) {
        const QRegularExpressionMatch match = name.match(file);
        if (match.hasMatch() && match.captured(1) < oldest && dir.remove(file))
            ++removed;
    }
    return removed;
}

bool OrderJournal::openLocked(const QString& day)
{
    closeLocked();
    const QString folder = folderLocked();
    if (!QDir().mkpath(folder))
        return false;
    const QString path = folder + QLatin1Char('/') + day + QStringLiteral(".jsonl");
    m_file = std::fopen(QFile::encodeName(path).constData(), "ab");
    if (!m_file)
        return false;
    m_openDay = day;
    return true;
}

void OrderJournal::closeLocked()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_openDay.clear();
}

bool OrderJournal::write(QJsonObject entry)
{
    QString failure;
    bool opened = false;
    QString day;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_folder.isEmpty())
            return false; // not opened by the panel: code under test writes none
        day = dayLocked();
        entry.insert(QStringLiteral("time"), Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
        entry.insert(QStringLiteral("tradingDay"), day);
        if (!m_file || m_openDay != day) {
            opened = openLocked(day);
            if (!opened)
                failure = folderLocked() + QLatin1Char('/') + day + QStringLiteral(".jsonl");
        }
        if (m_file) {
            const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
            if (std::fwrite(line.constData(), 1, std::size_t(line.size()), m_file) != std::size_t(line.size()) ||
                std::fflush(m_file) != 0)
                failure = folderLocked() + QLatin1Char('/') + m_openDay + QStringLiteral(".jsonl");
        }
        if (failure.isEmpty()) {
            m_failureLogged = false;
        } else if (m_failureLogged) {
            failure.clear(); // said once until the journal works again
            return false;
        } else {
            m_failureLogged = true;
        }
    }
    if (opened)
        removeOld(day);
    if (!failure.isEmpty()) {
        logErrorMessage(QStringLiteral("下单日志写入失败: ") + failure);
        return false;
    }
    return true;
}

void OrderJournal::resetForTesting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
    m_folder.clear();
    m_tradingDay.clear();
    m_failureLogged = false;
}
