#pragma once

#include "core/db/Database.h"
#include "core/db/RowTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct Session;

// The despatch list and the claim of a pending despatch: while one user's name stands in
// despatch.Despatcher, nobody else but an administrator opens that despatch.
namespace despatch {

// The remainder of a part-despatched order carries this in place of a user's name; user names
// are stored in capitals, so it never equals one.
inline const QString kPartDespatchMark = QStringLiteral("part despatch");

// ---- the list

// The despatches of one status ("Pending" or "Complete"), the highest number first; with a
// customer number, only that customer's (in the database's order). Columns: Time, Despatch_No,
// Invoice_No, Sales_Order_No, Status, Despatch_Date, Customer_No, Despatcher.
Result<RowTable> listDespatches(Database& db, const QString& status, const QString& customerNo = {});
// The rows of that list of the named despatches only, in one statement: a despatch of another
// status or customer, or deleted, is not among them.
Result<RowTable> listDespatches(Database& db, const QString& status, const QString& customerNo,
                                const QList<qint64>& despatchNos);
// Every customer number some despatch carries, trimmed, once each, in ascending order.
Result<QStringList> despatchCustomers(Database& db);

// ---- opening and claiming

// One despatch as its items window shows it.
struct OpenedDespatch {
    qint64 despatchNo = 0;
    qint64 invoiceNo = 0;       // 0 while none
    qint64 salesOrderNo = 0;    // 0 on a return despatch
    qint64 returnNo = 0;        // 0 on a sale despatch
    bool isReturn = false;
    QString status;             // "Pending" or "Complete", trimmed
    QString customerNo;
    QString despatcher;         // after the claim: this user, or the other user an administrator overrides
    QString salesPerson;
    QDateTime despatchDate;
    QString deliveryAddress;    // the order's
    QString notes;              // the order's
    QString deliveryReference;  // the invoice's
    bool claimedByMe = false;   // this opening holds the claim (released when the window closes)
};

// Opens a despatch for `session`'s user. A pending despatch is claimed in one conditional
// write: it goes to the user when nobody holds it or the user does already. When another name
// stands there (also the part-despatch mark), an administrator opens it without taking the
// claim over and anyone else is refused (Kind::Refused, with "This Sales Order is being
// processed by <name>" and nothing written). A completed despatch is never claimed. The first
// opening stamps the despatch date with `now`. Refused too when the despatch is gone.
// `listedStatus` is the status its row in the list showed when the user pressed: a despatch
// another workstation has since completed (or deleted) is refused in words that say so, nothing
// claimed, whether or not the list heard of it. Empty: opened as it stands.
Result<OpenedDespatch> openDespatch(Database& db, const Session& session, qint64 despatchNo, const QDateTime& now,
                                    const QString& listedStatus = {});

// Gives a claim back: the user's own claim, and the part-despatch mark when an administrator
// had opened the remainder. Another user's claim and completed despatches stay as they are.
Status releaseClaim(Database& db, const Session& session, qint64 despatchNo);

// ---- what the items window does to the despatch
// The items window is reached through the despatch list alone, whose right is Despatch: each work
// below reads it as stored, and a user who no longer holds it (nor the administrator mark) is
// refused (Kind::Refused, kChangingNeedsTheDespatchRight), nothing written.
inline const QString kChangingNeedsTheDespatchRight =
    QStringLiteral("Only a user with the Despatch right can change a despatch.");

// Cancel Order: the order goes back to 'Pending', the units of this despatch come off it as
// 'In Stock' (they stay on the order), the order stores the totals of what it now holds at the
// prices its units have now (sales::storeTotalsAsItStands; an order whose totals cannot be worked
// out keeps those it has) and the despatch row goes, in one transaction, without a question and
// whoever the order's sales person is. The order's invoice, when the hand-over of its direct items raised one that names
// this despatch, stays as it is billed and names no despatch (0, as for an order of direct items
// only) until the order's next hand-over or completion gives it the new one. Refused for the
// remainder of a part despatch ("This Despatch record cannot be deleted as it is part despatched
// already") and for a despatch that is no longer pending.
Status cancelOrder(Database& db, const Session& session, qint64 despatchNo);

// The invoice's delivery reference; nothing when there is no invoice number.
Status setDeliveryReference(Database& db, const Session& session, qint64 invoiceNo, const QString& reference);

}  // namespace despatch
