/*
 * Reads an order's invoice into the amounts and texts of the detail tabs, and converts the invoice
 * dates shown and typed. loadInvoiceDetails starts from the order row, masks the card number, then
 * takes the totals from one of two sources: what the invoice billed, or the order's own columns
 * when there is no invoice to show. Both pass through showFigures, which sets each amount together
 * with its text. sameBill compares two such reads, and customerDetails draws on the contact cache
 * instead of the database.
 */
#include "fulfilment/rules/InvoiceView.h"

#include "core/TextHelpers.h"
#include "core/db/Values.h"
#include "fulfilment/rules/InvoiceQueries.h"
#include "sales/rules/InvoiceFigures.h"

#include <QRegularExpression>

namespace invoices {

namespace {

// units * numerator / denominator to the nearest hundredth of the currency (100 units); an
// exact half goes up. Whole-number arithmetic: amounts stay within 10^15 units, so the
// product stays within 64 bits.
Money scaledToCents(Money amount, qint64 numerator, qint64 denominator)
{
    // The fraction and the rounding share one division: step is the denominator times the 100
    // units of a hundredth, and adding half a step before dividing rounds to the nearest.
    const qint64 product = amount.units() * numerator;
    const qint64 step = denominator * 100;
    qint64 cents = (product + step / 2) / step;
    // Example: -1.00 is -10000 units; times 7 plus half of 4700 is -67650, which divides to -14
    // with a remainder, so it is lowered to -15 and the result is -0.15.
    if ((product + step / 2) % step != 0 && (product + step / 2) < 0)
        --cents;  // division truncates toward zero; the rounding wants the floor
    return Money::fromUnits(cents * 100).value_or(Money());
}

Money amountOf(const QVariant& v) { return Money::fromVariant(v); }

// Each row pairs a code with its rate. The comparison respects letter case, and the first match
// wins where a code is listed twice.
QString rateOf(const QString& code, const QVector<std::array<QVariant, 2>>& taxCodes)
{
    for (const auto& row : taxCodes)
        if (text::str(row[0]) == code)
            return text::str(row[1]);
    return code;
}

}  // namespace

SurchargeParts splitSurcharge(Money surcharge)
{
    // A surcharge of 1.00 (10000 units) gives 85 hundredths net and 15 VAT. For a surcharge of
    // whole hundredths the two parts add up to it again: the fractions make one whole, and with 47
    // as divisor neither part can fall on an exact half.
    return {scaledToCents(surcharge, 40, 47), scaledToCents(surcharge, 7, 47)};
}

std::array<QString, 4> maskedCardNumber(const QString& stored, const sales::CardVault* vault)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4,19}$"));
    // Without a vault, or when unsealing yields nothing, the stored text itself is tried. It shows
    // its last four characters only if it is 4 to 19 digits once spaces are removed: "1234 5678"
    // ends in "5678", any other text in stars.
    const std::optional<QString> opened = vault ? vault->unseal(stored) : std::nullopt;
    const QString plain = QString(opened.value_or(stored)).remove(QLatin1Char(' '));
    const QString stars = QStringLiteral("****");
    return {stars, stars, stars, digits.match(plain).hasMatch() ? plain.right(4) : stars};
}

bool sameBill(const InvoiceDetails& a, const InvoiceDetails& b)
{
    // Compares the amounts, not their formatted texts. Invoice date, despatch number, delivery
    // reference, notes and card data are left out, so a change to those alone still counts as the
    // same bill. A new billed figure in InvoiceDetails has to be added here to be noticed.
    return a.hasInvoice == b.hasInvoice && a.invoiceNo == b.invoiceNo && a.netAmount == b.netAmount
        && a.taxAmount == b.taxAmount && a.carriageNetAmount == b.carriageNetAmount
        && a.carriageTaxAmount == b.carriageTaxAmount && a.surcharge.net == b.surcharge.net
        && a.surcharge.vat == b.surcharge.vat && a.grossAmount == b.grossAmount && a.outstanding == b.outstanding
        && a.paid == b.paid && a.status == b.status && a.taxCode == b.taxCode && a.carrTaxCode == b.carrTaxCode
        && a.taxRate == b.taxRate && a.items.rows == b.items.rows;
}

Result<RowSet> invoiceItems(Database& db, qint64 orderNo) { return db.select(q::InvoiceItemsOfOrder, {orderNo}); }

namespace {

// The totals: each figure with two places, the VAT of goods, carriage and surcharge added up; they
// add up to the gross.
void showFigures(InvoiceDetails& d, Money net, Money tax, Money carriageNet, Money carriageTax, SurchargeParts s,
                 Money gross)
{
    d.netAmount = net;
    d.taxAmount = tax;
    d.carriageNetAmount = carriageNet;
    d.carriageTaxAmount = carriageTax;
    d.surcharge = s;
    d.grossAmount = gross;
    d.net = net.toGrouped();
    d.tax = tax.toGrouped();
    d.carriageNet = carriageNet.toGrouped();
    d.carriageTax = carriageTax.toGrouped();
    d.surchargeNet = s.net.toGrouped();
    d.surchargeVat = s.vat.toGrouped();
    // Goods and carriage VAT are rounded before they are added, so the total is made of two-place
    // figures: 1.004 and 0.004 count as 1.00 and 0.00, where rounding their sum would give 1.01.
    // If the sum has no value, the text below stays empty.
    d.totalTaxAmount = roundCurrency(tax, 2) + roundCurrency(carriageTax, 2) + MaybeMoney(s.vat);
    d.totalTax = d.totalTaxAmount ? d.totalTaxAmount->toGrouped() : QString();
    d.gross = gross.toGrouped();
}

}  // namespace

Result<std::optional<InvoiceDetails>> loadInvoiceDetails(Database& db, qint64 orderNo,
                                                         const QVector<std::array<QVariant, 2>>& taxCodes,
                                                         const sales::CardVault* vault)
{
    auto order = db.select(q::InvoiceOrderRow, {orderNo});
    if (!order)
        return order.error();
    if (order->isEmpty())
        return std::optional<InvoiceDetails>();
    const RowSet& o = *order;
    auto col = [&](const char* name) { return o.value(0, QLatin1String(name)); };
    auto str = [&](const char* name) { return text::str(col(name)); };

    InvoiceDetails d;
    d.orderNo = col("Sales_Order_No").toLongLong();
    d.customerNo = str("Customer_No");
    d.salesPerson = str("Sales_Person");
    d.paymentType = str("Payment_Type").trimmed();
    d.cardPayment = d.paymentType.contains(QLatin1String("CARD"), Qt::CaseInsensitive);
    // The card columns are copied only for a card payment; for another payment type they stay
    // empty even if the order row still holds them.
    if (d.cardPayment) {
        d.cardType = str("Card_Type");
        d.cardHolder = str("Card_Holder").trimmed();
        d.issueNo = str("Issue_No");
        d.validFrom = str("Valid_Date");
        d.expires = str("Expire_Date");
        d.issuingBank = str("Issuing_Bank");
        d.cardNumber = maskedCardNumber(str("Card_Details").trimmed(), vault);
    }
    d.deliveryAddress = str("Delivery_Address").trimmed();
    d.notes = str("Notes").trimmed();
    d.taxCode = str("Tax_Code");
    d.carrTaxCode = str("CarrTax_Code");
    // Holds for an order without an invoice; the invoice branch below replaces the codes and the
    // rate with the billed ones.
    d.taxRate = rateOf(d.taxCode, taxCodes);

    auto inv = db.select(q::InvoiceRowOfOrder, {orderNo});
    if (!inv)
        return inv.error();
    auto figures = sales::orderInvoiceFigures(db, orderNo);
    if (!figures)
        return figures.error();
    // Both the invoice row and its figures are needed. With only one of them the order is shown as
    // not invoiced: hasInvoice stays false and invoiceNo 0.
    if (!inv->isEmpty() && figures->has_value()) {
        const sales::InvoiceFigures& f = **figures;
        d.hasInvoice = true;
        d.invoiceNo = inv->value(0, QStringLiteral("Invoice_No")).toLongLong();
        d.status = inv->text(0, QStringLiteral("Status")).trimmed();
        d.invoiceDate = inv->value(0, QStringLiteral("Invoice_Date"));
        d.despatchNo = inv->text(0, QStringLiteral("Despatch_No"));
        d.deliveryReference = inv->text(0, QStringLiteral("Delivery_Reference")).trimmed();
        // What the invoice billed, as it billed it: the order's figures move on once part of it is
        // invoiced (a cancelled despatch, a part despatch) and never re-price what was billed.
        showFigures(d, f.goodsNet, f.goodsTax, f.carriageNet, f.carriageTax, {f.surchargeNet(), f.surchargeTax},
                    f.gross);
        d.taxCode = f.taxCode;
        d.carrTaxCode = f.carriageTaxCode;
        // An invoice that is not priced has its rate looked up in the tax-code list, by the billed
        // code, so d.taxCode must be replaced before this line.
        d.taxRate = f.priced ? f.taxRate.toPlainText() : rateOf(d.taxCode, taxCodes);
        d.outstanding = f.outstanding();
        d.paid = f.paid;
    } else {
        // An order not invoiced (yet) shows what it would bill, as its row holds it.
        showFigures(d, amountOf(col("Net")), amountOf(col("Tax")), amountOf(col("Carriage_Net")),
                    amountOf(col("Carriage_Tax")), splitSurcharge(amountOf(col("Surcharge"))), amountOf(col("Gross")));
    }

    // Read whether or not there is an invoice; if this read fails, the whole load fails and no
    // half-filled details are returned.
    auto items = invoiceItems(db, orderNo);
    if (!items)
        return items.error();
    d.items = *items;
    return std::optional<InvoiceDetails>(std::move(d));
}

std::optional<CustomerDetails> customerDetails(LookupCache& contacts, const QString& accountNo)
{
    const auto c = contacts.findContact(QStringLiteral("Customer"), LookupCache::ContactBy::Number, accountNo);
    if (!c)
        return std::nullopt;
    CustomerDetails d;
    d.name = c->accountName.trimmed();
    // Six parts always give five line breaks, so each part keeps its place; the country comes
    // before the post code.
    d.address = QStringList{c->street, c->street1, c->town, c->county, c->country, c->postCode}.join(QStringLiteral("\r\n"));
    d.contact = c->contactName;
    d.phone = c->phoneNo;
    return d;
}

QString invoiceDateText(const QVariant& stored)
{
    // A stored value that is no readable date is shown as it stands. Midnight counts as no time: 5
    // March 2024 00:00 shows "05/03/2024", and 14:30 that day "05/03/2024 14:30:00".
    const QDateTime dt = sqlvalue::toDateTime(stored);
    if (!dt.isValid())
        return text::str(stored);
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                    : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

std::optional<QDateTime> parseInvoiceDate(const QString& typed)
{
    const QString t = typed.trimmed();
    // Forms with a time are tried before the plain dates, and both forms invoiceDateText writes
    // are among them, so a shown date can be read back. A plain date gets midnight: "5/3/2024" is
    // 5 March 2024, 00:00, day before month.
    for (const char* form : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(form));
        if (dt.isValid())
            return dt;
    }
    for (const char* form : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(form));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

}  // namespace invoices
