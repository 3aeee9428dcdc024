#pragma once

#include "app/OptionsPage.h"
#include "widgets/DisplayOptions.h"

class QComboBox;
class QSpinBox;

// The options dialog's "显示" page, the "display" section: the theme and the
// font size. It only shows and edits the choices; the window applies the
// section when it changes (DisplayStyle::apply).
class DisplayOptionsPage : public OptionsPage {
    Q_OBJECT
public:
    explicit DisplayOptionsPage(QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("显示"); }
    QString section() const override { return QStringLiteral("display"); }
    void load(const QJsonObject& contents) override;
    QJsonObject save() const override;

    DisplayOptions options() const;
    void setOptions(const DisplayOptions& options);

signals:
    void optionsChanged();

private:
    QComboBox* m_theme = nullptr;
    QSpinBox* m_fontSize = nullptr;
};
