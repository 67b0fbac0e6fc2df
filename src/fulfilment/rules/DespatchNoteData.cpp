/*
 * Gathers what a despatch note prints into one DespatchNoteData. The kind of despatch and whether
 * its status is Complete choose the source of the unit rows; the order or the return's customer is
 * read next, and the company details and logo last. Each reader fills its part of the same object
 * and passes a database error straight up. A missing header row is no error: it leaves the found
 * flag unset, and nullopt is kept for a completed despatch with no order to follow.
 */
#include "fulfilment/rules/DespatchNoteData.h"

#include "contacts/rules/ContactFields.h"
#include "core/TextHelpers.h"
#include "settings/rules/CompanyDetails.h"
#include "settings/rules/CompanyLogo.h"

namespace despatch {

namespace {

// The NULL test is needed because in SQL a comparison with NULL is not true, so units with no
// Despatch_Status would drop out. Units are chosen by order, not by despatch number.
const NamedQuery OrderUnitsToGo{"StockItemsCmd", "pending sale",
                                "SELECT Location, Barcode_No, Serial_No, Quantity, Manufacturer, Model_Name, "
                                "Specification FROM stock_items WHERE Sales_Order_No = ? "
                                "AND (Despatch_Status IS NULL OR Despatch_Status <> 'TRUE') ORDER BY id"};
// The empty Location keeps the same seven columns in the same order as the pending query, so the
// rows have one shape whichever query ran.
const NamedQuery OrderInvoiceLines{"StockItemsCmd", "completed sale",
                                   "SELECT '' AS Location, Barcode_No, Serial_No, Quantity, Manufacturer, Model_Name, "
                                   "Specification FROM invoice_items WHERE Sales_Order_No = ? ORDER BY id"};
const NamedQuery ReturnUnits{"StockItemsCmd", "return",
                             "SELECT '' AS Location, Barcode_No, '' AS Serial_No, Quantity, Manufacturer, Model_Name, "
                             "Specification FROM returned_items WHERE Return_No = ? AND Despatch_No = ? ORDER BY id"};
const NamedQuery OrderHeader{"SOCmd", "despatch note",
                             "SELECT Sales_Order_No, Ref_No, Customer_No, Order_Date, Sales_Person, Delivery_Address, "
                             "Notes FROM sales_order WHERE Sales_Order_No = ?"};
const NamedQuery ReturnHeader{"RetCmd", "despatch note",
                              "SELECT Return_No, Customer_No, Sales_Order_No FROM return_s WHERE Return_No = ?"};
const NamedQuery ReturnCustomer{"GetContactDetailsCmd", "despatch note",
                                "SELECT Account_Name, Street, Street_1, Town, County, Country, Post_Code FROM contacts "
                                "WHERE IDREF = ?"};

// Without stored company details the fields keep their defaults, and the logo is still read.
Status readCompany(Database& db, DespatchNoteData& d)
{
    auto c = company::load(db);
    if (!c)
        return c.error();
    if (c->has_value()) {
        const company::Details& v = **c;
        d.companyName = v[company::Name];
        d.street1 = v[company::Street1];
        d.street2 = v[company::Street2];
        d.town = v[company::Town];
        d.county = v[company::County];
        d.country = v[company::Country];
        d.postCode = v[company::PostCode];
        d.tel = v[company::Tel].trimmed();
        d.fax = v[company::Fax].trimmed();
    }
    auto logo = logo::storedLogo(db);
    if (!logo)
        return logo.error();
    d.logo = *logo;
    return okStatus();
}

// An order that does not exist counts as success and leaves orderFound and the fields after it
// untouched, so callers must look at the flag.
Status readOrder(Database& db, qint64 orderNo, DespatchNoteData& d)
{
    auto r = db.select(OrderHeader, {orderNo});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return okStatus();
    d.orderFound = true;
    d.orderNo = text::num(r->value(0, QStringLiteral("Sales_Order_No")));
    d.refNo = r->text(0, QStringLiteral("Ref_No"));
    d.customerNo = r->text(0, QStringLiteral("Customer_No"));
    d.orderDate = sqlvalue::toDateTime(r->value(0, QStringLiteral("Order_Date")));
    d.salesPerson = r->text(0, QStringLiteral("Sales_Person"));
    d.deliveryAddress = r->text(0, QStringLiteral("Delivery_Address"));
    d.notes = r->text(0, QStringLiteral("Notes"));
    return okStatus();
}

// Needs d.returnCustomerNo to be set already, as the contact is looked up by the reference built
// from it.
Status readReturnCustomer(Database& db, DespatchNoteData& d)
{
    auto r = db.select(ReturnCustomer, {contacts::idref(d.returnCustomerNo, QStringLiteral("Customer"))});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return okStatus();
    d.accountName = r->text(0, QStringLiteral("Account_Name")).trimmed();
    // The account name is added even when it is empty, so the first address line is the name
    // whenever a contact was found.
    d.addressLines << d.accountName;
    for (const char* col : {"Street", "Street_1", "Town", "County", "Country", "Post_Code"}) {
        const QVariant v = r->value(0, QLatin1String(col));
        // Only NULL columns are left out; an empty string still adds an empty line. With Street_1
        // alone NULL, the address has six lines instead of seven.
        if (!v.isNull())
            d.addressLines << text::str(v).trimmed();
    }
    return okStatus();
}

}  // namespace

Result<std::optional<DespatchNoteData>> despatchNoteData(Database& db, bool isReturn, const QString& status,
                                                         qint64 salesOrderNo, qint64 returnNo, qint64 despatchNo)
{
    DespatchNoteData d;
    d.isReturn = isReturn;
    // The comparison is exact, case included; any other status is handled as not yet complete.
    const bool complete = status == QLatin1String("Complete");
    if (isReturn) {
        auto r = db.select(ReturnHeader, {returnNo});
        if (!r)
            return r.error();
        if (!r->isEmpty()) {
            d.returnFound = true;
            d.returnNo = text::num(r->value(0, QStringLiteral("Return_No")));
            d.returnCustomerNo = r->text(0, QStringLiteral("Customer_No")).trimmed();
        }
        // A completed return's note follows the order the return came from; without one there
        // is nothing to print.
        if (complete && (r->isEmpty() || text::num(r->value(0, QStringLiteral("Sales_Order_No"))) == 0))
            return std::optional<DespatchNoteData>();
        auto rows = db.select(ReturnUnits, {returnNo, despatchNo});
        if (!rows)
            return rows.error();
        d.rows = *rows;
        // A return not yet complete may have no header row. Its units are still listed, but there
        // is no customer number to look up.
        if (d.returnFound)
            if (auto s = readReturnCustomer(db, d); !s)
                return s.error();
    } else {
        // Only a completed sale needs an order number here; a pending one without it goes on and
        // reads by the number given.
        if (complete && salesOrderNo <= 0)
            return std::optional<DespatchNoteData>();
        // Completion takes the units out of stock and writes them as invoice lines, so a completed
        // sale is read from invoice_items and covers the whole order.
        auto rows = db.select(complete ? OrderInvoiceLines : OrderUnitsToGo, {salesOrderNo});
        if (!rows)
            return rows.error();
        d.rows = *rows;
        if (auto s = readOrder(db, salesOrderNo, d); !s)
            return s.error();
    }
    if (auto s = readCompany(db, d); !s)
        return s.error();
    return std::optional<DespatchNoteData>(d);
}

}  // namespace despatch
