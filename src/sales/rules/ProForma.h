#pragma once

#include "core/db/Database.h"
#include "sales/rules/OrderDocument.h"

#include <QString>
#include <QVector>
#include <optional>

// The pro-forma invoice of a sales order: the order as stored, every value as the page prints it.
namespace sales {

struct ProFormaLine {
    QString barcode, quantity, manufacturer, model, serial, price, specification;
};

struct ProForma {
    CompanyLines company;   // telephone and fax captioned "TEL: " and "FAX: "
    CustomerLines customer;
    QString orderNo, customerNo, orderDate;
    QString net, carriage, tax, gross;
    // The surcharge line: shown for a card payment and whenever the order carries a surcharge,
    // so that net, carriage, tax and surcharge add up to the gross.
    std::optional<QString> surcharge;
    QString notes, paymentType, currency;
    QVector<ProFormaLine> lines;
    // Why the customer's block could not be read (its contact is gone, or the database refused
    // the query); the block is then empty.
    std::optional<DbError> customerFailure;
};

// The order's pro-forma; nullopt when the order has no items ("Cannot find items!").
Result<std::optional<ProForma>> loadProForma(Database& db, qint64 orderNo);

// The customer's block of a pro-forma, read afresh: failed (number 3021) while the account has no
// customer contact, which leaves the page without a name or an address.
Result<CustomerLines> proFormaCustomer(Database& db, const QString& accountNo);
// A step of the pro-forma that failed is said, "ProForma : " & number & "  : " & description, and
// tried again, this many times in all; the pro-forma is then shown without what it could not read.
inline constexpr int kProFormaAttempts = 3;
QString proFormaFailureMessage(const DbError& e);

inline const QString kProFormaNoItems = QStringLiteral("Cannot find items!");

}  // namespace sales
