#pragma once

#include "core/Money.h"
#include "core/db/Database.h"
#include "sales/rules/SalesOrders.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

// An invoice's own figures: what it bills is priced once, when a hand-over or a despatch adds to
// it, and kept as a billing of its own (goods, carriage and card surcharge with their VAT, and
// the gross) beside the pricing it was billed at. Every reader (the invoice window, its list,
// the printed invoice, the e-mail document, the transaction export) shows what is kept here;
// nothing billed changes afterwards, except what Paid settles and what the export has sent.
// Each step joins the caller's transaction.
namespace sales {

// ---- reading

struct InvoiceFigures {
    qint64 invoiceNo = 0;
    qint64 orderNo = 0;
    QString customerNo;  // trimmed
    QString status;      // trimmed
    bool paid = false;
    // The pricing of its first billing, which every later one keeps.
    bool priced = false;  // false until it first bills
    QString taxCode, carriageTaxCode, paymentType;
    Money taxRate, carriageTaxRate, surchargePercent;  // per cent
    // The sums of its billings.
    Money goodsNet, goodsTax, carriageNet, carriageTax;
    Money surcharge;     // with its VAT
    Money surchargeTax;
    Money gross;
    Money settled;       // what Paid has given back

    Money surchargeNet() const;
    Money totalTax() const;  // goods, carriage and surcharge VAT
    Money outstanding() const;
};

// The invoice's figures; nullopt when there is no such invoice.
Result<std::optional<InvoiceFigures>> invoiceFigures(Database& db, qint64 invoiceNo);
// The figures of the order's invoice; nullopt while the order has none.
Result<std::optional<InvoiceFigures>> orderInvoiceFigures(Database& db, qint64 orderNo);
// The same with the invoice's row held to the end of the caller's transaction, as billing and
// Paid hold it: what is read after it is what the last of them committed.
Result<std::optional<InvoiceFigures>> holdOrderInvoice(Database& db, qint64 orderNo);
// The goods the invoice's billings priced at `ratePercent` and the VAT they charged on them.
struct GoodsBilled {
    Money net, tax;
};
Result<GoodsBilled> goodsBilledAt(Database& db, qint64 invoiceNo, const Money& ratePercent);

// ---- billing

// What one billing added.
struct Billing {
    bool any = false;  // false: nothing was added, nothing was written
    Money goodsNet, goodsTax, carriageNet, carriageTax, surcharge, surchargeTax, gross;
};

// Bills what has been added to the invoice since it last billed: the value of its rows not yet
// billed (new rows, and quantity added to a row) and, while it has billed no carriage, the
// order's carriage; priced once at the pricing of its first billing (its order's tax codes at
// the rates the order's figures were worked out with, its payment type and card surcharge). Each
// VAT and the surcharge are worked out over all the invoice billed at the same rate, less what it
// charged before, so that an order billed in one go or in steps bills exactly its stored figures;
// the billing keeps the rates it was priced at. The billing is kept, the
// invoice's customer is debited its gross, an invoice paid before reads unpaid again and one
// exported before waits for the export again. Refused while the order's rate cannot be known (a
// code the settings never listed, on an order older than the kept rates), and with
// contacts::customerNotFoundMessage while a gross to debit finds no customer of the invoice's
// account (the work it belongs to then writes nothing).
Result<Billing> billInvoice(Database& db, qint64 invoiceNo, const QDateTime& at);

// ---- settling

enum class Settlement {
    Settled,      // Paid now; what was outstanding went back to the customer's balance
    AlreadyPaid,  // nothing was outstanding (paid here or on another workstation)
    BilledMore,   // it billed more since the caller showed it: nothing changed
    NoInvoice,
};
struct SettleOutcome {
    Settlement result = Settlement::NoInvoice;
    Money amount;  // what went back (Settled), or what is outstanding now (BilledMore)
};
// Paid: gives back to the invoice's customer what the invoice has billed and not yet settled,
// dating the payment `today`. `shownOutstanding` is what the user saw outstanding: when the
// invoice has billed more since, nothing is settled (the user has not seen that amount); nullopt
// settles whatever is outstanding. Refused with contacts::customerNotFoundMessage when no customer
// of the invoice's account is there to take it, and the invoice stays unpaid.
Result<SettleOutcome> settleInvoice(Database& db, qint64 invoiceNo, const QDate& today,
                                    std::optional<Money> shownOutstanding = std::nullopt);

// ---- changing an invoiced order

inline const QString kInvoicedMessage = QStringLiteral(
    "This Sales Order has been invoiced, so its customer, tax codes, payment type, surcharge and the carriage "
    "already billed cannot be changed.\r\nThe invoice and the customer's balance stand on them.");
// Refused with kInvoicedMessage when the order has an invoice and `customerNo` or `pricing` would
// change what it bills: the customer, a tax code, the payment type, the surcharge percentage of a
// credit-card payment, the carriage once it has been billed. The inputs are compared as given,
// never through totals. An empty `customerNo` is not compared (the caller does not write it).
Status keepsWhatIsBilled(Database& db, qint64 orderNo, const QString& customerNo, const Pricing& pricing);

// ---- the transaction export

// The billings of one invoice that no export has sent yet, added up.
struct InvoiceToExport {
    qint64 invoiceNo = 0;
    qint64 orderNo = 0;
    QString account;
    QVariant invoiceDate;
    QString taxCode;
    Money goodsNet, goodsTax, carriageNet, carriageTax, surcharge, surchargeTax;
    QVector<qint64> billings;
};
// Every invoice waiting for the export ('Complete') with what it has billed and not sent yet,
// in invoice order. An invoice whose order is gone is left out.
Result<QVector<InvoiceToExport>> invoicesToExport(Database& db);
// Records the invoice's billings as sent: false (nothing recorded) when one of them was sent
// meanwhile by another workstation. The invoice is 'Uploaded' unless it billed more meanwhile,
// and its order too once nothing of it is left to hand over or despatch.
Result<bool> recordExported(Database& db, const InvoiceToExport& sent);
// The order becomes 'Uploaded' once nothing of it is left to hand over or despatch and its
// invoice has nothing left to export: set by the export, and by the last despatch or hand-over of
// an order whose invoice was exported before and billed nothing more. Otherwise nothing changes.
// Called with the order's row held, after the invoice is billed.
Status orderUploadedWhenDone(Database& db, qint64 orderNo);
// An administrator's choice, made with the invoice's status: all it billed waits for the export
// again (true: the next export sends the whole invoice), or is taken as exported (false).
Status setAwaitingExport(Database& db, qint64 invoiceNo, bool awaiting);

}  // namespace sales
