/*
 * Gathers a stored purchase order into ready-made texts for printing. printedOrder loads the
 * header and lines first and gives a refusal if the order can't be printed, then fills in amounts,
 * company, supplier and lines. A refusal is a successful result holding a PrintRefusal; the error
 * side is kept for database failures. Amounts come from the stored header and lines, so nothing is
 * priced again here.
 */
#include "purchasing/rules/PoPrint.h"

#include "contacts/rules/ContactFields.h"
#include "core/Money.h"
#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/rules/PurchasingQueries.h"

#include <QLocale>

namespace purchasing {

namespace {

using Outcome = std::variant<PrintedOrder, PrintRefusal>;

// A stored text, trimmed, with a caption in front; "" when the column is Null.
QString captioned(const RowSet& r, const char* column, const QString& caption = {})
{
    // Reads row 0 without a test, so callers check first that there is a row. Only Null drops the
    // caption: an empty text that isn't Null still gives "TEL: ".
    const QVariant v = r.value(0, QLatin1String(column));
    return v.isNull() ? QString() : caption + v.toString().trimmed();
}

QString sum2(Money a, Money b) { return roundCurrency(MaybeMoney(a) + MaybeMoney(b), 2).value_or(Money()).toGrouped(); }

}  // namespace

Result<Outcome> printedOrder(Database& db, qint64 poNo)
{
    auto header = loadOrder(db, poNo);
    if (!header)
        return header.error();
    if (!header->has_value())
        return Outcome(PrintRefusal{QStringLiteral("This Purchase Order does not exist!"), QStringLiteral("Invalid Number")});
    const OrderHeader& h = **header;
    auto lines = loadLines(db, poNo);
    if (!lines)
        return lines.error();
    // Tested before the supplier, so an order lacking both is reported for its missing items.
    if (lines->isEmpty())
        return Outcome(PrintRefusal{QStringLiteral("Items could not be found for this Purchase Order! Contact Brackwell"), {}});
    if (h.supplierNo.isEmpty())
        return Outcome(PrintRefusal{QStringLiteral("There is no supplier entered!"), {}});

    PrintedOrder p;
    const QLocale locale;
    p.orderNo = QString::number(h.poNo);
    p.poDate = locale.toString(h.poDate.date(), QLocale::ShortFormat);
    p.deliveryDate = h.deliveryDate.isValid() ? locale.toString(h.deliveryDate, QLocale::ShortFormat) : QString();
    p.buyer = h.orderedBy;
    p.currency = h.currency;
    p.paymentMethod = h.paymentType;
    p.paymentTerms = h.paymentTerms;
    p.carriage = h.carriageNet.toGrouped();
    // Carriage is folded into both figures so that they add up to the gross: net 200.00 and
    // carriage 10.00 print as 210.00, VAT 35.00 and 1.75 as 36.75, and a surcharge of 6.17 brings
    // the gross to 252.92.
    p.subTotal = sum2(h.net, h.carriageNet);
    p.vat = sum2(h.tax, h.carriageTax);
    if (h.surcharge) {
        // The 'g' format drops trailing zeros: 2.5 gives "2.5% SURCHARGE:" and 2.0 gives "2%
        // SURCHARGE:". Without a surcharge both texts stay empty.
        p.surchargeCaption = QString::number(h.surchargePercent, 'g', 15) + QStringLiteral("% SURCHARGE:");
        p.surchargeAmount = h.surchargeAmount.toGrouped();
    }
    p.gross = h.gross.toGrouped();

    auto company = db.select(q::PoCompany);
    if (!company)
        return company.error();
    // Missing company details don't stop the print; their texts stay empty.
    if (!company->isEmpty()) {
        const RowSet& c = *company;
        p.name = captioned(c, "Name");
        p.street1 = captioned(c, "Street_1");
        p.street2 = captioned(c, "Street_2");
        p.town = captioned(c, "Town");
        p.county = captioned(c, "County");
        p.country = captioned(c, "Country");
        p.postCode = captioned(c, "Post_Code");
        p.tel = captioned(c, "Tel", QStringLiteral("TEL: "));
        p.fax = captioned(c, "Fax", QStringLiteral("FAX "));
        p.email = captioned(c, "Email");
        p.disclaimer = captioned(c, "Purchase_Disclaimer");
    }

    // The contact is found by a key made from the account number and its role, not by the number
    // alone. If no contact matches, the supplier block stays empty.
    auto supplier = db.select(q::PoContactByIdref, {contacts::idref(h.supplierNo, QStringLiteral("Supplier"))});
    if (!supplier)
        return supplier.error();
    if (!supplier->isEmpty()) {
        const RowSet& s = *supplier;
        p.supplierName = captioned(s, "Account_Name");
        p.supplierStreet = captioned(s, "Street");
        p.supplierStreet1 = captioned(s, "Street_1");
        p.supplierTown = captioned(s, "Town");
        p.supplierCounty = captioned(s, "County");
        p.supplierCountry = captioned(s, "Country");
        p.supplierPostCode = captioned(s, "Post_Code");
        p.supplierTel = captioned(s, "Phone_No", QStringLiteral("TEL: "));
        p.supplierFax = captioned(s, "Fax", QStringLiteral("FAX: "));
    }

    // The values follow the member order of PrintedLine, with the specification last. All are
    // QString, so a swapped pair would still compile and print in the wrong column.
    for (const LineRow& l : *lines)
        p.lines.append({QString::number(l.quantity), l.stockCode, l.manufacturer, l.modelNo, l.unitPrice.toGrouped(),
                        l.totalPrice.toGrouped(), l.specification});
    return Outcome(p);
}

}  // namespace purchasing
