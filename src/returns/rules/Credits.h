#pragma once

#include "core/Money.h"
#include "core/db/Database.h"
#include "core/Session.h"
#include "core/db/RowTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The credit notes: their list by status, one note as its window shows it, the changes a
// 'Pending' note takes (currency, tax code, totals, description, deletion, completion) and the
// stock actions on a credited unit. Every change is one unit of work that takes the note's row
// first, so two workstations acting on one note get one winner.
namespace credit {

// ---------------------------------------------------------------- the list

// The statuses a credit note moves through, the list's tabs in this order.
QStringList creditStatuses();
// Columns of the list, in the order shown.
enum ListColumn { ListCreditNo, ListRmaNo, ListReturnNo, ListCreditDate, ListNet, ListTax, ListCustomerNo };
// The credit notes of one status, by credit number.
Result<RowTable> creditsWithStatus(Database& db, const QString& status);
// The rows of that list of the named notes only, in one statement: a note of another status, or
// deleted, is not among them.
Result<RowTable> creditsWithStatus(Database& db, const QString& status, const QList<qint64>& creditNos);

// ---------------------------------------------------------------- one credit note

// A credit note as its window shows it. Null columns stay invalid QVariants (the window leaves
// their boxes empty); the return number is 0 for a note without a return.
struct CreditNote {
    qint64 creditNo = 0;
    QString status;
    QVariant creditDate, customerNo, despatchNo, rmaNo, salesOrderNo, salesPerson, taxCode, currency;
    QString description;  // trimmed
    qint64 returnNo = 0;
    QVariant net, carriage, tax, gross;
    QString customerName;         // of the customer with that account number, "" when none
    QVariant engineer, returnDate;  // of the note's return
    QString orderCurrency;          // of the note's sales order, trimmed; "" when none or gone
    // Manufacturer, Model_Name, Barcode_No, Unit_Price, Sales_Price, Quantity, Value, by row.
    RowSet items;
};
// Reads the note; nullopt when there is none. Reading writes nothing.
Result<std::optional<CreditNote>> loadCreditNote(Database& db, qint64 creditNo);

// How a change to a note ended.
enum class Change { Done, NotPending, Gone };
// "This Credit Note is not Pending, so it cannot be changed."
QString notPendingMessage();

// Every change of a note below is the credit note window's, which the credit list (the Credits
// right's) alone opens: each reads the Credits right as stored in its own work, and a user who no
// longer holds it (nor the administrator mark) is refused (Kind::Refused,
// kChangingNeedsTheCreditsRight) with nothing written.
inline const QString kChangingNeedsTheCreditsRight =
    QStringLiteral("Only a user with the Credits right can change a credit note.");

// The currency, the tax code and the description of a 'Pending' note.
Result<Change> setCurrency(Database& db, const Session& user, qint64 creditNo, const QString& currency);
Result<Change> setTaxCode(Database& db, const Session& user, qint64 creditNo, const QString& taxCode);
Result<Change> setDescription(Database& db, const Session& user, qint64 creditNo, const QString& description);
// Deletes a 'Pending' note with its item lines.
Result<Change> deleteCreditNote(Database& db, const Session& user, qint64 creditNo);

// ---------------------------------------------------------------- totals

// What the net box holds, checked in the order the recalculation checks it.
enum class NetCheck {
    Nothing,     // empty, or its leading number is 0: nothing is recalculated, nothing said
    NotNumeric,  // "Net amount is not numeric"
    TooLong,     // more than 20 characters: "Net is too large"
    Ok
};
NetCheck checkNet(const QString& typed);

struct Totals {
    Money net, carriage, tax, carriageTax, gross;
};
// One formula for every recalculation: net and carriage to two places, the tax on both at the
// rate (per cent, exact), the carriage's own tax, and the gross of the three; each to two
// places by the rounding routine. nullopt when an amount leaves the range.
std::optional<Totals> computeTotals(Money net, Money carriage, Money ratePercent);
// The net of a note's own item lines: each line's quantity (1 when empty) times its sale price
// to two places, each product to two places. nullopt for a note without item lines.
Result<std::optional<Money>> itemsNet(Database& db, qint64 creditNo);

// Recalculates a 'Pending' note from the typed net and carriage and stores its totals and tax
// code: the tax is on the goods and the carriage together. The stored totals are handed back.
struct Recalculated {
    Change outcome = Change::Done;
    Totals totals;
};
Result<Recalculated> recalculate(Database& db, const Session& user, qint64 creditNo, Money typedNet, Money carriage,
                                 const QString& taxCode, Money ratePercent);

// Enter in the net box of a 'Pending' note: its own item lines, when their net is above 0, take
// the place of the typed net (nullopt when the box is empty or 0). The tax is on that net alone
// and the gross is net plus tax; the carriage is neither taxed nor added, and the note's carriage
// columns keep what they hold. `totals` is nullopt when neither gives a net: nothing is stored.
struct NetEntered {
    Change outcome = Change::Done;
    std::optional<Totals> totals;  // net, tax and gross; the carriage fields stay 0
};
Result<NetEntered> enterNet(Database& db, const Session& user, qint64 creditNo, std::optional<Money> typedNet,
                            Money ratePercent);

// ---------------------------------------------------------------- completion

enum class Completion { Completed, NotFound, AlreadyComplete, Uploaded, NotPending, FromReturn };
// Completes a 'Pending' note: it becomes 'Complete' and its gross raises its customer's balance,
// once. A note raised from a return was completed by its return and is refused. A customer that
// is not there refuses the whole completion (an error of kind Refused), and so does a user who
// does not hold the Credits right as stored now (kCompletingNeedsTheCreditsRight).
inline const QString kCompletingNeedsTheCreditsRight =
    QStringLiteral("Only a user with the Credits right can complete a credit note.");
Result<Completion> completeCreditNote(Database& db, const Session& user, qint64 creditNo);
// What the window says for each outcome ("" for none).
QString completionMessage(Completion c);

// ---------------------------------------------------------------- stock actions

enum class StockAction { Done, NotReleased, NoLine, RecordedOtherwise };
struct StockActionResult {
    StockAction outcome = StockAction::Done;
    qint64 batchCode = 0;
    bool faulty = false;  // Done: the line counts what came back as faulty
    QString recorded;     // RecordedOtherwise: what became of the unit on its return
};
// Puts a credited unit of the note's return back into stock, `asFaulty` marking it 'FAULTY' first.
// What the return has still to put back is its own row of the unit (ReturnedRecord.h): only a row
// nothing has been recorded on is put back, and it is then recorded as restocked, so each returned
// unit comes back once, whichever window puts it back and whatever other return of the same sale
// was booked since. A unit comes back 'In Stock', free of the order, despatch and invoice it left
// with, and its line is recounted: a unit whose return found a fault comes back 'FAULTY' and counts
// as faulty there, whichever command put it back, as does a unit sold as FAULTY; a FAULTY an
// earlier return's booking left on a unit the customer had back since is not its condition
// (returns::conditionGoingBack). An order line of a multi-item line gives back the quantity
// returned (at most what was sold) as available, or as faulty when asked or when its return found a
// fault (never by the sold row's condition, which an earlier return may have marked), on the line
// it goes back to (its own while the lists show it, else the shown multi-item line of its model:
// returns::lineQuantityBack); the order line stays among the released units as it was sold
// (OrderLineBack.h). NotReleased when the unit is not on the return, was put back already (by
// either window), or its sold row is no longer among the released units (a unit the return's sale
// billed only after the return took it back is that sale's customer's: returns::saleOfReturnedUnit);
// RecordedOtherwise when the returned-unit window sent it back to the customer or recorded it
// repaired for them; NoLine when its stock line is gone. Nothing changes but on Done.
Result<StockActionResult> returnCreditItem(Database& db, const Session& user, qint64 creditNo, const QString& barcode,
                                           bool asFaulty);
// What the window says when the unit `barcode` was not put back ("" on Done).
QString stockActionMessage(const StockActionResult& r, const QString& barcode, bool asFaulty);

}  // namespace credit
