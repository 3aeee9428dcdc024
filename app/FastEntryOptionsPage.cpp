/*
 * Builds two option pages that edit one section between them. Each page creates one editor widget
 * and puts it in the shared Editors, from which save merges both. load fills only the page's own
 * editor, so both pages have to be loaded before either is saved.
 */
#include "app/FastEntryOptionsPage.h"

#include "ticket/FastEntryKeysPage.h"
#include "ticket/FastEntryOrderPage.h"

#include <QVBoxLayout>

std::pair<FastEntryOptionsPage*, FastEntryOptionsPage*> FastEntryOptionsPage::makePages()
{
    // The pages have no parent yet; the caller owns them until a dialog takes them.
    auto editors = std::make_shared<Editors>();
    return {new FastEntryOptionsPage(Part::Keys, editors), new FastEntryOptionsPage(Part::Order, editors)};
}

FastEntryOptionsPage::FastEntryOptionsPage(Part part, std::shared_ptr<Editors> editors)
    : m_part(part), m_editors(std::move(editors))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_part == Part::Keys) {
        m_editors->keys = new FastEntryKeysPage(this);
        layout->addWidget(m_editors->keys);
    } else {
        m_editors->order = new FastEntryOrderPage(this);
        layout->addWidget(m_editors->order);
    }
}

QString FastEntryOptionsPage::title() const
{
    return m_part == Part::Keys ? FastEntryKeysPage::title() : FastEntryOrderPage::title();
}

void FastEntryOptionsPage::load(const QJsonObject& contents)
{
    // Shared by both pages: whichever loads last sets the base that either save starts from.
    m_editors->loaded = contents;
    // Problems of the section are said when the panel reads it; the page shows the defaults in their place.
    const FastEntryOptions options = FastEntryOptions::fromJson(contents, nullptr);
    if (m_part == Part::Keys && m_editors->keys)
        m_editors->keys->load(options);
    if (m_part == Part::Order && m_editors->order)
        m_editors->order->load(options);
}

QJsonObject FastEntryOptionsPage::save() const
{
    // Starts from the section as read, then overlays the editors that still exist; a QPointer
    // turns null when its widget is destroyed.
    FastEntryOptions options = FastEntryOptions::fromJson(m_editors->loaded, nullptr);
    if (m_editors->keys)
        m_editors->keys->store(&options);
    if (m_editors->order)
        m_editors->order->store(&options);
    return options.toJson();
}
