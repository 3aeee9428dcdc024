#pragma once

#include <QString>

#include <functional>

class QWidget;

// The panel's one seam for file dialogs. By default a modal save dialog; tests
// install a handler that sees the proposed path and answers at once.
class FileDialogSeam {
public:
    using Handler = std::function<QString(QWidget* parent, const QString& caption, const QString& proposedPath,
                                          const QString& filter)>;

    // The chosen path, empty when the user cancelled.
    static QString saveFileName(QWidget* parent, const QString& caption, const QString& proposedPath,
                                const QString& filter);
    // Empty handler goes back to the real dialog.
    static void setHandler(Handler handler);
};
