#include "fulfilment/rules/InvoicePrint.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "core/db/Values.h"
#include "fulfilment/rules/InvoiceMail.h"
#include "fulfilment/rules/InvoiceQueries.h"
#include "settings/rules/CompanyLogo.h"

namespace invoices {

namespace {

std::optional<QString> present(const RowSet& r, const char* col, const QString& prefix = {})
{
    const QVariant v = r.value(0, QLatin1String(col));
    if (v.isNull())
        return std::nullopt;
    return prefix + (prefix.isEmpty() ? v.toString() : v.toString().trimmed());
}

QString trimmed(const RowSet& r, const char* col) { return r.text(0, QLatin1String(col)).trimmed(); }

QString grouped(const QVariant& v, bool round)
{
    const Money m = Money::fromVariant(v);
    return round ? roundCurrency(m, 2).value_or(m).toGrouped() : m.toGrouped();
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
    p.net = grouped(o.value(0, QStringLiteral("Net")), true);
    const MaybeMoney vat = MaybeMoney(Money::fromVariant(o.value(0, QStringLiteral("Tax"))))
        + MaybeMoney(Money::fromVariant(o.value(0, QStringLiteral("Carriage_Tax"))));
    p.vat = roundCurrency(vat, 2).value_or(Money()).toGrouped();
    p.carriage = grouped(o.value(0, QStringLiteral("Carriage_Net")), false);
    p.total = grouped(o.value(0, QStringLiteral("Gross")), false);
    // The surcharge line shows whenever the order carries a surcharge, so the totals add up.
    if (!Money::fromVariant(o.value(0, QStringLiteral("Surcharge"))).isZero())
        p.surcharge = generalNumber(o.value(0, QStringLiteral("Surcharge")));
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

    auto company = db.select(q::InvoiceDocumentCompany);
    if (!company)
        return company.error();
    if (!company->isEmpty()) {
        const RowSet& c = *company;
        p.name = present(c, "Name");
        p.street1 = present(c, "Street_1");
        p.street2 = present(c, "Street_2");
        p.town = present(c, "Town");
        p.county = present(c, "County");
        p.postCode = present(c, "Post_Code");
        p.country = present(c, "Country");
        p.tel = present(c, "Tel", QStringLiteral("Telephone: "));
        p.fax = present(c, "Fax", QStringLiteral("Facsimile: "));
        p.disclaimer = trimmed(c, "Invoice_Disclaimer");
    }
    auto logo = logo::storedLogo(db);
    if (!logo)
        return logo.error();
    p.logo = *logo;

    auto customer = db.select(q::InvoiceDocumentCustomer,
                              {p.accountNo.trimmed().toUpper() + QStringLiteral("CUSTOMER")});
    if (!customer)
        return customer.error();
    if (!customer->isEmpty()) {
        const RowSet& c = *customer;
        if (!c.value(0, QStringLiteral("Contact_Name")).isNull())
            p.attention = QStringLiteral("ATTN: ") + trimmed(c, "Contact_Name");
        p.customerName = trimmed(c, "Account_Name");
        p.street = trimmed(c, "Street");
        p.street1Customer = trimmed(c, "Street_1");
        p.townCustomer = trimmed(c, "Town");
        p.countyCustomer = trimmed(c, "County");
        p.postCodeCustomer = trimmed(c, "Post_Code");
        p.countryCustomer = trimmed(c, "Country");
    }

    for (int i = 0; i < lines->size(); ++i) {
        auto t = [&](const char* col) { return lines->text(i, QLatin1String(col)); };
        const QVariant price = lines->value(i, QStringLiteral("Sales_Price"));
        p.lines.append({t("Barcode_No"), t("Manufacturer"), t("Model_Name"), t("Serial_No"), t("Quantity"),
                        price.isNull() ? QString() : Money::fromVariant(price).toGrouped(), t("Specification")});
    }
    return out;
}

}  // namespace invoices
