#include "ui/RowSetModel.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "ui/RowKeys.h"

#include <QApplication>
#include <QDateTime>
#include <QPalette>
#include <QPersistentModelIndex>
#include <algorithm>
#include <cmath>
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

// Two cells of one column as the engine orders them: row a of table ta, row b of table tb.
int compareCells(const RowTable& ta, int a, const RowTable& tb, int b, int c, bool nullAboveAll)
{
    using Tag = RowTable::Tag;
    const Tag tagA = ta.tag(a, c), tagB = tb.tag(b, c);
    if (tagA == Tag::Null || tagB == Tag::Null) {
        if (tagA == tagB)
            return 0;
        const int nullFirst = tagA == Tag::Null ? -1 : 1;
        return nullAboveAll ? -nullFirst : nullFirst;
    }
    if (tagA == tagB
        && (tagA == Tag::Int || tagA == Tag::Amount || tagA == Tag::LocalDateTime || tagA == Tag::UtcDateTime))
        return threeWay(ta.number(a, c), tb.number(b, c));
    if (isNumber(tagA) && isNumber(tagB))
        return threeWay(numberIn(ta, a, c), numberIn(tb, b, c));
    if (tagA == Tag::Text && tagB == Tag::Text)
        return text::compareLowered(ta.textView(a, c), tb.textView(b, c));
    return text::compareLowered(ta.text(a, c), tb.text(b, c));
}

int compareCells(const RowTable& t, int a, int b, int c, bool nullAboveAll)
{
    return compareCells(t, a, t, b, c, nullAboveAll);
}

// Two rows by the order's columns, as the program compares them.
int compareRows(const RowTable& ta, int a, const RowTable& tb, int b, const ListOrder& order)
{
    for (const ListOrder::Key& k : order.keys) {
        const int c = compareCells(ta, a, tb, b, k.column, order.nullAboveAll);
        if (c != 0)
            return k.descending ? -c : c;
    }
    return 0;
}

// Whether two rows hold the same cells in the order's columns, letter for letter.
bool sameSortCells(const RowTable& ta, int a, const RowTable& tb, int b, const ListOrder& order)
{
    using Tag = RowTable::Tag;
    for (const ListOrder::Key& k : order.keys) {
        const Tag tag = ta.tag(a, k.column);
        if (tag != tb.tag(b, k.column))
            return false;
        if (tag == Tag::Null)
            continue;
        if (tag == Tag::Text ? ta.textView(a, k.column) != tb.textView(b, k.column)
                             : ta.value(a, k.column) != tb.value(b, k.column))
            return false;
    }
    return true;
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

Status RowSetModel::setRowsInOrder(RowTable rows, const ListOrder& order, const ServerOrder& server)
{
    const bool keysHeld = std::all_of(order.keys.begin(), order.keys.end(), [&](const ListOrder::Key& k) {
        return k.column >= 0 && k.column < rows.columnCount();
    });
    std::vector<int> placed(size_t(rows.size()));
    for (size_t i = 0; i < placed.size(); ++i)
        placed[i] = int(i);
    if (keysHeld && !order.keys.isEmpty() && rows.size() > 1) {
        if (server.asksServer()) {
            QVector<int> keys;
            for (const ListOrder::Key& k : order.keys)
                keys << k.column;
            auto ranked = server.ranks(rows, {QVector<int>(placed.begin(), placed.end())}, keys);
            if (!ranked)
                return ranked.error();
            const QVector<int>& rank = ranked->first();
            std::stable_sort(placed.begin(), placed.end(), [&](int a, int b) { return rank[a] < rank[b]; });
        } else {
            std::stable_sort(placed.begin(), placed.end(),
                             [&](int a, int b) { return compareRows(rows, a, rows, b, order) < 0; });
        }
        rows.permute(placed);
    }
    setRows(std::move(rows));
    return okStatus();
}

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
    return *putRows(keyColumn, keys, fresh, order, ServerOrder());
}

Result<bool> RowSetModel::putRows(int keyColumn, const QVariantList& keys, const RowTable& fresh,
                                  const ListOrder& order, const ServerOrder& server)
{
    if (columnCount() == 0)
        return false;
    if (keyColumn < 0 || keyColumn >= columnCount() || keyColumn >= fresh.columnCount() || keys.isEmpty())
        return true;
    const NamedKeys named(keys);

    // What the statement read, by key, in the order it read them.
    QHash<QString, QVector<int>> incomingOf;
    QVector<int> incoming;
    for (int r = 0; r < fresh.size(); ++r)
        if (named.holds(fresh, r, keyColumn)) {
            incomingOf[keyOf(fresh, r, keyColumn)] << r;
            incoming << r;
        }
    // The listed rows of the keys: each takes the first row read of its key, and one with none
    // leaves the list.
    QVector<int> listedRows;
    QVector<int> takes;                       // the row read each listed row takes, -1 for none
    QVector<int> listedOf(fresh.size(), -1);  // the listed row each row read takes, -1 for none
    m_keysRead = 0;
    if (m_rows.keyColumn() != keyColumn) {
        // Made once, at the first notice of rows not keyed as they were read.
        m_rows.keyBy(keyColumn);
        m_keysRead = m_rows.size();
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        if (!named.mayHold(m_rows.keyDigest(r)))
            continue;
        ++m_keysRead;
        if (!named.holds(m_rows, r, keyColumn))
            continue;
        QVector<int>& now = incomingOf[keyOf(m_rows, r, keyColumn)];
        listedRows << r;
        takes << (now.isEmpty() ? -1 : now.takeFirst());
        if (takes.last() >= 0)
            listedOf[takes.last()] = r;
    }

    // The server places the rows while the grid shows the statement's order (the user's header
    // sort is the program's own). Asked before anything changes: a failure leaves the list as it
    // stood.
    std::optional<ServerPlan> plan;
    if (server.asksServer() && m_sort.column < 0 && !order.keys.isEmpty()
        && std::all_of(order.keys.begin(), order.keys.end(), [&](const ListOrder::Key& k) {
               return k.column >= 0 && k.column < columnCount() && k.column < fresh.columnCount();
           })) {
        auto asked = planByServer(fresh, incoming, listedOf, listedRows, order, server);
        if (!asked)
            return asked.error();
        plan = std::move(*asked);
    }

    // Rows held by persistent indexes from here: each row put in place below may move the others.
    QVector<QPersistentModelIndex> takenBy(fresh.size());
    QVector<QPersistentModelIndex> gone;
    for (qsizetype i = 0; i < listedRows.size(); ++i) {
        if (takes[i] >= 0)
            takenBy[takes[i]] = QPersistentModelIndex(index(listedRows[i], 0));
        else
            gone << QPersistentModelIndex(index(listedRows[i], 0));
    }
    QVector<QPersistentModelIndex> anchors;
    if (plan)
        for (const int r : std::as_const(plan->after))
            anchors << (r >= 0 ? QPersistentModelIndex(index(r, 0)) : QPersistentModelIndex());
    for (const QPersistentModelIndex& row : std::as_const(gone))
        if (row.isValid())
            removeRowAt(row.row());

    if (plan) {
        // The rows that stay take their new values where they stand.
        for (const int r : std::as_const(plan->staying))
            if (const int row = takenBy[r].row(); row >= 0) {
                m_rows.setRowFrom(row, fresh, r);
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            }
        // The others in the order they go: each after its row, or after the one put there before it.
        QPersistentModelIndex placedBefore;
        for (qsizetype k = 0; k < plan->moving.size(); ++k) {
            const int r = plan->moving[k];
            int after = anchors[k].isValid() ? anchors[k].row() : -1;
            if (k > 0 && plan->after[k] == plan->after[k - 1] && placedBefore.isValid())
                after = placedBefore.row();
            if (const int row = takenBy[r].isValid() ? takenBy[r].row() : -1; row >= 0) {
                m_rows.setRowFrom(row, fresh, r);
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
                moveRowTo(row, after < row ? after + 1 : after);
                placedBefore = takenBy[r];
            } else {
                insertRowFrom(fresh, r, after + 1);
                placedBefore = QPersistentModelIndex(index(after + 1, 0));
            }
        }
        return true;
    }

    // By the program's own comparison, in the order the statement read them.
    const auto before = orderedBefore(order);
    for (const int r : std::as_const(incoming)) {
        if (const int row = takenBy[r].isValid() ? takenBy[r].row() : -1; row >= 0) {
            m_rows.setRowFrom(row, fresh, r);
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            // A row still in order between its neighbours stays, among rows that order alike too.
            if (before && ((row > 0 && before(row, row - 1)) || (row < m_rows.size() - 1 && before(row + 1, row))))
                moveRowTo(row, placeAmong(row, before));
        } else {
            // A row new to the list; where it goes by the order's columns is found with it as the
            // table's last row.
            const int last = m_rows.size();
            int at = last;
            if (before) {
                m_rows.appendRowFrom(fresh, r);
                at = placeAmong(last, before);
                m_rows.removeRow(last);
            }
            insertRowFrom(fresh, r, at);
        }
    }
    return true;
}

void RowSetModel::insertRowFrom(const RowTable& fresh, int r, int at)
{
    const int last = m_rows.size();
    beginInsertRows({}, at, at);
    m_rows.appendRowFrom(fresh, r);
    m_rows.moveRow(last, at);
    endInsertRows();
}

Result<RowSetModel::ServerPlan> RowSetModel::planByServer(const RowTable& fresh, const QVector<int>& incoming,
                                                          const QVector<int>& listedOf,
                                                          const QVector<int>& listedRows, const ListOrder& order,
                                                          const ServerOrder& server) const
{
    QVector<int> keys;
    for (const ListOrder::Key& k : order.keys)
        keys << k.column;
    // The list stands in the server's order, so a listed row whose sort cells did not change (a
    // card saved, a payment, a count) stays where it stands. The rows that stay are those and
    // every row not named; the others go among them.
    ServerPlan plan;
    QVector<int> toPlace;
    std::vector<char> stays(size_t(m_rows.size()), 1);
    for (const int row : listedRows)
        stays[size_t(row)] = 0;
    for (const int r : incoming) {
        if (const int was = listedOf[r]; was >= 0 && sameSortCells(fresh, r, m_rows, was, order)) {
            plan.staying << r;
            stays[size_t(was)] = 1;
        } else {
            toPlace << r;
        }
    }
    if (toPlace.isEmpty())
        return plan;
    QVector<int> held;
    for (int row = 0; row < m_rows.size(); ++row)
        if (stays[size_t(row)])
            held << row;

    // The first guesses: where the program's own comparison puts each among the rows that stay.
    QVector<int> guesses;
    for (const int r : std::as_const(toPlace)) {
        qsizetype lo = 0, hi = held.size();
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (compareRows(fresh, r, m_rows, held[mid], order) < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        guesses << int(lo);
    }
    auto places = server.places(m_rows, held, fresh, toPlace, keys, guesses);
    if (!places)
        return places.error();

    // Rows that go between the same two rows that stay are ranked among themselves by the server,
    // all such groups in one statement.
    std::vector<qsizetype> byPlace(size_t(toPlace.size()));
    for (size_t i = 0; i < byPlace.size(); ++i)
        byPlace[i] = qsizetype(i);
    std::stable_sort(byPlace.begin(), byPlace.end(), [&](qsizetype a, qsizetype b) { return (*places)[a] < (*places)[b]; });
    QVector<QVector<int>> groups;
    QVector<QVector<qsizetype>> members;
    for (size_t from = 0; from < byPlace.size();) {
        size_t to = from + 1;
        while (to < byPlace.size() && (*places)[byPlace[to]] == (*places)[byPlace[from]])
            ++to;
        if (to - from > 1) {
            groups.append(QVector<int>());
            members.append(QVector<qsizetype>());
            for (size_t i = from; i < to; ++i) {
                groups.last() << toPlace[byPlace[i]];
                members.last() << byPlace[i];
            }
        }
        from = to;
    }
    auto ranked = server.ranks(fresh, groups, keys);
    if (!ranked)
        return ranked.error();
    QVector<int> rank(toPlace.size(), 0);
    for (qsizetype g = 0; g < members.size(); ++g)
        for (qsizetype m = 0; m < members[g].size(); ++m)
            rank[members[g][m]] = (*ranked)[g][m];
    std::stable_sort(byPlace.begin(), byPlace.end(), [&](qsizetype a, qsizetype b) {
        return (*places)[a] != (*places)[b] ? (*places)[a] < (*places)[b] : rank[a] < rank[b];
    });
    for (const qsizetype i : byPlace) {
        plan.moving << toPlace[i];
        const int p = (*places)[i];
        plan.after << (p > 0 ? held[p - 1] : -1);
    }
    return plan;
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
