/*
 * Collects option pages in tabs and writes their sections through PanelOptions. addPage loads a
 * page and registers it twice, as a tab for the user and in m_pages for apply and page. 确定 closes
 * the dialog only when apply succeeds, while 取消 closes it without writing and leaves what 应用 wrote
 * earlier in place.
 */
#include "app/OptionsDialog.h"

#include "app/OptionsPage.h"
#include "base/PanelOptions.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

OptionsDialog::OptionsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("optionsDialog"));
    setWindowTitle(QStringLiteral("选项"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    m_problem = new QLabel(this);
    m_problem->setStyleSheet(QStringLiteral("color: red;"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    layout->addWidget(m_problem);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Apply)->setText(QStringLiteral("应用"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OptionsDialog::reject);
    // The Apply button raises neither accepted nor rejected, so it needs its own connection.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &OptionsDialog::apply);
    layout->addWidget(buttons);
}

void OptionsDialog::addPage(OptionsPage* page)
{
    page->setParent(this);
    page->load(PanelOptions::instance()->section(page->section()));
    m_pages.append(page);
    m_tabs->addTab(page, page->title());
}

// Two pages may share a section, as the FastEntryOptionsPage pair does; the one added first is
// returned.
OptionsPage* OptionsDialog::page(const QString& section) const
{
    for (OptionsPage* page : m_pages) {
        if (page->section() == section)
            return page;
    }
    return nullptr;
}

bool OptionsDialog::apply()
{
    QStringList failures;
    // A failure does not stop the loop: the remaining sections are still handed over, and each
    // failure gets its own entry in the message.
    for (OptionsPage* page : qAsConst(m_pages)) {
        QString error;
        if (!PanelOptions::instance()->setSection(page->section(), page->save(), &error))
            failures << QStringLiteral("%1: %2").arg(page->title(), error);
    }
    // Also hides the message of an earlier failed attempt once every page succeeds.
    m_problem->setVisible(!failures.isEmpty());
    m_problem->setText(failures.isEmpty() ? QString()
                                          : QStringLiteral("选项文件未能写入（本次运行已生效）：") +
                                                failures.join(QStringLiteral("；")));
    return failures.isEmpty();
}

void OptionsDialog::accept()
{
    if (apply())
        QDialog::accept();
}
