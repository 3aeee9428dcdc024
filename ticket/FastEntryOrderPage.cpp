/*
 * Shows two check boxes and copies them from and to FastEntryOptions through load() and store(). A
 * toggle of either box is passed on as changed().
 */
#include "ticket/FastEntryOrderPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

FastEntryOrderPage::FastEntryOrderPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fastEntryOrderPage"));
    auto* layout = new QVBoxLayout(this);
    m_clickToTrade = new QCheckBox(QStringLiteral("双击盘口下单（双击买价卖出，双击卖价买入）"), this);
    m_clickToTrade->setObjectName(QStringLiteral("clickToTrade"));
    layout->addWidget(m_clickToTrade);
    auto* note = new QLabel(QStringLiteral("以下单板的手数和开平成交于所点价位；单击仍只填入价格。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    m_autoOffset = new QCheckBox(QStringLiteral("启动时开平为“自动”"), this);
    m_autoOffset->setObjectName(QStringLiteral("autoOffset"));
    layout->addWidget(m_autoOffset);
    layout->addStretch();
    // toggled also fires when code changes the state, so a load() that flips a box emits changed()
    // just as a click does.
    connect(m_clickToTrade, &QCheckBox::toggled, this, &FastEntryOrderPage::changed);
    connect(m_autoOffset, &QCheckBox::toggled, this, &FastEntryOrderPage::changed);
    // Both defaults are false, as a new check box is, so this first load toggles nothing.
    load(FastEntryOptions());
}

void FastEntryOrderPage::load(const FastEntryOptions& options)
{
    m_clickToTrade->setChecked(options.clickToTrade);
    m_autoOffset->setChecked(options.autoOffset);
}

void FastEntryOrderPage::store(FastEntryOptions* options) const
{
    // A null target is ignored, as on the keys page.
    if (!options)
        return;
    options->clickToTrade = m_clickToTrade->isChecked();
    options->autoOffset = m_autoOffset->isChecked();
}
