#include "fulfilment/rules/InvoiceActions.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "fulfilment/rules/InvoiceQueries.h"

namespace invoices {

Result<Payment> markPaid(Database& db, qint64 invoiceNo, const QDate& today)
{
    return inTransaction(db, [&]() -> Result<Payment> {
        auto flagged = db.exec(q::InvoiceMarkPaid, {invoiceNo});
        if (!flagged)
            return flagged.error();
        if (*flagged == 0) {
            auto row = db.select(q::InvoiceStatusRow, {invoiceNo});
            if (!row)
                return row.error();
            return row->isEmpty() ? Payment::NoInvoice : Payment::AlreadyPaid;
        }
        // Read after the flag: the row is this workstation's to the end, so what it billed
        // cannot move under the payment.
        auto billed = db.select(q::InvoicePaymentBilled, {invoiceNo});
        if (!billed)
            return billed.error();
        const QString customer = billed->text(0, QStringLiteral("Customer_No")).trimmed();
        const Money gross = Money::fromVariant(billed->value(0, QStringLiteral("Billed")));
        auto credited = db.exec(q::InvoicePaymentCredit, {QDateTime(today, QTime(0, 0)), gross.toSql(), customer});
        if (!credited)
            return credited.error();
        db.notices().documentChanged(ChangeNotices::Document::Invoice, invoiceNo);
        return Payment::Marked;
    });
}

namespace {

Result<StatusChange> setStatus(Database& db, const Session& user, qint64 invoiceNo, const QString& status)
{
    if (!user.adminUser)
        return StatusChange{Marking::NotAdmin, {}};
    return inTransaction(db, [&]() -> Result<StatusChange> {
        auto w = db.exec(q::InvoiceStatusUpdate, {status, invoiceNo});
        if (!w)
            return w.error();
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
    if (!user.adminUser)
        return Marking::NotAdmin;
    auto w = db.exec(q::InvoiceDateUpdate, {date, invoiceNo});
    if (!w)
        return w.error();
    if (*w > 0)
        db.notices().documentChanged(ChangeNotices::Document::Invoice, invoiceNo);
    return *w == 0 ? Marking::NoInvoice : Marking::Done;
}

Result<QStringList> returnsOfInvoice(Database& db, qint64 orderNo)
{
    auto r = db.select(q::InvoiceReturnNumbers, {orderNo});
    if (!r)
        return r.error();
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
