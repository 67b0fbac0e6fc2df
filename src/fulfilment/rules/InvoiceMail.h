#pragma once

#include "core/db/Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUrl>

// The invoice as an HTML document for e-mail, and the rows every invoice document reads (the
// printed invoice reads them too).
namespace invoices {

// The rows of one invoice's documents: the company (first row), the customer's contact row,
// the invoiced lines (Barcode_No, Manufacturer, Model_Name, Serial_No, Specification,
// Quantity, Sales_Price, Value), and the currency of the sales order ("" when it stores none or
// is gone).
struct DocumentRows {
    RowSet company;
    RowSet customer;
    RowSet lines;
    QString currency;
};
Result<DocumentRows> loadDocumentRows(Database& db, const QString& customerNo, qint64 orderNo);

// The totals as the detail tabs show them.
struct MailTotals {
    QString net, carriage, cardCharge, taxRate, tax, total;
};

// A unit price or line value in the document: the grouped form of the user's locale
// (Money::toGrouped); "" for Null.
QString documentAmount(const QVariant& amount);

// The document, one line. Every stored text is escaped, so a name holding "<", "&" or quotes
// stays text; the logo is a file URL ("" for none). Its amounts are marked with the order's
// currency (currencyMark), as the printed invoice names it.
QString invoiceHtml(const DocumentRows& rows, qint64 documentNo, const QDate& taxDate, const QUrl& logo,
                    const MailTotals& totals);

// "Invoice_<number>_<ddMMyy_HH_mm>.html".
QString proposedDocumentName(qint64 documentNo, const QDateTime& now);

// Writes the document in place of whatever the file held, in the Windows-1252 range (the pound
// sign is the byte A3); a character outside it is written as its numeric character reference.
// Ends with CR LF.
Status writeDocument(const QString& path, const QString& html);

// The mailto: link: the address as the link's recipient, the subject and the file as fields,
// every one percent-encoded, so nothing typed adds a recipient or a field.
QUrl mailLink(const QString& address, const QString& subject, const QString& file);

}  // namespace invoices
