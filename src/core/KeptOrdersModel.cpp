/*
 * Shows the order numbers in the cache's kept list as the rows of a Qt list model, reading each
 * from that list when a view asks. Typed text and keys are turned into a number and found through
 * the list's own search by halves. Changes arrive as a pair of signals, and changing() and
 * changed() put the same leavesOut() question to both halves, so a row operation that was not
 * begun is not ended either.
 */
#include "core/KeptOrdersModel.h"

#include "core/LookupCache.h"

using Change = KeptOrders::Change;

KeptOrdersModel::KeptOrdersModel(LookupCache& cache, Entries entries, QObject* parent)
    : QAbstractListModel(parent), m_cache(&cache), m_entries(entries)
{
    // Told before and after each change, directly: a view asks for rows only as the list stands
    // between two changes.
    connect(&cache, &LookupCache::ordersChanging, this, &KeptOrdersModel::changing, Qt::DirectConnection);
    connect(&cache, &LookupCache::ordersChanged, this, &KeptOrdersModel::changed, Qt::DirectConnection);
}

KeptOrdersModel* KeptOrdersModel::of(LookupCache& cache, Entries entries)
{
    // The name tells the two models under one cache apart, so a second call with the same entries
    // gets the model the first one made.
    const QString name = QStringLiteral("keptOrders-%1").arg(int(entries));
    if (auto* shared = cache.findChild<KeptOrdersModel*>(name, Qt::FindDirectChildrenOnly))
        return shared;
    auto* made = new KeptOrdersModel(cache, entries, &cache);
    made->setObjectName(name);
    return made;
}

const KeptOrders& KeptOrdersModel::list() const { return m_cache->poNumList; }

int KeptOrdersModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_cache)
        return 0;
    const KeptOrders& orders = list();
    // The empty entry stands alone, in a list of no orders.
    if (m_entries == Entries::OrdersOnly && orders.size() == 1 && !orders.numberAt(0))
        return 0;
    return int(orders.size());
}

QVariant KeptOrdersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case NumberRole: {
        const auto poNo = list().numberAt(index.row());
        // The empty entry has no number and shows as an empty string, not as a missing value.
        return poNo ? QString::number(*poNo) : QString();
    }
    default: return {};
    }
}

int KeptOrdersModel::rowOfNumber(const QString& poNo) const
{
    bool numbered = false;
    const qint64 wanted = poNo.trimmed().toLongLong(&numbered);
    if (!numbered || !m_cache)
        return -1;
    const qsizetype at = list().placeOf(wanted);
    // placeOf() gives where the number would stand, even when it is not held: with 30 and 10
    // listed, 20 gives place 1, where 10 stands, so the number is compared as well. The bound
    // keeps a place past the end from being read.
    return at < rowCount() && list().numberAt(at) == wanted ? int(at) : -1;
}

std::optional<int> KeptOrdersModel::rowReading(const QString& text, Qt::CaseSensitivity) const
{
    // The empty entry reads as empty text but has no number to search by, so this question is left
    // to the model's walk through the rows.
    if (text.isEmpty())
        return std::nullopt;
    bool numbered = false;
    // "007" converts to 7, which its entry writes as "7", so the two do not read the same and the
    // answer is -1.
    const qint64 poNo = text.toLongLong(&numbered);
    // Only a number written as its entry writes it reads the same.
    if (!numbered || QString::number(poNo) != text)
        return -1;
    return rowOfNumber(text);
}

QModelIndexList KeptOrdersModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                       Qt::MatchFlags flags) const
{
    if (auto found = matchReading(*this, *this, start, role, value, hits, flags))
        return *found;
    return QAbstractListModel::match(start, role, value, hits, flags);
}

bool KeptOrdersModel::leavesOut(const Change& change) const
{
    // A view must not hear of a row that rowCount() does not count. A reset carries numbered as
    // true, its default, and so is never left out.
    return m_entries == Entries::OrdersOnly && !change.numbered;
}

void KeptOrdersModel::changing(const Change& change)
{
    if (leavesOut(change))
        return;
    switch (change.type) {
    case Change::Type::Insert: beginInsertRows({}, change.row, change.row); break;
    case Change::Type::Remove: beginRemoveRows({}, change.row, change.row); break;
    case Change::Type::Reset: beginResetModel(); break;
    case Change::Type::Data: break;
    }
}

void KeptOrdersModel::changed(const Change& change)
{
    if (leavesOut(change))
        return;
    switch (change.type) {
    case Change::Type::Insert: endInsertRows(); break;
    case Change::Type::Remove: endRemoveRows(); break;
    case Change::Type::Reset: endResetModel(); break;
    case Change::Type::Data: {
        const QModelIndex at = index(change.row);
        emit dataChanged(at, at);
        break;
    }
    }
}
