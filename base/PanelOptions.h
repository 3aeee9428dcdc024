#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>

// The trader's options, korvelAppOptions.json beside the panel: one JSON object
// with a section per subject ("guard", "fastEntry", "display"), each read by
// its own plain struct (fromJson/toJson). This class only holds the sections,
// reads and writes the file (atomically) and tells listeners when a section
// changed, so that a change applies at once. Sections it does not know are
// kept as they are when the file is written back. A missing file is all
// defaults; a file that cannot be read or is no JSON object is a log line and
// the defaults (the file itself is left alone until the trader saves).
// Read and written on the user-interface thread; section() is safe anywhere.
class PanelOptions : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFileName = "korvelAppOptions.json";

    static PanelOptions* instance();

    // AppPaths::filePath(kFileName).
    static QString filePath();
    // Reads the file again; every problem is a log line. Emits changed() for
    // every section whose contents differ from what was held.
    void load();
    QJsonObject section(const QString& name) const;
    // Replaces one section, writes the file and emits changed(name) when it
    // differs. False (with *error) when the file could not be written; the
    // section is held all the same, so the change applies for this run.
    bool setSection(const QString& name, const QJsonObject& contents, QString* error = nullptr);
    // The problems of the last load, as they went to the log.
    QStringList loadProblems() const;

    // A section's reader found bad or unknown values: one log line each.
    static void logProblems(const QStringList& problems);

    // Empty, without reading any file (tests only).
    void resetForTesting();

signals:
    void changed(const QString& section);

private:
    PanelOptions() = default;

    mutable std::mutex m_mutex; // guards the two members below
    QJsonObject m_sections;
    QStringList m_problems;
};
