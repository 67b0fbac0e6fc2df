#pragma once

#include "core/Money.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "sales/rules/SalesOrders.h"

#include <QDate>
#include <QString>
#include <optional>

// The credit note raised from a return in one action: the return completed, the credit note
// with one item per returned unit, the customer's balance raised by its gross and its margin,
// all in one transaction or not at all.
namespace returns {

// ---- the carriage the user types

enum class CarriageEntry { Ok, NotNumeric, TooLong, NotAnAmount };
struct Carriage {
    CarriageEntry entry = CarriageEntry::NotNumeric;
    Money amount;
};
// The net carriage typed (nullopt when the prompt was cancelled): a number of at most 10
// characters, 0 or more, with at most two decimals.
Carriage parseCarriage(const std::optional<QString>& typed, const QLocale& locale = QLocale());
// The message for a carriage that is refused (title "Carriage Amount", exclamation icon).
QString carriageMessage(CarriageEntry entry);

// ---- the credit

enum class CreditRefusal {
    None,
    NotAdmin,         // only administrators credit a return
    ReturnMissing,
    AlreadyCredited,  // a credit note of the return exists (creditNo names it)
    ReturnComplete,   // completed without a credit: it is closed
    NoUnits,
    NoCustomer,       // neither the sale nor the return names a customer
};

struct CreditOutcome {
    CreditRefusal refusal = CreditRefusal::None;
    qint64 creditNo = 0;
    QString customerNo;
    Money net, tax, carriageNet, carriageTax, gross;
    QString description;
    bool ok() const { return refusal == CreditRefusal::None; }
};

// The message for a refusal: its text and title.
struct CreditMessage {
    QString text;
    QString title;
};
CreditMessage creditMessage(const CreditOutcome& outcome);

// Credits the return: each unit at the price the return's own sale billed it at (billedPrice; the
// price the booking took it back at where the invoice row cannot tell; nothing for a unit that sale
// never billed) and with the cost that sale sold it at, wherever the unit is now; its value that price to two places times its quantity, the net their sum; the VAT at the
// rate the sale's invoice billed the goods at, on the carriage (when one is given) at the rate it
// billed carriage at, the gross the sum of the four. A sale whose invoice never billed takes the
// rate `taxes` lists for its tax code (0 when it does not list it). Against an invoice each VAT is
// rounded over everything the credits of its returns have given back at that rate, once, less what
// the earlier ones gave back; the goods VAT given back at a rate never passes what the invoice
// charged at it, and comes to all of it once the goods it billed at that rate have all been
// credited. The invoice is held while the earlier credits are read. Writes the 'Complete' credit
// note dated `today` with the rates it gave VAT back at, its items, the return 'Complete', the
// balance raised by the gross (when not 0) and the margin. A refusal writes nothing; a customer
// that is not in the contacts fails the whole credit.
Result<CreditOutcome> creditReturn(Database& db, const Session& user, const sales::TaxTable& taxes, qint64 returnNo,
                                   std::optional<Money> carriage, const QDate& today);

}  // namespace returns
