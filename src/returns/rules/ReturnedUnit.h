#pragma once

#include "core/db/Database.h"
#include "stock/rules/StockMovements.h"

#include <QString>
#include <optional>

struct Session;

// One unit booked onto a return: its repair log, and what becomes of it. Each outcome is one
// transaction that locks the return first, and is recorded once: a unit whose outcome is recorded
// is refused another (a repaired unit may still be restocked, sent to the supplier or sent back). A
// unit that comes back into stock is 'In Stock', unallocated, off its order, despatch and invoice,
// keeps the return's number, is in the condition it comes back in (FAULTY when its return found a
// fault, else as its sale or a repair left it: returns::conditionGoingBack), and its line is
// recounted. A single unit in stock (the unit card's Restock put it there, off its order) that the
// customer gets back, repaired or on the return's despatch once that is complete, leaves stock as
// sold on the sale the return was booked against when that sale billed it, so a later return finds
// it there. Of an order line of a multi-item line only the quantity returned comes back
// (restocked, as faulty when the return found a fault, or a stock row of its own at SUPPLIER), onto
// the line its quantity goes back to (stock::lineTakingQuantityBack: a removed line's quantity onto
// the shown multi-item line of its model, a gone line refused); the sold line keeps the sale and is
// no longer the return's. The outcome recorded on the return's row
// of the unit (ReturnedRecord.h) keeps the credit note's stock actions from putting it back a
// second time, or putting back what the customer has.
namespace returns {

// The repair log as its boxes hold it (text as typed).
struct RepairLog {
    QString lengthOfTime;
    QString costOfTime;
    QString warranty;
    QString partsUsed;
    QString costOfParts;
    QString labour;
};

struct ReturnedUnit {
    qint64 returnNo = 0;
    QString barcode;
    QString customerNo;  // the return's customer
    QString status;      // the returned unit's status ("" when none is recorded)
    bool returnComplete = false;
    RepairLog log;       // "" where a column is Null
};

// The unit `barcode` of the return; nullopt when the return does not hold it.
Result<std::optional<ReturnedUnit>> loadReturnedUnit(Database& db, qint64 returnNo, const QString& barcode);

// ---- the repair log

// What is wrong with a log before it is written: the message and the box to put right, or
// nullopt when both costs are numbers.
struct LogProblem {
    QString message;
    const char* box;
};
std::optional<LogProblem> checkRepairLog(const RepairLog& log);
// Writes the boxes that are not empty into the returned unit's row (an empty box leaves its
// column as it is), with the return's customer. Refused to a user who may not change returns
// (returnsRight, ReturnRecord.h), and when a cost is not a number.
Status saveRepairLog(Database& db, const Session& user, qint64 returnNo, const QString& barcode,
                     const RepairLog& log);

// ---- outcomes

enum class Outcome { Repaired, Restocked, ToSupplier, ToCustomer };

struct OutcomeRequest {
    qint64 returnNo = 0;
    QString barcode;
    Outcome outcome = Outcome::Repaired;
    // Repaired and Restocked save the log with the outcome when both its costs are numbers
    // (checkRepairLog); a log that is not ready leaves the stored one as it is.
    RepairLog log;
    // ToCustomer: whether the unit goes on the return's despatch, and where it waits for it
    // ("" keeps its location).
    bool despatchNote = false;
    QString location;
    movements::Clock clock = movements::systemClock;
};

struct OutcomeResult {
    qint64 despatchNo = 0;  // ToCustomer with a despatch note: the despatch it is on
    bool despatchMade = false;
};

// Applies the outcome to the unit as its return booked it: its sold row of the return's sale, or
// the unit back in stock. Refused (Kind::Refused, the text is the message for the user) to a user
// who may not change returns (returnsRight, ReturnRecord.h), when the return or the unit is gone, the return is complete, the unit's outcome is recorded already, the
// unit is in neither stock nor the released units, or another order or despatch has it now (on
// an order or a despatch since it came back into stock, sold on another order, or billed by the
// return's own sale only after the return took it back: TakenBack.h): the message says where it
// is, and nothing is written.
Result<OutcomeResult> recordOutcome(Database& db, const Session& session, const OutcomeRequest& request);

// The refusal texts a window shows as they stand.
inline const QString kRepairedNotFound = QStringLiteral("Item was not found in either Database!");
inline const QString kRestockNotFound = QStringLiteral("This item could not be found in the database!");
inline const QString kSendBackNotFound = QStringLiteral("Item could not be found in database");

}  // namespace returns
