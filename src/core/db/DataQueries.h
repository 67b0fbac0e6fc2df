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
// The contacts of the account numbers given as one JSON array of texts, each row with the place
// of the number that found it in the array (from 0) and its id.
extern const NamedQuery ContactsOfAccounts;
extern const NamedQuery ContactsNamed;
extern const NamedQuery PONumsList;
// The purchase orders of the numbers given as one JSON array, as PONumsList gives them.
extern const NamedQuery PONumsOfOrders;
// The purchase order of one number, found by its key, as PONumsList gives it.
extern const NamedQuery PONumOfOrder;

}  // namespace q
