/*
 * Loads and stores the company's details as one array whose positions follow the Field enum. The
 * load and the save both walk that array by index, so the enum, the column names and the order of
 * columns in the queries must change together. A save checks the phone numbers and prepares its
 * parameters before it opens a transaction, then checks the user's rights and writes inside it.
 */
#include "settings/rules/CompanyDetails.h"

#include "core/db/Database.h"
#include "core/db/StoredRights.h"
#include "settings/rules/SettingsQueries.h"

#include <QLocale>

namespace company {

const std::array<const char*, kFieldCount>& columns()
{
    static const std::array<const char*, kFieldCount> names{
        "Name",  "Street_1", "Street_2", "Town",   "County", "Country",            "Post_Code",
        "Tel",   "Tel_2",    "Fax",      "VAT_No", "Co_Reg", "Invoice_Disclaimer", "Purchase_Disclaimer"};
    return names;
}

Result<std::optional<Details>> load(Database& db)
{
    auto r = db.select(q::CompanyDetailsRow);
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<Details>();
    Details d;
    // Result column 0 is not a detail, so field i comes from column i + 1: Name (0) from column 1,
    // PurchaseDisclaimer (13) from column 14.
    for (int i = 0; i < kFieldCount; ++i)
        d[i] = r->rows[0][i + 1].toString();
    return std::optional<Details>(d);
}

bool validPhone(const QString& number, bool required)
{
    QString n = number.trimmed();
    if (n.isEmpty())
        return !required;
    n.remove(QLatin1Char('+'));
    // A lone "+" is refused even where an empty number passes.
    if (n.isEmpty())
        return false;
    bool ok = false;
    QLocale::system().toDouble(n, &ok);
    return ok;
}

Result<Outcome> save(Database& db, const Session& user, const Details& values)
{
    const std::pair<Field, Outcome> numbers[] = {
        {Tel, Outcome::TelInvalid}, {Tel2, Outcome::Tel2Invalid}, {Fax, Outcome::FaxInvalid}};
    // The first invalid number in the order Tel, Tel2, Fax decides the outcome, before the
    // database is touched.
    for (const auto& [field, refusal] : numbers)
        if (!validPhone(values[field], false))
            return refusal;

    QVariantList params;
    for (int i = 0; i < kFieldCount; ++i) {
        const bool number = i == Tel || i == Tel2 || i == Fax;
        const QString v = number ? values[i].trimmed() : values[i];
        // A phone number of spaces only is trimmed to empty and becomes Null; a name of spaces is
        // kept.
        params << (v.isEmpty() ? QVariant() : QVariant(v));
    }

    Transaction tx(db);
    if (!tx.ok())
        return tx.error();
    auto admin = storedrights::isAdministrator(db, user);
    if (!admin)
        return admin.error();
    if (!*admin)
        return Outcome::NotAdmin;
    // Two workstations saving the first details at once add one row between them.
    if (auto g = db.select(q::CompanyDetailsGuard); !g)
        return g.error();
    auto row = db.select(q::CompanyDetailsKey);
    if (!row)
        return row.error();
    if (row->isEmpty()) {
        if (auto r = db.exec(q::CompanyDetailsInsert, params); !r)
            return r.error();
    } else {
        // The row's key goes last, as the fifteenth parameter; the insert takes just the fourteen
        // values.
        params << row->rows[0][0];
        if (auto r = db.exec(q::CompanyDetailsUpdate, params); !r)
            return r.error();
    }
    if (auto st = tx.commit(); !st)
        return st.error();
    return Outcome::Saved;
}

}  // namespace company
