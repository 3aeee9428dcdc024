#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <cstdio>
#include <mutex>

// The order journal: one JSON line for every order request at the gate with
// its decision, every call made to the trading library with its arguments and
// result, every order and trade callback and every cancel, appended to
// journal/<tradingDay>.jsonl beside the panel and flushed per line, so that
// "what did I send, and why was it refused" is answered from it after a crash
// too. Files older than kKeepDays are removed when a day's file is opened.
// Called from the user-interface thread and the trade thread: one lock guards
// the open file. docs/journal.md describes the lines.
class OrderJournal {
public:
    static constexpr int kKeepDays = 30;

    static OrderJournal* instance();

    // The folder of the journal files; the panel sets "journal" beside
    // itself at its start. Until then nothing is written, so that code run
    // without a panel (the tests of one part) leaves no files.
    void setFolder(const QString& folder);
    QString folder() const;
    // A folder is set: lines are written.
    bool isOpen() const;
    // The trading day the lines belong to ("yyyyMMdd"); before one is known,
    // the clock's date. A new day closes the old file.
    void setTradingDay(const QString& tradingDay);
    QString tradingDay() const;

    // Appends the entry with "time" (the clock's, to the millisecond) and
    // "tradingDay" in front of its own keys. False when the file cannot be written;
    // the first such failure is logged, the panel goes on.
    bool write(QJsonObject entry);
    // The line of a callback, {"kind", "record", "time", "tradingDay"}, the
    // same as write() makes of it but built without an object of Qt's: the
    // record's texts with extraKey set to extraValue when it is not empty.
    bool writeRecord(QLatin1String kind, const QMap<QString, QString>& record, const QString& extraKey = QString(),
                     const QString& extraValue = QString());

    // The file of a trading day.
    QString filePath(const QString& tradingDay) const;
    // Removes journal files older than kKeepDays before the day; returns how many.
    int removeOld(const QString& tradingDay);

    // Closes the file and forgets folder and day (tests only).
    void resetForTesting();

    OrderJournal(const OrderJournal&) = delete;
    OrderJournal& operator=(const OrderJournal&) = delete;
    ~OrderJournal();

private:
    OrderJournal() = default;
    QString folderLocked() const;
    QString dayLocked() const;
    bool openLocked(const QString& day);
    void closeLocked();
    // "yyyy-MM-dd hh:mm:ss.zzz" of the clock's instant, local time from a
    // zone offset asked once a minute.
    QString stampLocked();
    // The trading day, or before one is known the date of the stamp.
    QString dayOfStampLocked(const QString& stamp) const;
    // Writes and flushes one line; false (and logged once) when it fails.
    bool appendLocked(const QByteArray& line, const QString& day, bool& opened, QString& failure);
    bool finish(bool opened, const QString& day, const QString& failure);

    mutable std::mutex m_mutex; // guards everything below
    QString m_folder;
    QString m_tradingDay;
    QString m_openDay;
    std::FILE* m_file = nullptr;
    bool m_failureLogged = false;
    qint64 m_offsetMinute = -1; // the UTC minute m_offsetMs is of
    qint64 m_offsetMs = 0;
};
