#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// One grid's part of the layout: column widths by column, the shown order
// (the column at each place), the sort the user chose (column -1: none) and
// the hidden columns. A file written before grids could hide columns names
// none (hasHidden false): the grid keeps its own.
struct GridLayout {
    QList<int> widths;
    QList<int> order;
    int sortColumn = -1;
    bool sortAscending = true;
    bool hasHidden = false;
    QList<int> hidden;
};

// The desk as the trader left it: window geometry (as Qt saves it), splitter
// sizes and grids, each by name.
struct PanelLayout {
    QByteArray windowGeometry;
    QMap<QString, QList<int>> splitters;
    QMap<QString, GridLayout> grids;
};

// The layout file beside the panel (korvelAppLayout.json), a file of its own.
// Reading checks everything: a damaged file, or one of another program or
// version, is refused as a whole with the reason.
class PanelLayoutFile {
public:
    static QString fileName();

    static QByteArray encode(const PanelLayout& layout);
    static bool decode(const QByteArray& bytes, PanelLayout* layout, QString* error);

    // false with the reason when the file is missing, damaged or foreign.
    static bool read(const QString& path, PanelLayout* layout, QString* error);
    // Written atomically: a crash leaves the previous file.
    static bool write(const QString& path, const PanelLayout& layout, QString* error);
};
