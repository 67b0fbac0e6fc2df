#include "ui/RowSetModel.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "ui/RowKeys.h"

#include <QApplication>
#include <QDateTime>
#include <QPalette>
#include <QPersistentModelIndex>
#include <vector>

using rowkeys::keyOf;
using rowkeys::NamedKeys;

namespace {

// ---- the order of a list's statement

int threeWay(auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); }

bool isNumber(RowTable::Tag t)
{
    return t == RowTable::Tag::Int || t == RowTable::Tag::Real || t == RowTable::Tag::Amount;
}

double numberIn(const RowTable& t, int r, int c)
{
    switch (t.tag(r, c)) {
    case RowTable::Tag::Int: return double(t.number(r, c));
    case RowTable::Tag::Real: return t.real(r, c);
    default: return double(t.number(r, c)) / double(Money::kScale);
    }
}

// Two cells of one column as the engine orders them.
int compareCells(const RowTable& t, int a, int b, int c, bool nullAboveAll)
{
    using Tag = RowTable::Tag;
    const Tag ta = t.tag(a, c), tb = t.tag(b, c);
    if (ta == Tag::Null || tb == Tag::Null) {
        if (ta == tb)
            return 0;
        const int nullFirst = ta == Tag::Null ? -1 : 1;
        return nullAboveAll ? -nullFirst : nullFirst;
    }
    if (ta == tb && (ta == Tag::Int || ta == Tag::Amount || ta == Tag::LocalDateTime || ta == Tag::UtcDateTime))
        return threeWay(t.number(a, c), t.number(b, c));
    if (isNumber(ta) && isNumber(tb))
        return threeWay(numberIn(t, a, c), numberIn(t, b, c));
    if (ta == Tag::Text && tb == Tag::Text)
        return text::compareLowered(t.textView(a, c), t.textView(b, c));
    return text::compareLowered(t.text(a, c), t.text(b, c));
}

}  // namespace

RowSetModel::RowSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RowSetModel::setRows(RowSet rows) { setRows(RowTable(rows)); }

void RowSetModel::setRows(RowTable rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_headers = m_rows.columns();
    m_sort = {};
    endResetModel();
}

void RowSetModel::clear() { setRows(RowTable{}); }

QVariant RowSetModel::value(int row, int column) const { return m_rows.value(row, column); }

void RowSetModel::setRowValues(int row, const QVector<QVariant>& values)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.setRow(row, values);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void RowSetModel::removeRowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeRow(row);
    endRemoveRows();
}

bool RowSetModel::putRows(int keyColumn, const QVariantList& keys, const RowTable& fresh, const ListOrder& order)
{
    if (columnCount() == 0)
        return false;
    if (keyColumn < 0 || keyColumn >= columnCount() || keyColumn >= fresh.columnCount() || keys.isEmpty())
        return true;
    const NamedKeys named(keys);
    // The row the engine puts before each, while the grid shows the statement's order.
    const int preceding = m_sort.column < 0 && order.precedingColumn >= 0 && order.precedingColumn < fresh.columnCount()
        ? order.precedingColumn
        : -1;
    // What the statement read, by key, in the order it read them, and the keys of the rows they
    // follow.
    QHash<QString, QVector<int>> incoming;
    QVariantList followed;
    for (int r = 0; r < fresh.size(); ++r)
        if (named.holds(fresh, r, keyColumn)) {
            incoming[keyOf(fresh, r, keyColumn)] << r;
            if (preceding >= 0 && fresh.tag(r, preceding) != RowTable::Tag::Null)
                followed << fresh.value(r, preceding);
        }
    const NamedKeys anchors(followed);
    const NamedKeys wanted(keys + followed);

    // The listed rows of the keys, and the rows others follow, held by persistent indexes: each
    // row put in place below may move the others. Every listed row is looked up once, among both.
    QVector<QPersistentModelIndex> listed;
    QStringList listedKeys;
    QHash<QString, QPersistentModelIndex> rowOf;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (!wanted.holds(m_rows, r, keyColumn))
            continue;
        if (named.holds(m_rows, r, keyColumn)) {
            listed << QPersistentModelIndex(index(r, 0));
            listedKeys << keyOf(m_rows, r, keyColumn);
        }
        if (anchors.holds(m_rows, r, keyColumn))
            rowOf.insert(keyOf(m_rows, r, keyColumn), QPersistentModelIndex(index(r, 0)));
    }
    // Each listed row takes the first row read of its key; one with none leaves the list.
    QVector<QPersistentModelIndex> takenBy(fresh.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const int row = listed[i].row();
        if (row < 0)
            continue;
        QVector<int>& now = incoming[listedKeys[i]];
        if (now.isEmpty())
            removeRowAt(row);
        else
            takenBy[now.takeFirst()] = listed[i];
    }

    // In the order the statement read them, so that a row follows one already in place.
    for (int r = 0; r < fresh.size(); ++r) {
        if (!named.holds(fresh, r, keyColumn))
            continue;
        std::optional<int> after;  // the row it follows, -1 for none; nullopt when not known
        if (preceding >= 0) {
            if (fresh.tag(r, preceding) == RowTable::Tag::Null)
                after = -1;
            else if (const QPersistentModelIndex at = rowOf.value(keyOf(fresh, r, preceding)); at.isValid())
                after = at.row();
        }
        if (const int row = takenBy[r].isValid() ? takenBy[r].row() : -1; row >= 0) {
            m_rows.setRowFrom(row, fresh, r);
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            if (after) {
                // Its place among the other rows: after the one it follows.
                moveRowTo(row, *after < row ? *after + 1 : *after);
            } else if (const auto before = orderedBefore(order)) {
                // A row still in order between its neighbours stays, among rows that order alike too.
                if ((row > 0 && before(row, row - 1)) || (row < m_rows.size() - 1 && before(row + 1, row)))
                    moveRowTo(row, placeAmong(row, before));
            }
        } else {
            // A row new to the list; where it goes by the order's columns is found with it as the
            // table's last row.
            const int last = m_rows.size();
            int at = last;
            if (after) {
                at = *after + 1;
            } else if (const auto before = orderedBefore(order)) {
                m_rows.appendRowFrom(fresh, r);
                at = placeAmong(last, before);
                m_rows.removeRow(last);
            }
            beginInsertRows({}, at, at);
            m_rows.appendRowFrom(fresh, r);
            m_rows.moveRow(last, at);
            endInsertRows();
            if (anchors.holds(fresh, r, keyColumn))
                rowOf.insert(keyOf(fresh, r, keyColumn), QPersistentModelIndex(index(at, 0)));
        }
    }
    return true;
}

void RowSetModel::moveRowTo(int row, int to)
{
    if (to == row)
        return;
    beginMoveRows({}, row, row, {}, to > row ? to + 1 : to);
    m_rows.moveRow(row, to);
    endMoveRows();
}

std::function<bool(int, int)> RowSetModel::orderedBefore(const ListOrder& order) const
{
    if (m_sort.column >= 0 && m_sort.column < m_rows.columnCount())
        return grid::sortedBefore(m_rows, m_sort.column, m_sort.ascending);
    if (order.keys.isEmpty())
        return {};
    return [this, order](int a, int b) {
        for (const ListOrder::Key& k : order.keys) {
            if (k.column < 0 || k.column >= m_rows.columnCount())
                continue;
            const int c = compareCells(m_rows, a, b, k.column, order.nullAboveAll);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    };
}

int RowSetModel::placeAmong(int row, const std::function<bool(int, int)>& before) const
{
    // The first of the other rows that the row goes before: after the rows it orders alike.
    int lo = 0;
    int hi = m_rows.size() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (before(row, mid < row ? mid : mid + 1))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void RowSetModel::setMoneyColumns(const QSet<int>& columns)
{
    m_money = columns;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void RowSetModel::setHeaders(const QStringList& headers)
{
    m_headers = headers;
    m_sort = {};
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

void RowSetModel::setRowColour(std::function<std::optional<QColor>(int)> colour)
{
    m_colour = std::move(colour);
}

void RowSetModel::headerClicked(int column)
{
    if (!grid::headerClick(m_sort, column, m_headers, rowCount()))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> order = grid::sortedOrder(m_rows, m_sort.column, m_sort.ascending);
    m_rows.permute(order);
    // What a view holds of the rows (its selection, its current row) goes with them: the buttons
    // of a list act on the record selected, never on whatever now stands at its row number.
    std::vector<int> placeOf(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        placeOf[size_t(order[i])] = int(i);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to << index(placeOf[size_t(i.row())], i.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int RowSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

int RowSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.columnCount();
}

QString RowSetModel::displayText(int row, int column) const
{
    if (m_rows.tag(row, column) == RowTable::Tag::Null)
        return {};
    if (m_rows.tag(row, column) == RowTable::Tag::Text && !m_money.contains(column))
        return m_rows.textView(row, column).toString();
    const QVariant v = m_rows.value(row, column);
    if (m_money.contains(column))
        return formatGridMoney(v.toString());
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    return v.toString();
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (m_money.contains(index.column()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        if (m_colour)
            if (auto c = m_colour(index.row()))
                return *c;
        return {};
    case Qt::ForegroundRole:
        if (m_colour && m_colour(index.row()))
            return QApplication::palette().color(QPalette::HighlightedText);
        return {};
    default:
        return {};
    }
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_headers.value(section);
    return {};
}
