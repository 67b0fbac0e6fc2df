#pragma once

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <vector>

struct TypedCell;

namespace kept {
using OrderRow = std::array<QVariant, 3>;  // PO_No, Delivery_Date, Supplier_No
}  // namespace kept

// The purchase orders a workstation keeps, newest first, each given back as the values a select
// gives (PO_No, Delivery_Date, Supplier_No). An office keeps a hundred thousand of them from the
// start of the program to its end, so they are held as numbers: an order's number, its delivery
// date's digits and the place of its supplier's number among the few suppliers named, 24 bytes an
// order where three values took about 150.
//
// Every change of the list is told to its watcher, entry by entry, so that a box over it follows
// the change in place rather than being filled again.
class KeptOrders {
public:
    using Row = kept::OrderRow;

    // What changed: an entry put in at `row`, taken out of it, or changed where it stands; or every
    // entry, when the list was put in whole. `numbered` tells whether the entry put in, taken out or
    // changed is an order rather than the empty entry an empty table leaves.
    struct Change {
        enum class Type { Insert, Remove, Data, Reset } type;
        int row = 0;
        bool numbered = true;
    };
    // Told before and after each change: the list is as it was before, and as it is after. Watching
    // belongs to the list's holder, not its contents: a list copied or moved does not take the
    // watcher along, and one put in place of a watched list keeps that list's.
    class Watcher {
    public:
        virtual void beforeOrdersChange(const Change& change) = 0;
        virtual void afterOrdersChange(const Change& change) = 0;

    protected:
        ~Watcher() = default;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Row;

        const_iterator() = default;
        Row operator*() const { return m_list->at(m_at); }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_at;
            return before;
        }
        bool operator==(const const_iterator& o) const { return m_at == o.m_at; }
        bool operator!=(const const_iterator& o) const { return m_at != o.m_at; }

    private:
        friend class KeptOrders;
        const_iterator(const KeptOrders* list, qsizetype at) : m_list(list), m_at(at) {}
        const KeptOrders* m_list = nullptr;
        qsizetype m_at = 0;
    };

    KeptOrders() = default;
    KeptOrders(std::initializer_list<Row> rows);  // a list a test sets
    KeptOrders(const KeptOrders& other);
    KeptOrders(KeptOrders&& other) noexcept;
    KeptOrders& operator=(const KeptOrders& other);
    KeptOrders& operator=(KeptOrders&& other) noexcept;
    ~KeptOrders() = default;
    void setWatcher(Watcher* watcher) { m_watcher = watcher; }
    // Trades entries with `other`, each list's watcher told that its list was put in whole: the
    // list a whole read brought takes the place of the one kept, which is left to be let go of.
    void swap(KeptOrders& other);

    qsizetype size() const { return qsizetype(m_orders.size()); }
    bool isEmpty() const { return m_orders.empty(); }
    Row at(qsizetype i) const;
    Row operator[](qsizetype i) const { return at(i); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    // The number of the order at `i`; nullopt for the empty entry an empty table leaves.
    std::optional<qint64> numberAt(qsizetype i) const;

    void clear();
    void append(const Row& row);
    // An order as a cursor reads its three columns, without a value made for each. False, and
    // nothing appended, when a column is of a kind the list does not hold as it is (an amount, an
    // engine's own type): append() its values then.
    bool appendCells(const TypedCell* cells);
    void replace(qsizetype i, const Row& row);
    void insert(qsizetype i, const Row& row);
    void removeAt(qsizetype i);

    // Where the order numbered `poNo` stands, or would stand, in a list that runs from the newest
    // order to the oldest.
    qsizetype placeOf(qint64 poNo) const;
    // The order numbered `poNo`, found by its place.
    std::optional<Row> find(qint64 poNo) const;

    // Bytes the list holds (for the benchmarks' report of what the kept orders cost).
    qint64 bytes() const;

private:
    // How a column of an order is held.
    enum class Held : quint8 { Null, Number, Date, DateTime, Text };
    struct Order {
        qint64 number = 0;     // PO_No
        qint32 day = 0;        // Delivery_Date: a Julian day, or the place of its text
        qint32 msecs = 0;      //   and the time of day
        quint32 supplier = 0;  // Supplier_No: the place of its text
        Held numberHeld = Held::Null;
        Held dayHeld = Held::Null;
        Held supplierHeld = Held::Null;
    };

    Order packed(const Row& row);
    quint32 textPlace(const QString& text);
    void tell(bool after, const Change& change) const;

    std::vector<Order> m_orders;
    // Every text an order holds, each once: the suppliers' numbers are few beside the orders.
    QStringList m_texts;
    QHash<QString, quint32> m_placeOfText;
    Watcher* m_watcher = nullptr;
};
