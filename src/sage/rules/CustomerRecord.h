#pragma once

#include "core/db/DbError.h"
#include "sage/rules/Ledger.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;

// The customer record of the accounting package's customer import: 31 comma-separated fields
// made from one contacts row. Three writers make it, each in its own style.
namespace sage {

struct RecordStyle {
    QChar quote;                  // around fields 2-9 and 24-27
    bool stripCommas = false;     // from fields 1-7 (the name and the address)
    bool doubleApostrophes = false;  // in field 1
    QString nominal;              // field 22
};
// The customer export of the complete run; the Export Contacts window; the contact card's upload.
RecordStyle customerExportStyle();
RecordStyle exportContactsStyle();
RecordStyle uploadStyle();

// A column of the contacts row by its name (Null when it is Null).
using ColumnValue = std::function<QVariant(const QString& column)>;

// The 31 fields. A comma or a line break in a value would split the record, so none is kept in
// any field taken from the row, whatever the style.
QStringList customerRecordFields(const ColumnValue& column, const RecordStyle& style, const QString& defaultTaxCode);
QString customerRecord(const ColumnValue& column, const RecordStyle& style, const QString& defaultTaxCode);

// The records of the customer export: one for every customer whose account number the sales
// ledger does not hold (`ledgerRefs`, trimmed), in account-number order. A customer without a
// name ends the list there (`stoppedAt` then holds its account number).
struct CustomerExport {
    QStringList lines;
    QStringList accounts;  // the account of each line
    QString stoppedAt;
    int customers = 0;
};
Result<CustomerExport> customerExport(Database& db, const QSet<QString>& ledgerRefs, const QString& defaultTaxCode,
                                      const std::function<void(int value, int maximum)>& progress = {});

// The contact with this key, as a column reader; nullopt when there is none.
Result<std::optional<QVariantMap>> contactRow(Database& db, const QString& idref);
ColumnValue columnsOf(const QVariantMap& row);

// The record of the Export Contacts window: one line for each entry (an account number, trimmed
// for the look-up) that is a customer's, in the entries' order.
Result<QStringList> exportContactsLines(Database& db, const QStringList& entries, const QString& defaultTaxCode);

}  // namespace sage
