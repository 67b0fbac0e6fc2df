#pragma once

#include "core/KeptContacts.h"
#include "core/KeyedRows.h"

#include <QAbstractListModel>
#include <QPointer>

class LookupCache;

// The kept names of one kind of contact, in the order the kept contacts hold them (KeptContacts),
// as a list model: what every box and drop-down of contacts shows, over the one list, without a
// copy. An entry shows the contact's name, or, in a list of numbers, its account number, and
// carries the account number (NumberRole) and the contact's id (IdentityRole); a list of numbers
// stands in the numbers' own order. It follows the kept contacts in place: a contact a notice
// names is put in, taken out or moved where it stands, and a list read whole resets it. Nothing in
// it grows with the list but the list itself, so a box of 200,000 names is offered as fast as a
// box of ten.
class KeptNamesModel : public QAbstractListModel, public KeyedRows {
    Q_OBJECT
public:
    enum class Shown { Names, Numbers };
    static constexpr int NumberRole = KeyRole;

    KeptNamesModel(LookupCache& cache, KeptContacts::Kind kind, Shown shown, QObject* parent = nullptr);
    // The one model of the kind's names (or numbers) that every box of the workstation shares.
    static KeptNamesModel* of(LookupCache& cache, KeptContacts::Kind kind, Shown shown = Shown::Names);

    KeptContacts::Kind kind() const { return m_kind; }
    KeptContacts::Order order() const
    {
        return m_shown == Shown::Names ? KeptContacts::Order::Names : KeptContacts::Order::Numbers;
    }
    int rowCount(const QModelIndex& parent = {}) const override;
    // Asked of every row at each layout of a view over the names: the bounds checked directly.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || column != 0 || row < 0 || row >= KeptNamesModel::rowCount() ? QModelIndex()
                                                                                                : createIndex(row, 0);
    }
    QVariant data(const QModelIndex& index, int role) const override;
    // The row of the first contact of this account number (text::trimKey); -1 when none is listed.
    int rowOfNumber(const QString& accountNo) const;
    int rowOfKey(const QString& key) const override { return rowOfNumber(key); }
    // The row of the contact of this id (KeptContacts::rowOfId); an entry carries its contact's id
    // under IdentityRole, none for a contact not read from the table.
    int rowOfIdentity(const QVariant& identity) const override;
    // The first name that begins with `prefix` (letter case aside), as the box completes what is
    // typed (KeptContacts::nameRowStartingWith); -1 when none does, and always in a list of numbers.
    int rowStartingWith(const QString& prefix) const override;
    // In a list of numbers, the rows of the numbers that begin with `prefix` (letter case aside;
    // KeptContacts::numberRowsStartingWith); nullopt in a list of names.
    std::optional<std::vector<std::pair<int, int>>> rowsStartingWith(const QString& prefix) const override;
    // The first entry that reads `text` (KeptContacts::rowReading), as a box's look-up asks it.
    std::optional<int> rowReading(const QString& text, Qt::CaseSensitivity cs) const override;
    // A box's look-up of the text typed (QComboBox::findText) answered by rowReading; any other
    // question by going through the rows.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;
    // The kept contacts it shows (only while its cache is there).
    const KeptContacts& list() const;

private:
    void changing(const KeptContacts::NameChange& change);
    void changed(const KeptContacts::NameChange& change);

    QPointer<LookupCache> m_cache;
    KeptContacts::Kind m_kind;
    Shown m_shown;
};
