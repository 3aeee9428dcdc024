#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;
class QTranslator;

// Qt's own texts (the standard buttons of a message box: OK, Cancel, Yes, No)
// in Chinese, from Qt's zh_CN translation: the copy in the program folder's
// "translations" (the Windows package ships it there) first, then the system's
// Qt translations (Debian's qttranslations5-l10n).
class QtTranslations {
public:
    static QString fileName() { return QStringLiteral("qtbase_zh_CN.qm"); }
    // The folders searched, in order.
    static QStringList folders(const QString& programFolder);
    // The first of the folders that holds the file; empty when none does.
    static QString find(const QStringList& folders);
    // Loads the first readable file of the folders into a translator owned by
    // the application and installs it; false, with a diagnostic line, when none loads.
    static bool install(QCoreApplication* app, const QStringList& folders);
};
