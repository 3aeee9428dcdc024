/*
 * Holds the option sections in one JSON object in memory and keeps it in step with the options
 * file. load() parses the file into local variables first and swaps them in under the lock, while
 * setSection() changes one section in memory and then writes all of them out. Both work out what
 * differs while they hold the lock and emit changed() only after letting it go. Problems in the
 * file are logged and kept for loadProblems(), and the sections concerned are simply absent, which
 * section() returns as an empty object.
 */
#include "base/PanelOptions.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"
#include "base/PanelFileRead.h"
#include "base/logging.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

PanelOptions* PanelOptions::instance()
{
    static PanelOptions* options = new PanelOptions;
    return options;
}

QString PanelOptions::filePath()
{
    return AppPaths::filePath(QString::fromLatin1(kFileName));
}

void PanelOptions::logProblems(const QStringList& problems)
{
    for (const QString& problem : problems)
        logErrorMessage(QStringLiteral("选项 ") + problem);
}

void PanelOptions::load()
{
    const QString path = filePath();
    QJsonObject sections;
    QStringList problems;
    // A missing file leaves both sections and problems empty, so it is no error and clears
    // whatever was held before.
    if (QFileInfo::exists(path)) {
        QByteArray bytes;
        QString problem;
        if (readPanelFile(path, BoundedFile::kSettingsLimit, &bytes, &problem) != BoundedFile::Status::Ok) {
            problems << problem + QStringLiteral("，全部取默认值");
        } else {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
            if (error.error != QJsonParseError::NoError || !document.isObject()) {
                problems << QStringLiteral("%1 不是 JSON 对象（%2），全部取默认值")
                                .arg(path, error.error != QJsonParseError::NoError ? error.errorString()
                                                                                   : QStringLiteral("顶层不是对象"));
            } else {
                sections = document.object();
                // Drops entries that are not objects, so one bad section does not cost the others.
                // erase() gives the next iterator, so only the other branch advances.
                for (auto it = sections.begin(); it != sections.end();) {
                    if (!it.value().isObject()) {
                        problems << QStringLiteral("%1: 不是对象，取默认值").arg(it.key());
                        it = sections.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
        }
    }
    logProblems(problems);
    QStringList changedSections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The names of both sides are joined so that a section gone from the file is reported too.
        // A missing name gives an undefined value, which differs even from an empty object.
        QStringList names = m_sections.keys() + sections.keys();
        names.removeDuplicates();
        for (const QString& name : qAsConst(names)) {
            if (m_sections.value(name) != sections.value(name))
                changedSections << name;
        }
        m_sections = sections;
        m_problems = problems;
    }
    // Emitted without the lock: a directly connected slot may call section(), which takes the same
    // non-recursive mutex and would otherwise deadlock.
    for (const QString& name : qAsConst(changedSections))
        emit changed(name);
}

QJsonObject PanelOptions::section(const QString& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sections.value(name).toObject();
}

bool PanelOptions::setSection(const QString& name, const QJsonObject& contents, QString* error)
{
    QJsonObject all;
    bool differs = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Compared as objects, so storing an empty object under a name not yet held counts as no
        // change.
        differs = m_sections.value(name).toObject() != contents;
        m_sections.insert(name, contents);
        // A full copy is taken here so that the file write below runs without the lock and still
        // carries the other sections.
        all = m_sections;
    }
    const bool written = AtomicFile::write(filePath(), QJsonDocument(all).toJson(QJsonDocument::Indented), error);
    if (!written)
        logErrorMessage(QStringLiteral("选项文件写入失败: ") + filePath() +
                        (error ? QStringLiteral(" ") + *error : QString()));
    if (differs)
        emit changed(name);
    return written;
}

QStringList PanelOptions::loadProblems() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problems;
}

void PanelOptions::resetForTesting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sections = QJsonObject();
    m_problems.clear();
}
