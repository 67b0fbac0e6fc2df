#pragma once

#include "core/TextHelpers.h"

#include <QString>
#include <QTypeInfo>
#include <QStringView>
#include <QVector>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <vector>

// One cached contact, its columns as the contacts list keeps them (trimmed, raw values).
struct ContactRow {
    QString status{}, accountName{}, accountNo{}, street{}, street1{}, town{}, county{}, country{}, postCode{},
        phoneNo{}, contactName{}, fax{}, taxCode{}, mobile{}, email{};
};
// Texts only, each movable by its bytes: a list of 200,000 grows by moving its memory, not by
// moving three million texts one by one.
Q_DECLARE_TYPEINFO(ContactRow, Q_RELOCATABLE_TYPE);

// The contacts a workstation keeps, in the order they were read (those taken on since at the
// end), with an index by account number (text::trimKey) that is always in step with them.
//
// Another workstation's notice may take a contact out of a list of hundreds of thousands: that
// costs what changing one costs, whatever the length of the list. A contact taken out leaves a
// gap where it stood, which readers never see (they go through the contacts in order, count them
// and index them without it), so that no other contact moves and the index needs no renumbering;
// the gaps are closed all at once when they have grown to a quarter of the list.
//
// Within the list each contact has a place: its position among the contacts and the gaps. A
// place stays the contact's until the gaps are closed (takeOut says when).
class KeptContacts {
public:
    KeptContacts() = default;
    // A list read whole, or one a test sets.
    KeptContacts(QVector<ContactRow> rows);  // NOLINT: a list of contacts is kept as it is given
    KeptContacts(std::initializer_list<ContactRow> rows);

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
    const ContactRow& at(int place) const { return m_rows[place]; }
    // Takes a contact on at the end; its place.
    int append(ContactRow row);
    // The contact at `place` changed by `change(ContactRow&)`; the index follows a new number.
    template <class Change>
    void change(int place, const Change& change)
    {
        const QString before = m_rows[place].accountNo;
        change(m_rows[place]);
        if (text::trimKeyView(m_rows[place].accountNo) != text::trimKeyView(before)) {
            unindex(place, before);
            index(place);
        }
    }
    // The contacts at these places taken out. The places of the others stay theirs, unless the
    // gaps had grown to a quarter of the list: then they are closed, and every place changes.
    void takeOut(const QVector<int>& places);

    // Bytes the index holds (for the benchmarks' report of what the kept contacts cost).
    qint64 indexBytes() const;

private:
    static size_t hashOf(QStringView key);
    QStringView keyAt(int place) const { return text::trimKeyView(m_rows[place].accountNo); }
    void index(int place);
    void unindex(int place, const QString& accountNo);
    void indexAll();
    void closeGaps();

    QVector<ContactRow> m_rows;  // the contacts and the gaps they left
    std::vector<bool> m_gone;    // by place: a gap (sized with m_rows once there is one)
    qsizetype m_gaps = 0;
    // The index: the places of the contacts, each in the slot its number's hash names or in the
    // next free one after it (-1 free), at most half the slots used. Each number is read from its
    // contact, so the index holds four bytes a slot and nothing else.
    std::vector<qint32> m_slots;
    qsizetype m_indexed = 0;
};
