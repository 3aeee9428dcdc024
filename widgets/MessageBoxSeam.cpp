/*
 * Sends message boxes through one replaceable handler. The warning and information calls pass
 * through show, while confirm asks the handler itself because its real box needs its buttons set
 * up first. With a handler installed no box is built, and the handler's return value is the
 * answer.
 */
#include "widgets/MessageBoxSeam.h"

#include <QAbstractButton>

namespace {
// Built on first use, so a handler can be installed even during static initialisation.
MessageBoxSeam::Handler& handlerSlot()
{
    static MessageBoxSeam::Handler handler;
    return handler;
}
} // namespace

QMessageBox::StandardButton MessageBoxSeam::show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                 const QString& text, QMessageBox::StandardButtons buttons)
{
    // Boxes are a user-interface-thread affair; the handler needs no lock.
    if (handlerSlot())
        return handlerSlot()(parent, icon, title, text, buttons);
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton MessageBoxSeam::warning(QWidget* parent, const QString& title, const QString& text,
                                                    QMessageBox::StandardButtons buttons)
{
    return show(parent, QMessageBox::Warning, title, text, buttons);
}

QMessageBox::StandardButton MessageBoxSeam::information(QWidget* parent, const QString& title, const QString& text,
                                                        QMessageBox::StandardButtons buttons)
{
    return show(parent, QMessageBox::Information, title, text, buttons);
}

bool MessageBoxSeam::confirm(QWidget* parent, const QString& title, const QString& text)
{
    const QMessageBox::StandardButtons buttons = QMessageBox::Ok | QMessageBox::Cancel;
    // Any answer from the handler other than Ok, such as Cancel or NoButton, counts as a refusal.
    if (handlerSlot())
        return handlerSlot()(parent, QMessageBox::Question, title, text, buttons) == QMessageBox::Ok;
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    // Escape or closing the box counts as Cancel, so only the Ok button gives true.
    box.setEscapeButton(QMessageBox::Cancel);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("确定"));
    if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("取消"));
    return box.exec() == QMessageBox::Ok;
}

void MessageBoxSeam::setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}
