#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// The panel's one seam for message boxes. By default a modal QMessageBox;
// tests install a handler that records the box and answers it at once.
class MessageBoxSeam {
public:
    using Handler =
        std::function<QMessageBox::StandardButton(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                  const QString& text, QMessageBox::StandardButtons buttons)>;

    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // A question the trader answers with 确定 or 取消; 取消 is the default
    // button, so a stray Return sends nothing. True for 确定.
    static bool confirm(QWidget* parent, const QString& title, const QString& text);
    static QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons);

    // Empty handler goes back to real boxes.
    static void setHandler(Handler handler);
};
