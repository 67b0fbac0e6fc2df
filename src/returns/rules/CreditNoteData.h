#pragma once

#include "core/db/Database.h"

#include <QString>
#include <QVector>
#include <optional>

// What a printed credit note shows, every value as the page prints it: the note's numbers and
// totals, the customer's address and, for a note printed with its item lines, the credited units.
namespace credit {

// The customer's contacts row, each line trimmed. An empty column leaves its line empty in its
// place: the address is not closed up.
struct PrintedAddress {
    QString contactName, accountName, street, street1, town, county, country, postCode;
};

struct PrintedCreditLine {
    QString barcode, manufacturer, model, specification, quantity, unitPrice, value;
};

struct PrintedCreditNote {
    QString creditNo, creditDate, rmaNo, customerNo, salesPerson, currency;
    // "#,###,##0.00": the goods, the VAT given back on goods and carriage together, and the
    // gross; the carriage the gross holds, at its net (nullopt when it holds none). The four add up.
    QString net, tax, gross;
    std::optional<QString> carriage;
    QString description;      // the body of a note printed without item lines
    PrintedAddress address;
    QVector<PrintedCreditLine> lines;  // read only for a note printed with its item lines
};

// The credit note as stored; nullopt when there is no such credit note. With item lines, the
// customer number, sales person and currency are those of the sales order the goods came from
// (the credit note's own when that order is gone, so the note still names its customer); without,
// the credit note's own. Specification is empty: credited units carry none.
Result<std::optional<PrintedCreditNote>> printedCreditNote(Database& db, qint64 creditNo, bool withItems);

}  // namespace credit
