/*
 * Keeps rows as two parallel flat buffers, a cell and a tag for each value, laid out row after
 * row. Texts and uncommon values go to side stores, and their cells hold only a position there, so
 * rows can be moved, sorted or removed without touching the side stores. Replaced or removed
 * values stay in those stores until the table is cleared. The columns must be set before rows go
 * in, since the column count fixes where each row starts. Once a key column is chosen, the methods
 * that change rows also keep one digest per row in step.
 */
#include "core/db/RowTable.h"

#include "core/db/ValueTable.h"
#include "core/db/Values.h"

#include <QDateTime>
#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kMsPerDay = 86400000;

// A date and time as one number in the order of time: the day, then the millisecond of it.
// Reading it back needs no time-zone work, so a long list of dates costs nothing extra to hold.
qint64 dateKey(const QDateTime& dt) { return dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay(); }

// Undoes dateKey. Division rounds toward zero, so a key before day 0 leaves a negative remainder
// and must borrow a day: key -1 gives day 0 and ms -1, corrected to day -1 and ms 86399999.
QDateTime fromDateKey(qint64 key, Qt::TimeSpec spec)
{
    qint64 day = key / kMsPerDay;
    qint64 ms = key % kMsPerDay;
    if (ms < 0) {
        ms += kMsPerDay;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)), spec);
}

}  // namespace

RowTable::RowTable(const RowSet& rows)
{
    setColumns(rows.columns);
    m_cells.reserve(size_t(rows.size()) * size_t(m_columns.size()));
    m_tags.reserve(m_cells.capacity());
    for (const auto& row : rows.rows)
        appendRow(row);
}

Result<RowTable> RowTable::read(Result<Cursor> cursor)
{
    if (!cursor)
        return cursor.error();
    return read(*cursor);
}

// Fills the buffers directly instead of going through appendRow. No digests are needed here
// because a new table has no key column; call keyBy on the result if look-ups are wanted.
Result<RowTable> RowTable::read(Cursor& cursor)
{
    using Kind = TypedCell::Kind;
    RowTable t;
    t.setColumns(cursor.columns());
    const size_t n = size_t(t.columnCount());
    // Each cell goes in as what it is: no QVariant, and dates as their digits (no QDateTime is
    // made for a row until it is shown).
    std::vector<TypedCell> row(n);
    while (cursor.next()) {
        // Taken before growing, so it is the index of the new row's first cell.
        const size_t at = t.m_cells.size();
        t.m_cells.grow(n);
        t.m_tags.grow(n);
        cursor.cells(row.data(), int(n));
        for (size_t c = 0; c < n; ++c) {
            const TypedCell& x = row[c];
            switch (x.kind) {
            case Kind::Null:
                t.m_cells[at + c] = 0;
                t.m_tags[at + c] = Tag::Null;
                break;
            case Kind::Whole:
                t.m_cells[at + c] = quint64(x.number);
                t.m_tags[at + c] = Tag::Int;
                break;
            case Kind::Amount:
                t.m_cells[at + c] = quint64(x.number);
                t.m_tags[at + c] = Tag::Amount;
                break;
            case Kind::DateTime:
                // The same sum as dateKey, so value() can read it back with fromDateKey.
                t.m_cells[at + c] = quint64(x.clock.date.toJulianDay() * kMsPerDay + x.clock.msecs);
                t.m_tags[at + c] = Tag::LocalDateTime;
                break;
            case Kind::Text:
                t.appendUtf8(at + c, x.utf8, x.size);
                break;
            case Kind::Other:
                t.store(at + c, x.other);
                break;
            }
        }
        ++t.m_rows;
    }
    // The loop also ends when reading fails, so the error is checked here; the rows read so far
    // are then dropped rather than returned as a complete list.
    if (cursor.error().isError())
        return cursor.error();
    t.m_cells.shrinkToFit();
    t.m_tags.shrinkToFit();
    t.m_chars.shrinkToFit();
    return t;
}

// Drops every row, since cells laid out for one column count cannot be read with another. The key
// column goes too, because its index may now mean a different column.
void RowTable::setColumns(const QStringList& columns)
{
    clear();
    m_keyColumn = -1;
    m_columns = columns;
}

int RowTable::column(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Writes the length as two 16-bit units, low half first, then the characters: 70000 is stored as
// 4464 and 1, since 65536 + 4464 = 70000. `s` must not view this table's own m_chars, which
// growing may move before the copy.
void RowTable::appendText(size_t at, QStringView s)
{
    const size_t offset = m_chars.size();
    const quint32 length = quint32(s.size());
    m_chars.grow(2 + size_t(length));
    m_chars[offset] = char16_t(length & 0xffff);
    m_chars[offset + 1] = char16_t(length >> 16);
    if (length)
        std::memcpy(m_chars.data() + offset + 2, s.utf16(), length * sizeof(char16_t));
    m_cells[at] = offset;
    m_tags[at] = Tag::Text;
}

void RowTable::appendUtf8(size_t at, const char* s, qsizetype size)
{
    // Most texts of a list are plain ASCII: widened in place as they are checked, with no string
    // made on the way; the first byte that is not ASCII sends the text through the decoder.
    const size_t offset = m_chars.size();
    const quint32 length = quint32(size);
    m_chars.grow(2 + size_t(length));
    char16_t* out = m_chars.data() + offset;
    unsigned char seen = 0;
    for (qsizetype k = 0; k < size; ++k) {
        const unsigned char b = static_cast<unsigned char>(s[k]);
        seen |= b;
        out[2 + k] = char16_t(b);
    }
    // `seen` holds the bits of all the bytes together, so one test finds any non-ASCII byte. The
    // byte count is then not the length in UTF-16 units ("é" is two bytes but one unit), so the
    // space is given back and appendText starts again at the same offset.
    if (seen & 0x80) {
        m_chars.truncate(offset);
        appendText(at, sqlvalue::fromStoredUtf8(s, size));
        return;
    }
    out[0] = char16_t(length & 0xffff);
    out[1] = char16_t(length >> 16);
    m_cells[at] = offset;
    m_tags[at] = Tag::Text;
}

// Sets both the cell and its tag on every path, as the cell's bits mean nothing without the tag.
// It overwrites whatever was at `at` but does not reclaim a text or other value the old cell
// pointed to.
void RowTable::store(size_t at, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        m_cells[at] = 0;
        m_tags[at] = Tag::Null;
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        // Whole numbers come back as qint64, as in a RowSet.
        m_cells[at] = quint64(v.toLongLong());
        m_tags[at] = Tag::Int;
        return;
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The bits are copied, not converted, so real() gets back exactly the same double.
        std::memcpy(&m_cells[at], &d, sizeof d);
        m_tags[at] = Tag::Real;
        return;
    }
    case QMetaType::QString:
        appendText(at, *static_cast<const QString*>(v.constData()));
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Only local and UTC times fit a tag. An invalid date, or one with a fixed offset or a
        // named zone, is kept whole in m_other, because the key has no room for its zone.
        if (dt.isValid() && (dt.timeSpec() == Qt::LocalTime || dt.timeSpec() == Qt::UTC)) {
            m_cells[at] = quint64(dateKey(dt));
            m_tags[at] = dt.timeSpec() == Qt::UTC ? Tag::UtcDateTime : Tag::LocalDateTime;
            return;
        }
        break;
    }
    default:
        break;
    }
    m_cells[at] = m_other.size();
    m_tags[at] = Tag::Other;
    m_other.push_back(v);
}

// The cell must be tagged Text and in range; neither is checked, and another kind's bits would be
// taken for an offset.
QStringView RowTable::textView(int row, int column) const
{
    const size_t offset = m_cells[cell(row, column)];
    const quint32 length = quint32(m_chars[offset]) | (quint32(m_chars[offset + 1]) << 16);
    return QStringView(m_chars.data() + offset + 2, qsizetype(length));
}

double RowTable::real(int row, int column) const
{
    double d;
    std::memcpy(&d, &m_cells[cell(row, column)], sizeof d);
    return d;
}

// Out-of-range positions give an invalid QVariant, unlike tag(), number(), real() and textView(),
// which leave the check to the caller.
QVariant RowTable::value(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return {};
    const size_t at = cell(row, column);
    switch (m_tags[at]) {
    case Tag::Null: return {};
    case Tag::Int: return QVariant(qint64(m_cells[at]));
    case Tag::Real: return QVariant(real(row, column));
    case Tag::Text: return QVariant(textView(row, column).toString());
    case Tag::LocalDateTime: return QVariant(fromDateKey(qint64(m_cells[at]), Qt::LocalTime));
    case Tag::UtcDateTime: return QVariant(fromDateKey(qint64(m_cells[at]), Qt::UTC));
    case Tag::Other: return m_other[m_cells[at]];
    case Tag::Amount: return QVariant(dbvalue::decimalText(qint64(m_cells[at])));
    }
    return {};
}

// The common kinds are turned into text without making a QVariant; reals, dates and other values
// go through value().
QString RowTable::text(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return {};
    switch (tag(row, column)) {
    case Tag::Null: return {};
    case Tag::Int: return QString::number(number(row, column));
    case Tag::Text: return textView(row, column).toString();
    case Tag::Amount: return dbvalue::decimalText(number(row, column));
    default: return value(row, column).toString();
    }
}

// A short row is filled up with Nulls and surplus values are ignored. The digest is taken last,
// since takeKey reads the stored cell and needs its slot in m_keys to exist.
void RowTable::appendRow(const QVector<QVariant>& values)
{
    const size_t n = size_t(m_columns.size());
    const size_t at = m_cells.size();
    m_cells.grow(n);
    m_tags.grow(n);
    for (size_t c = 0; c < n; ++c)
        store(at + c, c < size_t(values.size()) ? values[qsizetype(c)] : QVariant());
    ++m_rows;
    if (m_keyColumn >= 0) {
        m_keys.grow(1);
        takeKey(m_rows - 1);
    }
}

void RowTable::setRow(int row, const QVector<QVariant>& values)
{
    if (row < 0 || row >= m_rows)
        return;
    // The old texts stay in the buffer unused: a row changed now and then costs a few bytes.
    for (int c = 0; c < m_columns.size(); ++c)
        store(cell(row, c), c < values.size() ? values[c] : QVariant());
    takeKey(row);
}

void RowTable::removeRow(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    const size_t from = cell(row, 0);
    const size_t to = from + size_t(m_columns.size());
    // With 3 columns, row 2 is cells 6 to 8, so `to` is 9. Positions held by the remaining cells
    // stay right because the side stores are not compacted.
    m_cells.erase(from, to);
    m_tags.erase(from, to);
    if (m_keyColumn >= 0)
        m_keys.erase(size_t(row), size_t(row) + 1);
    --m_rows;
}

// Columns are matched by position, not by name; those the other table lacks become Null.
void RowTable::setRowFrom(int row, const RowTable& other, int otherRow)
{
    if (row < 0 || row >= m_rows || otherRow < 0 || otherRow >= other.m_rows)
        return;
    for (int c = 0; c < m_columns.size(); ++c) {
        const size_t at = cell(row, c);
        if (c >= other.columnCount()) {
            m_cells[at] = 0;
            m_tags[at] = Tag::Null;
            continue;
        }
        const size_t from = other.cell(otherRow, c);
        // Text and Other cells hold positions in the other table's stores, so their contents are
        // copied into this table's own. The remaining kinds are complete in the cell and are
        // copied as bits.
        switch (other.m_tags[from]) {
        case Tag::Text: appendText(at, other.textView(otherRow, c)); break;
        case Tag::Other:
            m_cells[at] = m_other.size();
            m_tags[at] = Tag::Other;
            m_other.push_back(other.m_other[other.m_cells[from]]);
            break;
        default:
            m_cells[at] = other.m_cells[from];
            m_tags[at] = other.m_tags[from];
            break;
        }
    }
    takeKey(row);
}

// `otherRow` must exist: setRowFrom returns without writing otherwise, and the row added here
// would stay unfilled. The row is counted first because setRowFrom refuses a row beyond m_rows.
void RowTable::appendRowFrom(const RowTable& other, int otherRow)
{
    const size_t n = size_t(m_columns.size());
    m_cells.grow(n);
    m_tags.grow(n);
    if (m_keyColumn >= 0)
        m_keys.grow(1);
    ++m_rows;
    setRowFrom(m_rows - 1, other, otherRow);
}

// The copy has no key column, and it takes only the texts its rows still use, not those left
// behind by earlier changes.
RowTable RowTable::leading(int count) const
{
    RowTable out;
    out.setColumns(m_columns.mid(0, count));
    for (int r = 0; r < m_rows; ++r)
        out.appendRowFrom(*this, r);
    return out;
}

// `to` is the row's final place. Moving 1 to 3 turns A B C D into A C D B; moving 3 to 1 gives A D
// B C. Cells, tags and digests must turn alike, or a row would lose its own tags or key.
void RowTable::moveRow(int from, int to)
{
    if (from < 0 || from >= m_rows || to < 0 || to >= m_rows || from == to)
        return;
    auto turn = [&](auto* data, size_t n) {
        if (from < to)
            std::rotate(data + size_t(from) * n, data + size_t(from + 1) * n, data + size_t(to + 1) * n);
        else
            std::rotate(data + size_t(to) * n, data + size_t(from) * n, data + size_t(from + 1) * n);
    };
    const size_t n = size_t(m_columns.size());
    turn(m_cells.data(), n);
    turn(m_tags.data(), n);
    if (m_keyColumn >= 0)
        turn(m_keys.data(), 1);
}

// `order` must name each row exactly once, as m_rows is left alone and nothing is checked. With
// {2, 0, 1}, rows A B C become C A B.
void RowTable::permute(const std::vector<int>& order)
{
    const size_t n = size_t(m_columns.size());
    PlainBuffer<quint64> cells;
    PlainBuffer<Tag> tags;
    cells.grow(m_cells.size());
    tags.grow(m_tags.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t from = size_t(order[i]) * n;
        std::copy_n(m_cells.data() + from, n, cells.data() + i * n);
        std::copy_n(m_tags.data() + from, n, tags.data() + i * n);
    }
    m_cells = std::move(cells);
    m_tags = std::move(tags);
    if (m_keyColumn >= 0) {
        PlainBuffer<quint32> keys;
        keys.grow(m_keys.size());
        for (size_t i = 0; i < order.size(); ++i)
            keys[i] = m_keys[size_t(order[i])];
        m_keys = std::move(keys);
    }
}

// The columns and the key column are kept, so rows appended afterwards are given digests again.
void RowTable::clear()
{
    m_rows = 0;
    m_cells.clear();
    m_tags.clear();
    m_chars.clear();
    m_other.clear();
    m_keys.clear();
}

// A column out of range turns keying off and leaves m_keys empty, so keyDigest may be called only
// while keyColumn() is not negative.
void RowTable::keyBy(int column)
{
    m_keyColumn = column >= 0 && column < columnCount() ? column : -1;
    m_keys.clear();
    if (m_keyColumn < 0)
        return;
    m_keys.grow(size_t(m_rows));
    for (int r = 0; r < m_rows; ++r)
        takeKey(r);
}

// Must run after the row's cells are written. Kinds other than Text and Int keep digest 0, which
// neither digest function returns.
void RowTable::takeKey(int row)
{
    if (m_keyColumn < 0)
        return;
    quint32 digest = 0;
    switch (tag(row, m_keyColumn)) {
    case Tag::Text: digest = textDigest(textView(row, m_keyColumn).trimmed()); break;
    case Tag::Int: digest = numberDigest(number(row, m_keyColumn)); break;
    default: break;
    }
    m_keys[size_t(row)] = digest;
}

// Folds the upper half of the hash into the lower; widening to 64 bits first keeps the shift
// defined where size_t has 32 bits. The caller does the trimming, and letter case counts.
// Different keys can share a digest, so a match must be confirmed against the cell.
quint32 RowTable::textDigest(QStringView trimmed)
{
    const size_t h = qHash(trimmed);
    const auto d = quint32(h ^ (quint64(h) >> 32));
    return d ? d : 1;
}

// A number and its written form are hashed differently, so 7 and "7" are not expected to match: a
// look-up must use the function that fits the cell's tag.
quint32 RowTable::numberDigest(qint64 number)
{
    const size_t h = qHash(number, size_t(0x9e3779b9));
    const auto d = quint32(h ^ (quint64(h) >> 32));
    return d ? d : 2;
}

// Counts reserved capacity rather than use, and leaves out the column names and any memory the
// values in m_other own outside the QVariant itself.
qint64 RowTable::bytes() const
{
    return qint64(m_cells.capacity() * sizeof(quint64) + m_tags.capacity() * sizeof(Tag)
                  + m_chars.capacity() * sizeof(char16_t) + m_other.capacity() * sizeof(QVariant)
                  + m_keys.capacity() * sizeof(quint32));
}

RowSet RowTable::toRowSet() const
{
    RowSet out;
    out.columns = m_columns;
    out.rows.reserve(m_rows);
    for (int r = 0; r < m_rows; ++r) {
        QVector<QVariant> row;
        row.reserve(columnCount());
        for (int c = 0; c < columnCount(); ++c)
            row.append(value(r, c));
        out.rows.append(row);
    }
    return out;
}
