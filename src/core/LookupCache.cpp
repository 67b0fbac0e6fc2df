/*
 * Fills the program's look-up lists from the database and answers questions about them. A getter
 * reads into a local list first, puts it in place only when the read succeeded, and then emits
 * changed(), so a failed read leaves the old values standing. Contacts and purchase orders are the
 * long lists: a search looks in memory while they are in, and asks the database for the one record
 * while they are not. Most short lists get a single blank entry when their table is empty, and the
 * searches are written so that this entry is not taken for a real one.
 */
#include "core/LookupCache.h"

#include "core/KeptLists.h"
#include "core/db/DataQueries.h"
#include "core/db/Database.h"
#include "core/ErrorReport.h"
#include "core/SettingsTypes.h"
#include "core/TextHelpers.h"

#include <algorithm>

#include <QSqlError>

namespace {

const QString kModule = QStringLiteral("OrvantaBas");

QString trimmed(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A setting's value counts as unset when it is Null or empty.
bool blank(const QVariant& v) { return v.isNull() || v.toString().isEmpty(); }

}  // namespace

// Looks in the list held first and reads the tax codes again only on a miss, so a code added since
// the last read is still found. If that read fails it is reported, and the second look goes over
// the list as it was held.
bool LookupCache::taxCodeListed(const QString& code)
{
    auto listed = [&] {
        return std::any_of(taxCodeList.begin(), taxCodeList.end(),
                           [&](const auto& row) { return !row[0].isNull() && text::sameKey(row[0].toString(), code); });
    };
    m_db.catchUp();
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

Result<QStringList> LookupCache::readNames(const NamedQuery& query)
{
    auto r = m_db.select(query);
    if (!r)
        return r.error();
    QStringList list;
    for (const auto& row : r->rows)
        list << trimmed(row[0]);
    // An empty table still gives one entry, an empty name, so a list read with success has at
    // least one row.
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
    // No changed() is emitted either, as nothing has altered. The other attribute list differs: an
    // empty table there puts one blank row in place.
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
    // With an account given, only that contact is read and the rest of the list is not read again;
    // an empty account asks for the whole list.
    if (!account.isEmpty())
        return readNamedContacts({account});
    auto list = kept::readAllContacts(m_db, contactList.size());
    if (!list) {
        errors::report(kModule, QStringLiteral("GetContacts"), list.error());
        return false;  // the list keeps what it held
    }
    readWholeHere(List::Contacts);
    // Indexed now, beside the long read, so that the first notice after it finds its contacts at once.
    contactList = KeptContacts(std::move(*list));
    // Both signals come after the new list is in place, so whoever hears them can read it at once.
    emit contactsReadWhole(true);
    emit changed(List::Contacts);
    return true;
}

namespace {

// The first row of `list` that `matches`.
template <class Row, class List, class Matches>
std::optional<Row> first(const List& list, const Matches& matches)
{
    for (const Row& row : list)
        if (matches(row))
            return row;
    return std::nullopt;
}

}  // namespace

std::optional<ContactRow> LookupCache::findContact(const QString& status, ContactBy by, const QString& wanted)
{
    // A name is trimmed once and then compared letter for letter, case included; a number is
    // compared as a key through text::sameKey. In both cases the status must match too.
    const QString name = wanted.trimmed();
    auto matches = [&](const ContactRow& c) {
        return c.status == status && (by == ContactBy::Number ? text::sameKey(c.accountNo, wanted) : c.accountName == name);
    };
    // A miss in a list the notices keep current is not read again whole: what the others
    // committed is heard first, and the list then holds every contact there is.
    if (contactsState() == ReadState::In) {
        if (auto found = first<ContactRow>(contactList, matches))
            return found;
        // Asking for the contacts may bring in what was missing a moment ago, so a second look
        // follows. If they are no longer in after it, the search goes on to the database below.
        if (contactsWanted() == ReadState::In)
            return first<ContactRow>(contactList, matches);
    } else {
        keepCurrent();  // a list a failed read left behind is read again
    }
    // While the list is being read, or could not be, the one contact is read from the database.
    auto r = by == ContactBy::Number ? m_db.select(q::ContactsNumbered, {text::trimKey(wanted)})
                                     : m_db.select(q::ContactsNamed, {name});
    if (!r) {
        errors::report(kModule, QStringLiteral("GetContacts"), r.error());
        return std::nullopt;
    }
    for (const auto& row : r->rows) {
        ContactRow c;
        kept::fillContact(c, row, 2);
        // A Null id becomes 0, the value KeptNamesModel::data() treats as having no identity.
        c.id = row.value(1).toLongLong();
        // The query is given only the number or the name, not the status, so its rows go through
        // the same test as the list's. A contact with the right number but another status is
        // passed over here.
        if (matches(c))
            return c;
    }
    return std::nullopt;
}

std::optional<std::array<QVariant, 3>> LookupCache::findPurchaseOrder(qint64 poNo)
{
    if (ordersState() == ReadState::In) {
        if (auto found = poNumList.find(poNo))
            return found;
        // The same two looks as in findContact(): the list as held, then the list after asking for
        // it to be current.
        if (ordersWanted() == ReadState::In)
            return poNumList.find(poNo);
    } else {
        keepCurrent();
    }
    // While the list is being read, or could not be, the one order is read by its key.
    auto read = kept::readOrders(m_db, q::PONumOfOrder, {poNo});
    if (!read) {
        errors::report(kModule, QStringLiteral("GetPONums"), read.error());
        return std::nullopt;
    }
    // The rows read go into a small KeptOrders, so its own find() serves here. With no row read,
    // the place found is 0, which is not below the size, and the answer is nullopt.
    return read->find(poNo);
}

bool LookupCache::getPONums()
{
    auto list = kept::readOrders(m_db, q::PONumsList);
    if (!list) {
        errors::report(kModule, QStringLiteral("GetPONums"), list.error());
        return false;
    }
    // An empty table leaves one entry without a number, which numberAt() reports as nullopt and
    // KeptOrdersModel can leave out.
    if (list->isEmpty())
        list->append({QVariant(), QVariant(), QVariant()});
    readWholeHere(List::PONums);
    // Move assignment keeps poNumList's own watcher and tells it of a reset before and after.
    // find() and placeOf() then rely on the query having given the orders from the highest number
    // to the lowest.
    poNumList = std::move(*list);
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
    // The pair is the code and its rate: taxCodeListed() compares the first, taxRate() converts
    // the second.
    for (const auto& row : r->rows)
        list.append({row[1], row[2]});
    // The blank pair holds Nulls rather than empty strings, so that the searches for a code, which
    // skip a Null code, cannot match it.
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
    // Only column 1 is kept, where the tax codes need column 2 as well.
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

// Tells three outcomes apart. A failed read is reported and returns false, with *ok false; a
// setting with no row returns true and leaves `value` unset; a row found returns true with its
// value, which may itself be Null. `ok` may be null when the caller does not care.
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
    // Only the first row counts, should the type have more than one.
    if (!r->isEmpty())
        value = r->rows[0][2];
    return true;
}

QString LookupCache::getDefaultTax(bool* ok)
{
    std::optional<QVariant> v;
    if (!readSetting(settingtypes::DefaultTaxCode, "GetDefaultTax", ok, v) || !v)
        return {};
    // The fallback is for a row whose value is blank. With no row, or after a failed read, the
    // text returned is empty, and only *ok tells those two apart.
    return blank(*v) ? QStringLiteral("T1") : v->toString();
}

QString LookupCache::getDefaultPayment(bool* ok)
{
    std::optional<QVariant> v;
    if (!readSetting(settingtypes::DefaultPayment, "GetDefaultPayment", ok, v) || !v)
        return {};
    // As with the default tax, "Cash" stands in for a blank value, not for a missing row.
    return blank(*v) ? QStringLiteral("Cash") : v->toString();
}

bool LookupCache::checkEPOS(bool* ok)
{
    std::optional<QVariant> v;
    if (!readSetting(settingtypes::EPOS, "CheckEPOS", ok, v) || !v || blank(*v))
        return false;
    const auto f = text::parseFlag(*v);
    // A value that cannot be read as a flag counts as a failure: *ok, already set true by the
    // read, is turned back to false. A missing or blank setting is a plain "no" and leaves *ok
    // true.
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
    // Without the test for an empty category, the blank row that stands for an empty table would
    // match an empty category and give one empty name.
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
            // A rate that is not a number gives nullopt, never 0, so it cannot pass for a zero
            // rate: "20" gives 20, "20%" gives nothing. The first row with the code decides, and
            // later ones are not tried.
            return ok ? std::optional<double>(d) : std::nullopt;
        }
    return std::nullopt;
}

QVector<LookupCache::Step> LookupCache::startupSteps()
{
    // Turns any outcome into success, so a failure to read the categories, which
    // getStockCategories() has already reported, is not handed on as this step's status.
    auto trapped = [](bool) { return okStatus(); };
    return {
        // The connection the program has just opened is kept: a new one would start without the
        // pages the first statements read.
        {QStringLiteral("Loading Stock Names"), [] { return okStatus(); }, true},
        {QStringLiteral("Loading Stock Headings"), [=, this] { return trapped(getStockCategories()); }, true},
        {QStringLiteral("Loading Stock Grades"), [this] { return getGrades(); }, true},
        {QStringLiteral("Loading Stock Conditions"), [this] { return getConditions(); }, true},
        // The longest list by far: read on a connection of its own while start-up goes on, and put in
        // place through the event loop; a window that needs the contacts before then waits for them.
        {QStringLiteral("Loading Contacts"),
         [this] {
             // The step's success says only that the read was asked for, not that the contacts are
             // in; contactsState() tells that.
             readContactsAside();
             return okStatus();
         }},
        // As long in an office's books, read the same way: no key waits for them.
        {QStringLiteral("Loading Purchases"),
         [this] {
             readOrdersAside();
             return okStatus();
         }},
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
             // Called without `ok`: a failed read is reported inside, leaves the default tax code
             // empty and does not fail the step.
             defaultTaxCode = getDefaultTax();
             emit changed(List::DefaultTax);
             return okStatus();
         }},
    };
}
