#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

// One page of the 选项 dialog: the editor of one section of
// korvelAppOptions.json. A subject adds its options by adding a page.
class OptionsPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The page's tab ("风控") and its section of the file ("guard").
    virtual QString title() const = 0;
    virtual QString section() const = 0;
    // Shows the section as read (its reader fills in the defaults).
    virtual void load(const QJsonObject& contents) = 0;
    // The section as edited.
    virtual QJsonObject save() const = 0;
};
