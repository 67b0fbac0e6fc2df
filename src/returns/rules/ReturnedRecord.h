#pragma once

#include "core/db/Database.h"

#include <QString>
#include <optional>

// What became of a unit booked onto a return is recorded on the return's own row of it
// (returned_items, one for each return and barcode): its Quantity is what the return took back,
// and its Status is empty until the unit goes somewhere. 'Restocked' and 'Returned to Supplier'
// say it is back in our hands; 'Returned to Customer' ('Picked' while its despatch is being
// picked) and 'Repaired' say the customer has it again. A put-back acts only on a row of its own
// return with nothing recorded and records it, so each returned unit comes back once, whichever
// window puts it back. The sold row's Return_No says only which return booked the unit last: a
// later return of the rest of an order line writes its number there while an earlier return may
// still have its quantity to put back. Nor does the sold row's Condition say whether what came
// back is faulty: an order line keeps the FAULTY its first return's fault gave it while later
// returns take back good units of it. A fault typed at the booking is kept on the return's own
// row (its Fault_Report, empty when none was typed), and that decides.
namespace returns {

struct ReturnedRecord {
    qint64 id = 0;
    QString status;  // trimmed; "" while nothing is recorded
    qint64 quantity = 1;
    bool faultReported = false;  // a fault was typed when the unit was booked onto this return
};

// The return's row of `barcode`, locked for the caller's transaction (which holds the return's
// own row first); nullopt when the return holds no such unit.
Result<std::optional<ReturnedRecord>> holdReturnedRecord(Database& db, qint64 returnNo, const QString& barcode);

// Whether the return's row of a unit, by its Fault_Report, says a fault was typed at its booking.
bool faultReported(const QVariant& returnedFaultReport);

// The condition a single unit goes back into stock with from a return of the sale
// `salesOrderNo`, its row showing `rowCondition` now: FAULTY when `returnedFaulty` (its own return
// found a fault, or it goes back as faulty by command); else the condition its sale, or a repair
// since, left it in. A FAULTY that a faulty booking of an earlier return of the sale wrote is not
// the unit's once the customer has had it back: what that mark replaced, as the return's own row
// kept it, is taken instead, back through each earlier mark that found it FAULTY already. A mark
// of a return that took back none of the sale's billing (TakenBack.h) was there before the sale
// sold the unit, and is not walked back. A unit sold as FAULTY stays so, and so does one whose
// mark no row kept (a return booked before the rows kept it). Runs inside the caller's
// transaction, which holds the unit's row.
Result<QVariant> conditionGoingBack(Database& db, qint64 salesOrderNo, const QString& barcode,
                                    const QVariant& rowCondition, bool returnedFaulty);

// Whether a unit's condition counts it as faulty on its line.
bool isFaultyCondition(const QVariant& condition);

// Whether `status` says the unit is back in our hands already (restocked, or at the supplier).
bool isBackFromCustomer(const QString& status);

// Records `status` on the returned row `returnedId`.
Status recordReturned(Database& db, qint64 returnedId, const QString& status);

}  // namespace returns
