#pragma once

#include "core/Money.h"
#include "core/db/Database.h"
#include "stock/rules/StockMovements.h"

#include <QString>

struct Session;

// Completing a despatch: the one procedure for a sale despatch completed whole, a part
// despatch, an administrator's override and a return sent back to the customer.
namespace despatch {

enum class CompletionMode {
    // Every unit on the despatch must be picked; refused while one is not.
    AllPicked,
    // The units not picked move to a new pending despatch of the order first (the remainder,
    // marked "part despatch"), with their invoice lines written now; the picked ones go out.
    PartDespatch,
    // An administrator sends every unit on the despatch, picked or not.
    Override,
};

struct CompletionRequest {
    qint64 despatchNo = 0;
    CompletionMode mode = CompletionMode::AllPicked;
    // Stored on the invoice this completion raises ("" for none).
    QString deliveryReference;
    // The remainder despatch's sales person (part despatch).
    QString salesPerson;
    movements::Clock clock = movements::systemClock;
};

struct CompletionOutcome {
    int unitsSent = 0;
    qint64 invoiceNo = 0;            // the order's invoice; 0 for a return despatch
    bool invoiceRaised = false;      // this completion wrote it
    qint64 remainderDespatchNo = 0;  // the part despatch's new despatch, 0 when none
    bool despatchDeleted = false;    // no unit was left on it, so its row went
    Money debited;                   // what the customer's balance went down by (what the invoice bills more)
};

// Completes the despatch in one transaction, which either happens whole or leaves everything
// as it was. A sale despatch: every unit on it becomes 'Sold', leaves stock with its invoice
// line, its stock line is counted again (a multi-item line's Allocated goes down by its
// quantity, not below 0); the order's invoice is raised when it has none; the despatch
// (and the remainder of a part despatch) carries its number; the invoice's customer is debited
// what this completion adds to what the invoice bills. A despatch left without any unit is
// deleted (an invoice that named it names the remainder, or no despatch) and still invoices and
// debits as above. A return despatch sends the units attached to it, without invoice or debit,
// and the returned units picked on it become 'Returned to Customer'.
// Refused (Kind::Refused, the text says why) when the despatch is complete already or gone,
// when another user holds it and this one is no administrator, for an override by a user who
// is no administrator, for AllPicked while a unit is not picked, and when the customer to debit
// is no longer among the contacts ("The customer … was not found."): the despatch stays pending.
// A user who does not hold the Despatch right as stored now is refused
// (kCompletingNeedsTheDespatchRight), nothing written.
inline const QString kCompletingNeedsTheDespatchRight =
    QStringLiteral("Only a user with the Despatch right can complete a despatch.");
Result<CompletionOutcome> completeDespatch(Database& db, const Session& session, const CompletionRequest& request);

// How many units on a sale despatch are not picked, as stored now.
Result<int> unpickedUnits(Database& db, qint64 despatchNo);

// What the user is told after a refusal or a failure of completeDespatch (message box text).
inline const QString kNotAllPicked = QStringLiteral("Some Items have not been Picked and Scanned yet!");
inline const QString kAlreadyComplete = QStringLiteral("This despatch has already been completed.");

}  // namespace despatch
