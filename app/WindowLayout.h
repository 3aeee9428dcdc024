#pragma once

#include "app/PanelLayoutFile.h"

#include <QList>
#include <QString>

class QSplitter;
class QTableView;
class QTableWidget;
class QWidget;
class baseWidget;

// Takes the layout of the window's splitters and grids and puts it back. The
// window names its parts once; the grids' built-in state is kept from then,
// so that the default layout can bring it back.
class WindowLayout {
public:
    void addSplitter(const QString& name, QSplitter* splitter);
    void addGrid(const QString& name, baseWidget* panel, QTableView* table);
    // The grids as built: widths, column order and sort; call once they are complete.
    void keepBuiltInGrids();

    PanelLayout capture(const QWidget* window) const;
    struct Applied {
        bool geometry = false;
        bool splitters = false; // every splitter
    };
    // Parts the layout does not name stay as they are; a grid whose column
    // count differs from the file's stays as built, with a diagnostic line.
    Applied apply(QWidget* window, const PanelLayout& layout) const;
    void applyBuiltInGrids() const;

    // The four splitters of the window: S1 (board above S2), S2 (S3 above S4),
    // S3 (ticket left of the order tabs), S4 (the two position grids).
    struct Splitters {
        QSplitter* s1;
        QSplitter* s2;
        QSplitter* s3;
        QSplitter* s4;
    };
    // The default heights of the desk's three rows out of the height they
    // share: the quote board at least boardLeast, then the position grids at
    // least positionsLeast, then the ticket up to its need (less and it
    // scrolls), then the positions up to positionsMost, the board the rest.
    struct DeskHeights {
        int board = 0;
        int ticket = 0;
        int positions = 0;
    };
    static DeskHeights deskHeights(int free, int ticketNeed, int boardLeast, int positionsLeast, int positionsMost);
    // The board's least default height in pixels and in rows (the larger counts),
    // and the position grids' rows at least and at most.
    static constexpr int kBoardLeastHeight = 200;
    static constexpr int kBoardLeastRows = 5;
    static constexpr int kPositionLeastRows = 3;
    static constexpr int kPositionMostRows = 8;

    // Default sizes from the panels' needs at the window's present size
    // (deskHeights), the ticket its width (and its scroll bar's when it
    // scrolls), the position grids equal widths.
    static void applyDefaultSplitters(const Splitters& splitters, const QWidget* ticket,
                                      const QList<const QTableWidget*>& positions, const QTableWidget* board);

private:
    struct Splitter {
        QString name;
        QSplitter* splitter;
    };
    struct Grid {
        QString name;
        baseWidget* panel;
        QTableView* table;
        GridLayout builtIn;
        int builtInSortColumn;
        bool builtInAscending;
    };
    static GridLayout captureGrid(const Grid& grid);
    static void applyGrid(const Grid& grid, const GridLayout& layout, bool asClicked);

    QList<Splitter> m_splitters;
    QList<Grid> m_grids;
};
