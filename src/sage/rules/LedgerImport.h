#pragma once

#include "core/db/DbError.h"
#include "sage/rules/Ledger.h"

#include <functional>

class Database;

namespace sage {

class LedgerSource;

struct ImportCount {
    int added = 0;
    int updated = 0;
};

// What the import reports as it goes: the bar's value and maximum.
using Progress = std::function<void(int value, int maximum)>;

// Imports every account of one ledger into the contacts: the whole ledger is read and mapped
// first, then each account is added, or its mapped columns are written over the contact with its
// key. Nothing is written when the ledger lacks a column the import reads, an account cannot be
// taken (see mapLedgerRow), or two accounts would be one contact. The writing is one
// transaction: an account the database refuses leaves every contact as it was.
Result<ImportCount> importLedger(Database& db, LedgerSource& source, Ledger l, const Progress& progress = {});

// Writes one mapped account: added when no contact has its key, else its columns written over
// that contact (all but the account number and the key). True when it was added.
Result<bool> writeAccount(Database& db, const LedgerAccount& a);

// Imports the one account of a ledger whose ACCOUNT_REF is `accountRef` with the conversions
// of an account chosen by itself (see mapSelectedRow). Nothing is written when the ledger no
// longer holds it (answered as nullopt), or lacks a column this import reads.
Result<std::optional<bool>> importSelected(Database& db, LedgerSource& source, Ledger l, const QString& accountRef);

}  // namespace sage
