#include "orders/OrderHistoryModel.h"

#include "orders/OrderCells.h"
#include "orders/SortKeyItem.h"
#include "orders/orderGrid.h"
#include "widgets/GridKit.h"
#include "widgets/NumericTableWidgetItem.h"
#include "widgets/ThemeColours.h"

#include <QBrush>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace {

using Column = orderGrid::Column;
using Kind = GridColumn::Kind;

// What a cell sorts by, read once per row for a sort of every row.
struct SortKey {
    qint64 time = 0;
    double number = 0;
    bool numeric = false;
    QString text;
};

// As the grid's cells compare: a time cell by its moment, a numeric cell by
// value when both read as numbers, else (and any other cell) by text as Qt
// orders the texts of cells.
bool keyLess(const SortKey& left, const SortKey& right, Kind kind)
{
    switch (kind) {
    case Kind::Time:
        return left.time < right.time;
    case Kind::Number:
        if (left.numeric && right.numeric)
            return left.number < right.number;
        break;
    case Kind::Text:
        break;
    }
    return left.text.localeAwareCompare(right.text) < 0;
}

} // namespace

OrderHistoryModel::OrderHistoryModel(const QVector<GridColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(columns)
{
    for (const GridColumn& column : columns)
        m_headers.append(column.header);
}

OrderHistoryModel::~OrderHistoryModel() = default;

void OrderHistoryModel::setView(const QTableView* view)
{
    m_view = view;
}

QString OrderHistoryModel::statusText(const QString& code)
{
    if (code == QLatin1String("0"))
        return QStringLiteral("全部成交");
    if (code == QLatin1String("1"))
        return QStringLiteral("部分成交");
    if (code == QLatin1String("2") || code == QLatin1String("4") || code == QLatin1String("5"))
        return QStringLiteral("已撤单");
    if (code == QLatin1String("3"))
        return QStringLiteral("未成交");
    if (code == QLatin1String("a"))
        return QStringLiteral("已提交");
    return code;
}

QColor OrderHistoryModel::statusColour(const QString& code)
{
    if (code == QLatin1String("0"))
        return ThemeColours::colour(ThemeColour::StatusFilled);
    if (code == QLatin1String("1"))
        return ThemeColours::colour(ThemeColour::StatusPartial);
    if (code == QLatin1String("2") || code == QLatin1String("4") || code == QLatin1String("5"))
        return ThemeColours::colour(ThemeColour::StatusCancelled);
    if (code == QLatin1String("3"))
        return ThemeColours::colour(ThemeColour::StatusNotTraded);
    if (code == QLatin1String("a"))
        return ThemeColours::colour(ThemeColour::StatusSubmitted);
    // An unknown status draws in the plain text colour (white made it invisible).
    return ThemeColours::colour(ThemeColour::Text);
}

int OrderHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int OrderHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QString OrderHistoryModel::text(const Order& o, int column) const
{
    switch (column) {
    case Column::OrderSysId:
        return o.orderSysId;
    case Column::Contract:
        return o.contract;
    case Column::Name:
        return o.name;
    case Column::Direction:
        return o.direction;
    case Column::Offset:
        return o.offset;
    case Column::Status:
        return statusText(o.status);
    case Column::Price:
        return QString::number(o.price, 'f', o.decimals);
    case Column::Ordered:
        return o.ordered;
    case Column::Pending:
        return QString::number(o.pending);
    case Column::Traded:
        return o.traded;
    case Column::Hedge:
        return QStringLiteral("投机");
    case Column::StatusMsg:
        return o.statusMsg;
    case Column::InsertTime:
        return o.insertDate + QLatin1Char(' ') + o.insertTime;
    case Column::Exchange:
        return o.exchange;
    case Column::OrderType:
        return o.orderType;
    default: // the average price and the trade time stay empty
        return QString();
    }
}

QVariant OrderHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const Order& o = m_rows[static_cast<std::size_t>(index.row())]->order;
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(o, column);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ForegroundRole: {
        QColor colour;
        if (column == Column::Direction)
            colour = GridKit::directionColour(o.direction);
        else if (column == Column::Offset)
            colour = GridKit::offsetColour(o.offset);
        else if (column == Column::Status)
            colour = statusColour(o.status);
        return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    }
    case GridKit::kNumericRole:
        return m_columns.at(column).numeric() ? QVariant(true) : QVariant();
    case SortKeyItem::kSortKeyRole:
        return column == Column::InsertTime ? QVariant(o.timeKey) : QVariant();
    case OrderCells::kFallbackRole:
        return column == Column::Name && o.fallback ? QVariant(true) : QVariant();
    case OrderCells::kPriceRole:
        return column == Column::Price ? QVariant(o.price) : QVariant();
    default:
        return QVariant();
    }
}

QVariant OrderHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < m_headers.size() &&
        (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool OrderHistoryModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags OrderHistoryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // As a grid cell's flags (the grids do not edit).
    return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled | Qt::ItemIsEditable;
}

bool OrderHistoryModel::less(const Order& left, const Order& right, int column) const
{
    const Kind kind = m_columns.at(column).kind;
    SortKey a;
    SortKey b;
    if (kind == Kind::Time) {
        a.time = left.timeKey;
        b.time = right.timeKey;
        return keyLess(a, b, kind);
    }
    a.text = text(left, column);
    b.text = text(right, column);
    if (kind == Kind::Number) {
        a.number = NumericTableWidgetItem::numberOf(a.text, &a.numeric);
        b.number = NumericTableWidgetItem::numberOf(b.text, &b.numeric);
    }
    return keyLess(a, b, kind);
}

bool OrderHistoryModel::before(const Order& left, const Order& right, const SortedBy& by) const
{
    return by.order == Qt::AscendingOrder ? less(left, right, by.column) : less(right, left, by.column);
}

bool OrderHistoryModel::keptSort(SortedBy* by) const
{
    if (!m_view || !m_view->isSortingEnabled())
        return false;
    const QHeaderView* header = m_view->horizontalHeader();
    by->column = header->sortIndicatorSection();
    by->order = header->sortIndicatorOrder();
    return by->column >= 0 && by->column < columnCount();
}

void OrderHistoryModel::renumber(int first, int last)
{
    for (int row = first; row <= last; ++row)
        m_rows[static_cast<std::size_t>(row)]->at = row;
}

void OrderHistoryModel::place(int from, const SortedBy& by)
{
    // A stable sort of sorted rows of which one changed: among the rows it
    // ties with it keeps its place, else it goes where its value belongs.
    const Order& moved = m_rows[static_cast<std::size_t>(from)]->order;
    const int count = rowCount();
    // The bounds of its ties among the other rows, as rows of the whole grid.
    int low = 0;
    int high = count;
    while (low < high) {
        const int mid = (low + high) / 2;
        const int probe = mid < from ? mid : mid + 1;
        if (probe < count && before(m_rows[static_cast<std::size_t>(probe)]->order, moved, by))
            low = mid + 1;
        else
            high = mid;
    }
    const int first = low;
    high = count - 1;
    while (low < high) {
        const int mid = (low + high) / 2;
        const int probe = mid < from ? mid : mid + 1;
        if (!before(moved, m_rows[static_cast<std::size_t>(probe)]->order, by))
            low = mid + 1;
        else
            high = mid;
    }
    const int last = low;
    const int slot = std::min(std::max(from, first), last);
    if (slot == from)
        return;
    // Qt names the row the moved one goes in front of, counted before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), slot > from ? slot + 1 : slot);
    std::unique_ptr<Row> row = std::move(m_rows[static_cast<std::size_t>(from)]);
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + slot, std::move(row));
    renumber(std::min(from, slot), std::max(from, slot));
    endMoveRows();
}

int OrderHistoryModel::put(Order order)
{
    const QString id = order.orderSysId;
    if (const Row* known = m_byId.value(id, nullptr)) {
        replace(known->at, std::move(order));
        return rowOf(id);
    }
    SortedBy by;
    const bool sorts = keptSort(&by);
    if (sorts && !(by == m_sortedBy))
        sort(by.column, by.order);
    auto row = std::make_unique<Row>();
    row->order = std::move(order);
    int at = 0;
    if (sorts) {
        // On top, then sorted: ahead of every row it ties with.
        int low = 0;
        int high = rowCount();
        while (low < high) {
            const int mid = (low + high) / 2;
            if (before(m_rows[static_cast<std::size_t>(mid)]->order, row->order, by))
                low = mid + 1;
            else
                high = mid;
        }
        at = low;
    } else {
        m_sortedBy = SortedBy();
    }
    beginInsertRows(QModelIndex(), at, at);
    m_byId.insert(id, row.get());
    m_rows.insert(m_rows.begin() + at, std::move(row));
    renumber(at, rowCount() - 1);
    endInsertRows();
    return at;
}

void OrderHistoryModel::replace(int row, Order order)
{
    if (row < 0 || row >= rowCount())
        return;
    Row* r = m_rows[static_cast<std::size_t>(row)].get();
    if (r->order.orderSysId != order.orderSysId) {
        m_byId.remove(r->order.orderSysId);
        m_byId.insert(order.orderSysId, r);
    }
    r->order = std::move(order);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    SortedBy by;
    if (!keptSort(&by))
        m_sortedBy = SortedBy();
    else if (by == m_sortedBy)
        place(row, by);
    else
        sort(by.column, by.order);
}

int OrderHistoryModel::rowOf(const QString& orderSysId) const
{
    const Row* row = m_byId.value(orderSysId, nullptr);
    return row ? row->at : -1;
}

const OrderHistoryModel::Order& OrderHistoryModel::order(int row) const
{
    return m_rows.at(static_cast<std::size_t>(row))->order;
}

void OrderHistoryModel::clear()
{
    if (m_rows.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, rowCount() - 1);
    m_byId.clear();
    m_rows.clear();
    endRemoveRows();
}

void OrderHistoryModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    const SortedBy by{column, order};
    // Rows that have not changed since they were sorted so sort as they are.
    if (by == m_sortedBy)
        return;
    const Kind kind = m_columns.at(column).kind;
    std::vector<SortKey> keys(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Order& o = m_rows[i]->order;
        SortKey& k = keys[i];
        if (kind == Kind::Time) {
            k.time = o.timeKey;
            continue;
        }
        k.text = text(o, column);
        if (kind == Kind::Number)
            k.number = NumericTableWidgetItem::numberOf(k.text, &k.numeric);
    }
    std::vector<int> sorted(m_rows.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = static_cast<int>(i);
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        return order == Qt::AscendingOrder
                   ? keyLess(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)], kind)
                   : keyLess(keys[static_cast<std::size_t>(b)], keys[static_cast<std::size_t>(a)], kind);
    });
    m_sortedBy = by;
    if (std::is_sorted(sorted.begin(), sorted.end()))
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::unique_ptr<Row>> rows;
    rows.reserve(m_rows.size());
    for (int from : sorted)
        rows.push_back(std::move(m_rows[static_cast<std::size_t>(from)]));
    m_rows.swap(rows);
    // Selections and the current cell follow their rows.
    std::vector<int> newRowOf(sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        newRowOf[static_cast<std::size_t>(sorted[i])] = static_cast<int>(i);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    renumber(0, rowCount() - 1);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
