/*
 * Lays out one row per ticket action, with a label, a key editor, a button for the default key and
 * a button that clears, and converts between those editors and a TicketKeys table. load() fills
 * the editors, keysOnPage() reads them back, and store() and problems() both go through
 * keysOnPage(), so the conflicts shown are those of the keys that would be stored. An edit
 * refreshes the conflict label first and only then emits changed().
 */
#include "ticket/FastEntryKeysPage.h"

#include "widgets/DisplayStyle.h"
#include "widgets/ThemeColours.h"

#include <QGridLayout>
#include <QKeySequence>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FastEntryKeysPage::FastEntryKeysPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fastEntryKeysPage"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const QVector<TicketKeys::Action> actions = TicketKeys::actions();
    // Slots are indexed by the action's value, not by its row, so actions() may list them in
    // another order. load() and keysOnPage() use each listed action's slot without a null check.
    m_edits.resize(TicketKeys::ActionCount);
    for (int row = 0; row < actions.size(); ++row) {
        const TicketKeys::Action action = actions[row];
        grid->addWidget(new QLabel(TicketKeys::label(action), this), row, 0);
        auto* edit = new QKeySequenceEdit(this);
        edit->setObjectName(QStringLiteral("key_") + TicketKeys::jsonName(action));
        grid->addWidget(edit, row, 1);
        auto* reset =
            new QPushButton(QStringLiteral("默认 %1").arg(TicketKeys::keyText(TicketKeys::defaultKey(action))), this);
        reset->setObjectName(QStringLiteral("default_") + TicketKeys::jsonName(action));
        grid->addWidget(reset, row, 2);
        auto* clear = new QPushButton(QStringLiteral("清除"), this);
        clear->setObjectName(QStringLiteral("clear_") + TicketKeys::jsonName(action));
        grid->addWidget(clear, row, 3);
        m_edits[action] = edit;
        // Also fires when code sets a sequence, so the two buttons need no signal of their own,
        // and a load() that alters an editor emits changed() too.
        connect(edit, &QKeySequenceEdit::keySequenceChanged, this, [this] {
            showProblems();
            emit changed();
        });
        connect(reset, &QPushButton::clicked, edit,
                [edit, action] { edit->setKeySequence(QKeySequence(TicketKeys::defaultKey(action))); });
        connect(clear, &QPushButton::clicked, edit, &QKeySequenceEdit::clear);
    }
    layout->addLayout(grid);
    auto* note = new QLabel(QStringLiteral("价格加减跳只在价格框中，下单键只在手数或价格框中有效；"
                                           "菜单或对话框打开时快捷键不起作用。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    m_problems = new QLabel(this);
    m_problems->setObjectName(QStringLiteral("keyProblems"));
    m_problems->setStyleSheet(
        DisplayStyle::themed(QStringLiteral("color: %1;").arg(ThemeColours::lightName(ThemeColour::Error))));
    m_problems->setWordWrap(true);
    layout->addWidget(m_problems);
    layout->addStretch();
    // Has to come last: setting an editor runs the handler above, which needs m_problems and a
    // filled m_edits.
    load(FastEntryOptions());
}

void FastEntryKeysPage::load(const FastEntryOptions& options)
{
    for (TicketKeys::Action action : TicketKeys::actions()) {
        const int key = options.keys.key(action);
        // Key 0 means no key. It becomes an empty sequence, which keysOnPage() turns back into 0.
        m_edits[action]->setKeySequence(key ? QKeySequence(key) : QKeySequence());
    }
    // An editor given the sequence it already has emits nothing, so the label is refreshed here in
    // any case.
    showProblems();
}

TicketKeys FastEntryKeysPage::keysOnPage() const
{
    TicketKeys keys;
    for (TicketKeys::Action action : TicketKeys::actions()) {
        const QKeySequence sequence = m_edits[action]->keySequence();
        // One key per action: the first of a sequence typed into the box.
        keys.setKey(action, sequence.isEmpty() ? 0 : sequence[0]);
    }
    return keys;
}

void FastEntryKeysPage::store(FastEntryOptions* options) const
{
    if (options)
        options->keys = keysOnPage();
}

QStringList FastEntryKeysPage::problems() const
{
    return keysOnPage().conflicts();
}

void FastEntryKeysPage::showProblems()
{
    // With no conflicts the joined text is empty, which wipes the earlier message.
    m_problems->setText(problems().join(QLatin1Char('\n')));
}
