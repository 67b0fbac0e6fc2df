#pragma once

#include "core/Money.h"
#include "core/Session.h"
#include "core/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <optional>

// What the invoice window changes on a shown invoice: the paid flag with the customer's balance,
// the upload status and the invoice date; and the returns made against it.
namespace invoices {

// ---- payment

enum class Payment {
    Marked,       // paid now; what was outstanding was added to the customer's balance
    AlreadyPaid,  // nothing was outstanding (paid here or on another workstation): nothing changed
    BilledMore,   // it billed more since it was shown (another workstation's despatch): nothing changed
    NoInvoice,    // no invoice has that number
};
struct PaymentOutcome {
    Payment result = Payment::NoInvoice;
    Money amount;  // given back (Marked), or outstanding now (BilledMore)
};
// Money comes in on an invoice only by a user who holds the Invoices right or is an
// administrator, whichever window showed the invoice.
inline const QString kPaidNeedsTheInvoicesRight =
    QStringLiteral("Only a user with the Invoices right or an administrator can mark an Invoice as paid.");
inline bool mayMarkPaid(const Session& user) { return user.mayUse(Right::Invoices); }

// Paid: gives back to the invoice's customer what the invoice has billed and not yet settled
// (what the customer was debited for it and has not paid, whatever has become of its order
// since), dating the payment `today`; in one transaction, so the balance moves once however many
// workstations ask. `shownOutstanding` is what the user saw outstanding: an invoice that has billed
// more since is left as it is, to be shown again; nullopt settles whatever is outstanding. Refused
// (Kind::Refused) with kPaidNeedsTheInvoicesRight to a user who may not mark it, and with "The
// customer … was not found." while no customer of the invoice's account is there: either way
// nothing is written.
Result<PaymentOutcome> markPaid(Database& db, const Session& user, qint64 invoiceNo, const QDate& today,
                                std::optional<Money> shownOutstanding = std::nullopt);

// ---- upload marking and date (administrators only)

enum class Marking { Done, NotAdmin, NoInvoice };
struct StatusChange {
    Marking outcome = Marking::Done;
    QString status;  // the invoice's status after the change, trimmed
};
// The invoice waits for the accounting export again ('Complete').
Result<StatusChange> markForUpload(Database& db, const Session& user, qint64 invoiceNo);
// The invoice no longer waits for the export ('Uploaded').
Result<StatusChange> markUploaded(Database& db, const Session& user, qint64 invoiceNo);
// A new invoice date.
Result<Marking> changeInvoiceDate(Database& db, const Session& user, qint64 invoiceNo, const QDateTime& date);

// ---- returns

// The numbers of the returns made against the despatch that raised the order's invoice, each
// once, in number order.
Result<QStringList> returnsOfInvoice(Database& db, qint64 orderNo);
// Whether the return is still there.
Result<bool> returnExists(Database& db, qint64 returnNo);

}  // namespace invoices
