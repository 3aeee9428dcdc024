#include "market/marketWatch.h"

#include "catalogue/InstrumentConfig.h"
#include "catalogue/QuoteRecordKeys.h"
#include "market/BoardTrace.h"
#include "market/MarketMetaTypes.h"
#include "market/QuoteCell.h"
#include "market/QuoteColumns.h"
#include "widgets/GridKit.h"
#include "widgets/GridRowIndex.h"
#include "widgets/SortingPause.h"
#include "widgets/ThemeColours.h"
#include "widgets/ToneColour.h"

#include <QDebug>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using Record = QMap<QString, QString>;

// The contract cell of a row, with what the board remembers about the row.
class ContractCell : public QTableWidgetItem {
public:
    explicit ContractCell(const QString& contract) : QTableWidgetItem(contract), m_contract(contract) {}
    const QString& contract() const { return m_contract; }

    // The row was filled while the catalogue lacked the contract: its name is
    // the code, its exchange empty, its prices have two decimals.
    bool fallback = false;
    // The figures are right-aligned (rows put in from the ticket come centred
    // and turn right with their first tick).
    bool figuresRight = false;

private:
    // Fixed at construction, so refreshFallbackRow can ask the catalogue for the contract whatever
    // text the cell shows later.
    const QString m_contract;
};

const QString& contractKey()
{
    static const QString key = QuoteKey::Contract;
    return key;
}

const int rightAligned = Qt::AlignRight | Qt::AlignVCenter;
// Bit c of a mask stands for column c; with 24 columns, bits 0 to 23 are in use.
static_assert(QuoteColumns::count <= 32, "a row's changed columns fit one mask");
} // namespace

marketWatch::marketWatch(QWidget* parent)
    : baseWidget(parent), m_config(InstrumentConfig::instance()), m_deleteIcon(QStringLiteral(":/korvelApp/delete.png"))
{
    // Record lists reach this object from the worker's thread through queued connections, and Qt
    // can only queue argument types it knows.
    registerMarketMetaTypes();
    setupTable();
    // Emitted on the thread that loads the catalogue.
    connect(m_config, &InstrumentConfig::cataloguePublished, this, &marketWatch::onCataloguePublished,
            Qt::QueuedConnection);
}

marketWatch::~marketWatch()
{
    // The table goes with the base's children, after this object is no longer a marketWatch: its
    // model's last signals must not reach the handlers above.
    if (m_tableWidget)
        disconnect(m_tableWidget->model(), nullptr, this, nullptr);
}

void marketWatch::setupTable()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    const QVector<QuoteColumns::Column>& columns = QuoteColumns::columns();
    m_tableWidget = new QuoteTable(0, columns.size(), this);
    // The style's minimum would widen the 25-pixel delete column.
    m_tableWidget->horizontalHeader()->setMinimumSectionSize(columns.at(QuoteColumns::deleteColumn).width);
    GridKit::setupGridTable(m_tableWidget, QVector<GridColumn>(columns.begin(), columns.end()),
                            QAbstractItemView::SingleSelection);

    m_tableWidget->setIconSize(QSize(16, 32));
    m_tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tableWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView* header = m_tableWidget->horizontalHeader();
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    m_tableWidget->setContentsMargins(0, 0, 0, 0);

    applyTableStyle(m_tableWidget);
    installSelectionClearing(m_tableWidget);
    header->setSortIndicator(QuoteColumns::contractColumn, Qt::AscendingOrder);
    enableHeaderSort(m_tableWidget);
    installGridMenu(m_tableWidget, QStringLiteral("行情"));

    layout->addWidget(m_tableWidget);
    connect(m_tableWidget, &QTableWidget::cellClicked, this, &marketWatch::onCellClicked);

    m_rows = new GridRowIndex(m_tableWidget, {QuoteColumns::contractColumn}, this);
}

// The text is read through the virtual data(), so a QuoteCell returns what assign last stored. A
// missing cell reads as an empty text.
QString marketWatch::cellText(int row, int column) const
{
    const QTableWidgetItem* item = m_tableWidget->item(row, column);
    return item ? item->text() : QString();
}

// Lists the shown contracts in their current row order, followed by requested ones that have no
// row yet. With rows A and B, requests B, C and D, and D ignored, the result is A, B, C.
QStringList marketWatch::contractList() const
{
    QStringList contracts;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const QString contract = cellText(row, QuoteColumns::contractColumn);
        if (!contract.isEmpty())
            contracts << contract;
    }
    // Closing before the first tick must not empty the user's saved list.
    for (const QString& contract : m_requestedContracts) {
        // A deleted contract stays in m_requestedContracts, so without the test against
        // ignoredContracts it would come back into the list.
        if (!ignoredContracts.contains(contract) && findRow(contract) < 0)
            contracts << contract;
    }
    return contracts;
}

void marketWatch::loadContracts(const QStringList& contracts)
{
    for (const QString& contract : contracts)
        subscribeContract(contract);
}

bool marketWatch::isIgnored(const QString& contract) const
{
    return ignoredContracts.contains(contract);
}

int marketWatch::rowOf(const QString& contract) const
{
    return m_rows->rowOf(contract);
}

int marketWatch::findRow(const QString& contract) const
{
    return rowOf(contract);
}

// Gives -1 while runPass has sorting suspended. setCell then treats the indicator's column like
// the others and writes it silently, leaving the placing of rows to the sort at the end of the
// pass.
int marketWatch::activeSortColumn() const
{
    return m_tableWidget->isSortingEnabled() ? m_tableWidget->horizontalHeader()->sortIndicatorSection() : -1;
}

bool marketWatch::setCell(int row, int column, const QString& text, PriceTone tone)
{
    QTableWidgetItem* item = m_tableWidget->item(row, column);
    if (!item)
        return false;
    const QColor colour = toneColour(tone);
    // A cell of the sorted column whose row may move goes through the model, which moves it.
    QuoteCell* quote = QuoteCell::of(item);
    const bool sorted = column == activeSortColumn();
    if (quote && (!sorted || m_sortCellsQuietly))
        return quote->assign(text, colour);
    const bool textChanged = item->text() != text;
    const bool colourChanged = item->foreground().color() != colour;
    if (!textChanged && !colourChanged)
        return false;
    // A sorted cell whose row would stay changes quietly too: through the
    // model every change searches the whole column twice.
    if (quote && row < m_sortedCellsBefore &&
        staysInPlace(row, column, textChanged ? QuoteCell(text, quote->numeric()) : *quote))
        return quote->assign(text, colour);
    // Where the model will put the row, so that the pass finds its rows again
    // without Qt's search of the whole table for a moved cell.
    const int movesTo = sorted && quote && row < m_sortedCellsBefore
                            ? lowerBoundRow(row, column, textChanged ? QuoteCell(text, quote->numeric()) : *quote)
                            : -1;
    item = m_tableWidget->takeItem(row, column);
    if (textChanged)
        item->setText(text);
    if (colourChanged)
        item->setForeground(colour);
    m_tableWidget->setItem(row, column, item);
    if (sorted)
        noteMove(row, movesTo, movesTo >= 0 && m_tableWidget->item(movesTo, column) == item);
    return false;
}

int marketWatch::lowerBoundRow(int row, int column, const QTableWidgetItem& value) const
{
    // The model's own search: the lower bound among the column's other cells.
    int first = 0;
    int count = m_sortedCellsBefore - 1;
    while (count > 0) {
        const int step = count / 2;
        const int middle = first + step;
        if (sortsBefore(*m_tableWidget->item(middle < row ? middle : middle + 1, column), value)) {
            first = middle + 1;
            count -= step + 1;
        } else {
            count = step;
        }
    }
    return first;
}

void marketWatch::noteMove(int from, int to, bool known)
{
    if (!known)
        m_passMovesKnown = false;
    else if (from != to)
        m_passMoves.append({from, to});
}

int marketWatch::movedRow(int row) const
{
    if (!m_passMovesKnown)
        return -1;
    for (const QPair<int, int>& move : m_passMoves) {
        if (row == move.first)
            row = move.second;
        else if (move.first < move.second && row > move.first && row <= move.second)
            --row;
        else if (move.second < move.first && row >= move.second && row < move.first)
            ++row;
    }
    return row;
}

bool marketWatch::staysInPlace(int row, int column, const QTableWidgetItem& value) const
{
    // The model puts a changed cell of the sorted column at the lower bound
    // of the column's other cells, before any that equal it: in a sorted
    // column that is its own row when the cell above sorts before the value
    // and the cell below does not.
    if (row > 0) {
        const QTableWidgetItem* above = m_tableWidget->item(row - 1, column);
        if (!above || !sortsBefore(*above, value))
            return false;
    }
    if (row + 1 < m_sortedCellsBefore) {
        const QTableWidgetItem* below = m_tableWidget->item(row + 1, column);
        if (!below || sortsBefore(*below, value))
            return false;
    }
    return true;
}

bool marketWatch::sortsBefore(const QTableWidgetItem& a, const QTableWidgetItem& b) const
{
    return m_tableWidget->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder ? a < b : b < a;
}

bool marketWatch::columnInOrder(int column) const
{
    // The model's sort keeps rows without a cell last, in their order.
    const QTableWidgetItem* previous = nullptr;
    bool cellMissing = false;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const QTableWidgetItem* item = m_tableWidget->item(row, column);
        if (!item) {
            cellMissing = true;
            continue;
        }
        if (cellMissing || (previous && sortsBefore(*item, *previous)))
            return false;
        previous = item;
    }
    return true;
}

int marketWatch::firstRowWithoutCell(int column) const
{
    const int rows = m_tableWidget->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (!m_tableWidget->item(row, column))
            return row;
    }
    return rows;
}

void marketWatch::repaintCells(int row, quint32 columns)
{
    // Rows that moved since the index was built mean a layout is pending, and
    // it repaints the whole view; asking for a cell's place now would make
    // the header lay out its sections again for every row. A pass that
    // compares the looks of the places in view repaints at its end.
    if (columns == 0 || !m_rows->isCurrent() || m_repaintByLook)
        return;
    paintCellRuns(row, columns);
}

void marketWatch::paintCellRuns(int row, quint32 columns)
{
    const int top = m_tableWidget->rowViewportPosition(row);
    const int height = m_tableWidget->rowHeight(row);
    QWidget* viewport = m_tableWidget->viewport();
    if (top + height <= 0 || top >= viewport->height())
        return;
    // Each run of changed cells that sit side by side on screen as one
    // rectangle: cells that did not change are not painted again. Neighbours
    // on screen, not by column number: the trader may have moved columns.
    const QHeaderView* header = m_tableWidget->horizontalHeader();
    const auto changed = [&](int visual) { return (columns >> header->logicalIndex(visual)) & 1u; };
    for (int v = 0; v < QuoteColumns::count;) {
        if (!changed(v)) {
            ++v;
            continue;
        }
        int last = v;
        while (last + 1 < QuoteColumns::count && changed(last + 1))
            ++last;
        const int left = header->sectionViewportPosition(header->logicalIndex(v));
        const int lastColumn = header->logicalIndex(last);
        const int right = header->sectionViewportPosition(lastColumn) + header->sectionSize(lastColumn);
        viewport->update(QRect(left, top, right - left, height));
        v = last + 1;
    }
}

marketWatch::ViewLook marketWatch::viewLook() const
{
    ViewLook look;
    const int rows = m_tableWidget->rowCount();
    if (rows == 0)
        return look;
    const QWidget* port = m_tableWidget->viewport();
    look.first = m_tableWidget->rowAt(0);
    look.last = m_tableWidget->rowAt(port->height() - 1);
    if (look.first < 0)
        return ViewLook();
    if (look.last < 0)
        look.last = rows - 1;
    const int places = look.last - look.first + 1;
    look.cells.resize(places * QuoteColumns::count);
    look.rowState.resize(places);
    const QItemSelectionModel* selection = m_tableWidget->selectionModel();
    const int currentRow = m_tableWidget->currentIndex().row();
    for (int p = 0; p < places; ++p) {
        const int row = look.first + p;
        for (int c = 0; c < QuoteColumns::count; ++c) {
            const QTableWidgetItem* item = m_tableWidget->item(row, c);
            if (!item)
                continue;
            CellLook& cell = look.cells[p * QuoteColumns::count + c];
            cell.present = true;
            if (const QuoteCell* quote = QuoteCell::of(const_cast<QTableWidgetItem*>(item))) {
                cell.text = quote->cellText();
                cell.foreground = quote->foregroundData();
            } else {
                cell.text = item->text();
                cell.foreground = item->data(Qt::ForegroundRole);
            }
            cell.alignment = item->textAlignment();
        }
        look.rowState[p] =
            quint8((selection && selection->isRowSelected(row, QModelIndex()) ? 1 : 0) | (row == currentRow ? 2 : 0));
    }
    return look;
}

void marketWatch::repaintChangedPlaces(const ViewLook& before, const ViewLook& after)
{
    if (before.first != after.first || before.last != after.last) {
        m_tableWidget->viewport()->update();
        return;
    }
    const quint32 wholeRow = (quint32(1) << QuoteColumns::count) - 1;
    for (int p = 0; p <= after.last - after.first; ++p) {
        quint32 changed = 0;
        if (before.rowState.at(p) != after.rowState.at(p)) {
            changed = wholeRow;
        } else {
            for (int c = 0; c < QuoteColumns::count; ++c) {
                const int at = p * QuoteColumns::count + c;
                if (!(before.cells.at(at) == after.cells.at(at)))
                    changed |= quint32(1) << c;
            }
        }
        if (changed)
            paintCellRuns(after.first + p, changed);
    }
}

PriceTone marketWatch::toneOf(const Figures& figures, int column) const
{
    return m_stale && QuoteColumns::isFigure(column) ? PriceTone::Stale : figures.tones.at(column);
}

void marketWatch::fillRow(int row, const Figures& figures, NewRows kind)
{
    const QString& contract = figures.contract;
    const QVector<QuoteColumns::Column>& columns = QuoteColumns::columns();
    for (int c = 0; c < columns.size(); ++c) {
        QTableWidgetItem* item = nullptr;
        const QuoteColumns::Column& column = columns.at(c);
        switch (column.content) {
        case QuoteColumns::Content::DeleteMark:
            item = new QTableWidgetItem;
            item->setIcon(m_deleteIcon);
            item->setForeground(ThemeColours::colour(ThemeColour::Up));
            item->setTextAlignment(Qt::AlignCenter);
            break;
        case QuoteColumns::Content::ExchangeName:
            item = new QTableWidgetItem(m_config->exchangeDisplayName(contract));
            break;
        case QuoteColumns::Content::RecordKey:
            if (c == QuoteColumns::contractColumn && !contract.isEmpty()) {
                auto* cell = new ContractCell(contract);
                cell->fallback = !m_config->contractTick(contract).has_value();
                item = cell;
            } else {
                item = new QuoteCell(figures.texts.at(c), column.numeric());
            }
            break;
        }
        const PriceTone tone = toneOf(figures, c);
        if (tone != PriceTone::Normal)
            item->setForeground(toneColour(tone));
        if (c >= QuoteColumns::contractColumn)
            item->setTextAlignment(Qt::AlignCenter);
        m_tableWidget->setItem(row, c, item);
    }
    if (kind == NewRows::FromTicks)
        alignFiguresRight(row);
}

void marketWatch::appendRows(const QVector<const Figures*>& rows, NewRows kind)
{
    if (rows.isEmpty())
        return;
    const int first = m_tableWidget->rowCount();
    m_tableWidget->setRowCount(first + rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        fillRow(first + i, *rows.at(i), kind);
        m_rows->noteRow(rows.at(i)->contract, first + i);
    }
}

// The time column lies outside this range and stays centred. The mark on the contract cell saves
// refreshRow from aligning the row again with each record.
void marketWatch::alignFiguresRight(int row)
{
    for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::lastNumericColumn; ++c) {
        if (QTableWidgetItem* item = m_tableWidget->item(row, c))
            item->setTextAlignment(rightAligned);
    }
    if (auto* cell = dynamic_cast<ContractCell*>(m_tableWidget->item(row, QuoteColumns::contractColumn)))
        cell->figuresRight = true;
}

void marketWatch::updateRow(const Record& record)
{
    // Quotes handed over earlier are shown first, as they came.
    showWaitingQuotes();
    showRows({QuoteColumns::figures(record)});
}

void marketWatch::refreshRow(int row, const Figures& figures)
{
    // With sorting on, the cell of the sorted column goes in last: putting it
    // back may move the row, and nothing is written by row number after that.
    const int sortColumn = activeSortColumn();
    auto* contractCell = dynamic_cast<ContractCell*>(m_tableWidget->item(row, QuoteColumns::contractColumn));
    if (contractCell && !contractCell->figuresRight)
        alignFiguresRight(row);
    QString sortText;
    PriceTone sortTone = PriceTone::Normal;
    // Cells changed without a notification, repainted together once the row is written.
    quint32 changedColumns = 0;
    for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::tradeTimeColumn; ++c) {
        if (!QuoteColumns::isFigure(c))
            continue;
        const QString& text = figures.texts.at(c);
        const PriceTone tone = toneOf(figures, c);
        if (c == sortColumn) {
            sortText = text;
            sortTone = tone;
            continue;
        }
        if (!putMissingCell(row, c, text, tone) && setCell(row, c, text, tone))
            changedColumns |= 1u << c;
    }
    if (refreshFallbackRow(row))
        changedColumns |= 1u << QuoteColumns::nameColumn;
    repaintCells(row, changedColumns);
    if (sortColumn < 0 || !QuoteColumns::isFigure(sortColumn) || putMissingCell(row, sortColumn, sortText, sortTone))
        return;
    if (setCell(row, sortColumn, sortText, sortTone))
        repaintCells(row, 1u << sortColumn);
}

bool marketWatch::putMissingCell(int row, int column, const QString& text, PriceTone tone)
{
    if (m_tableWidget->item(row, column))
        return false;
    // A cell deleted behind the board's back.
    const bool time = column == QuoteColumns::tradeTimeColumn;
    QTableWidgetItem* item = new QuoteCell(text, QuoteColumns::columns().at(column).numeric());
    item->setForeground(toneColour(tone));
    item->setTextAlignment(time ? int(Qt::AlignCenter) : rightAligned);
    if (column == activeSortColumn())
        m_passMovesKnown = false; // the model may move the row
    m_tableWidget->setItem(row, column, item);
    return true;
}

int marketWatch::changedSortCells(const QVector<Figures>& rows, const QVector<int>& shownRows, int sortColumn) const
{
    int changed = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const int row = shownRows.at(i);
        const QTableWidgetItem* current = row >= 0 ? m_tableWidget->item(row, sortColumn) : nullptr;
        if (current && current->text() != rows.at(i).texts.at(sortColumn))
            ++changed;
    }
    return changed;
}

bool marketWatch::refreshFallbackRow(int row)
{
    auto* cell = dynamic_cast<ContractCell*>(m_tableWidget->item(row, QuoteColumns::contractColumn));
    if (!cell || !cell->fallback || !m_config->contractTick(cell->contract()))
        return false;
    cell->fallback = false;
    const bool nameChanged =
        setCell(row, QuoteColumns::nameColumn, m_config->displayName(cell->contract()), PriceTone::Normal);
    // The result is not passed on, because the exchange cell is a plain item whose change the
    // model announces itself.
    setCell(row, QuoteColumns::exchangeColumn, m_config->exchangeDisplayName(cell->contract()), PriceTone::Normal);
    return nameChanged;
}

marketWatch::Record marketWatch::rowRecord(int row) const
{
    Record record;
    const QVector<QuoteColumns::Column>& columns = QuoteColumns::columns();
    for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::lastNumericColumn; ++c)
        record.insert(columns.at(c).recordKey, cellText(row, c));
    return record;
}

// Gives each figure its own text again with the tone that fits m_stale, so the flag must be set
// beforehand. Rows are addressed by number, and the callers therefore suspend sorting when the
// sorted column is a figure.
void marketWatch::recolourAll()
{
    bool changed = false;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        const QVector<PriceTone> tones = QuoteColumns::rowTones(rowRecord(row), m_stale);
        for (int c = QuoteColumns::firstNumericColumn; c <= QuoteColumns::tradeTimeColumn; ++c) {
            if (!QuoteColumns::isFigure(c))
                continue;
            // setCell stands before the "or" so that it still runs after the first change; the
            // other way round, the remaining cells would keep their old colour.
            changed = setCell(row, c, cellText(row, c), tones.at(c)) || changed;
        }
    }
    if (changed)
        m_tableWidget->viewport()->update();
}

void marketWatch::onMarketDataReady(const MarketQuoteBatch& quotes)
{
    BoardTrace::batchBegins();
    queueQuotes(quotes);
    showPass(!m_tableWidget->isVisible());
}

void marketWatch::queueQuotes(const MarketQuoteBatch& quotes)
{
    for (const MarketQuotePtr& quote : quotes) {
        if (!quote)
            continue;
        const auto waiting = m_pendingAt.constFind(quote->contract);
        if (waiting != m_pendingAt.constEnd()) {
            m_pending[*waiting] = quote;
            continue;
        }
        m_pendingAt.insert(quote->contract, m_pending.size());
        m_pending.append(quote);
    }
}

void marketWatch::showPass(bool all)
{
    const int waiting = pendingQuotes();
    if (waiting == 0)
        return;
    const int take = all ? waiting : std::min(waiting, quotesPerPass);
    const MarketQuoteBatch pass = m_pending.mid(m_pendingHead, take);
    if (take == waiting) {
        m_pending.clear();
        m_pendingAt.clear();
        m_pendingHead = 0;
    } else {
        for (const MarketQuotePtr& quote : pass)
            m_pendingAt.remove(quote->contract);
        m_pendingHead += take;
        if (m_pendingHead * 2 >= m_pending.size()) {
            // The shown quotes go once they are half of the list, so it never outgrows twice the waiting ones.
            m_pending.remove(0, m_pendingHead);
            for (auto it = m_pendingAt.begin(); it != m_pendingAt.end(); ++it)
                it.value() -= m_pendingHead;
            m_pendingHead = 0;
        }
    }
    QVector<Figures> rows;
    rows.reserve(pass.size());
    for (const MarketQuotePtr& quote : pass)
        rows.append(QuoteColumns::figures(*quote));
    showRows(rows);
    BoardTrace::rowsChanged(pass);
    if (pendingQuotes() == 0 || m_passPosted)
        return;
    m_passPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_passPosted = false;
            BoardTrace::batchBegins();
            showPass(!m_tableWidget->isVisible());
        },
        Qt::QueuedConnection);
}

void marketWatch::showRows(const QVector<Figures>& records)
{
    if (records.isEmpty())
        return;
    // Rows to add: contracts neither shown nor ignored, each once, with its
    // first record; the rest of the batch updates rows in place.
    QVector<const Figures*> added;
    QSet<QString> addedContracts;
    QVector<bool> usedForAdding(records.size(), false);
    // The row of each record's contract as the batch begins (-1: none, ignored or added).
    QVector<int> shownRows(records.size(), -1);
    bool namesMayChange = false;
    for (int i = 0; i < records.size(); ++i) {
        const QString& contract = records.at(i).contract;
        if (ignoredContracts.contains(contract) || addedContracts.contains(contract))
            continue;
        const int row = rowOf(contract);
        shownRows[i] = row;
        if (row >= 0) {
            const auto* cell =
                dynamic_cast<const ContractCell*>(m_tableWidget->item(row, QuoteColumns::contractColumn));
            namesMayChange = namesMayChange || (cell && cell->fallback);
            continue;
        }
        addedContracts.insert(contract);
        usedForAdding[i] = true;
        added << &records.at(i);
    }

    const int sortColumn = m_tableWidget->horizontalHeader()->sortIndicatorSection();
    const bool namesSorted = sortColumn == QuoteColumns::nameColumn || sortColumn == QuoteColumns::exchangeColumn;
    const bool wasStale = m_stale;
    // Sorted by a figure: a few changed cells each find their place as they
    // go in (a row moves only when it passes a neighbour); many are written
    // with sorting off and sorted once at the end.
    bool mayReorder =
        !added.isEmpty() || (namesMayChange && namesSorted) || (wasStale && QuoteColumns::isFigure(sortColumn));
    // Many changed cells of the sorted figure are written quietly and the
    // column sorted once at the end, unless they came out in order: a
    // stable sort of an ordered column moves nothing, and asks for no layout.
    bool sortAtEnd = false;
    if (!mayReorder && QuoteColumns::isFigure(sortColumn) && m_tableWidget->isSortingEnabled()) {
        const int changed = changedSortCells(records, shownRows, sortColumn);
        sortAtEnd = changed > std::max(8, m_tableWidget->rowCount() / 8);
    }
    if (!m_quietSortedCells) {
        mayReorder = mayReorder || sortAtEnd;
        sortAtEnd = false;
    }
    m_stale = false;
    // Each record's contract cell, taken while the index is true: a row that
    // moves during the pass is found again from its cell, not by rebuilding
    // the index after every move.
    QVector<QTableWidgetItem*> cells(records.size(), nullptr);
    for (int i = 0; i < records.size(); ++i) {
        if (shownRows.at(i) >= 0)
            cells[i] = m_tableWidget->item(shownRows.at(i), QuoteColumns::contractColumn);
    }
    // Sorted by a figure with rows in view, the rows that move are repainted
    // where they look different, not the whole view per moved row.
    const bool byLook = added.isEmpty() && !wasStale && QuoteColumns::isFigure(sortColumn) &&
                        m_tableWidget->isSortingEnabled() && m_tableWidget->isVisible();
    ViewLook before;
    if (byLook) {
        before = viewLook();
        m_repaintByLook = true;
        m_tableWidget->beginCallerRepaintedMoves();
    }
    const quint64 movesBefore = m_rows->moves();
    // Sorted by a figure without a pause, the rows that hold a cell of the
    // sorted column from the top (the model sorts no further than the first
    // row without one, which moves change nothing about).
    m_sortCellsQuietly = sortAtEnd;
    m_passMoves.clear();
    m_passMovesKnown = true;
    m_sortedCellsBefore = m_quietSortedCells && !mayReorder && !sortAtEnd && QuoteColumns::isFigure(activeSortColumn())
                              ? firstRowWithoutCell(activeSortColumn())
                              : 0;
    {
        // The one sort of the pass, at its end.
        const SortingPause pause(m_tableWidget, mayReorder);
        appendRows(added, NewRows::FromTicks);
        for (int i = 0; i < records.size(); ++i) {
            const QString& contract = records.at(i).contract;
            int row = -1;
            if (cells.at(i) && m_rows->moves() == movesBefore)
                row = shownRows.at(i); // no row has moved since the batch looked
            else if (cells.at(i)) {
                row = movedRow(shownRows.at(i));
                if (row < 0 || m_tableWidget->item(row, QuoteColumns::contractColumn) != cells.at(i))
                    row = m_rows->isCurrent() ? rowOf(contract) : m_tableWidget->row(cells.at(i));
            } else if (!usedForAdding.at(i) && addedContracts.contains(contract))
                row = rowOf(contract); // a later record of a contract this batch added
            if (row >= 0)
                refreshRow(row, records.at(i));
        }
        if (wasStale)
            recolourAll();
        if (sortAtEnd && !columnInOrder(sortColumn))
            m_tableWidget->sortItems(sortColumn, m_tableWidget->horizontalHeader()->sortIndicatorOrder());
    }
    m_sortCellsQuietly = false;
    m_sortedCellsBefore = 0;
    if (byLook) {
        m_repaintByLook = false;
        m_tableWidget->endCallerRepaintedMoves();
        repaintChangedPlaces(before, viewLook());
    }
    if (wasStale)
        emit quotesStaleChanged(false);
}

void marketWatch::onConnectionStatusChanged(bool isConnected)
{
    BoardTrace::note(isConnected ? "md-connected" : "md-disconnected");
    if (isConnected || m_stale)
        return;
    // Quotes that came before the connection went are shown, then greyed with the rest.
    showWaitingQuotes();
    m_stale = true;
    const int sortColumn = m_tableWidget->horizontalHeader()->sortIndicatorSection();
    {
        const SortingPause pause(m_tableWidget, QuoteColumns::isFigure(sortColumn));
        recolourAll();
    }
    emit quotesStaleChanged(true);
}

void marketWatch::onCataloguePublished()
{
    const int sortColumn = m_tableWidget->horizontalHeader()->sortIndicatorSection();
    const bool namesSorted = sortColumn == QuoteColumns::nameColumn || sortColumn == QuoteColumns::exchangeColumn;
    const SortingPause pause(m_tableWidget, namesSorted);
    bool changed = false;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row)
        changed = refreshFallbackRow(row) || changed;
    if (changed)
        m_tableWidget->viewport()->update();
}

void marketWatch::addRowQuick(const QList<Record>& records)
{
    showWaitingQuotes();
    QVector<Figures> rows;
    QSet<QString> addedContracts;
    for (const Record& record : records) {
        const QString contract = record.value(contractKey());
        if (contract.isEmpty())
            break;
        if (addedContracts.contains(contract) || findRow(contract) >= 0)
            continue;
        addedContracts.insert(contract);
        rows << QuoteColumns::figures(record);
    }
    QVector<const Figures*> added;
    for (const Figures& row : qAsConst(rows))
        added << &row;
    const SortingPause pause(m_tableWidget, !added.isEmpty());
    appendRows(added, NewRows::Quick);
}

// Lifts an earlier deletion, so that ticks of the contract can add its row again. The request goes
// out even for a contract already on the list, which itself holds it once.
void marketWatch::subscribeContract(const QString& contract)
{
    ignoredContracts.remove(contract);
    if (!contract.isEmpty() && !m_requestedContracts.contains(contract))
        m_requestedContracts << contract;
    qDebug() << "[marketWatch] request subscribe:" << contract;
    emit subscribeContractRequest(contract);
}

void marketWatch::onCellClicked(int row, int column)
{
    if (column == QuoteColumns::deleteColumn) {
        const QTableWidgetItem* item = m_tableWidget->item(row, QuoteColumns::contractColumn);
        if (!item)
            return;
        // Copied before removeRow, which deletes the item the text comes from.
        const QString contract = item->text();
        // Without this entry the contract's next tick would append the row again, since deleting
        // it here sends no request to end the subscription.
        ignoredContracts.insert(contract);
        m_tableWidget->removeRow(row);
        qDebug() << "[marketWatch] 用户删除合约:" << contract << "已加入忽略列表";
        qDebug() << "[marketWatch] 删除合约:" << contract;
        return;
    }
    // A selection needs the contract, both limits and the last price. Missing bid or ask cells do
    // not stop it and are passed on as empty texts.
    const int required[] = {QuoteColumns::contractColumn, QuoteColumns::upperLimitColumn,
                            QuoteColumns::lowerLimitColumn, QuoteColumns::lastPriceColumn};
    for (int c : required) {
        if (!m_tableWidget->item(row, c))
            return;
    }
    emit contractSelected(cellText(row, QuoteColumns::contractColumn), cellText(row, QuoteColumns::upperLimitColumn),
                          cellText(row, QuoteColumns::lowerLimitColumn), cellText(row, QuoteColumns::lastPriceColumn),
                          cellText(row, QuoteColumns::bidPriceColumn), cellText(row, QuoteColumns::bidVolumeColumn),
                          cellText(row, QuoteColumns::askPriceColumn), cellText(row, QuoteColumns::askVolumeColumn));
}
