#pragma once

#include "core/db/Database.h"
#include "purchasing/rules/PoTotals.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <variant>

// The purchase order as an HTML page for the supplier, and its hand-over to the mail program.
namespace purchasing {

// What the page is made from besides the database: the order shown in the editor.
struct DocumentInput {
    qint64 poNo = 0;
    bool direct = false;
    qint64 salesOrderNo = 0;
    QString supplierNo;
    QString user;              // the logged-in user, who signs an ordinary order
    Totals totals;             // the editor's totals (computeTotals over the stored lines)
    QString currency;          // the editor's Currency box: the page's amounts are the window's, saved or not
    double salesRatePercent = 0;
    QString logoPath;          // "" when there is no logo
    QDateTime now;
};

struct Document {
    QString html;
    QString defaultFileName;   // "Purchase_<order>_ddMMyy_HH_mm.html", "Invoice_<invoice>_..." for a direct order
};

// Why no page was made: the message (and its title) the user is shown.
struct DocumentRefusal {
    QString message;
    QString title;
    bool companyMissing = false;  // the company details are to be filled in first
};

// Reads the company, the parties and the lines and puts the page together. Every stored text is
// HTML-escaped; an ordinary order's supplier is read by its contact key (account and "SUPPLIER").
Result<std::variant<Document, DocumentRefusal>> buildDocument(Database& db, const DocumentInput& in);

// Text for the page: HTML-escaped, apostrophes included (the page quotes its attributes with them).
QString htmlText(const QString& s);

// Writes the page in UTF-8, replacing a file of that name.
Status writeDocument(const QString& path, const QString& html);

// ---- the mail hand-over

// The e-mail address of the supplier's contact row; "" when there is none (or it reads "NULL").
Result<QString> supplierEmail(Database& db, const QString& supplierNo);
// A plain check of an address: one "@" with text on both sides, a dot in the domain, no blanks
// and none of the characters that would start another part of a link.
bool isEmailAddress(const QString& address);

struct MailRequest {
    QString address, subject, attachment;
};
// The desktop's mail program with the page attached: xdg-email and its arguments (no shell).
struct ProgramCall {
    QString program;
    QStringList arguments;
};
ProgramCall mailProgramCall(const MailRequest& mail);
// A mailto: link with every part percent-encoded, for a desktop without xdg-email.
QUrl mailtoUrl(const MailRequest& mail);

}  // namespace purchasing
