#pragma once

#include "core/Session.h"
#include "core/db/DbError.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class Database;

// The business's own name, address, numbers and document disclaimers: the one company_details
// row that the printed documents read.
namespace company {

// The columns the Company page shows and writes, in their order.
constexpr int kFieldCount = 14;
const std::array<const char*, kFieldCount>& columns();
enum Field { Name, Street1, Street2, Town, County, Country, PostCode, Tel, Tel2, Fax, VatNo, CoReg,
             InvoiceDisclaimer, PurchaseDisclaimer };

using Details = std::array<QString, kFieldCount>;

// The stored values, or none without a row. A Null column reads as "".
Result<std::optional<Details>> load(Database& db);

// A telephone or fax number: spaces around it and "+" signs do not count; the rest must be a
// number in the desktop's number format (digits, a leading minus, group separators, one decimal
// separator). Empty passes unless required.
bool validPhone(const QString& number, bool required);

enum class Outcome { Saved, NotAdmin, TelInvalid, Tel2Invalid, FaxInvalid };

// Checks the three numbers, then writes the fourteen values into the one row in place (adding
// it when there is none), in one transaction: the logo and the columns the page does not show
// stay as they are. An empty value stores Null; the numbers are stored trimmed, the rest as
// typed.
Result<Outcome> save(Database& db, const Session& user, const Details& values);

}  // namespace company
