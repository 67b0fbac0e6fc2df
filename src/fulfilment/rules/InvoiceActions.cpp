/*
 * Changes an invoice on a user's behalf and reads the returns made against it. Each change does
 * its right check, its writes and the choice of its outcome inside one inTransaction call, with
 * the right asked for before anything is written. A failed database call comes back as an error,
 * while a missing invoice is an ordinary outcome the window can show. A missing right is an error
 * of Kind::Refused for a payment, but the outcome NotAdmin for the administrators' changes.
 */
#include "fulfilment/rules/InvoiceActions.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "core/db/StoredRights.h"
#include "fulfilment/rules/InvoiceQueries.h"
#include "sales/rules/InvoiceFigures.h"

namespace invoices {

Result<PaymentOutcome> markPaid(Database& db, const Session& user, qint64 invoiceNo, const QDate& today,
                                std::optional<Money> shownOutstanding)
{
    return inTransaction(db, [&]() -> Result<PaymentOutcome> {
        // The right is asked for through the database as well as the session, where mayMarkPaid()
        // goes by the session alone; a window that offered the action can therefore still be
        // refused here.
        auto may = storedrights::mayUse(db, user, Right::Invoices);
        if (!may)
            return may.error();
        if (!*may)
            return DbError::make(0, kPaidNeedsTheInvoicesRight, DbError::Kind::Refused);
        auto settled = sales::settleInvoice(db, invoiceNo, today, shownOutstanding);
        if (!settled)
            return settled.error();
        // Only Settled and BilledMore carry an amount on; AlreadyPaid and NoInvoice answer with a
        // default Money. NoInvoice leaves the switch for the return below it.
        switch (settled->result) {
        case sales::Settlement::Settled: return PaymentOutcome{Payment::Marked, settled->amount};
        case sales::Settlement::AlreadyPaid: return PaymentOutcome{Payment::AlreadyPaid, {}};
        case sales::Settlement::BilledMore: return PaymentOutcome{Payment::BilledMore, settled->amount};
        case sales::Settlement::NoInvoice: break;
        }
        return PaymentOutcome{Payment::NoInvoice, {}};
    });
}

namespace {

// Serves both upload markings. The status and the export marks change in the same transaction, so
// that they agree. Only the exact text "Complete" sets the marks; another status clears them.
Result<StatusChange> setStatus(Database& db, const Session& user, qint64 invoiceNo, const QString& status)
{
    return inTransaction(db, [&]() -> Result<StatusChange> {
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return StatusChange{Marking::NotAdmin, {}};
        auto w = db.exec(q::InvoiceStatusUpdate, {status, invoiceNo});
        if (!w)
            return w.error();
        // Back to 'Complete', the whole invoice goes to the next export; 'Uploaded', none of it.
        if (auto a = sales::setAwaitingExport(db, invoiceNo, status == QLatin1String("Complete")); !a)
            return a.error();
        // Reading the row back answers two questions at once: whether the invoice exists, and
        // which status it now holds. Without a row no change notice is sent.
        auto row = db.select(q::InvoiceStatusRow, {invoiceNo});
        if (!row)
            return row.error();
        if (row->isEmpty())
            return StatusChange{Marking::NoInvoice, {}};
        db.notices().documentChanged(ChangeNotices::Document::Invoice, invoiceNo);
        return StatusChange{Marking::Done, row->text(0, QStringLiteral("Status")).trimmed()};
    });
}

}  // namespace

Result<StatusChange> markForUpload(Database& db, const Session& user, qint64 invoiceNo)
{
    return setStatus(db, user, invoiceNo, QStringLiteral("Complete"));
}

Result<StatusChange> markUploaded(Database& db, const Session& user, qint64 invoiceNo)
{
    return setStatus(db, user, invoiceNo, QStringLiteral("Uploaded"));
}

Result<Marking> changeInvoiceDate(Database& db, const Session& user, qint64 invoiceNo, const QDateTime& date)
{
    return inTransaction(db, [&]() -> Result<Marking> {
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return Marking::NotAdmin;
        // Here the count of rows written decides: 0 gives NoInvoice and no notice, more gives
        // Done.
        auto w = db.exec(q::InvoiceDateUpdate, {date, invoiceNo});
        if (!w)
            return w.error();
        if (*w > 0)
            db.notices().documentChanged(ChangeNotices::Document::Invoice, invoiceNo);
        return *w == 0 ? Marking::NoInvoice : Marking::Done;
    });
}

Result<QStringList> returnsOfInvoice(Database& db, qint64 orderNo)
{
    auto r = db.select(q::InvoiceReturnNumbers, {orderNo});
    if (!r)
        return r.error();
    // Keeps the query's order and compares the numbers as trimmed text: rows "12 ", "12" and "15"
    // give "12", "15".
    QStringList out;
    for (const auto& row : r->rows) {
        const QString n = text::str(row.value(0)).trimmed();
        if (!out.contains(n))
            out << n;
    }
    return out;
}

Result<bool> returnExists(Database& db, qint64 returnNo)
{
    auto r = db.select(q::InvoiceReturnExists, {returnNo});
    if (!r)
        return r.error();
    return !r->isEmpty();
}

}  // namespace invoices
