#include "core/KeptContacts.h"

#include <QHashFunctions>

#include <algorithm>

KeptContacts::KeptContacts(QVector<ContactRow> rows) : m_rows(std::move(rows)) { indexAll(); }

KeptContacts::KeptContacts(std::initializer_list<ContactRow> rows) : m_rows(rows) { indexAll(); }

const ContactRow& KeptContacts::operator[](qsizetype i) const
{
    if (m_gaps == 0)
        return m_rows[i];
    auto it = begin();
    std::advance(it, i);
    return *it;
}

QVector<ContactRow> KeptContacts::toVector() const
{
    if (m_gaps == 0)
        return m_rows;
    return QVector<ContactRow>(begin(), end());
}

size_t KeptContacts::hashOf(QStringView key) { return qHash(key, 0); }

QVector<int> KeptContacts::placesOf(const QString& accountNo) const
{
    QVector<int> places;
    if (m_slots.empty())
        return places;
    const QStringView key = text::trimKeyView(accountNo);
    const size_t mask = m_slots.size() - 1;
    for (size_t s = hashOf(key) & mask; m_slots[s] >= 0; s = (s + 1) & mask)
        if (keyAt(m_slots[s]) == key)
            places << m_slots[s];
    std::sort(places.begin(), places.end());
    return places;
}

int KeptContacts::append(ContactRow row)
{
    m_rows.append(std::move(row));
    if (m_gaps > 0)
        m_gone.push_back(false);
    const int place = int(m_rows.size()) - 1;
    index(place);
    return place;
}

void KeptContacts::takeOut(const QVector<int>& places)
{
    if (places.isEmpty())
        return;
    if (m_gaps == 0)
        m_gone.assign(size_t(m_rows.size()), false);
    for (int place : places) {
        if (m_gone[size_t(place)])
            continue;
        unindex(place, m_rows[place].accountNo);
        m_rows[place] = ContactRow{};  // its texts freed now, not when the gaps are closed
        m_gone[size_t(place)] = true;
        ++m_gaps;
    }
    if (m_gaps > 0 && m_gaps * 4 >= m_rows.size())
        closeGaps();
}

void KeptContacts::closeGaps()
{
    std::vector<qint32> placeNow(size_t(m_rows.size()), -1);
    QVector<ContactRow> kept;
    kept.reserve(size());
    for (qsizetype at = 0; at < m_rows.size(); ++at)
        if (!m_gone[size_t(at)]) {
            placeNow[size_t(at)] = qint32(kept.size());
            kept.append(std::move(m_rows[at]));
        }
    m_rows = std::move(kept);
    m_gone.clear();
    m_gaps = 0;
    // Each contact keeps its number, so it keeps its slot: only the places it names change.
    for (qint32& slot : m_slots)
        if (slot >= 0)
            slot = placeNow[size_t(slot)];
}

void KeptContacts::index(int place)
{
    if (size_t(m_indexed + 1) * 2 > m_slots.size()) {
        indexAll();  // grown past half its slots: made again, larger, with this contact among the rest
        return;
    }
    const size_t mask = m_slots.size() - 1;
    size_t s = hashOf(keyAt(place)) & mask;
    while (m_slots[s] >= 0)
        s = (s + 1) & mask;
    m_slots[s] = place;
    ++m_indexed;
}

void KeptContacts::unindex(int place, const QString& accountNo)
{
    if (m_slots.empty())
        return;
    const size_t mask = m_slots.size() - 1;
    size_t free = hashOf(text::trimKeyView(accountNo)) & mask;
    while (m_slots[free] != place) {
        if (m_slots[free] < 0)
            return;  // not indexed
        free = (free + 1) & mask;
    }
    --m_indexed;
    // The contacts after it in its run move back into the slot freed when their own slot lies at
    // or before it, so that a search from their own slot still meets them before a free one.
    for (size_t s = (free + 1) & mask; m_slots[s] >= 0; s = (s + 1) & mask) {
        const size_t home = hashOf(keyAt(m_slots[s])) & mask;
        const bool staysAfter = free < s ? (free < home && home <= s) : (free < home || home <= s);
        if (!staysAfter) {
            m_slots[free] = m_slots[s];
            free = s;
        }
    }
    m_slots[free] = -1;
}

void KeptContacts::indexAll()
{
    size_t count = 16;
    while (count < size_t(size() + 1) * 2)
        count *= 2;
    m_slots.assign(count, -1);
    m_indexed = 0;
    const size_t mask = count - 1;
    for (qsizetype at = 0; at < m_rows.size(); ++at) {
        if (m_gaps > 0 && m_gone[size_t(at)])
            continue;
        size_t s = hashOf(keyAt(int(at))) & mask;
        while (m_slots[s] >= 0)
            s = (s + 1) & mask;
        m_slots[s] = qint32(at);
        ++m_indexed;
    }
}

qint64 KeptContacts::indexBytes() const { return qint64(m_slots.capacity() * sizeof(qint32)); }
