#include "core/db/DataQueries.h"

#include "core/TextHelpers.h"

namespace q {

QString contactNameKey(Engine engine)
{
    return Dialect(engine).trimmedText(QStringLiteral("Account_Name"), text::spaceCharacters());
}

QString numberKey(Engine engine, const QString& column)
{
    return Dialect(engine).trimmedText(column, text::keyEdgeCharacters());
}

QString contactNumberKey(Engine engine) { return numberKey(engine, QStringLiteral("Account_No")); }

const NamedQuery SettingsByType{"SettingsCmd", "by type", "SELECT Type, Name, Value FROM settings WHERE Type = ? ORDER BY id"};
const NamedQuery SettingsSageODBC{"SettingsCmd", "SageODBC",
                                  "SELECT Name FROM settings WHERE Type = 'SageODBC' ORDER BY id"};
const NamedQuery SettingsFind{"SettingsCmd", "find", "SELECT id, Type, Name, Value FROM settings WHERE Type = ? AND Name = ?"};
const NamedQuery SettingsInsert{"SettingsCmd", "insert",
                                "INSERT INTO settings (Type, Name, Value) VALUES (?, ?, ?) RETURNING id"};
const NamedQuery SettingsInsertListEntry{
    "SettingsCmd", "insert list entry",
    "INSERT INTO settings (Type, Name, Value) VALUES (?, ?, ?) "
    "ON CONFLICT (Type, Name) WHERE Type IN ('Tax_Code', 'Payment', 'Card', 'Currency', 'Credit_Term') DO NOTHING "
    "RETURNING id"};
const NamedQuery SettingsDeleteEntry{"SettingsCmd", "delete entry", "DELETE FROM settings WHERE Type = ? AND Name = ?"};
const NamedQuery SettingsSetSingle{
    "SettingsCmd", "set single value",
    "INSERT INTO settings (Type, Name, Value) VALUES (?, ?, ?) "
    "ON CONFLICT (Type) WHERE Type IN ('Default_Tax_Code', 'Default_Payment', 'SURCHARGE', 'SageODBC', 'Intermec', 'EPOS') "
    "DO UPDATE SET Value = excluded.Value"};
const NamedQuery SettingsSetSingleName{
    "SettingsCmd", "set single name",
    "INSERT INTO settings (Type, Name, Value) VALUES (?, ?, ?) "
    "ON CONFLICT (Type) WHERE Type IN ('Default_Tax_Code', 'Default_Payment', 'SURCHARGE', 'SageODBC', 'Intermec', 'EPOS') "
    "DO UPDATE SET Name = excluded.Name"};

const NamedQuery CategoriesList{"CategoriesCmd", "", "SELECT category FROM categories ORDER BY category"};
const NamedQuery GradeList{"GradeCmd", "", "SELECT grade FROM grade ORDER BY id"};
const NamedQuery ConditionList{"ConditionCmd", "", "SELECT condition FROM condition ORDER BY id"};
const NamedQuery StockAttribList{"StockAttribCmd", "", "SELECT category, attribute FROM stock_attributes ORDER BY id"};
const NamedQuery CategoryAttribList{"StockAttributesListCmd", "",
                                    "SELECT category, attribute, value FROM category_attributes ORDER BY id"};
const NamedQuery SubCatList{"SubCatCmd", "", "SELECT Category, Sub_Category, Value FROM sub_cat ORDER BY id"};
#define ORV_CONTACT_COLUMNS                                                                                      \
    "Status, Account_Name, Account_No, Street, Street_1, Town, County, Country, Post_Code, Phone_No, Contact_Name, " \
    "Fax, Tax_Code, Mobile, Email"
const NamedQuery ContactsCounted{"GetContactsCmd", "count", "SELECT count(*) FROM contacts"};
const NamedQuery ContactsAll{"GetContactsCmd", "all",
                             "SELECT " ORV_CONTACT_COLUMNS ", id FROM contacts ORDER BY Account_No, id"};
// However many accounts a notice names, they are one statement: the engine finds each number by
// the comparison of its text columns (UNOCASE on SQLite, citext on PostgreSQL), through the
// index on Account_No. On PostgreSQL each number is looked up apart, whatever the planner knows
// of the table: on a table it has no statistics for it would scan the whole table for them.
const NamedQuery ContactsOfAccounts{
    "GetContactsCmd", "accounts",
    "SELECT CAST(k.key AS INTEGER) AS Asked, c.id, " ORV_CONTACT_COLUMNS " FROM json_each(?) k "
    "JOIN contacts c ON c.Account_No = k.value COLLATE UNOCASE ORDER BY k.key, c.id",
    "SELECT CAST(k.n - 1 AS INTEGER) AS Asked, c.id, " ORV_CONTACT_COLUMNS
    " FROM json_array_elements_text(CAST(? AS JSON)) WITH ORDINALITY AS k(v, n) CROSS JOIN LATERAL (SELECT id, "
    ORV_CONTACT_COLUMNS " FROM contacts WHERE Account_No = CAST(k.v AS CITEXT) OFFSET 0) c ORDER BY k.n, c.id"};
// The contacts of one name as the kept list holds names (trimmed of text::spaceCharacters(), a
// Null name as an empty one, every letter as it is), in the list's order, with the columns of
// ContactsOfAccounts. For a look-up while the list is not in: the index on the same expression
// finds the name's rows.
const NamedQuery ContactsNamed{
    "GetContactsCmd", "name",
    "SELECT 0 AS Asked, c.id, " ORV_CONTACT_COLUMNS " FROM contacts c WHERE " + contactNameKey(Engine::SQLite)
        + " = ? ORDER BY c.Account_No, c.id",
    "SELECT 0 AS Asked, c.id, " ORV_CONTACT_COLUMNS " FROM contacts c WHERE " + contactNameKey(Engine::PostgreSQL)
        + " = CAST(? AS TEXT) ORDER BY c.Account_No, c.id"};
// The same for one account number as the kept list finds it (text::trimKey, letter for letter).
const NamedQuery ContactsNumbered{
    "GetContactsCmd", "number",
    "SELECT 0 AS Asked, c.id, " ORV_CONTACT_COLUMNS " FROM contacts c WHERE " + contactNumberKey(Engine::SQLite)
        + " = ? ORDER BY c.Account_No, c.id",
    "SELECT 0 AS Asked, c.id, " ORV_CONTACT_COLUMNS " FROM contacts c WHERE " + contactNumberKey(Engine::PostgreSQL)
        + " = CAST(? AS TEXT) ORDER BY c.Account_No, c.id"};
#undef ORV_CONTACT_COLUMNS
#define ORV_PO_NUMS "SELECT PO_No, Delivery_Date, Supplier_No FROM purchase_order "
const NamedQuery PONumsList{"PONumsCmd", "", ORV_PO_NUMS "ORDER BY PO_No DESC"};
const NamedQuery PONumsOfOrders{
    "PONumsCmd", "orders",
    ORV_PO_NUMS "WHERE PO_No IN (SELECT value FROM json_each(?)) ORDER BY PO_No DESC",
    ORV_PO_NUMS "WHERE PO_No IN (SELECT CAST(k AS INTEGER) FROM json_array_elements_text(CAST(? AS JSON)) k) "
                "ORDER BY PO_No DESC"};
const NamedQuery PONumOfOrder{"PONumsCmd", "order", ORV_PO_NUMS "WHERE PO_No = ?"};
#undef ORV_PO_NUMS

}  // namespace q
