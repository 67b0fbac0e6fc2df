#pragma once

#include "core/Session.h"
#include "core/db/DbError.h"
#include "core/db/OrderHold.h"

#include <QString>
#include <QStringList>

class Database;

// The financial lists and settings an administrator keeps: VAT codes with their rates, payment
// types, card types, currencies, credit terms, the default VAT code, the card surcharge and the
// one-off change of every sale price. Each call checks the user's administrator right first.
namespace financial {

enum class Outcome {
    Done,
    NotAdmin,
    Empty,           // nothing typed or selected: nothing to do
    Duplicate,       // the name (or VAT code) is stored already
    RateEmpty,
    RateTooLong,     // more than 100 characters
    RateNotNumber,
    SalesNotNumber,
    SurchargeNotNumber,
    SalesOutOfRange,  // the percentage, or a sale price the change writes, is beyond the range of amounts
};

// The list Types and the form in which each stores its names.
enum class List { TaxCode, Payment, Card, Currency, CreditTerm };
QString typeOf(List list);
// Payment types keep their letter case; card types, currencies and credit terms are kept in
// capitals. Leading and trailing spaces never count.
QString storedForm(List list, const QString& typed);

// A number as the boxes take it: numeric text in the desktop's number format, read as an amount
// of four decimals.
bool isNumber(const QString& text);
// The number in the form the settings rows keep it, whatever the desktop's format: a point as
// the decimal separator, no grouping, no trailing zeros ("1,234.50" gives "1234.5"); "" when the
// text is not a number.
QString plainNumber(const QString& text);

// The next VAT code: "T" and one more than the highest number of the codes "T<n>" listed;
// "T0" when there is none.
QString proposeTaxCode(const QStringList& codes);

// Adds a VAT code with its rate (checked to be a number of at most 100 characters, kept in its
// plain form). Every 'Pending' order priced at the code (a code taken out of the list and added
// again) stores its totals at that rate in the same work (`storeTotals`); one whose totals still
// cannot be worked out keeps those it has.
Result<Outcome> addTaxCode(Database& db, const Session& user, const QString& code, const QString& rate,
                           const orders::StoreItsTotalsFn& storeTotals);
// Adds a payment type, card type, currency or credit term.
Result<Outcome> addEntry(Database& db, const Session& user, List list, const QString& typed);
// Removes the entry of that name (letter case does not count).
Result<Outcome> removeEntry(Database& db, const Session& user, List list, const QString& name);
// Makes the VAT code the default code.
Result<Outcome> setDefaultTaxCode(Database& db, const Session& user, const QString& code);

// Keeps the card surcharge (in its plain form) and, when `salesPercent` is not 0, changes the
// sale price of every complete stock line and of every unit by that percentage (a negative one
// lowers them), to four decimal places; a unit its order's invoice lists keeps the price it is
// billed at, and a unit of an order handed over to despatch the price it was handed over at. The
// units and lines written are those held before the write, by id: one another workstation adds
// meanwhile keeps its price. Every 'Pending' order whose units it re-prices, and every one priced
// at the settings' surcharge (orders::atSettingsSurcharge), stores its totals (`storeTotals`), its
// row held before the units'; one refused makes the whole Apply refused. The surcharge's lock is
// taken whole after every row (orders::holdSurchargeWhole): an order a work priced at the
// surcharge meanwhile is found and stored too.
// Both texts, and the range of the percentage and of every price the change would write
// (SalesOutOfRange when one would leave it), are checked before anything is written; all of it is
// one transaction, run as the connection's outermost work.
Result<Outcome> apply(Database& db, const Session& user, const QString& surcharge, const QString& salesPercent,
                      const orders::StoreTotalsFn& storeTotals);
// What an administrator is told of SalesOutOfRange; it names the range.
QString salesOutOfRangeMessage();

}  // namespace financial
