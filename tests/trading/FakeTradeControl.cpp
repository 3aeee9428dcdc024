/*
 * Copies one edition of the fake trading library into a folder, loads that copy and passes a
 * test's scripts and questions to the functions resolved from it. install() must have returned
 * true before anything else is called, because the other methods call through the stored pointers
 * without a null check. Calls, log lines and tokens are kept on the library's side, so each getter
 * asks again and turns the UTF-8 answer into Qt strings.
 */
#include "tests/trading/FakeTradeControl.h"

#include "trading/TradeLibrary.h"

#include <QFile>
#include <QRegularExpression>
#include <QVector>

namespace {
QString editionFile(FakeTradeControl::Edition edition)
{
    switch (edition) {
    case FakeTradeControl::Full:
        return QStringLiteral(FAKE_TRADE_FULL);
    case FakeTradeControl::Lean:
        return QStringLiteral(FAKE_TRADE_LEAN);
    case FakeTradeControl::NoRequired:
        return QStringLiteral(FAKE_TRADE_NOREQUIRED);
    }
    return QString();
}
} // namespace

bool FakeTradeControl::install(Edition edition, const QString& folder)
{
    const QString target = folder + QLatin1Char('/') + TradeLibrary::fileName();
    // QFile::copy does not overwrite, so a folder that already holds a file of this name makes the
    // install fail. An edition outside the enum gives an empty source name and fails here too.
    if (!QFile::copy(editionFile(edition), target))
        return false;
    m_library.setFileName(target);
    if (!m_library.load())
        return false;
    m_reset = reinterpret_cast<fake_reset_fn>(m_library.resolve("fake_reset"));
    m_setScript = reinterpret_cast<fake_setScript_fn>(m_library.resolve("fake_setScript"));
    m_setFilePath = reinterpret_cast<fake_setFilePath_fn>(m_library.resolve("fake_setFilePath"));
    m_calls = reinterpret_cast<fake_text_fn>(m_library.resolve("fake_calls"));
    m_callCount = reinterpret_cast<fake_callCount_fn>(m_library.resolve("fake_callCount"));
    m_lastCall = reinterpret_cast<fake_textOf_fn>(m_library.resolve("fake_lastCall"));
    m_logLines = reinterpret_cast<fake_text_fn>(m_library.resolve("fake_logLines"));
    m_lastToken = reinterpret_cast<fake_textOf_fn>(m_library.resolve("fake_lastToken"));
    if (!m_reset || !m_setScript || !m_setFilePath || !m_calls || !m_callCount || !m_lastCall || !m_logLines ||
        !m_lastToken)
        return false;
    m_reset();
    return true;
}

void FakeTradeControl::setScript(FakeScript script, const QList<int>& values)
{
    const QVector<int> copy = values.toVector();
    m_setScript(script, copy.constData(), copy.size());
}

void FakeTradeControl::setFilePath(const QString& folder)
{
    m_setFilePath(folder.toUtf8().constData());
}

void FakeTradeControl::setNullFilePath()
{
    m_setFilePath(nullptr);
}

QStringList FakeTradeControl::calls() const
{
    const QString text = QString::fromUtf8(m_calls());
    // Splitting an empty text would give a list with one empty entry, so no calls has to be
    // handled apart.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

int FakeTradeControl::callCount(const char* exportName) const
{
    return m_callCount(exportName);
}

QString FakeTradeControl::lastCall(const char* exportName) const
{
    return QString::fromUtf8(m_lastCall(exportName));
}

QStringList FakeTradeControl::rawLogLines() const
{
    return QString::fromUtf8(m_logLines()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FakeTradeControl::logLines() const
{
    // Turns "I:[Thread: 1a2b] text" into "I:text". A line without the mark stays as it is.
    static const QRegularExpression mark(QStringLiteral("^([IE]:)\\[Thread: [0-9a-f]+\\] "));
    QStringList lines = rawLogLines();
    for (QString& line : lines)
        line.replace(mark, QStringLiteral("\\1"));
    return lines;
}

QString FakeTradeControl::lastToken(const char* exportName) const
{
    return QString::fromUtf8(m_lastToken(exportName));
}
