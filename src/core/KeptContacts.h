#pragma once

#include "core/NamesByLetters.h"
#include "core/TextHelpers.h"

#include <QCollator>
#include <QHash>
#include <QString>
#include <QTypeInfo>
#include <QStringView>
#include <QVector>
#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

// One cached contact, its columns as the contacts list keeps them (trimmed, raw values), and its
// row's own id in the contacts table: what tells two contacts apart whose account numbers read
// the same (or are empty). 0 for a contact not read from the table.
struct ContactRow {
    QString status{}, accountName{}, accountNo{}, street{}, street1{}, town{}, county{}, country{}, postCode{},
        phoneNo{}, contactName{}, fax{}, taxCode{}, mobile{}, email{};
    qint64 id = 0;
};
// Texts and a number, each movable by its bytes: a list of 200,000 grows by moving its memory,
// not by moving three million texts one by one.
Q_DECLARE_TYPEINFO(ContactRow, Q_RELOCATABLE_TYPE);

// The contacts a workstation keeps, in the order they were read (those taken on since at the
// end), with an index by account number (text::trimKey) and one by id that are always in step
// with them.
//
// Another workstation's notice may take a contact out of a list of hundreds of thousands: that
// costs what changing one costs, whatever the length of the list. A contact taken out leaves a
// gap where it stood, which readers never see (they go through the contacts in order, count them
// and index them without it), so that no other contact moves and the index needs no renumbering;
// the gaps are closed all at once when they have grown to a quarter of the list.
//
// Within the list each contact has a place: its position among the contacts and the gaps. A
// place stays the contact's until the gaps are closed (takeOut says when).
//
// Beside them it keeps each kind of contact in two orders: by name, as the boxes of names offer
// them (by the user's language, QCollator; two contacts of one name by their account numbers, as
// a fresh read lists them; shownName),
// and by account number, as the lists of numbers offer them (letter for letter, as a sorted list
// of texts orders them; a contact without a number is not among them). Both are sorted where the
// list is made (aside, for a list read whole) and kept sorted by every change, each change told to
// the watcher, so that a box over them follows it in place.
class KeptContacts {
public:
    enum class Kind { Customer, Supplier, Prospect };
    static constexpr int kKinds = 3;
    enum class Order { Names, Numbers };
    static constexpr int kOrders = 2;
    // The kind of a contact's status (letter case aside); nullopt for another status.
    static std::optional<Kind> kindOf(QStringView status);

    // What changed among the contacts of a kind in one order: one put in at `row`, taken out of
    // it, moved from it to `to` (counted before the move, as Qt's models count it), or changed in
    // other columns where it stands; or every contact of every order, when the list was put in
    // whole.
    struct NameChange {
        enum class Type { Insert, Remove, Move, Data, Reset } type;
        Kind kind = Kind::Customer;
        int row = 0;
        int to = 0;
        Order order = Order::Names;
    };
    // Told before and after each change of the names: the list is as it was before, and as it is
    // after. Watching belongs to the list's holder, not its contents: a list copied or moved does
    // not take the watcher along, and one put in place of a watched list keeps that list's.
    class Watcher {
    public:
        virtual void beforeNamesChange(const NameChange& change) = 0;
        virtual void afterNamesChange(const NameChange& change) = 0;

    protected:
        ~Watcher() = default;
    };

    KeptContacts() = default;
    // A list read whole, or one a test sets.
    KeptContacts(QVector<ContactRow> rows);  // NOLINT: a list of contacts is kept as it is given
    KeptContacts(std::initializer_list<ContactRow> rows);
    KeptContacts(const KeptContacts& other);
    KeptContacts(KeptContacts&& other) noexcept;
    KeptContacts& operator=(const KeptContacts& other);
    KeptContacts& operator=(KeptContacts&& other) noexcept;
    ~KeptContacts() = default;
    void setWatcher(Watcher* watcher) { m_watcher = watcher; }
    // The contents of the two lists exchanged, each list's watcher told before and after: a box
    // over the list sees it whole up to the change (a list moved out first would be empty under
    // it, and its choice lost with it).
    void swap(KeptContacts& other);

    // ---- reading: the contacts in order, as a list of them
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ContactRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const ContactRow*;
        using reference = const ContactRow&;

        const_iterator() = default;
        reference operator*() const { return m_list->m_rows[m_at]; }
        pointer operator->() const { return &m_list->m_rows[m_at]; }
        const_iterator& operator++()
        {
            ++m_at;
            skipGaps();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& o) const { return m_at == o.m_at; }
        bool operator!=(const const_iterator& o) const { return m_at != o.m_at; }

    private:
        friend class KeptContacts;
        const_iterator(const KeptContacts* list, qsizetype at) : m_list(list), m_at(at) { skipGaps(); }
        void skipGaps()
        {
            if (m_list->m_gaps == 0)
                return;
            while (m_at < m_list->m_rows.size() && m_list->m_gone[size_t(m_at)])
                ++m_at;
        }
        const KeptContacts* m_list = nullptr;
        qsizetype m_at = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_rows.size()}; }
    qsizetype size() const { return m_rows.size() - m_gaps; }
    bool isEmpty() const { return size() == 0; }
    // The i-th contact (counted from 0); found by walking the list when contacts were taken out
    // since the gaps were last closed.
    const ContactRow& operator[](qsizetype i) const;
    QVector<ContactRow> toVector() const;

    // ---- places
    // The places of the contacts of this account number (text::trimKey), in list order.
    QVector<int> placesOf(const QString& accountNo) const;
    // The place of the contact of this id; -1 when none is kept (or the id is 0).
    int placeOfId(qint64 id) const;
    const ContactRow& at(int place) const { return m_rows[place]; }
    // How many contacts can be taken on before every contact kept is moved to more room.
    qsizetype roomLeft() const { return m_rows.capacity() - m_rows.size(); }
    // Takes a contact on at the end; its place.
    int append(ContactRow row);
    // The contact at `place` changed by `change(ContactRow&)`; the index and the names follow.
    template <class Change>
    void change(int place, const Change& change)
    {
        const ContactRow before = m_rows[place];
        const std::array<std::optional<int>, kOrders> rows{rowOf(Order::Names, place), rowOf(Order::Numbers, place)};
        change(m_rows[place]);
        if (text::trimKeyView(m_rows[place].accountNo) != text::trimKeyView(before.accountNo)) {
            unindex(place, before.accountNo);
            index(place);
        }
        if (m_rows[place].id != before.id)
            reindexId(place, before.id);
        for (Order order : {Order::Names, Order::Numbers})
            renamed(order, place, before, rows[size_t(order)]);
    }
    // The contacts at these places taken out. The places of the others stay theirs, unless the
    // gaps had grown to a quarter of the list: then they are closed, and every place changes.
    void takeOut(const QVector<int>& places);

    // Bytes the index holds (for the benchmarks' report of what the kept contacts cost).
    qint64 indexBytes() const;

    // ---- the names of a kind, in the boxes' order
    // What a box shows of a contact: its name, or its account number when it has none.
    static const QString& shownName(const ContactRow& c)
    {
        return c.accountName.isEmpty() ? c.accountNo : c.accountName;
    }
    int nameCount(Kind kind) const { return count(Order::Names, kind); }
    const ContactRow& named(Kind kind, int row) const { return listed(Order::Names, kind, row); }
    // Where the first contact of this account number (text::trimKey) stands among the names of its
    // kind; -1 when none of the kind has it.
    int nameRowOfNumber(Kind kind, const QString& accountNo) const { return rowOfNumber(Order::Names, kind, accountNo); }
    // The first of the kind's names, in the boxes' order, that begins with `prefix` (letter case
    // aside, as QString::startsWith compares), as a box completes what the user types; -1 when
    // none does. Found by one descent through the names in the order of their letters
    // (NamesByLetters) and one look-up of its row, whatever the prefix and the language.
    int nameRowStartingWith(Kind kind, const QString& prefix) const;

    // ---- a kind in either order
    int count(Order order, Kind kind) const { return int(m_orders[size_t(order)][size_t(kind)].size()); }
    const ContactRow& listed(Order order, Kind kind, int row) const
    {
        return m_rows[m_orders[size_t(order)][size_t(kind)][size_t(row)]];
    }
    // Where the first contact of this account number (text::trimKey) stands in the order; -1 when
    // none of the kind has it.
    int rowOfNumber(Order order, Kind kind, const QString& accountNo) const;
    // Where the contact of this id stands in the order; -1 when it is not listed there as of the
    // kind. One look-up in the index and one search of the order, whatever the list's length.
    int rowOfId(Order order, Kind kind, qint64 id) const;
    // The rows [first, second) of the kind's numbers that hold exactly this number, letter for
    // letter; an empty range where it would stand when none does.
    std::pair<int, int> numberRows(Kind kind, const QString& accountNo) const;
    // The rows of the kind's numbers that begin with `prefix`, letter case aside (as
    // QString::startsWith compares), as stretches [first, second) in the numbers' order, each
    // after the one before. Found where each way of writing the prefix in capitals and small
    // letters would stand, for the ways some number begins with, not by going through them.
    std::vector<std::pair<int, int>> numberRowsStartingWith(Kind kind, const QString& prefix) const;
    // The first row of the order whose entry (the name a box shows, or the account number as
    // kept) reads `text`, letter for letter or with letter case aside, as QString::compare compares
    // them: the entry a box's own look-up takes for the text typed as the box is left. -1 when none
    // does. Found where the text stands in the order (the names with letter case aside in the order
    // of their letters, NamesByLetters), not by going through the rows.
    int rowReading(Order order, Kind kind, const QString& text, Qt::CaseSensitivity cs) const;

private:
    static size_t hashOf(QStringView key);
    QStringView keyAt(int place) const { return text::trimKeyView(m_rows[place].accountNo); }
    void index(int place);
    void unindex(int place, const QString& accountNo);
    void indexAll();
    void indexAllIds();
    void indexId(int place);
    void reindexId(int place, qint64 was);
    void closeGaps();
    // Sorts every kind's names and numbers afresh, `meanwhile` run on this thread as they are.
    void sortAll(const std::function<void()>& meanwhile = {});
    // The kind a contact is listed under in the order, if it is listed there.
    static std::optional<Kind> listedKind(Order order, const ContactRow& c);
    // Whether the contact at place `a` is offered before the one at place `b`.
    bool before(Order order, int a, int b) const;
    // The same, for two contacts of one name.
    bool sameNameBefore(int a, int b) const;
    // Where the contact at `place` stands in the order, if it is listed there.
    std::optional<int> rowOf(Order order, int place) const;
    int rowFor(Order order, Kind kind, int place) const;  // where it goes
    std::vector<qint32>& placesIn(Order order, Kind kind) { return m_orders[size_t(order)][size_t(kind)]; }
    void renamed(Order order, int place, const ContactRow& before, std::optional<int> row);
    void tell(bool after, NameChange change) const;
    // What the names in the order of their letters read of the contacts.
    NamesByLetters::Names lettersRead() const;

    QVector<ContactRow> m_rows;  // the contacts and the gaps they left
    std::vector<bool> m_gone;    // by place: a gap (sized with m_rows once there is one)
    qsizetype m_gaps = 0;
    // The index: the places of the contacts, each in the slot its number's hash names or in the
    // next free one after it (-1 free), at most half the slots used. Each number is read from its
    // contact, so the index holds four bytes a slot and nothing else.
    std::vector<qint32> m_slots;
    qsizetype m_indexed = 0;
    // The place of each contact by its id (those of id 0 left out).
    QHash<qint64, qint32> m_byId;
    // By order and kind: the places of its contacts, in that order.
    std::array<std::array<std::vector<qint32>, kKinds>, kOrders> m_orders;
    QCollator m_collator;
    // Each kind's names again, in the order of their letters, in step with the boxes' order.
    NamesByLetters m_letters;
    Watcher* m_watcher = nullptr;
};
