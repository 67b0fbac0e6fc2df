/*
 * Gathers the texts of one order's printed invoice. loadPrintedInvoice reads the lines, the order,
 * the invoice row and the billed figures in turn, and stops at the first that is missing with its
 * gap and an empty invoice; a failed read comes back as an error instead. Only when all four are
 * there does it fill the footer, header, company block, customer block and lines, so a caller
 * looks at the gap before it draws anything.
 */
#include "fulfilment/rules/InvoicePrint.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "core/db/Values.h"
#include "fulfilment/rules/InvoiceQueries.h"
#include "sales/rules/OrderDocument.h"
#include "sales/rules/InvoiceFigures.h"

namespace invoices {

namespace {

QString trimmed(const RowSet& r, const char* col) { return r.text(0, QLatin1String(col)).trimmed(); }

// The footer: what the invoice billed, as it billed it. VAT is the goods' and the carriage's; the
// card surcharge (with its own VAT) has a line of its own whenever the invoice billed one, so
// net, carriage, VAT and surcharge add up to the total.
void fillFooter(PrintedInvoice& p, const sales::InvoiceFigures& f)
{
    p.net = f.goodsNet.toGrouped();
    p.carriage = f.carriageNet.toGrouped();
    // The sum of the two taxes may have no value; a default Money is printed then.
    p.vat = (MaybeMoney(f.goodsTax) + f.carriageTax).value_or(Money()).toGrouped();
    p.total = f.gross.toGrouped();
    p.surcharge.reset();
    // The test is for zero, not for a positive amount: a negative surcharge gets its line too, or
    // the footer would no longer add up.
    if (!f.surcharge.isZero())
        p.surcharge = f.surcharge.toGrouped();
}

}  // namespace

QString printGapMessage(PrintGap gap)
{
    switch (gap) {
    case PrintGap::NoItems: return QStringLiteral("Cannot find items!");
    case PrintGap::NoOrder: return QStringLiteral("Cannot find Sales Order");
    case PrintGap::NoInvoice: return QStringLiteral("Cannot find Invoice!");
    case PrintGap::None: break;
    }
    return {};
}

Result<PrintLoad> loadPrintedInvoice(Database& db, qint64 orderNo)
{
    PrintLoad out;
    // The order of the reads decides the message: an order with neither lines nor invoice is
    // reported as NoItems.
    auto lines = db.select(q::InvoiceDocumentLines, {orderNo});
    if (!lines)
        return lines.error();
    if (lines->isEmpty())
        return PrintLoad{PrintGap::NoItems, {}};
    auto order = db.select(q::InvoiceDocumentOrder, {orderNo});
    if (!order)
        return order.error();
    if (order->isEmpty())
        return PrintLoad{PrintGap::NoOrder, {}};
    auto invoice = db.select(q::InvoiceDocumentInvoice, {orderNo});
    if (!invoice)
        return invoice.error();
    if (invoice->isEmpty())
        return PrintLoad{PrintGap::NoInvoice, {}};

    // The figures can be absent although the invoice row was found; that counts as the same gap,
    // since there would be no amounts to print.
    auto figures = sales::orderInvoiceFigures(db, orderNo);
    if (!figures)
        return figures.error();
    if (!figures->has_value())
        return PrintLoad{PrintGap::NoInvoice, {}};

    PrintedInvoice& p = out.invoice;
    const RowSet& o = *order;
    fillFooter(p, **figures);
    p.accountNo = o.text(0, QStringLiteral("Customer_No"));
    p.customerReference = trimmed(o, "Ref_No");
    QStringList note;
    // Payment type "CARD" with notes "Ring first" gives "OFFICE USE: CARD Ring first"; notes alone
    // start with a space. A Null column adds nothing, but an empty payment type that is not Null
    // still prints the label.
    if (!o.value(0, QStringLiteral("Payment_Type")).isNull())
        note << QStringLiteral("OFFICE USE: ") + trimmed(o, "Payment_Type");
    if (!o.value(0, QStringLiteral("Notes")).isNull())
        note << (note.isEmpty() ? QStringLiteral(" ") : QString()) + o.text(0, QStringLiteral("Notes"));
    p.officeNote = note.join(QLatin1Char(' '));
    p.currency = o.text(0, QStringLiteral("Currency"));

    // The query sorts by Invoice_No, so where an order has several invoice rows the lowest number
    // is the one printed.
    p.invoiceNo = invoice->text(0, QStringLiteral("Invoice_No"));
    const QDateTime date = sqlvalue::toDateTime(invoice->value(0, QStringLiteral("Invoice_Date")));
    p.invoiceDate = date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    p.deliveryReference = invoice->text(0, QStringLiteral("Delivery_Reference"));

    auto company = sales::companyLines(db, QStringLiteral("Telephone: "), QStringLiteral("Facsimile: "));
    if (!company)
        return company.error();
    p.logo = company->logo;
    p.name = company->name;
    p.street1 = company->street1;
    p.street2 = company->street2;
    p.town = company->town;
    p.county = company->county;
    p.postCode = company->postCode;
    p.country = company->country;
    p.tel = company->tel;
    p.fax = company->fax;
    p.disclaimer = company->invoiceDisclaimer;

    // Looks the customer up by the account number taken from the order above, so p.accountNo must
    // be set by now.
    auto customer = sales::customerLines(db, p.accountNo);
    if (!customer)
        return customer.error();
    p.attention = customer->attention;
    p.customerName = customer->name;
    p.street = customer->street;
    p.street1Customer = customer->street1;
    p.townCustomer = customer->town;
    p.countyCustomer = customer->county;
    p.postCodeCustomer = customer->postCode;
    p.countryCustomer = customer->country;

    for (int i = 0; i < lines->size(); ++i) {
        auto t = [&](const char* col) { return lines->text(i, QLatin1String(col)); };
        // A Null price prints as blank, not as a zero amount. The values below follow the field
        // order of PrintedLine; all are strings, so a swapped pair would still compile.
        const QVariant price = lines->value(i, QStringLiteral("Sales_Price"));
        p.lines.append({t("Barcode_No"), t("Manufacturer"), t("Model_Name"), t("Serial_No"), t("Quantity"),
                        price.isNull() ? QString() : Money::fromVariant(price).toGrouped(), t("Specification")});
    }
    return out;
}

}  // namespace invoices
