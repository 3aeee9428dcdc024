#pragma once

#include "app/OptionsPage.h"
#include "ticket/FastEntryOptions.h"

#include <QPointer>

#include <memory>

class FastEntryKeysPage;
class FastEntryOrderPage;

// The two pages of the "fastEntry" section: 快捷键 (the ticket's keys) and 下单
// (click-to-trade, 自动 at start). They share their editors, so that each
// saves the whole section as both pages show it and neither undoes the other.
class FastEntryOptionsPage : public OptionsPage {
    Q_OBJECT
public:
    enum class Part { Keys, Order };

    // Both pages; the dialog takes them.
    static std::pair<FastEntryOptionsPage*, FastEntryOptionsPage*> makePages();

    QString title() const override;
    QString section() const override { return FastEntryOptions::sectionName(); }
    void load(const QJsonObject& contents) override;
    QJsonObject save() const override;

private:
    struct Editors {
        QPointer<FastEntryKeysPage> keys;
        QPointer<FastEntryOrderPage> order;
        QJsonObject loaded; // what neither page edits stays as read
    };
    FastEntryOptionsPage(Part part, std::shared_ptr<Editors> editors);

    Part m_part;
    std::shared_ptr<Editors> m_editors;
};
