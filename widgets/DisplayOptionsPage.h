#pragma once

#include "widgets/DisplayOptions.h"

#include <QWidget>

class QComboBox;
class QSpinBox;

// The options dialog's "显示" page: the theme and the font size. It only
// shows and edits the choices; the dialog applies them (DisplayStyle::apply).
class DisplayOptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit DisplayOptionsPage(QWidget* parent = nullptr);

    static QString title() { return QStringLiteral("显示"); }
    DisplayOptions options() const;
    void setOptions(const DisplayOptions& options);

signals:
    void optionsChanged();

private:
    QComboBox* m_theme = nullptr;
    QSpinBox* m_fontSize = nullptr;
};
