#pragma once

#include <QHash>
#include <QString>

// The moments the day's contracts first hit a price limit, kept in the day's
// order journal ("limitHit" lines, docs/journal.md): the broker's answers that
// rebuild the counts after a restart do not carry them. Plain functions of a
// file; OrderJournal's own lock guards the writing.
class LimitHitJournal {
public:
    // Appends the line of a contract's first limit hit (side "upper" or
    // "lower", the price, "hh:mm:ss"); false when the journal is not written.
    static bool write(const QString& contract, const QString& exchange, const QString& side, double price,
                      const QString& time);
    // contract -> "hh:mm:ss" of every limitHit line in the file, the earliest
    // of a contract kept. A missing or unreadable file, or a line that is not
    // one (broken JSON, no contract, no time), adds nothing; `problems` (if
    // given) gets one text per such line.
    static QHash<QString, QString> read(const QString& path, QStringList* problems = nullptr);
};
