#pragma once

#include "core/db/Database.h"

// What a customer sends back of an order line of a multi-item line. The order line stays among
// the released units with the quantity sold, however much of it comes back: a booking counts
// what every earlier return of the sale took back against that quantity, so a sold row cut down
// to what the customer kept would count those returns twice and refuse the rest of the line.
// Once a return's quantity is back, the sold row no longer carries the return's number; that
// the quantity came back is recorded on the return's own row of it (ReturnedRecord.h).
namespace returns {

// The order line `releasedId` keeps its sale and is no longer on the return `returnNo` (a row
// another return has booked since keeps that return's number).
Status keepLineSold(Database& db, qint64 releasedId, qint64 returnNo);

// `quantity` of the order line `barcode` of the line `batchCode` back from the customer, onto the
// available count (the faulty count with `faulty`) of the line it goes back to
// (stock::lineTakingQuantityBack: its own while the lists show it, else the shown multi-item line
// of its model); the order line `releasedId` it came from (0 for none) keeps its sale. Answers the
// line it went onto; a line that is gone is an error of kind Refused naming it, with nothing
// written. Runs inside the caller's transaction, which holds the order line's row and then the
// line's.
Result<qint64> lineQuantityBack(Database& db, qint64 batchCode, const QString& barcode, qint64 quantity, bool faulty,
                                qint64 releasedId, qint64 returnNo);

}  // namespace returns
