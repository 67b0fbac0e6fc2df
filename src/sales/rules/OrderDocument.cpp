/*
 * Reads the company's and the customer's details from the database and shapes them into the text
 * lines a document prints. companyLines and customerLines each use the first row of their own
 * query and leave the text lines unset when it has none. A failed read returns its error instead
 * of partly filled lines. The two share no state and can be called in either order.
 */
#include "sales/rules/OrderDocument.h"

#include "contacts/rules/ContactFields.h"
#include "settings/rules/CompanyLogo.h"

namespace q {

// The sort makes the row with the lowest id the one used when the table holds several.
const NamedQuery InvoiceDocumentCompany{"CompanyCmd", "invoice",
                                        "SELECT Name, Street_1, Street_2, Town, County, Country, Post_Code, Tel, Fax, "
                                        "VAT_No, Invoice_Disclaimer FROM company_details ORDER BY id"};
const NamedQuery InvoiceDocumentCustomer{"ContactsCmd", "invoice",
                                         "SELECT Account_Name, Contact_Name, Street, Street_1, Town, County, Country, "
                                         "Post_Code, Email FROM contacts WHERE (IDREF = ?) AND (Status = 'Customer')"};

}  // namespace q

namespace sales {

namespace {

// Null gives no line, while an empty value still gives one. With a caption the value is trimmed,
// so "Tel " and " 123 " give "Tel 123"; without one the text stays as stored, spaces included.
std::optional<QString> present(const RowSet& r, const char* col, const QString& caption = {})
{
    const QVariant v = r.value(0, QLatin1String(col));
    if (v.isNull())
        return std::nullopt;
    return caption + (caption.isEmpty() ? v.toString() : v.toString().trimmed());
}

QString trimmed(const RowSet& r, const char* col) { return r.text(0, QLatin1String(col)).trimmed(); }

}  // namespace

Result<CompanyLines> companyLines(Database& db, const QString& telCaption, const QString& faxCaption)
{
    CompanyLines p;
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
        p.tel = present(c, "Tel", telCaption);
        p.fax = present(c, "Fax", faxCaption);
        p.invoiceDisclaimer = trimmed(c, "Invoice_Disclaimer");
    }
    // Read outside the row check, so a stored logo is returned even without a company row.
    auto logo = logo::storedLogo(db);
    if (!logo)
        return logo.error();
    p.logo = *logo;
    return p;
}

Result<CustomerLines> customerLines(Database& db, const QString& accountNo)
{
    CustomerLines p;
    auto customer = db.select(q::InvoiceDocumentCustomer, {contacts::idref(accountNo, QStringLiteral("Customer"))});
    if (!customer)
        return customer.error();
    if (!customer->isEmpty()) {
        // Set by the row alone, so a contact whose columns are all blank still counts as found.
        p.found = true;
        const RowSet& c = *customer;
        if (!c.value(0, QStringLiteral("Contact_Name")).isNull())
            p.attention = QStringLiteral("ATTN: ") + trimmed(c, "Contact_Name");
        p.name = trimmed(c, "Account_Name");
        p.street = trimmed(c, "Street");
        p.street1 = trimmed(c, "Street_1");
        p.town = trimmed(c, "Town");
        p.county = trimmed(c, "County");
        p.postCode = trimmed(c, "Post_Code");
        p.country = trimmed(c, "Country");
    }
    return p;
}

}  // namespace sales
