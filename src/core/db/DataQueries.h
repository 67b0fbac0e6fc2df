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
extern const NamedQuery ContactsOneAccount;
extern const NamedQuery PONumsList;

}  // namespace q
