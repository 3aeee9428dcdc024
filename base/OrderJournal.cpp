/*
 * Appends JSON lines to one file per trading day. write and writeRecord take the same path: under
 * m_mutex they stamp the line, settle its day and call appendLocked, which changes files when the
 * day differs; with the mutex released, finish removes old files and logs a failure. Methods
 * ending in Locked expect the caller to hold m_mutex and do not take it themselves. Without a
 * folder both writers return false and touch no file.
 */
#include "base/OrderJournal.h"

#include "base/Clock.h"
#include "base/JsonLine.h"
#include "base/logging.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

OrderJournal* OrderJournal::instance()
{
    // Never deleted, so code that runs during the program's exit can still use it; the destructor
    // does not run for this object, and appendLocked flushes each line itself.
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
    // The next append finds no open file and opens one in the new folder.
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
    // The open file is left alone here: the next append sees that m_openDay differs and changes
    // over.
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

// Must be called without m_mutex held, because folder() locks it. The directory work then runs
// unlocked and does not hold up other writers.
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
        // Eight-digit yyyyMMdd names sort as text in date order, so comparing strings is enough.
        // The file of the oldest day itself stays, and names of another shape are left alone.
        if (match.hasMatch() && match.captured(1) < oldest && dir.remove(file))
            ++removed;
    }
    return removed;
}

bool OrderJournal::openLocked(const QString& day)
{
    // Closing first means that a failure below leaves no file and no open day, so the next append
    // tries to open again.
    closeLocked();
    const QString folder = folderLocked();
    if (!QDir().mkpath(folder))
        return false;
    const QString path = folder + QLatin1Char('/') + day + QStringLiteral(".jsonl");
    // Append mode: a restart on the same day continues the file instead of emptying it.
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

namespace {

// Local milliseconds since the epoch as "yyyy-MM-dd hh:mm:ss.zzz", from the
// civil calendar's days (proleptic Gregorian, years 0 to 9999).
QString stampText(qint64 localMs)
{
    qint64 days = localMs / 86400000;
    qint64 msOfDay = localMs % 86400000;
    // Division truncates towards zero: -1 gives day 0 and -1 ms, corrected here to day -1 and
    // 86399999 ms.
    if (msOfDay < 0) {
        msOfDay += 86400000;
        --days;
    }
    // Counts days from 1 March of year 0, so that a leap day is the last day of its year. For
    // localMs 0, z is 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and mp 10,
    // which comes out as 1970-01-01.
    const qint64 z = days + 719468;
    // An era is 400 years, or 146097 days; the adjustment rounds down for negative z, which keeps
    // dayOfEra from going negative.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months counted from March as 0, so 10 and 11 are January and February; they belong to the
    // next calendar year, hence the 1 added to year below.
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    const int ms = int(msOfDay % 1000);
    const int second = int(msOfDay / 1000 % 60);
    const int minute = int(msOfDay / 60000 % 60);
    const int hour = int(msOfDay / 3600000);
    QChar text[23];
    // Fills from the right with leading zeros: value 7 in width 3 gives "007". Digits beyond the
    // width are dropped.
    auto put = [&text](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            text[at + i] = QChar(ushort('0' + value % 10));
            value /= 10;
        }
    };
    put(0, year, 4);
    text[4] = QLatin1Char('-');
    put(5, month, 2);
    text[7] = QLatin1Char('-');
    put(8, day, 2);
    text[10] = QLatin1Char(' ');
    put(11, hour, 2);
    text[13] = QLatin1Char(':');
    put(14, minute, 2);
    text[16] = QLatin1Char(':');
    put(17, second, 2);
    text[19] = QLatin1Char('.');
    put(20, ms, 3);
    return QString(text, 23);
}

} // namespace

QString OrderJournal::stampLocked()
{
    const qint64 ms = Clock::currentMSecsSinceEpoch();
    qint64 minute = ms / 60000;
    // Rounds down before the epoch too: -1 ms belongs to minute -1, not to minute 0.
    if (ms < 0 && ms % 60000 != 0)
        --minute;
    // The zone's offset changes on whole minutes only; asking the system for
    // it on every line (a stat of the zone file and a local-time conversion) was
    // most of a line's cost in a storm of callbacks.
    if (minute != m_offsetMinute) {
        m_offsetMinute = minute;
        // offsetFromUtc counts seconds: UTC+8 gives 28800, kept as 28800000 ms.
        m_offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(minute * 60000).offsetFromUtc()) * 1000;
    }
    return stampText(ms + m_offsetMs);
}

QString OrderJournal::dayOfStampLocked(const QString& stamp) const
{
    if (!m_tradingDay.isEmpty())
        return m_tradingDay;
    // "yyyy-MM-dd ..." -> "yyyyMMdd": the clock's date, without asking the zone again.
    return stamp.left(4) + stamp.mid(5, 2) + stamp.mid(8, 2);
}

// Expects failure to come in empty. Returns false only for a failure that repeats one already
// reported; the first one returns true with failure set to the path, so that the caller goes on to
// finish, which logs it.
bool OrderJournal::appendLocked(const QByteArray& line, const QString& day, bool& opened, QString& failure)
{
    if (!m_file || m_openDay != day) {
        opened = openLocked(day);
        if (!opened)
            failure = folderLocked() + QLatin1Char('/') + day + QStringLiteral(".jsonl");
    }
    if (m_file) {
        // Flushed line by line, so a line already written does not sit in the program's buffer if
        // the program dies.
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
    return true;
}

// Runs after the lock is released, since removeOld takes it again. Old files are looked for only
// when this write opened a file, not on every line.
bool OrderJournal::finish(bool opened, const QString& day, const QString& failure)
{
    if (opened)
        removeOld(day);
    if (!failure.isEmpty()) {
        logErrorMessage(QStringLiteral("下单日志写入失败: ") + failure);
        return false;
    }
    return true;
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
        // Stamped under the same lock as the append, so lines reach the file in the order they
        // were stamped.
        const QString stamp = stampLocked();
        day = dayOfStampLocked(stamp);
        // entry is the method's own copy; a "time" or "tradingDay" the caller put in is replaced.
        entry.insert(QStringLiteral("time"), stamp);
        entry.insert(QStringLiteral("tradingDay"), day);
        const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
        if (!appendLocked(line, day, opened, failure))
            return false;
    }
    return finish(opened, day, failure);
}

bool OrderJournal::writeRecord(QLatin1String kind, const QMap<QString, QString>& record, const QString& extraKey,
                               const QString& extraValue)
{
    // Spares building the line when there is no folder. The test is repeated under the lock below,
    // because the folder may change in between.
    if (!isOpen())
        return false;
    // The record's part is built before the lock: the other thread's lines wait only for the write.
    // One line's text per thread, written before the next is begun.
    thread_local JsonLine line;
    // The thread's line still holds the text of its previous call, even one that returned early.
    line.clear();
    line.addText(QLatin1String("kind"), kind);
    line.addTexts(QLatin1String("record"), record, extraKey, extraValue);
    QString failure;
    bool opened = false;
    QString day;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_folder.isEmpty())
            return false;
        const QString stamp = stampLocked();
        day = dayOfStampLocked(stamp);
        // kind, record, time, tradingDay is the sorted order that JsonLine leaves to its caller.
        line.addText(QLatin1String("time"), stamp);
        line.addText(QLatin1String("tradingDay"), day);
        if (!appendLocked(line.finishLine(), day, opened, failure))
            return false;
    }
    return finish(opened, day, failure);
}

void OrderJournal::resetForTesting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    closeLocked();
    m_folder.clear();
    m_tradingDay.clear();
    // Lets the next failure be logged again, even if the last one was never followed by a
    // successful write.
    m_failureLogged = false;
}
