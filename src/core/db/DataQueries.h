#pragma once

#include "core/db/NamedQuery.h"

// The statements of the shared data layer, by the name of the command they stand for.
namespace q {

// Settings rows by type.
extern const NamedQuery SettingsByType;        // SettingsCmd: rows of one Type
extern const NamedQuery SettingsSageODBC;      // SettingsCmd: the accounting data source
extern const NamedQuery SettingsFind;          // SettingsCmd: one (Type, Name)
extern const NamedQuery SettingsInsert;
extern const NamedQuery SettingsInsertListEntry;  // nothing when the entry exists
extern const NamedQuery SettingsDeleteEntry;
extern const NamedQuery SettingsSetSingle;     // upsert of a one-row Type's Value
extern const NamedQuery SettingsSetSingleName; // upsert of a one-row Type's Name

// Cached look-up lists.
extern const NamedQuery CategoriesList;
extern const NamedQuery GradeList;
extern const NamedQuery ConditionList;
extern const NamedQuery StockAttribList;
extern const NamedQuery CategoryAttribList;
extern const NamedQuery SubCatList;
extern const NamedQuery ContactsAll;
// How many contacts there are, so that room for the whole list is made once, before it is read.
extern const NamedQuery ContactsCounted;
// The contacts of the account numbers given as one JSON array of texts, each row with the place
// of the number that found it in the array (from 0) and its id.
extern const NamedQuery ContactsOfAccounts;
// The contacts of one name, or of one account number, as the kept list finds them; each row as
// ContactsOfAccounts gives it. For a look-up while the list is not in.
extern const NamedQuery ContactsNamed;     // ? the name trimmed as QString::trimmed trims
extern const NamedQuery ContactsNumbered;  // ? the number as text::trimKey gives it
// The expressions the two find a contact by: its name, or its account number, trimmed as the
// kept list holds it. The indexes that answer them are made from the same text.
QString contactNameKey(Engine engine);
QString contactNumberKey(Engine engine);
// An account number held in another column (an invoice's Customer_No), trimmed the same way, to
// be set equal to contactNumberKey.
QString numberKey(Engine engine, const QString& column);
extern const NamedQuery PONumsList;
// The purchase orders of the numbers given as one JSON array, as PONumsList gives them.
extern const NamedQuery PONumsOfOrders;
// The purchase order of one number, found by its key, as PONumsList gives it.
extern const NamedQuery PONumOfOrder;

}  // namespace q
