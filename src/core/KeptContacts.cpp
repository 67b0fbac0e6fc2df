#include "core/KeptContacts.h"

#include <QHashFunctions>

#include <algorithm>
#include <thread>
#include <type_traits>
#include <utility>

namespace {

// Room for the contacts taken on after a list is made, made where it is made (for a list read
// whole, on the thread that reads it): without it the first contact another workstation adds
// moves the whole list, 200,000 contacts, on the window's thread. The same room as a whole read
// makes (kept::readAllContacts).
qsizetype withRoomToGrow(qsizetype contacts) { return contacts + contacts / 8 + 64; }

}  // namespace

KeptContacts::KeptContacts(QVector<ContactRow> rows) : m_rows(std::move(rows))
{
    m_rows.reserve(withRoomToGrow(m_rows.size()));
    sortAll([this] {
        indexAll();
        indexAllIds();
    });
}

KeptContacts::KeptContacts(std::initializer_list<ContactRow> rows) : m_rows(rows)
{
    sortAll([this] {
        indexAll();
        indexAllIds();
    });
}

KeptContacts::KeptContacts(const KeptContacts& other)
    : m_rows(other.m_rows), m_gone(other.m_gone), m_gaps(other.m_gaps), m_slots(other.m_slots),
      m_indexed(other.m_indexed), m_byId(other.m_byId), m_orders(other.m_orders), m_collator(other.m_collator),
      m_letters(other.m_letters)
{
}

KeptContacts::KeptContacts(KeptContacts&& other) noexcept
    : m_rows(std::move(other.m_rows)), m_gone(std::move(other.m_gone)), m_gaps(std::exchange(other.m_gaps, 0)),
      m_slots(std::move(other.m_slots)), m_indexed(std::exchange(other.m_indexed, 0)),
      m_byId(std::move(other.m_byId)), m_orders(std::move(other.m_orders)), m_collator(std::move(other.m_collator)),
      m_letters(std::move(other.m_letters))
{
}

KeptContacts& KeptContacts::operator=(const KeptContacts& other)
{
    if (this != &other)
        *this = KeptContacts(other);
    return *this;
}

KeptContacts& KeptContacts::operator=(KeptContacts&& other) noexcept
{
    if (this == &other)
        return *this;
    const NameChange reset{NameChange::Type::Reset};
    tell(false, reset);
    m_rows = std::move(other.m_rows);
    m_gone = std::move(other.m_gone);
    m_gaps = std::exchange(other.m_gaps, 0);
    m_slots = std::move(other.m_slots);
    m_indexed = std::exchange(other.m_indexed, 0);
    m_byId = std::move(other.m_byId);
    m_orders = std::move(other.m_orders);
    m_collator = std::move(other.m_collator);
    m_letters = std::move(other.m_letters);
    tell(true, reset);
    return *this;
}

void KeptContacts::swap(KeptContacts& other)
{
    const NameChange reset{NameChange::Type::Reset};
    tell(false, reset);
    other.tell(false, reset);
    m_rows.swap(other.m_rows);
    m_gone.swap(other.m_gone);
    std::swap(m_gaps, other.m_gaps);
    m_slots.swap(other.m_slots);
    std::swap(m_indexed, other.m_indexed);
    m_byId.swap(other.m_byId);
    std::swap(m_orders, other.m_orders);
    m_collator.swap(other.m_collator);
    std::swap(m_letters, other.m_letters);
    tell(true, reset);
    other.tell(true, reset);
}

std::optional<KeptContacts::Kind> KeptContacts::kindOf(QStringView status)
{
    status = status.trimmed();
    for (auto [kind, name] : {std::pair{Kind::Customer, u"Customer"}, std::pair{Kind::Supplier, u"Supplier"},
                              std::pair{Kind::Prospect, u"Prospect"}})
        if (status.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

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

int KeptContacts::placeOfId(qint64 id) const { return id == 0 ? -1 : m_byId.value(id, -1); }

int KeptContacts::append(ContactRow row)
{
    m_rows.append(std::move(row));
    if (m_gaps > 0)
        m_gone.push_back(false);
    const int place = int(m_rows.size()) - 1;
    index(place);
    indexId(place);
    m_letters.grow(int(m_rows.size()));
    if (const auto kind = listedKind(Order::Names, m_rows[place]))
        m_letters.insert(int(*kind), place, lettersRead());
    for (Order order : {Order::Names, Order::Numbers})
        if (const auto kind = listedKind(order, m_rows[place])) {
            const int row = rowFor(order, *kind, place);
            const NameChange put{NameChange::Type::Insert, *kind, row, 0, order};
            tell(false, put);
            auto& places = placesIn(order, *kind);
            places.insert(places.begin() + row, place);
            tell(true, put);
        }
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
        for (Order order : {Order::Names, Order::Numbers})
            if (const auto row = rowOf(order, place)) {
                const auto kind = *listedKind(order, m_rows[place]);
                if (order == Order::Names)
                    m_letters.remove(int(kind), place, shownName(m_rows[place]), lettersRead());
                const NameChange gone{NameChange::Type::Remove, kind, *row, 0, order};
                tell(false, gone);
                auto& places = placesIn(order, kind);
                places.erase(places.begin() + *row);
                tell(true, gone);
            }
        unindex(place, m_rows[place].accountNo);
        if (m_byId.value(m_rows[place].id, -1) == place)
            m_byId.remove(m_rows[place].id);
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
    kept.reserve(withRoomToGrow(size()));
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
    for (qint32& place : m_byId)
        place = placeNow[size_t(place)];
    // Places keep their order as they close up, and so the names and numbers keep theirs.
    for (auto& kinds : m_orders)
        for (auto& places : kinds)
            for (qint32& place : places)
                place = placeNow[size_t(place)];
    m_letters.renumber(placeNow, int(m_rows.size()));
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

void KeptContacts::indexAllIds()
{
    m_byId.clear();
    m_byId.reserve(size());
    for (qsizetype at = 0; at < m_rows.size(); ++at)
        if (m_gaps == 0 || !m_gone[size_t(at)])
            indexId(int(at));
}

void KeptContacts::indexId(int place)
{
    if (const qint64 id = m_rows[place].id; id != 0)
        m_byId.insert(id, qint32(place));
}

void KeptContacts::reindexId(int place, qint64 was)
{
    if (m_byId.value(was, -1) == place)
        m_byId.remove(was);
    indexId(place);
}

qint64 KeptContacts::indexBytes() const { return qint64(m_slots.capacity() * sizeof(qint32)); }

// ---- the names and numbers of a kind

std::optional<KeptContacts::Kind> KeptContacts::listedKind(Order order, const ContactRow& c)
{
    if (order == Order::Numbers && c.accountNo.isEmpty())
        return std::nullopt;
    return kindOf(c.status);
}

namespace {

// A list this long is sorted on several threads at once; a shorter one on the caller's alone.
constexpr qsizetype kSortApart = 20000;

// A collator for one thread: a collator is not to be used by two threads at once.
QCollator collatorLike(const QCollator& c)
{
    QCollator own(c.locale());
    own.setCaseSensitivity(c.caseSensitivity());
    own.setNumericMode(c.numericMode());
    own.setIgnorePunctuation(c.ignorePunctuation());
    return own;
}

}  // namespace

void KeptContacts::sortAll(const std::function<void()>& meanwhile)
{
    std::array<std::vector<qint32>, kKinds> named;
    std::array<std::vector<qint32>, kKinds> numbered;
    for (qsizetype at = 0; at < m_rows.size(); ++at) {
        if (m_gaps > 0 && m_gone[size_t(at)])
            continue;
        if (const auto kind = kindOf(m_rows[at].status))
            named[size_t(*kind)].push_back(qint32(at));
        if (const auto kind = listedKind(Order::Numbers, m_rows[at]))
            numbered[size_t(*kind)].push_back(qint32(at));
    }
    // Each name's sort key is taken once: a list of 200,000 is sorted by keys, not by comparing
    // texts again at every step.
    // Each kind's names in the order of their letters are made from them once they are sorted.
    m_letters.sized(int(m_rows.size()), kKinds);
    auto sortNames = [this](size_t kind, std::vector<qint32>& places, const QCollator& collator) {
        std::vector<std::pair<QCollatorSortKey, qint32>> by;
        by.reserve(places.size());
        for (qint32 place : places)
            by.emplace_back(collator.sortKey(shownName(m_rows[place])), place);
        std::sort(by.begin(), by.end(), [this](const auto& a, const auto& b) {
            const int c = a.first.compare(b.first);
            return c != 0 ? c < 0 : sameNameBefore(a.second, b.second);
        });
        for (size_t i = 0; i < by.size(); ++i)
            places[i] = by[i].second;
        m_letters.rebuildKind(int(kind), places, lettersRead());
    };
    auto sortNumbers = [this](std::vector<qint32>& places) {
        std::sort(places.begin(), places.end(), [this](qint32 a, qint32 b) { return before(Order::Numbers, a, b); });
    };
    if (m_rows.size() < kSortApart) {
        if (meanwhile)
            meanwhile();
        for (size_t k = 0; k < size_t(kKinds); ++k) {
            sortNames(k, named[k], m_collator);
            sortNumbers(numbered[k]);
        }
    } else {
        // Every kind's two orders at once, each on a thread of its own (the names with a collator
        // of their own), the caller's work meanwhile: the contacts are only read while they run.
        std::vector<QCollator> collators;
        collators.reserve(size_t(kKinds));
        for (int k = 0; k < kKinds; ++k)
            collators.push_back(collatorLike(m_collator));
        std::vector<std::thread> sorts;
        for (size_t k = 0; k < size_t(kKinds); ++k) {
            sorts.emplace_back(sortNames, k, std::ref(named[k]), std::cref(collators[k]));
            sorts.emplace_back(sortNumbers, std::ref(numbered[k]));
        }
        if (meanwhile)
            meanwhile();
        for (auto& sort : sorts)
            sort.join();
    }
    for (size_t k = 0; k < size_t(kKinds); ++k) {
        m_orders[size_t(Order::Names)][k] = std::move(named[k]);
        m_orders[size_t(Order::Numbers)][k] = std::move(numbered[k]);
    }
}

bool KeptContacts::before(Order order, int a, int b) const
{
    if (order == Order::Numbers) {
        const int c = m_rows[a].accountNo.compare(m_rows[b].accountNo);
        return c != 0 ? c < 0 : a < b;
    }
    const int c = m_collator.compare(shownName(m_rows[a]), shownName(m_rows[b]));
    return c != 0 ? c < 0 : sameNameBefore(a, b);
}

bool KeptContacts::sameNameBefore(int a, int b) const
{
    // By their numbers, as the list is read (in the numbers' order, letter case aside), then letter
    // for letter: a contact another workstation adds stands where a fresh read puts it, not after
    // every contact of its name. Two of one number stand in the order they were read and taken on.
    const QString& x = m_rows[a].accountNo;
    const QString& y = m_rows[b].accountNo;
    if (const int c = text::compareLowered(x, y); c != 0)
        return c < 0;
    if (const int c = x.compare(y); c != 0)
        return c < 0;
    return a < b;
}

int KeptContacts::rowFor(Order order, Kind kind, int place) const
{
    const auto& places = m_orders[size_t(order)][size_t(kind)];
    return int(std::lower_bound(places.begin(), places.end(), place,
                                [this, order](qint32 listed, int p) { return before(order, listed, p); })
               - places.begin());
}

std::optional<int> KeptContacts::rowOf(Order order, int place) const
{
    const auto kind = listedKind(order, m_rows[place]);
    if (!kind)
        return std::nullopt;
    const int row = rowFor(order, *kind, place);
    const auto& places = m_orders[size_t(order)][size_t(*kind)];
    if (row < int(places.size()) && places[size_t(row)] == place)
        return row;
    return std::nullopt;
}

int KeptContacts::rowOfNumber(Order order, Kind kind, const QString& accountNo) const
{
    int first = -1;
    for (int place : placesOf(accountNo))
        if (const auto row = rowOf(order, place); row && listedKind(order, m_rows[place]) == kind)
            first = first < 0 ? *row : std::min(first, *row);
    return first;
}

int KeptContacts::rowOfId(Order order, Kind kind, qint64 id) const
{
    const int place = placeOfId(id);
    if (place < 0 || listedKind(order, m_rows[place]) != kind)
        return -1;
    return rowOf(order, place).value_or(-1);
}

NamesByLetters::Names KeptContacts::lettersRead() const
{
    return {[this](int place) -> const QString& { return shownName(m_rows[place]); },
            [this](int a, int b) { return before(Order::Names, a, b); }};
}

int KeptContacts::nameRowStartingWith(Kind kind, const QString& prefix) const
{
    const int place = m_letters.firstStartingWith(int(kind), prefix, lettersRead());
    if (place < 0)
        return -1;
    return rowOf(Order::Names, place).value_or(-1);
}

std::pair<int, int> KeptContacts::numberRows(Kind kind, const QString& accountNo) const
{
    const auto& places = m_orders[size_t(Order::Numbers)][size_t(kind)];
    const auto [from, to] = std::equal_range(
        places.begin(), places.end(), accountNo,
        [this](const auto& a, const auto& b) {
            auto number = [this](const auto& v) -> const QString& {
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                    return v;
                else
                    return m_rows[v].accountNo;
            };
            return number(a).compare(number(b)) < 0;
        });
    return {int(from - places.begin()), int(to - places.begin())};
}

namespace {

// Every character that reads as `c` with letter case aside (QChar::toCaseFolded, as QString
// compares without regard to case) and is written in as many code units, in the order of their
// codes: 'k', 'K' and the Kelvin sign for 'k'.
std::vector<char32_t> sameLetters(char32_t c)
{
    // Which characters fold to each folded one, where they differ: found once, from every code.
    static const auto folding = [] {
        std::vector<std::pair<char32_t, char32_t>> to;  // (folded, character)
        for (char32_t at = 0; at <= 0x10FFFF; ++at)
            if (!QChar::isSurrogate(at))
                if (const char32_t folded = QChar::toCaseFolded(at); folded != at)
                    to.emplace_back(folded, at);
        std::sort(to.begin(), to.end());
        return to;
    }();
    const char32_t folded = QChar::toCaseFolded(c);
    std::vector<char32_t> same{folded};
    for (auto it = std::lower_bound(folding.begin(), folding.end(), std::pair<char32_t, char32_t>{folded, 0});
         it != folding.end() && it->first == folded; ++it)
        same.push_back(it->second);
    std::erase_if(same, [c](char32_t s) { return QChar::requiresSurrogates(s) != QChar::requiresSurrogates(c); });
    std::sort(same.begin(), same.end());
    same.erase(std::unique(same.begin(), same.end()), same.end());
    return same;
}

}  // namespace

std::vector<std::pair<int, int>> KeptContacts::numberRowsStartingWith(Kind kind, const QString& prefix) const
{
    const auto& places = m_orders[size_t(Order::Numbers)][size_t(kind)];
    std::vector<std::pair<int, int>> rows;
    auto number = [this](qint32 place) -> const QString& { return m_rows[place].accountNo; };
    // The numbers in [from, to) that begin with `written` letter for letter stand together: one
    // look-up for where they begin and one for where they end.
    auto within = [&](const QString& written, int from, int to) {
        const auto first = std::lower_bound(places.begin() + from, places.begin() + to, written,
                                            [&](qint32 p, const QString& w) { return number(p).compare(w) < 0; });
        const auto last = std::partition_point(first, places.begin() + to,
                                               [&](qint32 p) { return number(p).startsWith(written); });
        return std::pair<int, int>{int(first - places.begin()), int(last - places.begin())};
    };
    // Each character of the prefix written each way it can be, in the order of their codes, among
    // the numbers that begin with the characters before it as written so far.
    std::function<void(const QString&, int, int, qsizetype)> write = [&](const QString& written, int from, int to,
                                                                        qsizetype at) {
        if (at >= prefix.size()) {
            rows.emplace_back(from, to);
            return;
        }
        qsizetype units = 1;
        char32_t c = prefix.at(at).unicode();
        if (QChar::isHighSurrogate(c) && at + 1 < prefix.size() && prefix.at(at + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(prefix.at(at), prefix.at(at + 1));
            units = 2;
        }
        for (char32_t same : (QChar::isSurrogate(c) ? std::vector<char32_t>{c} : sameLetters(c))) {
            const QString further = written + QString::fromUcs4(&same, 1);
            if (const auto [first, last] = within(further, from, to); first < last)
                write(further, first, last, at + units);
        }
    };
    write(QString(), 0, int(places.size()), 0);
    return rows;
}

int KeptContacts::rowReading(Order order, Kind kind, const QString& text, Qt::CaseSensitivity cs) const
{
    const auto& places = m_orders[size_t(order)][size_t(kind)];
    if (order == Order::Numbers) {
        if (cs == Qt::CaseSensitive) {
            const auto [first, last] = numberRows(kind, text);
            return first < last ? first : -1;
        }
        // Each way of writing the text that some number begins with is a stretch of its own, in
        // the numbers' order; a number that is that writing itself stands first in its stretch.
        for (const auto& [first, last] : numberRowsStartingWith(kind, text))
            if (first < last && m_rows[places[size_t(first)]].accountNo.size() == text.size())
                return first;
        return -1;
    }
    if (cs == Qt::CaseInsensitive) {
        const int place = m_letters.firstReading(int(kind), text, lettersRead());
        return place < 0 ? -1 : rowOf(Order::Names, place).value_or(-1);
    }
    // The names the language sorts as the text stand together in the boxes' order; the same
    // letters are among them.
    auto row = std::lower_bound(places.begin(), places.end(), text, [this](qint32 place, const QString& t) {
        return m_collator.compare(shownName(m_rows[place]), t) < 0;
    });
    for (; row != places.end() && m_collator.compare(shownName(m_rows[*row]), text) == 0; ++row)
        if (shownName(m_rows[*row]) == text)
            return int(row - places.begin());
    return -1;
}

void KeptContacts::renamed(Order order, int place, const ContactRow& before, std::optional<int> row)
{
    const ContactRow& now = m_rows[place];
    const auto kindBefore = row ? listedKind(order, before) : std::nullopt;
    const auto kindNow = listedKind(order, now);
    // What places it in the order: its number, and in the names' order its name too.
    auto standsAlike = [order](const ContactRow& a, const ContactRow& b) {
        return a.accountNo == b.accountNo && (order == Order::Numbers || shownName(a) == shownName(b));
    };
    if (order == Order::Names && !(kindBefore == kindNow && (!row || standsAlike(before, now)))) {
        // Taken out under the name it had and put in under its own: the first of each stretch
        // it stood in, or stands in now, is known again.
        if (kindBefore)
            m_letters.remove(int(*kindBefore), place, shownName(before), lettersRead());
        if (kindNow)
            m_letters.insert(int(*kindNow), place, lettersRead());
    }
    if (kindBefore == kindNow && (!row || standsAlike(before, now))) {
        // Where it stands it carries its number beside its name.
        if (row && (before.accountNo != now.accountNo || shownName(before) != shownName(now)))
            tell(true, {NameChange::Type::Data, *kindNow, *row, 0, order});
        return;
    }
    if (kindBefore && kindBefore == kindNow) {
        // Moved within its kind: taken out, and put where its new name goes.
        auto& places = placesIn(order, *kindNow);
        places.erase(places.begin() + *row);
        const int to = rowFor(order, *kindNow, place);
        if (to == *row) {
            places.insert(places.begin() + to, place);
            tell(true, {NameChange::Type::Data, *kindNow, to, 0, order});
            return;
        }
        // Told with the list as it stood, the contact as it was among them, and moved after.
        places.insert(places.begin() + *row, place);
        const NameChange move{NameChange::Type::Move, *kindNow, *row, to > *row ? to + 1 : to, order};
        ContactRow changed = before;
        std::swap(m_rows[place], changed);
        tell(false, move);
        std::swap(m_rows[place], changed);
        places.erase(places.begin() + *row);
        places.insert(places.begin() + to, place);
        tell(true, move);
        return;
    }
    if (kindBefore) {
        const NameChange gone{NameChange::Type::Remove, *kindBefore, *row, 0, order};
        tell(false, gone);
        auto& places = placesIn(order, *kindBefore);
        places.erase(places.begin() + *row);
        tell(true, gone);
    }
    if (kindNow) {
        const int to = rowFor(order, *kindNow, place);
        const NameChange put{NameChange::Type::Insert, *kindNow, to, 0, order};
        tell(false, put);
        auto& places = placesIn(order, *kindNow);
        places.insert(places.begin() + to, place);
        tell(true, put);
    }
}

void KeptContacts::tell(bool after, NameChange change) const
{
    if (!m_watcher)
        return;
    if (after)
        m_watcher->afterNamesChange(change);
    else
        m_watcher->beforeNamesChange(change);
}
