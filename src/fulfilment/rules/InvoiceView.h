#pragma once

#include "core/LookupCache.h"
#include "core/Money.h"
#include "core/db/Database.h"
#include "sales/rules/CardVault.h"

#include <QString>
#include <array>
#include <optional>

// What the invoice window's detail tabs show of one invoice: the figures it billed (goods,
// carriage, surcharge, VAT, gross, the codes and rate it billed at, what is outstanding), its
// order's payment and card data, the invoice row and the invoiced lines. Read only.
namespace invoices {

// The card surcharge split into its net and VAT parts (the surcharge holds 7/47 VAT), each
// rounded to two places on its own.
struct SurchargeParts {
    Money net;
    Money vat;
};
SurchargeParts splitSurcharge(Money surcharge);

// The four card-number boxes: never the number in clear. The first three read "****"; the
// fourth the last four digits of the number: a sealed number opened with this workstation's card
// key, or one stored as a plain run of digits. "****" when the number cannot be read here (no
// vault, or a key that is not this database's).
std::array<QString, 4> maskedCardNumber(const QString& stored, const sales::CardVault* vault = nullptr);

struct InvoiceDetails {
    // ---- the order
    qint64 orderNo = 0;
    QString customerNo;      // as stored
    QString salesPerson;
    QString paymentType;     // trimmed
    bool cardPayment = false;  // the payment type holds "CARD" in any letter case
    QString cardType, cardHolder, issueNo, validFrom, expires, issuingBank;
    std::array<QString, 4> cardNumber;  // masked (maskedCardNumber); empty when no card payment
    // The totals as the invoice's documents write them, in the grouped form of the user's locale
    // (Money::toGrouped; "0.00" for Null); the boxes show the amounts below.
    QString net, tax, carriageNet, carriageTax;
    QString surchargeNet, surchargeVat;
    QString totalTax;    // goods VAT + carriage VAT + the surcharge's VAT
    // What the invoice bills (the order's gross while the order has no invoice).
    QString gross;
    Money netAmount, taxAmount, carriageNetAmount, carriageTaxAmount;  // zero for Null
    SurchargeParts surcharge;
    MaybeMoney totalTaxAmount;
    Money grossAmount;
    QString deliveryAddress, notes;  // trimmed
    QString taxCode, carrTaxCode;
    // The rate of the tax code from the tax-code list (first exact match), else the code itself.
    QString taxRate;
    // ---- the invoice row (none for an order not yet invoiced)
    bool hasInvoice = false;
    qint64 invoiceNo = 0;
    QString status;      // trimmed
    QVariant invoiceDate;
    QString despatchNo, deliveryReference;
    bool paid = false;   // nothing is outstanding and Paid was ticked
    Money outstanding;   // what it has billed and Paid has not settled
    // ---- the invoiced lines: Barcode_No, Manufacturer, Model_Name, Specification, Sales_Price, Quantity
    RowSet items;
};

// Whether two reads of an invoice show the same bill: its figures, what is outstanding, Paid, its
// status, codes and rate, and its lines.
bool sameBill(const InvoiceDetails& a, const InvoiceDetails& b);

// The invoice of an order as the detail tabs show it; nullopt when the order is not there.
// A sealed card number is opened with `vault` when one is given.
Result<std::optional<InvoiceDetails>> loadInvoiceDetails(Database& db, qint64 orderNo,
                                                         const QVector<std::array<QVariant, 2>>& taxCodes,
                                                         const sales::CardVault* vault = nullptr);
// The invoiced lines of an order, as the items grid lists them.
Result<RowSet> invoiceItems(Database& db, qint64 orderNo);

// The customer's name, address lines, contact and telephone, from the cached contacts.
struct CustomerDetails {
    QString name;
    QString address;  // Street to Post_Code, one a line, empty lines kept
    QString contact;
    QString phone;
};
// The first "Customer" contact whose account number equals the trimmed number exactly; the
// contacts are read again when they hold none (a customer another workstation added).
std::optional<CustomerDetails> customerDetails(LookupCache& contacts, const QString& accountNo);

// An invoice date as the window shows it: "dd/MM/yyyy", with the time when it has one.
QString invoiceDateText(const QVariant& stored);
// A typed date in one of the forms the window shows (or ISO), strictly: nullopt for anything else.
std::optional<QDateTime> parseInvoiceDate(const QString& typed);

}  // namespace invoices
