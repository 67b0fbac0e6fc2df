/*
 * Presents one source model as two list models, a row going to one or the other by whether its
 * number is chosen. Neither side copies rows: a Side keeps the chosen source rows, ascending, and
 * a count of the source rows, and works out the source row from its own when data is asked for.
 * Source signals reach both sides and both renumber, though only a side that shows the row tells
 * its views. Choosing or putting back a number changes the shared set first, so isChosen already
 * gives the new answer while the sides tell their views.
 */
#include "ui/SplitKeptNumbers.h"

#include "core/TextHelpers.h"

#include <algorithm>
#include <utility>

namespace ui {

SplitKeptNumbers::SplitKeptNumbers(LookupCache& cache, KeptContacts::Kind kind, QObject* parent)
    : QObject(parent), m_numbers(KeptNamesModel::of(cache, kind, KeptNamesModel::Shown::Numbers)),
      m_rest(new Side(*this, false)), m_chosen(new Side(*this, true))
{
    // The kept numbers tell one row at a time; each list follows it, the one that shows the row
    // telling its views.
    auto both = [this](auto does) {
        for (Side* side : {m_rest, m_chosen})
            does(*side);
    };
    connect(m_numbers, &QAbstractItemModel::rowsInserted, this,
            [both](const QModelIndex&, int first, int) { both([&](Side& s) { s.inserted(first); }); });
    connect(m_numbers, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [both](const QModelIndex&, int first, int) { both([&](Side& s) { s.aboutToRemove(first); }); });
    connect(m_numbers, &QAbstractItemModel::rowsRemoved, this,
            [both](const QModelIndex&, int first, int) { both([&](Side& s) { s.removed(first); }); });
    connect(m_numbers, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [both](const QModelIndex&, int first, int, const QModelIndex&, int) {
                both([&](Side& s) { s.aboutToMove(first); });
            });
    connect(m_numbers, &QAbstractItemModel::rowsMoved, this,
            [both](const QModelIndex&, int first, int, const QModelIndex&, int to) {
                // Qt counts the destination of a move with the row still in its old place, so a
                // row going down ends one less: row 2 moved to 5 stands at 4.
                const int now = to > first ? to - 1 : to;
                both([&](Side& s) { s.moved(now); });
            });
    connect(m_numbers, &QAbstractItemModel::dataChanged, this,
            [both](const QModelIndex& at, const QModelIndex&) { both([&](Side& s) { s.changed(at.row()); }); });
    connect(m_numbers, &QAbstractItemModel::modelAboutToBeReset, this, [both] { both([](Side& s) { s.aboutToReset(); }); });
    connect(m_numbers, &QAbstractItemModel::modelReset, this, [both] { both([](Side& s) { s.reset(); }); });
}

QAbstractItemModel* SplitKeptNumbers::rest() const { return m_rest; }

QAbstractItemModel* SplitKeptNumbers::chosen() const { return m_chosen; }

void SplitKeptNumbers::choose(const QString& accountNo)
{
    // A number already chosen stops here, or its rows would go into m_chosenRows twice. The number
    // is kept even when no contact has it yet, so one put in later goes straight to the chosen
    // list.
    if (!m_chosenNumbers.insert(accountNo).second)
        return;
    chosenChanges(accountNo, true);
}

void SplitKeptNumbers::putBack(const QString& accountNo)
{
    // A number that was not chosen has no rows in m_chosenRows; going on would erase the rows of
    // other numbers there.
    if (m_chosenNumbers.erase(accountNo) == 0)
        return;
    chosenChanges(accountNo, false);
}

void SplitKeptNumbers::chosenChanges(const QString& accountNo, bool choose)
{
    const auto [first, last] = m_numbers->list().numberRows(m_numbers->kind(), accountNo);
    // An empty range would be announced as ending before it starts, which Qt's begin calls do not
    // accept.
    if (first == last)
        return;
    for (Side* side : {m_rest, m_chosen})
        side->chosenChanged(first, last, choose);
}

bool SplitKeptNumbers::isChosen(int sourceRow) const
{
    return m_chosenNumbers.count(m_numbers->index(sourceRow).data(KeptNamesModel::NumberRole).toString()) > 0;
}

// ---- one of the lists

SplitKeptNumbers::Side::Side(SplitKeptNumbers& split, bool showsChosen)
    : QAbstractListModel(&split), m_split(split), m_showsChosen(showsChosen)
{
    // Reads the split's m_numbers and m_chosenNumbers, which are declared before the two sides and
    // so are ready when these are made.
    refill();
}

int SplitKeptNumbers::Side::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const int chosen = int(m_chosenRows.size());
    return m_showsChosen ? chosen : m_sourceRows - chosen;
}

QVariant SplitKeptNumbers::Side::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    return m_split.m_numbers->index(sourceRowOf(index.row())).data(role);
}

int SplitKeptNumbers::Side::rowOfKey(const QString& key) const
{
    const int sourceRow = m_split.m_numbers->rowOfNumber(key);
    if (sourceRow < 0 || !shows(m_split.isChosen(sourceRow)))
        return -1;
    // Asked while the kept numbers move a row, the row found is taken only where it shows the key.
    const int row = rowOf(sourceRow);
    return row < rowCount() && text::sameKey(index(row).data(KeyRole).toString(), key) ? row : -1;
}

int SplitKeptNumbers::Side::rowOfIdentity(const QVariant& identity) const
{
    const int sourceRow = m_split.m_numbers->rowOfIdentity(identity);
    if (sourceRow < 0 || !shows(m_split.isChosen(sourceRow)))
        return -1;
    const int row = rowOf(sourceRow);
    return row < rowCount() && index(row).data(IdentityRole) == identity ? row : -1;
}

int SplitKeptNumbers::Side::rowOf(int sourceRow) const
{
    // With rows 1 and 3 chosen, kept row 4 is row 4 - 2 = 2 of the rest, and kept row 3 is row 1
    // of the chosen. For a row this list does not show, the result is where it would go in.
    const int chosenBefore = int(std::lower_bound(m_chosenRows.begin(), m_chosenRows.end(), sourceRow) - m_chosenRows.begin());
    return m_showsChosen ? chosenBefore : sourceRow - chosenBefore;
}

int SplitKeptNumbers::Side::sourceRowOf(int row) const
{
    // The way back from rowOf: with rows 1 and 3 chosen, row 2 of the rest passes 1 and becomes 3,
    // passes 3 and becomes 4, which is the kept row. The walk relies on m_chosenRows ascending.
    int at = row;
    if (m_showsChosen) {
        at = m_chosenRows[size_t(row)];
    } else {
        // Past each chosen row at or before it: a walk over the few rows chosen.
        for (int chosen : m_chosenRows) {
            if (chosen > at)
                break;
            ++at;
        }
    }
    // This list counts without the row it does not know, while the kept list holds it, so from
    // that place on the kept row is one further down.
    return m_extraAt >= 0 && at >= m_extraAt ? at + 1 : at;
}

void SplitKeptNumbers::Side::putIn(int sourceRow)
{
    // Set before beginInsertRows, whose signal may make a view read data: the kept list already
    // holds the row, this list does not yet.
    m_extraAt = sourceRow;
    const bool chosen = m_split.isChosen(sourceRow);
    const int row = rowOf(sourceRow);
    if (shows(chosen))
        beginInsertRows({}, row, row);
    // The rows from here on move one down before the new one goes in, or it would be moved too:
    // {1, 3} with a chosen row put in at 2 becomes {1, 4}, then {1, 2, 4}.
    auto from = std::lower_bound(m_chosenRows.begin(), m_chosenRows.end(), sourceRow);
    for (auto it = from; it != m_chosenRows.end(); ++it)
        ++*it;
    if (chosen)
        m_chosenRows.insert(from, sourceRow);
    ++m_sourceRows;
    m_extraAt = -1;
    if (shows(chosen))
        endInsertRows();
}

void SplitKeptNumbers::Side::takeOut(int sourceRow)
{
    // Whether the row was chosen comes from m_chosenRows, not from isChosen: when its number has
    // changed, the kept list already gives the new number while this list still shows the row
    // under the old one.
    const auto at = std::lower_bound(m_chosenRows.begin(), m_chosenRows.end(), sourceRow);
    const bool chosen = at != m_chosenRows.end() && *at == sourceRow;
    const int row = rowOf(sourceRow);
    if (shows(chosen))
        beginRemoveRows({}, row, row);
    auto after = chosen ? m_chosenRows.erase(at) : at;
    for (auto it = after; it != m_chosenRows.end(); ++it)
        --*it;
    --m_sourceRows;
    // The kept list still holds it there, until it is put in again.
    m_extraAt = sourceRow;
    if (shows(chosen))
        endRemoveRows();
}

void SplitKeptNumbers::Side::inserted(int row) { putIn(row); }

void SplitKeptNumbers::Side::aboutToRemove(int row)
{
    const bool chosen = std::binary_search(m_chosenRows.begin(), m_chosenRows.end(), row);
    // Carried over to removed(), where the row is gone from the kept list: endRemoveRows may be
    // called only where a removal was begun here. The numbering waits until then, as the kept list
    // still holds the row.
    m_removing = shows(chosen);
    if (m_removing) {
        const int at = rowOf(row);
        beginRemoveRows({}, at, at);
    }
}

void SplitKeptNumbers::Side::removed(int row)
{
    auto at = std::lower_bound(m_chosenRows.begin(), m_chosenRows.end(), row);
    if (at != m_chosenRows.end() && *at == row)
        at = m_chosenRows.erase(at);
    for (; at != m_chosenRows.end(); ++at)
        --*at;
    --m_sourceRows;
    if (std::exchange(m_removing, false))
        endRemoveRows();
}

void SplitKeptNumbers::Side::aboutToMove(int row) { takeOut(row); }

void SplitKeptNumbers::Side::moved(int row) { putIn(row); }

void SplitKeptNumbers::Side::changed(int row)
{
    // The rows held tell where the row was, its number now tells where it belongs. Both sides
    // compare the same, so one loses the row and the other gains it.
    const bool was = std::binary_search(m_chosenRows.begin(), m_chosenRows.end(), row);
    const bool now = m_split.isChosen(row);
    if (was != now) {
        // Renumbered into the other list where it stands.
        takeOut(row);
        putIn(row);
    } else if (shows(now)) {
        const QModelIndex at = index(rowOf(row));
        emit dataChanged(at, at);
    }
}

void SplitKeptNumbers::Side::aboutToReset() { beginResetModel(); }

void SplitKeptNumbers::Side::reset()
{
    refill();
    endResetModel();
}

void SplitKeptNumbers::Side::refill()
{
    // Row numbers do not outlast a reset, but the chosen numbers do, and their rows are looked up
    // anew.
    m_chosenRows.clear();
    const KeptNamesModel& numbers = *m_split.m_numbers;
    for (const QString& accountNo : m_split.m_chosenNumbers) {
        const auto [first, last] = numbers.list().numberRows(numbers.kind(), accountNo);
        for (int r = first; r < last; ++r)
            m_chosenRows.push_back(r);
    }
    // The set goes by the text of the numbers, which need not be the order of their rows, and the
    // binary searches need ascending rows.
    std::sort(m_chosenRows.begin(), m_chosenRows.end());
    m_sourceRows = numbers.rowCount();
    m_extraAt = -1;
}

void SplitKeptNumbers::Side::chosenChanged(int first, int last, bool chosen)
{
    // Worked out before m_chosenRows changes. With row 1 chosen, choosing kept rows 4 to 6 puts
    // rows 1 to 3 into the chosen list and takes rows 3 to 5 out of the rest.
    const int row = rowOf(first);
    const int count = last - first;
    // Rows this list gains are announced as they come, rows it loses as they go.
    const bool gains = shows(chosen);
    if (gains)
        beginInsertRows({}, row, row + count - 1);
    else
        beginRemoveRows({}, row, row + count - 1);
    auto at = std::lower_bound(m_chosenRows.begin(), m_chosenRows.end(), first);
    if (chosen) {
        std::vector<int> rows(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r)
            rows[size_t(r)] = first + r;
        m_chosenRows.insert(at, rows.begin(), rows.end());
    } else {
        // The number's rows follow each other and were all chosen, so they lie side by side from
        // here.
        m_chosenRows.erase(at, at + count);
    }
    if (gains)
        endInsertRows();
    else
        endRemoveRows();
}

}  // namespace ui
