#include "core/KeptLists.h"

#include "core/MemoryHint.h"
#include "core/TextHelpers.h"
#include "core/db/DataQueries.h"
#include "core/db/Database.h"
#include "core/db/Values.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace kept {

namespace {

// The contacts statements list the columns in the order of ContactRow.
std::array<QString*, 15> contactFields(ContactRow& c)
{
    return {&c.status, &c.accountName, &c.accountNo, &c.street, &c.street1,  &c.town,   &c.county, &c.country,
            &c.postCode, &c.phoneNo,   &c.contactName, &c.fax,  &c.taxCode,  &c.mobile, &c.email};
}


// The texts of one contact that it shares with no other, laid out in one block of memory that
// each of them refers to: a contact read costs one allocation, not one a field. Each text is
// followed by its terminating zero, as a text of its own would be; a text changed later detaches
// from the block as a shared text does, and the block goes with the last text that refers to it.
class RowBlock {
public:
    void add(QString* into, std::string_view ascii)
    {
        m_pending.push_back({into, ascii});
        m_chars += qsizetype(ascii.size()) + 1;
    }
    void place()
    {
        if (m_pending.empty())
            return;
        auto [header, data] = QTypedArrayData<char16_t>::allocate(m_chars);
        Q_CHECK_PTR(header);
        qsizetype at = 0;
        for (size_t k = 0; k < m_pending.size(); ++k) {
            const auto& [into, text] = m_pending[k];
            if (k > 0)
                header->ref();
            char16_t* out = data + at;
            for (char ch : text)
                *out++ = static_cast<unsigned char>(ch);
            *out = 0;
            *into = QString(QString::DataPointer(header, data + at, qsizetype(text.size())));
            at += qsizetype(text.size()) + 1;
        }
        m_pending.clear();
        m_chars = 0;
    }

private:
    struct Pending {
        QString* into;
        std::string_view ascii;
    };
    std::vector<Pending> m_pending;
    qsizetype m_chars = 0;
};

// The texts of one column of a long load, each made once and shared by the rows that repeat it
// (a contact list repeats its statuses, towns, counties, countries and tax codes). A column that
// turns out to hold mostly distinct texts (names, numbers, addresses) stops being looked up, and
// its plain texts go into their contact's block.
class SharedTexts {
public:
    // Puts the text of a cell in `into`, trimmed as QString::trimmed trims, now or when `block` is
    // placed.
    void take(const TypedCell& c, const Cursor& cursor, int column, QString& into, RowBlock& block)
    {
        if (c.kind == TypedCell::Kind::Null) {
            into = QString();
            return;
        }
        if (c.kind != TypedCell::Kind::Text) {
            into = cursor.text(column).trimmed();
            return;
        }
        const char* b = c.utf8;
        const char* e = c.utf8 + c.size;
        while (b < e && isBlank(*b))
            ++b;
        while (e > b && isBlank(e[-1]))
            --e;
        // A byte beyond ASCII at either end may begin or end a blank of another script.
        if ((b < e && static_cast<unsigned char>(*b) >= 0x80) || (e > b && static_cast<unsigned char>(e[-1]) >= 0x80)) {
            into = sqlvalue::fromStoredUtf8(c.utf8, c.size).trimmed();
            return;
        }
        const std::string_view text(b, size_t(e - b));
        if (!m_open) {
            if (text.empty() || !isAscii(text))
                into = made(text);
            else
                block.add(&into, text);
            return;
        }
        if (auto it = m_seen.find(text); it != m_seen.end()) {
            into = it->second;
            return;
        }
        into = made(text);
        m_seen.emplace(std::string(text), into);
        m_open = m_seen.size() < kMostKept;
    }

private:
    static constexpr size_t kMostKept = 256;

    static bool isAscii(std::string_view text)
    {
        unsigned char seen = 0;
        for (char ch : text)
            seen |= static_cast<unsigned char>(ch);
        return (seen & 0x80) == 0;
    }
    // Plain ASCII widened as it is copied; anything else through the decoder.
    static QString made(std::string_view text)
    {
        if (!isAscii(text))
            return sqlvalue::fromStoredUtf8(text.data(), qsizetype(text.size()));
        QString s(qsizetype(text.size()), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(s.data());
        for (char ch : text)
            *out++ = static_cast<unsigned char>(ch);
        return s;
    }
    static bool isBlank(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_seen;
    bool m_open = true;
};

}  // namespace

void fillContact(ContactRow& c, const QVector<QVariant>& row, int first)
{
    const auto fields = contactFields(c);
    for (int i = 0; i < 15; ++i) {
        const QVariant& v = row.value(first + i);
        if (!v.isNull())
            *fields[i] = v.toString().trimmed();
    }
}

bool isEmptyEntry(const ContactRow& c) { return c.accountNo.isEmpty() && c.status.isEmpty(); }
bool isEmptyEntry(const OrderRow& po) { return po[0].isNull(); }

// Streamed: the whole list is the largest of the look-up lists.
Result<QVector<ContactRow>> readAllContacts(Database& db, qsizetype expected)
{
    auto r = db.cursor(q::ContactsAll);
    if (!r)
        return r.error();
    // Room for the whole list is made once: growing a list of 200,000 as it is read moves it
    // again and again. Where the engine does not know yet how many rows it gives, a list read for
    // the first time is counted.
    if (r->rowsKnown() >= 0) {
        expected = r->rowsKnown();
    } else if (expected <= 1) {
        auto counted = db.scalar(q::ContactsCounted);
        if (!counted)
            return counted.error();
        expected = counted->toLongLong();
    }
    QVector<ContactRow> list;
    // With room for the contacts taken on afterwards, as KeptContacts keeps it.
    list.reserve(expected + expected / 8 + 64);
    memoryhint::largePages(list.data(), size_t(list.capacity()) * sizeof(ContactRow));
    std::array<SharedTexts, 15> columns;
    std::array<TypedCell, 16> cells;  // the columns, then the row's id
    RowBlock block;
    while (r->next()) {
        ContactRow& c = list.emplace_back();
        const auto fields = contactFields(c);
        r->cells(cells.data(), 16);
        for (int i = 0; i < 15; ++i)
            columns[size_t(i)].take(cells[size_t(i)], *r, i, *fields[i], block);
        block.place();
        c.id = cells[15].kind == TypedCell::Kind::Whole ? cells[15].number : r->value(15).toLongLong();
    }
    if (r->error())
        return r->error();
    if (list.isEmpty())
        list.append(ContactRow{});
    return list;
}

Result<KeptOrders> readOrders(Database& db, const NamedQuery& query, const QVariantList& params)
{
    auto r = db.cursor(query, params);
    if (!r)
        return r.error();
    KeptOrders list;
    std::array<TypedCell, 3> cells;
    while (r->next()) {
        r->cells(cells.data(), 3);
        if (!list.appendCells(cells.data()))
            list.append({r->value(0), r->value(1), r->value(2)});
    }
    if (r->error())
        return r->error();
    return list;
}

}  // namespace kept
