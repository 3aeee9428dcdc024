#pragma once

#include "ticket/FastEntryOptions.h"

#include <QVector>
#include <QWidget>

class QKeySequenceEdit;
class QLabel;

// The 快捷键 page of the options dialog: one key per ticket action, each with
// its default a click away; two actions on one key are named under the table.
class FastEntryKeysPage : public QWidget {
    Q_OBJECT
public:
    explicit FastEntryKeysPage(QWidget* parent = nullptr);

    static QString title() { return QStringLiteral("快捷键"); }
    void load(const FastEntryOptions& options);
    // Writes the keys only; the other choices are the 下单 page's.
    void store(FastEntryOptions* options) const;
    // The conflicts of the keys as they stand on the page.
    QStringList problems() const;

signals:
    void changed();

private:
    TicketKeys keysOnPage() const;
    void showProblems();

    QVector<QKeySequenceEdit*> m_edits; // by TicketKeys::Action
    QLabel* m_problems = nullptr;
};
