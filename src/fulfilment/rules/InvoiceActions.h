#pragma once

#include "core/Session.h"
#include "core/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

// What the invoice window changes on a shown invoice: the paid flag with the customer's balance,
// the upload status and the invoice date; and the returns made against it.
namespace invoices {

// ---- payment

enum class Payment {
    Marked,       // flagged paid now; what the invoice billed was added to the customer's balance
    AlreadyPaid,  // it was paid before (here or on another workstation): nothing changed
    NoInvoice,    // no invoice has that number
};
// Flags the invoice paid and gives back to the invoice's customer what the invoice billed (what
// the customer was debited for it, whatever has become of its order since), dating the payment
// `today`; both in one transaction, and only when the invoice was not paid yet, so the balance
// changes once however many workstations ask.
Result<Payment> markPaid(Database& db, qint64 invoiceNo, const QDate& today);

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
