#pragma once

#include "core/db/Database.h"
#include "core/db/NamedQuery.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What every printed document of a sales order shows besides its own lines and numbers: the
// company's logo and address, and the customer's address.
namespace sales {

struct CompanyLines {
    QByteArray logo;  // the stored picture; empty for none
    // A line is absent (nullopt) when its column is Null, so an empty telephone still prints
    // its caption.
    std::optional<QString> name, street1, street2, town, county, postCode, country, tel, fax;
    QString invoiceDisclaimer;  // trimmed
};
// The first company row, with the captions the document puts before telephone and fax; every
// line absent when there is no company row.
Result<CompanyLines> companyLines(Database& db, const QString& telCaption, const QString& faxCaption);

struct CustomerLines {
    QString attention;  // "ATTN: " and the contact's name; "" without one
    QString name, street, street1, town, county, postCode, country;  // trimmed
    bool found = false;  // the account has a customer contact
};
// The customer contact of the account; every line empty (and not found) when there is none.
Result<CustomerLines> customerLines(Database& db, const QString& accountNo);

}  // namespace sales

// The statements behind them, which the invoice's e-mail and the despatch note read too.
namespace q {
extern const NamedQuery InvoiceDocumentCompany;
extern const NamedQuery InvoiceDocumentCustomer;
}  // namespace q
