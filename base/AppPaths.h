#pragma once

#include <QString>

// The folder that counts as "beside the program": korvel.json, the saved
// contract list, korvelApp.ini and the two libraries. Tests point it at their
// own temporary folder so that no two tests share a file.
class AppPaths {
public:
    // The override when one is set, else the folder of the running program.
    static QString programFolder();
    // programFolder() + "/" + fileName.
    static QString filePath(const QString& fileName);
    // Empty text goes back to the program's own folder.
    static void setProgramFolder(const QString& folder);
};
