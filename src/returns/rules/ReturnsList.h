#pragma once

#include "core/db/Database.h"
#include "core/db/RowTable.h"

#include <QString>

struct Session;

// The returns list: the returns of one status, and deleting a return that nothing has acted on.
namespace returns {

// ---- the list

// The returns whose status is `status` ("Pending" or "Complete"), in the order they were made:
// Return_No, RMA_No, Engineer, Customer_No, Return_Date, Status, Despatch_No, Invoice_No, Priority.
Result<RowTable> listReturns(Database& db, const QString& status);
// The rows of that list of the named returns only, in one statement: a return of another status,
// or deleted, is not among them.
Result<RowTable> listReturns(Database& db, const QString& status, const QList<qint64>& returnNos);
// Whether a return's Priority marks it a priority return: 'TRUE' exactly, blanks around it
// allowed ('true' is not).
bool isPriority(const QVariant& priority);
// Whether the return is there.
Result<bool> returnExists(Database& db, qint64 returnNo);

// ---- deleting

// Deletes the return in one transaction: its returned units, its return despatch while nobody
// has claimed it, and the marks its bookings left on the units that left stock (its number, and
// on a unit its booking marked faulty the condition and report that mark replaced come back), so
// nothing is left pointing at a return that is gone or counting a fault that no return holds. Only an administrator may delete, and only a return that
// nothing has acted on yet: refused (Kind::Refused, the text says why) while a credit note
// names it, a despatch of it has been claimed or completed, or one of its units has an outcome
// recorded; refused too when the return is no longer there.
// `listedStatus` is the status the return's row showed when the user pressed Delete: a return
// another workstation has since completed (or deleted) is refused in words that say so, nothing
// deleted, whether or not the list heard of it. Empty: the return is deleted as it stands.
Status deleteReturn(Database& db, const Session& session, qint64 returnNo, const QString& listedStatus = {});

}  // namespace returns
