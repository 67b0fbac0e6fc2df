#include "fulfilment/rules/InvoicePrint.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "core/db/Values.h"
#include "fulfilment/rules/InvoiceMail.h"
#include "fulfilment/rules/InvoiceQueries.h"
#include "sales/rules/OrderDocument.h"
#include "sales/rules/OrderInvoice.h"

namespace invoices {

namespace {

QString trimmed(const RowSet& r, const char* col) { return r.text(0, QLatin1String(col)).trimmed(); }

QString grouped(const QVariant& v, bool round)
{
    const Money m = Money::fromVariant(v);
    return round ? roundCurrency(m, 2).value_or(m).toGrouped() : m.toGrouped();
}

struct Footer {
    QString net, carriage, vat, total;
    std::optional<QString> surcharge;
};

// The footer's figures as the order holds them.
Footer orderFooter(const RowSet& o)
{
    Footer f;
    f.net = grouped(o.value(0, QStringLiteral("Net")), true);
    const MaybeMoney vat = MaybeMoney(Money::fromVariant(o.value(0, QStringLiteral("Tax"))))
        + MaybeMoney(Money::fromVariant(o.value(0, QStringLiteral("Carriage_Tax"))));
    f.vat = roundCurrency(vat, 2).value_or(Money()).toGrouped();
    f.carriage = grouped(o.value(0, QStringLiteral("Carriage_Net")), false);
    // The surcharge line shows whenever the order carries a surcharge, so the totals add up.
    if (!Money::fromVariant(o.value(0, QStringLiteral("Surcharge"))).isZero())
        f.surcharge = generalNumber(o.value(0, QStringLiteral("Surcharge")));
    return f;
}

// The footer describes what the invoice bills, and its Total is that bill. While the bill is the
// order's gross, the order's own figures make it up. Once the two part (a despatch cancelled and
// the order handed over again leaves on the order only what was not invoiced yet), the figures
// are worked out from the invoice's rows as its billing priced them, so that Net, Carriage, VAT
// and Surcharge still add up to the Total. A tax code no longer listed leaves the order's figures.
Result<Footer> billedFooter(Database& db, qint64 orderNo, const RowSet& o, const RowSet& invoice)
{
    const QVariant billed = invoice.value(0, QStringLiteral("Billed"));
    Footer f = orderFooter(o);
    f.total = grouped(billed, false);
    if (billed.isNull() || Money::fromVariant(billed) == Money::fromVariant(o.value(0, QStringLiteral("Gross"))))
        return f;
    auto taxes = sales::storedTaxTable(db);
    if (!taxes)
        return taxes.error();
    auto bill = sales::billedTotals(db, orderNo, *taxes);
    if (!bill)
        return bill.error().kind == DbError::Kind::Refused ? Result<Footer>(f) : Result<Footer>(bill.error());
    f.net = bill->net.toGrouped();
    f.carriage = bill->carriage.toGrouped();
    f.vat = (MaybeMoney(bill->salesVat) + bill->carriageVat).value_or(Money()).toGrouped();
    f.surcharge.reset();
    if (!bill->surchargeTotal.isZero())
        f.surcharge = generalNumber(bill->surchargeTotal.toSql());
    return f;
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

    PrintedInvoice& p = out.invoice;
    const RowSet& o = *order;
    auto footer = billedFooter(db, orderNo, o, *invoice);
    if (!footer)
        return footer.error();
    p.net = footer->net;
    p.vat = footer->vat;
    p.carriage = footer->carriage;
    p.surcharge = footer->surcharge;
    p.total = footer->total;
    p.accountNo = o.text(0, QStringLiteral("Customer_No"));
    p.customerReference = trimmed(o, "Ref_No");
    QStringList note;
    if (!o.value(0, QStringLiteral("Payment_Type")).isNull())
        note << QStringLiteral("OFFICE USE: ") + trimmed(o, "Payment_Type");
    if (!o.value(0, QStringLiteral("Notes")).isNull())
        note << (note.isEmpty() ? QStringLiteral(" ") : QString()) + o.text(0, QStringLiteral("Notes"));
    p.officeNote = note.join(QLatin1Char(' '));
    p.currency = o.text(0, QStringLiteral("Currency"));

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
        const QVariant price = lines->value(i, QStringLiteral("Sales_Price"));
        p.lines.append({t("Barcode_No"), t("Manufacturer"), t("Model_Name"), t("Serial_No"), t("Quantity"),
                        price.isNull() ? QString() : Money::fromVariant(price).toGrouped(), t("Specification")});
    }
    return out;
}

}  // namespace invoices
