#include "core/KeptLists.h"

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


// The texts of one column of a long load, each made once and shared by the rows that repeat it
// (a contact list repeats its statuses, towns, counties, countries and tax codes). A column that
// turns out to hold mostly distinct texts (names, numbers, addresses) stops being looked up.
class SharedTexts {
public:
    // The text of a cell, trimmed as QString::trimmed trims.
    QString take(const TypedCell& c, const Cursor& cursor, int column)
    {
        if (c.kind == TypedCell::Kind::Null)
            return QString();
        if (c.kind != TypedCell::Kind::Text)
            return cursor.text(column).trimmed();
        const char* b = c.utf8;
        const char* e = c.utf8 + c.size;
        while (b < e && isBlank(*b))
            ++b;
        while (e > b && isBlank(e[-1]))
            --e;
        // A byte beyond ASCII at either end may begin or end a blank of another script.
        if ((b < e && static_cast<unsigned char>(*b) >= 0x80) || (e > b && static_cast<unsigned char>(e[-1]) >= 0x80))
            return sqlvalue::fromStoredUtf8(c.utf8, c.size).trimmed();
        const std::string_view text(b, size_t(e - b));
        if (!m_open)
            return made(text);
        if (auto it = m_seen.find(text); it != m_seen.end())
            return it->second;
        QString s = made(text);
        m_seen.emplace(std::string(text), s);
        m_open = m_seen.size() < kMostKept;
        return s;
    }

private:
    static constexpr size_t kMostKept = 256;

    // Plain ASCII widened as it is copied; anything else through the decoder.
    static QString made(std::string_view text)
    {
        QString s(qsizetype(text.size()), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(s.data());
        unsigned char seen = 0;
        for (size_t k = 0; k < text.size(); ++k) {
            const auto ch = static_cast<unsigned char>(text[k]);
            seen |= ch;
            out[k] = ch;
        }
        if (seen & 0x80)
            return sqlvalue::fromStoredUtf8(text.data(), qsizetype(text.size()));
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
    QVector<ContactRow> list;
    list.reserve(expected);
    std::array<SharedTexts, 15> columns;
    std::array<TypedCell, 15> cells;
    while (r->next()) {
        const auto fields = contactFields(list.emplace_back());
        r->cells(cells.data(), 15);
        for (int i = 0; i < 15; ++i)
            *fields[i] = columns[size_t(i)].take(cells[size_t(i)], *r, i);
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
