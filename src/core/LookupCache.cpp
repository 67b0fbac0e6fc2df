#include "core/LookupCache.h"

#include "core/db/DataQueries.h"
#include "core/db/Database.h"
#include "core/ErrorReport.h"
#include "core/SettingsTypes.h"
#include "core/TextHelpers.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include <QSqlError>

namespace {

const QString kModule = QStringLiteral("OrvantaBas");

QString trimmed(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The contacts statements list the columns in the order of ContactRow.
std::array<QString*, 15> contactFields(ContactRow& c)
{
    return {&c.status, &c.accountName, &c.accountNo, &c.street, &c.street1,  &c.town,   &c.county, &c.country,
            &c.postCode, &c.phoneNo,   &c.contactName, &c.fax,  &c.taxCode,  &c.mobile, &c.email};
}

template <class Column>
void fillContact(ContactRow& c, Column column)
{
    const auto fields = contactFields(c);
    for (int i = 0; i < 15; ++i) {
        // A Null column leaves the text the row had.
        const QVariant v = column(i);
        if (!v.isNull())
            *fields[i] = v.toString().trimmed();
    }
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
            return QString::fromUtf8(c.utf8, c.size).trimmed();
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
            return QString::fromUtf8(text.data(), qsizetype(text.size()));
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

// A setting's value counts as unset when it is Null or empty.
bool blank(const QVariant& v) { return v.isNull() || v.toString().isEmpty(); }

}  // namespace

LookupCache::LookupCache(Database& db, QObject* parent) : QObject(parent), m_db(db)
{
    // This workstation's own work is followed where its windows change the tables; what the
    // others commit is followed here.
    connect(&db.notices(), &ChangeNotices::tablesChanged, this, [this](const QList<ChangeNotices::Table>& tables) {
        if (m_db.notices().elsewhere())
            followTables(tables);
    });
    connect(&db.notices(), &ChangeNotices::contactRowsChanged, this, [this](const QStringList& accounts, bool all) {
        if (m_db.notices().elsewhere())
            followContacts(accounts, all);
    });
}

void LookupCache::keepCurrent() { m_db.catchUp(); }

bool LookupCache::contactsCurrent()
{
    // A lost listener is made again here when its time has come; until then the list is read.
    keepCurrent();
    if (!m_db.followsOtherWorkstations())
        return getContacts();
    return true;
}

bool LookupCache::poNumsCurrent()
{
    // A lost listener is made again here when its time has come; until then the list is read.
    keepCurrent();
    if (!m_db.followsOtherWorkstations())
        return getPONums();
    return true;
}

bool LookupCache::taxCodeListed(const QString& code)
{
    auto listed = [&] {
        return std::any_of(taxCodeList.begin(), taxCodeList.end(),
                           [&](const auto& row) { return !row[0].isNull() && text::sameKey(row[0].toString(), code); });
    };
    keepCurrent();
    if (listed())
        return true;
    if (auto st = getTaxCodes(); !st)
        errors::report(kModule, QStringLiteral("GetTaxCodes"), st.error());
    return listed();
}

QString LookupCache::unknownTaxCodeMessage(const QString& code)
{
    return QStringLiteral("The tax code \"%1\" is not in the tax list. Choose a listed tax code.").arg(code.trimmed());
}

void LookupCache::followTables(const QList<ChangeNotices::Table>& tables)
{
    using T = ChangeNotices::Table;
    auto reported = [](const char* procedure, const Status& st) {
        if (!st)
            errors::report(kModule, QLatin1String(procedure), st.error());
    };
    for (T t : tables) {
        switch (t) {
        case T::Settings:
            reported("GetTaxCodes", getTaxCodes());
            reported("GetPaymentTypes", getPaymentTypes());
            reported("GetCardTypes", getCardTypes());
            reported("GetCurrencies", getCurrencies());
            reported("GetCreditTerms", getCreditTerms());
            defaultTaxCode = getDefaultTax();
            emit changed(List::DefaultTax);
            break;
        case T::Categories: getStockCategories(); break;
        case T::SubCategories: reported("GetSubCategories", getSubCategories()); break;
        case T::Grades: reported("GetGrades", getGrades()); break;
        case T::Conditions: reported("GetConditions", getConditions()); break;
        case T::StockAttributes: reported("GetStockAttributes", getStockAttributes()); break;
        case T::CategoryAttributes: reported("GetCategoryAttributes", getCategoryAttributes()); break;
        case T::PurchaseOrders: getPONums(); break;
        case T::Users: break;  // the logged-in user's rights are followed by the main window
        }
    }
}

void LookupCache::followContacts(const QStringList& accounts, bool all)
{
    if (all) {
        getContacts();
        return;
    }
    for (const QString& account : accounts)
        getContacts(account);
}

Result<QStringList> LookupCache::readNames(const NamedQuery& query)
{
    auto r = m_db.select(query);
    if (!r)
        return r.error();
    QStringList list;
    for (const auto& row : r->rows)
        list << trimmed(row[0]);
    if (list.isEmpty())
        list << QString();
    return list;
}

bool LookupCache::getStockCategories()
{
    auto list = readNames(q::CategoriesList);
    if (!list) {
        errors::report(kModule, QStringLiteral("GetStockCategories"), list.error());
        return false;
    }
    categoryList = *list;
    emit changed(List::Categories);
    return true;
}

Status LookupCache::getGrades()
{
    auto list = readNames(q::GradeList);
    if (!list)
        return list.error();
    gradeList = *list;
    emit changed(List::Grades);
    return okStatus();
}

Status LookupCache::getConditions()
{
    auto list = readNames(q::ConditionList);
    if (!list)
        return list.error();
    conditionList = *list;
    emit changed(List::Conditions);
    return okStatus();
}

Status LookupCache::getStockAttributes()
{
    auto r = m_db.select(q::StockAttribList);
    if (!r)
        return r.error();
    QVector<std::array<QString, 2>> list;
    for (const auto& row : r->rows)
        list.append({trimmed(row[0]), trimmed(row[1])});
    if (list.isEmpty())
        list.append({QString(), QString()});
    stockAttribList = list;
    emit changed(List::StockAttributes);
    return okStatus();
}

Status LookupCache::getCategoryAttributes()
{
    auto r = m_db.select(q::CategoryAttribList);
    if (!r)
        return r.error();
    if (r->isEmpty())
        return okStatus();  // an empty table leaves the list as it was
    QVector<std::array<QString, 3>> list;
    for (const auto& row : r->rows)
        list.append({trimmed(row[0]), trimmed(row[1]), trimmed(row[2])});
    categoryAttribList = list;
    emit changed(List::CategoryAttributes);
    return okStatus();
}

Status LookupCache::getSubCategories()
{
    auto r = m_db.select(q::SubCatList);
    if (!r)
        return r.error();
    QVector<std::array<QString, 3>> list;
    for (const auto& row : r->rows)
        list.append({trimmed(row[0]), trimmed(row[1]), trimmed(row[2])});
    if (list.isEmpty())
        list.append({QString(), QString(), QString()});
    subCatList = list;
    emit changed(List::SubCategories);
    return okStatus();
}

bool LookupCache::getContacts(const QString& account)
{
    if (account.isEmpty()) {
        // Streamed: the whole list is the largest of the start-up loads.
        auto r = m_db.cursor(q::ContactsAll);
        if (!r) {
            errors::report(kModule, QStringLiteral("GetContacts"), r.error());
            return false;
        }
        QVector<ContactRow> list;
        list.reserve(contactList.size());
        std::array<SharedTexts, 15> columns;
        std::array<TypedCell, 15> cells;
        while (r->next()) {
            const auto fields = contactFields(list.emplace_back());
            r->cells(cells.data(), 15);
            for (int i = 0; i < 15; ++i)
                *fields[i] = columns[size_t(i)].take(cells[size_t(i)], *r, i);
        }
        if (r->error()) {
            errors::report(kModule, QStringLiteral("GetContacts"), r->error());
            return false;  // the list keeps what it held
        }
        if (list.isEmpty())
            list.append(ContactRow{});
        contactList = list;
        emit changed(List::Contacts);
        return true;
    }

    // One account: the cached rows of that number are brought in line with the database.
    // Each contact (a customer and a supplier may share the number) refreshes its own row,
    // found by number and type; a contact whose type changed takes over its old row; a new one
    // is added; a row left without a contact is dropped.
    auto r = m_db.select(q::ContactsOneAccount, {text::trimKey(account)});
    if (!r) {
        errors::report(kModule, QStringLiteral("GetContacts"), r.error());
        return false;
    }
    // The cached rows of the account are those of the number asked for and of the numbers the
    // database found by it, each compared as the keys of stored rows are.
    QStringList numbers{account};
    for (int i = 0; i < r->size(); ++i)
        numbers << r->text(i, QStringLiteral("Account_No"));
    QVector<int> cached;
    for (int c = 0; c < contactList.size(); ++c)
        if (std::any_of(numbers.begin(), numbers.end(),
                        [&](const QString& n) { return text::sameKey(contactList[c].accountNo, n); }))
            cached << c;
    QVector<int> targets(r->size(), -1);
    for (int i = 0; i < r->size(); ++i) {
        const QString status = trimmed(r->value(i, QStringLiteral("Status")));
        for (int k = 0; k < cached.size(); ++k)
            if (contactList[cached[k]].status.compare(status, Qt::CaseInsensitive) == 0) {
                targets[i] = cached.takeAt(k);
                break;
            }
    }
    for (int i = 0; i < r->size(); ++i) {
        if (targets[i] < 0 && !cached.isEmpty())
            targets[i] = cached.takeFirst();
    }
    if (contactList.size() == 1 && contactList[0].accountNo.isEmpty() && contactList[0].status.isEmpty())
        contactList.clear();  // the one empty row of an empty table
    for (int i = 0; i < r->size(); ++i) {
        if (targets[i] < 0) {
            contactList.append(ContactRow{});
            targets[i] = int(contactList.size()) - 1;
        }
        fillContact(contactList[targets[i]], [&](int c) { return r->rows[i][c]; });
    }
    std::sort(cached.begin(), cached.end(), std::greater<int>());
    for (int c : cached)
        contactList.removeAt(c);
    if (contactList.isEmpty())
        contactList.append(ContactRow{});
    emit changed(List::Contacts);
    return true;
}

void LookupCache::appendContact(const ContactRow& row)
{
    if (contactList.size() == 1 && contactList[0].accountNo.isEmpty() && contactList[0].status.isEmpty())
        contactList.clear();
    contactList.append(row);
    emit changed(List::Contacts);
}

namespace {

// The first row of `list` that `matches`; when there is none, `readAgain` reads the list afresh
// (false when it could not) and the new list is looked through once more.
template <class Row, class Matches, class ReadAgain>
std::optional<Row> firstOrReadAgain(const QVector<Row>& list, const Matches& matches, const ReadAgain& readAgain)
{
    auto first = [&]() -> std::optional<Row> {
        for (const Row& row : list)
            if (matches(row))
                return row;
        return std::nullopt;
    };
    if (auto found = first())
        return found;
    if (!readAgain())
        return std::nullopt;
    return first();
}

}  // namespace

std::optional<ContactRow> LookupCache::findContact(const std::function<bool(const ContactRow&)>& matches)
{
    // A miss in a list the notices keep current is not read again whole: what the others
    // committed is heard first, and the list then holds every contact there is.
    return firstOrReadAgain(contactList, matches, [this] { return contactsCurrent(); });
}

std::optional<std::array<QVariant, 3>> LookupCache::findPurchaseOrder(qint64 poNo)
{
    return firstOrReadAgain(
        poNumList, [poNo](const std::array<QVariant, 3>& po) { return !po[0].isNull() && text::num(po[0]) == poNo; },
        [this] { return poNumsCurrent(); });
}

bool LookupCache::getPONums()
{
    auto r = m_db.cursor(q::PONumsList);
    if (!r) {
        errors::report(kModule, QStringLiteral("GetPONums"), r.error());
        return false;
    }
    // Read as each column holds it, as a select would give it; a delivery date without a time of
    // day is kept as its date (it reads and shows the same) so that no local time is worked out
    // for every order at start-up.
    auto value = [&](const TypedCell& c, int column) -> QVariant {
        switch (c.kind) {
        case TypedCell::Kind::Null: return QVariant();
        case TypedCell::Kind::Whole: return QVariant(c.number);
        case TypedCell::Kind::Text: return QVariant(QString::fromUtf8(c.utf8, c.size));
        case TypedCell::Kind::DateTime:
            return c.clock.msecs == 0 ? QVariant(c.clock.date) : QVariant(c.clock.toDateTime());
        default: return r->value(column);
        }
    };
    QVector<std::array<QVariant, 3>> list;
    std::array<TypedCell, 3> cells;
    while (r->next()) {
        r->cells(cells.data(), 3);
        list.append({value(cells[0], 0), value(cells[1], 1), value(cells[2], 2)});
    }
    if (r->error()) {
        errors::report(kModule, QStringLiteral("GetPONums"), r->error());
        return false;
    }
    if (list.isEmpty())
        list.append({QVariant(), QVariant(), QVariant()});
    poNumList = list;
    emit changed(List::PONums);
    return true;
}

Status LookupCache::getTaxCodes()
{
    if (auto st = m_db.ensureOpen(); !st)
        return st;
    auto r = m_db.select(q::SettingsByType, {QString(settingtypes::TaxCode)});
    if (!r)
        return r.error();
    QVector<std::array<QVariant, 2>> list;
    for (const auto& row : r->rows)
        list.append({row[1], row[2]});
    if (list.isEmpty())
        list.append({QVariant(), QVariant()});
    taxCodeList = list;
    emit changed(List::TaxCodes);
    return okStatus();
}

Status LookupCache::loadSettingsList(QLatin1String type, QVariantList& list, List which)
{
    auto r = m_db.select(q::SettingsByType, {QString(type)});
    if (!r)
        return r.error();
    QVariantList l;
    for (const auto& row : r->rows)
        l.append(row[1]);
    if (l.isEmpty())
        l.append(QVariant());
    list = l;
    emit changed(which);
    return okStatus();
}

Status LookupCache::getPaymentTypes()
{
    return loadSettingsList(settingtypes::Payment, paymentTypeList, List::PaymentTypes);
}

Status LookupCache::getCardTypes() { return loadSettingsList(settingtypes::Card, cardTypeList, List::CardTypes); }

Status LookupCache::getCurrencies()
{
    return loadSettingsList(settingtypes::Currency, currencyList, List::Currencies);
}

Status LookupCache::getCreditTerms()
{
    return loadSettingsList(settingtypes::CreditTerm, creditTermList, List::CreditTerms);
}

bool LookupCache::readSetting(QLatin1String type, const char* procedure, bool* ok, std::optional<QVariant>& value)
{
    if (ok)
        *ok = false;
    auto r = m_db.select(q::SettingsByType, {QString(type)});
    if (!r) {
        errors::report(kModule, QLatin1String(procedure), r.error());
        return false;
    }
    if (ok)
        *ok = true;
    if (!r->isEmpty())
        value = r->rows[0][2];
    return true;
}

QString LookupCache::getDefaultTax(bool* ok)
{
    std::optional<QVariant> v;
    if (!readSetting(settingtypes::DefaultTaxCode, "GetDefaultTax", ok, v) || !v)
        return {};
    return blank(*v) ? QStringLiteral("T1") : v->toString();
}

QString LookupCache::getDefaultPayment(bool* ok)
{
    std::optional<QVariant> v;
    if (!readSetting(settingtypes::DefaultPayment, "GetDefaultPayment", ok, v) || !v)
        return {};
    return blank(*v) ? QStringLiteral("Cash") : v->toString();
}

bool LookupCache::checkEPOS(bool* ok)
{
    std::optional<QVariant> v;
    if (!readSetting(settingtypes::EPOS, "CheckEPOS", ok, v) || !v || blank(*v))
        return false;
    const auto f = text::parseFlag(*v);
    if (!f) {
        if (ok)
            *ok = false;
        errors::report(kModule, QStringLiteral("CheckEPOS"), DbError::make(13, QStringLiteral("Type mismatch")));
        return false;
    }
    return *f;
}

QStringList LookupCache::subCategoriesOf(const QString& category) const
{
    QStringList out;
    for (const auto& row : subCatList)
        if (row[0] == category && !category.isEmpty())
            out << row[1];
    return out;
}

std::optional<double> LookupCache::taxRate(const QString& code) const
{
    for (const auto& row : taxCodeList)
        if (!row[0].isNull() && text::sameKey(row[0].toString(), code)) {
            bool ok = false;
            const double d = row[1].toString().toDouble(&ok);
            return ok ? std::optional<double>(d) : std::nullopt;
        }
    return std::nullopt;
}

QVector<LookupCache::Step> LookupCache::startupSteps()
{
    auto trapped = [](bool) { return okStatus(); };
    return {
        // The connection the program has just opened is kept: a new one would start without the
        // pages the first statements read.
        {QStringLiteral("Loading Stock Names"), [] { return okStatus(); }, true},
        {QStringLiteral("Loading Stock Headings"), [=, this] { return trapped(getStockCategories()); }, true},
        {QStringLiteral("Loading Stock Grades"), [this] { return getGrades(); }, true},
        {QStringLiteral("Loading Stock Conditions"), [this] { return getConditions(); }, true},
        {QStringLiteral("Loading Contacts"), [=, this] { return trapped(getContacts(QString())); }},
        {QStringLiteral("Loading Purchases"), [=, this] { return trapped(getPONums()); }},
        {QStringLiteral("Loading Tax Settings"), [this] { return getTaxCodes(); }},
        {QStringLiteral("Loading Payment Settings 1"), [this] { return getPaymentTypes(); }},
        {QStringLiteral("Loading Payment Settings 2"), [this] { return getCardTypes(); }},
        {QStringLiteral("Loading Payment Settings 3"), [this] { return getCurrencies(); }},
        {QStringLiteral("Loading Payment Settings 4"), [this] { return getCreditTerms(); }},
        {QStringLiteral("Loading Attributes 1"), [this] { return getStockAttributes(); }},
        {QStringLiteral("Loading Attributes 2"), [this] { return getCategoryAttributes(); }},
        {QStringLiteral("Loading Categories"), [this] { return getSubCategories(); }},
        {QStringLiteral("Loading Logos"),
         [this] {
             defaultTaxCode = getDefaultTax();
             emit changed(List::DefaultTax);
             return okStatus();
         }},
    };
}
