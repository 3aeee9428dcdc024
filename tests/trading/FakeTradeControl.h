#pragma once

#include "tests/trading/fake/FakeTradeLibrary.h"

#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>

// The test's side of the fake trading library: installs one edition as
// libkorvel.so in the test's folder and drives it through its control exports.
class FakeTradeControl {
public:
    enum Edition { Full, Lean, NoRequired };

    // Copies the edition into folder and loads that copy: the worker, loading
    // the same file, shares its state.
    bool install(Edition edition, const QString& folder);

    void setScript(FakeScript script, const QList<int>& values);
    void setFilePath(const QString& folder);
    void setNullFilePath();

    QStringList calls() const;
    int callCount(const char* exportName) const;
    QString lastCall(const char* exportName) const;
    // Lines as "I:message" / "E:message", the thread mark removed.
    QStringList logLines() const;
    // The raw lines as the library received them.
    QStringList rawLogLines() const;
    QString lastToken(const char* exportName) const;

private:
    QLibrary m_library;
    fake_reset_fn m_reset = nullptr;
    fake_setScript_fn m_setScript = nullptr;
    fake_setFilePath_fn m_setFilePath = nullptr;
    fake_text_fn m_calls = nullptr;
    fake_callCount_fn m_callCount = nullptr;
    fake_textOf_fn m_lastCall = nullptr;
    fake_text_fn m_logLines = nullptr;
    fake_textOf_fn m_lastToken = nullptr;
};
