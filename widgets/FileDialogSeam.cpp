/*
 * Routes save-file requests to an installed handler, or to Qt's own dialog while the handler is
 * empty.
 */
#include "widgets/FileDialogSeam.h"

#include <QFileDialog>

namespace {
FileDialogSeam::Handler& handlerSlot()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static FileDialogSeam::Handler handler;
    return handler;
}
} // namespace

QString FileDialogSeam::saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                     const QString& filter)
{
    // Dialogs are a user-interface-thread affair; the handler needs no lock.
    if (handlerSlot())
        return handlerSlot()(parent, caption, proposedPath, filter);
    return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter);
}

void FileDialogSeam::setHandler(Handler handler)
{
    handlerSlot() = std::move(handler);
}
