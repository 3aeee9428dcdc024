#pragma once

#include <QString>

#include <cstdio>
#include <mutex>

// A stand-in library's log file beside it: one line per entry with the time
// and the level, appended and flushed at once. Safe from several threads.
class LibraryLog {
public:
    LibraryLog() = default;
    ~LibraryLog();
    void open(const QString& path);
    void info(const QString& text) { write("INFO", text); }
    void error(const QString& text) { write("ERROR", text); }
    QString path() const;

private:
    void write(const char* level, const QString& text);

    mutable std::mutex m_mutex;
    QString m_path;
    std::FILE* m_file = nullptr;
};
