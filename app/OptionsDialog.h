#pragma once

#include <QDialog>
#include <QVector>

class OptionsPage;
class QLabel;
class QTabWidget;

// The 选项 dialog (window action, Ctrl+,): one page per subject, each the
// editor of its section of korvelAppOptions.json. 应用 and 确定 write every
// page's section through PanelOptions, whose listeners apply it at once.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget* parent = nullptr);

    // Takes the page; it is loaded from the file's section at once.
    void addPage(OptionsPage* page);
    OptionsPage* page(const QString& section) const;

public slots:
    // Writes every page; false (said below the pages) when the file could not be written.
    bool apply();
    void accept() override;

private:
    QTabWidget* m_tabs = nullptr;
    QLabel* m_problem = nullptr;
    QVector<OptionsPage*> m_pages;
};
