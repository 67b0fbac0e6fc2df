/*
 * Holds orders as small fixed-size records and turns them back into QVariant rows when asked. Rows
 * come in through packed() or, straight from a cursor, through appendCells(); texts go once into a
 * side list, and the record keeps only their place in it. The methods that put in, replace or take
 * out entries call tell() just before and just after, so a watcher sees the old list and then the
 * new one. placeOf() and find() search by halves and need the numbers to run downwards, which
 * insert() and append() leave to their caller.
 */
#include "core/KeptOrders.h"

#include "core/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <limits>

namespace {

bool fitsADay(qint64 julianDay)
{
    // Order::day has 32 bits while Qt counts Julian days in 64, so a day outside this range cannot
    // be stored as a number.
    return julianDay >= std::numeric_limits<qint32>::min() && julianDay <= std::numeric_limits<qint32>::max();
}

}  // namespace

KeptOrders::KeptOrders(std::initializer_list<Row> rows)
{
    for (const Row& row : rows)
        append(row);
}

KeptOrders::KeptOrders(const KeptOrders& other)
    : m_orders(other.m_orders), m_texts(other.m_texts), m_placeOfText(other.m_placeOfText)
{
}

KeptOrders::KeptOrders(KeptOrders&& other) noexcept
    : m_orders(std::move(other.m_orders)), m_texts(std::move(other.m_texts)),
      m_placeOfText(std::move(other.m_placeOfText))
{
}

KeptOrders& KeptOrders::operator=(const KeptOrders& other)
{
    // The copy is made in full before the move assignment tells the watcher anything. Assigning a
    // list to itself causes no reset.
    if (this != &other)
        *this = KeptOrders(other);
    return *this;
}

KeptOrders& KeptOrders::operator=(KeptOrders&& other) noexcept
{
    if (this == &other)
        return *this;
    const Change reset{Change::Type::Reset};
    tell(false, reset);
    m_orders = std::move(other.m_orders);
    m_texts = std::move(other.m_texts);
    m_placeOfText = std::move(other.m_placeOfText);
    tell(true, reset);
    return *this;
}

void KeptOrders::swap(KeptOrders& other)
{
    const Change reset{Change::Type::Reset};
    tell(false, reset);
    // Both watchers hear of the change before either list is touched, since one swap alters the
    // two together.
    other.tell(false, reset);
    std::swap(m_orders, other.m_orders);
    m_texts.swap(other.m_texts);
    m_placeOfText.swap(other.m_placeOfText);
    tell(true, reset);
    other.tell(true, reset);
}

void KeptOrders::tell(bool after, const Change& change) const
{
    if (!m_watcher)
        return;
    if (after)
        m_watcher->afterOrdersChange(change);
    else
        m_watcher->beforeOrdersChange(change);
}

KeptOrders::Row KeptOrders::at(qsizetype i) const
{
    const Order& o = m_orders[size_t(i)];
    Row row;
    if (o.numberHeld == Held::Number)
        row[0] = QVariant(o.number);
    switch (o.dayHeld) {
    case Held::Date: row[1] = QVariant(QDate::fromJulianDay(o.day)); break;
    case Held::DateTime:
        row[1] = QVariant(QDateTime(QDate::fromJulianDay(o.day), QTime::fromMSecsSinceStartOfDay(o.msecs)));
        break;
    // For a text, day holds no date but the place in m_texts; dayHeld alone tells which reading is
    // right.
    case Held::Text: row[1] = QVariant(m_texts.at(o.day)); break;
    default: break;
    }
    if (o.supplierHeld == Held::Text)
        row[2] = QVariant(m_texts.at(qsizetype(o.supplier)));
    return row;
}

std::optional<qint64> KeptOrders::numberAt(qsizetype i) const
{
    const Order& o = m_orders[size_t(i)];
    return o.numberHeld == Held::Number ? std::optional<qint64>(o.number) : std::nullopt;
}

void KeptOrders::clear()
{
    const Change reset{Change::Type::Reset};
    tell(false, reset);
    m_orders.clear();
    m_texts.clear();
    m_placeOfText.clear();
    tell(true, reset);
}

quint32 KeptOrders::textPlace(const QString& text)
{
    auto found = m_placeOfText.constFind(text);
    if (found != m_placeOfText.constEnd())
        return *found;
    // The place is the index the text is about to get. Taking out or replacing an order leaves its
    // texts where they are, so places held by other orders stay valid; only clearing, swapping or
    // assigning the whole list changes m_texts otherwise.
    const auto place = quint32(m_texts.size());
    m_texts.append(text);
    m_placeOfText.insert(text, place);
    return place;
}

KeptOrders::Order KeptOrders::packed(const Row& row)
{
    Order o;
    if (!row[0].isNull()) {
        o.numberHeld = Held::Number;
        o.number = row[0].toLongLong();
    }
    const QVariant& delivery = row[1];
    if (delivery.isNull()) {
    } else if (delivery.typeId() == QMetaType::QDate && fitsADay(delivery.toDate().toJulianDay())) {
        o.dayHeld = Held::Date;
        o.day = qint32(delivery.toDate().toJulianDay());
    } else if (const QDateTime at = delivery.toDateTime();
               delivery.typeId() == QMetaType::QDateTime && fitsADay(at.date().toJulianDay())) {
        o.dayHeld = Held::DateTime;
        o.day = qint32(at.date().toJulianDay());
        o.msecs = at.time().msecsSinceStartOfDay();
    } else {
        // What is neither a date nor a date and time that fits falls to here and is kept as its
        // text, so at() gives it back as a QString.
        o.dayHeld = Held::Text;
        o.day = qint32(textPlace(delivery.toString()));
    }
    if (!row[2].isNull()) {
        o.supplierHeld = Held::Text;
        o.supplier = textPlace(row[2].toString());
    }
    return o;
}

void KeptOrders::append(const Row& row) { insert(size(), row); }

bool KeptOrders::appendCells(const TypedCell* cells)
{
    using Kind = TypedCell::Kind;
    Order o;
    switch (cells[0].kind) {
    case Kind::Null: break;
    case Kind::Whole:
        o.numberHeld = Held::Number;
        o.number = cells[0].number;
        break;
    default: return false;
    }
    const TypedCell& delivery = cells[1];
    switch (delivery.kind) {
    case Kind::Null: break;
    case Kind::DateTime:
        if (!fitsADay(delivery.clock.date.toJulianDay()))
            return false;
        // A date without a time of day is kept as its date: it reads and shows the same.
        o.dayHeld = delivery.clock.msecs == 0 ? Held::Date : Held::DateTime;
        o.day = qint32(delivery.clock.date.toJulianDay());
        o.msecs = delivery.clock.msecs;
        break;
    case Kind::Text:
        o.dayHeld = Held::Text;
        // If the supplier's column is refused below, this text stays in m_texts without an order.
        // That does no harm to the places, and a later row with the same text finds it again.
        o.day = qint32(textPlace(sqlvalue::fromStoredUtf8(delivery.utf8, delivery.size)));
        break;
    default: return false;
    }
    switch (cells[2].kind) {
    case Kind::Null: break;
    case Kind::Text:
        o.supplierHeld = Held::Text;
        o.supplier = textPlace(sqlvalue::fromStoredUtf8(cells[2].utf8, cells[2].size));
        break;
    default: return false;
    }
    // Made only once the three columns are accepted, so a refused order is never announced. Before
    // the push, size() is the row the new entry will get.
    const Change added{Change::Type::Insert, int(size()), o.numberHeld == Held::Number};
    tell(false, added);
    m_orders.push_back(o);
    tell(true, added);
    return true;
}

void KeptOrders::replace(qsizetype i, const Row& row)
{
    // Packed before the watcher is told, as packing may add to m_texts; between the two calls only
    // the entry itself changes.
    const Order o = packed(row);
    const Change changed{Change::Type::Data, int(i),
                         o.numberHeld == Held::Number && m_orders[size_t(i)].numberHeld == Held::Number};
    tell(false, changed);
    m_orders[size_t(i)] = o;
    tell(true, changed);
}

void KeptOrders::insert(qsizetype i, const Row& row)
{
    const Order o = packed(row);
    const Change added{Change::Type::Insert, int(i), o.numberHeld == Held::Number};
    tell(false, added);
    m_orders.insert(m_orders.begin() + i, o);
    tell(true, added);
}

void KeptOrders::removeAt(qsizetype i)
{
    // Whether the entry is numbered must be read now, for after the erase the row holds the next
    // entry or none.
    const Change gone{Change::Type::Remove, int(i), m_orders[size_t(i)].numberHeld == Held::Number};
    tell(false, gone);
    m_orders.erase(m_orders.begin() + i);
    tell(true, gone);
}

qsizetype KeptOrders::placeOf(qint64 poNo) const
{
    // The empty entry, numbered by nothing, stands after every order.
    const auto at = std::lower_bound(m_orders.begin(), m_orders.end(), poNo, [](const Order& o, qint64 n) {
        // "Greater than" puts the search in downward order. With 30, 20 and 10 held, 20 gives
        // place 1, 15 gives 2 and 5 gives 3, the size of the list. An entry without a number
        // answers false, so a wanted number lands before it.
        return o.numberHeld == Held::Number && o.number > n;
    });
    return qsizetype(at - m_orders.begin());
}

std::optional<KeptOrders::Row> KeptOrders::find(qint64 poNo) const
{
    const qsizetype at = placeOf(poNo);
    // The place may be one past the end or belong to a smaller number, so both are checked before
    // the entry counts as found.
    if (at < size() && numberAt(at) == poNo)
        return this->at(at);
    return std::nullopt;
}

qint64 KeptOrders::bytes() const
{
    // Capacity is counted rather than size, so room set aside but not yet filled is in the figure.
    qint64 n = qint64(m_orders.capacity() * sizeof(Order));
    for (const QString& t : m_texts)
        n += qint64(2 * sizeof(QString)) + 2 * t.capacity() + 16;  // its characters shared by the list and the key
    return n + m_placeOfText.capacity() * qint64(sizeof(void*));
}
