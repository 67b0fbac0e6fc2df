#pragma once

#include "core/db/DbError.h"

#include <QString>

class Database;

// The settings rows by Type: list Types (one row per entry) and one-row Types (a default or a
// switch). Writers keep one row per list entry and one row per one-row Type, also when two
// workstations write at once.
class SettingsStore {
public:
    explicit SettingsStore(Database& db) : m_db(db) {}

    // List Types: 'Tax_Code' (Value = rate), 'Payment', 'Card', 'Currency', 'Credit_Term'.
    // False when the entry exists already.
    Result<bool> addListEntry(const QString& type, const QString& name, const QString& value = {});
    Status removeListEntry(const QString& type, const QString& name);

    // 'Default_Tax_Code' (Name 'Default Tax Code') and 'Default_Payment' (Name 'Default Payment').
    Status setDefault(const QString& type, const QString& value);
    // The default card surcharge in percent; the text must be a number.
    Result<bool> setSurcharge(const QString& percent);
    // 0 when there is no row or its Value is not a number.
    Result<double> surcharge();
    // The accounting data source name ('SageODBC' row, Name column).
    Status setSageODBC(const QString& dataSourceName);
    // 'Intermec' and 'EPOS' switches.
    Status setSwitch(const QString& type, bool on);
    // True only when the 'Intermec' row's Value is exactly 'TRUE'.
    Result<bool> intermec();

private:
    Database& m_db;
};
