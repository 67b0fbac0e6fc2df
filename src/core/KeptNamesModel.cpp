/*
 * Puts the contacts of one kind before Qt views as rows, with no copy of them: row questions go to
 * the cache's kept list under the order that fits what is shown, so a row number means the same
 * place in both. The cache's two signals keep the views in step, changing() opening a row
 * operation before the list alters and changed() closing it afterwards. Both must decide alike for
 * a given change, or Qt's begin and end calls no longer pair.
 */
#include "core/KeptNamesModel.h"

#include "core/LookupCache.h"

using NameChange = KeptContacts::NameChange;

KeptNamesModel::KeptNamesModel(LookupCache& cache, KeptContacts::Kind kind, Shown shown, QObject* parent)
    : QAbstractListModel(parent), m_cache(&cache), m_kind(kind), m_shown(shown)
{
    // Told before and after each change, directly: a view asks for rows only as the list stands
    // between two changes.
    connect(&cache, &LookupCache::namesChanging, this, &KeptNamesModel::changing, Qt::DirectConnection);
    connect(&cache, &LookupCache::namesChanged, this, &KeptNamesModel::changed, Qt::DirectConnection);
}

KeptNamesModel* KeptNamesModel::of(LookupCache& cache, KeptContacts::Kind kind, Shown shown)
{
    // The object name is the key the sharing rests on: kind 1 with shown 0 is looked for as
    // "keptNames-1-0" among the cache's direct children. The model made here is the cache's child
    // too, and is deleted with it.
    const QString name = QStringLiteral("keptNames-%1-%2").arg(int(kind)).arg(int(shown));
    if (auto* shared = cache.findChild<KeptNamesModel*>(name, Qt::FindDirectChildrenOnly))
        return shared;
    auto* made = new KeptNamesModel(cache, kind, shown, &cache);
    made->setObjectName(name);
    return made;
}

const KeptContacts& KeptNamesModel::list() const { return m_cache->contactList; }

int KeptNamesModel::rowCount(const QModelIndex& parent) const
{
    // m_cache turns null when the cache is destroyed, and list() would then go through a null
    // pointer, so this guard comes first. The list is flat: a valid parent has no rows.
    return parent.isValid() || !m_cache ? 0 : list().count(order(), m_kind);
}

QVariant KeptNamesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ContactRow& c = list().listed(order(), m_kind, index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return m_shown == Shown::Names ? KeptContacts::shownName(c) : c.accountNo;
    case NumberRole: return c.accountNo;
    case IdentityRole: return c.id != 0 ? QVariant(c.id) : QVariant();
    default: return {};
    }
}

int KeptNamesModel::rowOfNumber(const QString& accountNo) const
{
    return m_cache ? list().rowOfNumber(order(), m_kind, accountNo) : -1;
}

int KeptNamesModel::rowOfIdentity(const QVariant& identity) const
{
    bool isId = false;
    const qint64 id = identity.toLongLong(&isId);
    // An identity that does not convert to a number, such as the empty QVariant data() gives for
    // id 0, finds no row.
    return m_cache && isId ? list().rowOfId(order(), m_kind, id) : -1;
}

int KeptNamesModel::rowStartingWith(const QString& prefix) const
{
    return m_cache && m_shown == Shown::Names ? list().nameRowStartingWith(m_kind, prefix) : -1;
}

std::optional<std::vector<std::pair<int, int>>> KeptNamesModel::rowsStartingWith(const QString& prefix) const
{
    if (m_shown != Shown::Numbers)
        return std::nullopt;
    if (!m_cache)
        return std::vector<std::pair<int, int>>{};
    return list().numberRowsStartingWith(m_kind, prefix);
}

std::optional<int> KeptNamesModel::rowReading(const QString& text, Qt::CaseSensitivity cs) const
{
    return m_cache ? list().rowReading(order(), m_kind, text, cs) : -1;
}

QModelIndexList KeptNamesModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                      Qt::MatchFlags flags) const
{
    if (auto found = matchReading(*this, *this, start, role, value, hits, flags))
        return *found;
    return QAbstractListModel::match(start, role, value, hits, flags);
}

void KeptNamesModel::changing(const NameChange& change)
{
    // A reset concerns the models of each kind and order, so it is dealt with before kind and
    // order are compared.
    if (change.type == NameChange::Type::Reset) {
        beginResetModel();
        return;
    }
    if (change.kind != m_kind || change.order != order())
        return;
    switch (change.type) {
    case NameChange::Type::Insert: beginInsertRows({}, change.row, change.row); break;
    case NameChange::Type::Remove: beginRemoveRows({}, change.row, change.row); break;
    // Qt counts the destination among the rows as they stand before the move: taking row 2 to just
    // after row 5 needs change.to to be 6.
    case NameChange::Type::Move: beginMoveRows({}, change.row, change.row, {}, change.to); break;
    case NameChange::Type::Data:
    case NameChange::Type::Reset: break;
    }
}

void KeptNamesModel::changed(const NameChange& change)
{
    if (change.type == NameChange::Type::Reset) {
        endResetModel();
        return;
    }
    if (change.kind != m_kind || change.order != order())
        return;
    switch (change.type) {
    case NameChange::Type::Insert: endInsertRows(); break;
    case NameChange::Type::Remove: endRemoveRows(); break;
    case NameChange::Type::Move: endMoveRows(); break;
    case NameChange::Type::Data: {
        const QModelIndex at = index(change.row);
        emit dataChanged(at, at);
        break;
    }
    case NameChange::Type::Reset: break;
    }
}
