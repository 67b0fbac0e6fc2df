/*
 * Builds the HTML page of a purchase order, saves it and prepares its mailing. buildDocument()
 * gathers company, parties and lines, fills a Parties with ready HTML and has page() put it all
 * together; a direct order is shown under its customer's invoice number, another as an order to
 * the supplier. Database failures come back as errors, most missing records as a DocumentRefusal
 * for the user. The mail functions look up the supplier's address, check its form and express a
 * message as a program call or as a mailto link.
 */
#include "purchasing/rules/PoDocument.h"

#include "contacts/rules/ContactFields.h"
#include "core/db/Values.h"
#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PurchasingQueries.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace purchasing {

namespace {

// A stored text for the page, or "" when it is Null.
QString esc(const RowSet& r, const char* column) { return htmlText(r.text(0, QLatin1String(column))); }

bool isNull(const RowSet& r, const char* column) { return r.value(0, QLatin1String(column)).isNull(); }

// Street_1, then "<br>" and each further part that is not Null.
QString companyAddress(const RowSet& c)
{
    QString a = htmlText(c.text(0, QStringLiteral("Street_1")).trimmed());
    for (const char* col : {"Street_2", "Town", "County", "Country", "Post_Code"})
        if (!isNull(c, col))
            a += QStringLiteral("<br>") + htmlText(c.text(0, QLatin1String(col)).trimmed());
    return a;
}

// Unlike companyAddress(), this keeps a place for empty parts: the six columns give five line
// breaks whatever they hold, so a missing County shows as a blank line.
QString contactAddress(const RowSet& s)
{
    QStringList parts;
    for (const char* col : {"Street", "Street_1", "Town", "County", "Country", "Post_Code"})
        parts << htmlText(s.text(0, QLatin1String(col)).trimmed());
    return parts.join(QStringLiteral("<br>"));
}

// Except for fileStart, which goes into the file name, these are pieces of HTML that page()
// inserts as they stand, so stored texts have to be escaped before they are put here. numberLabel
// also closes the FONT element page() has open and opens another for the number.
struct Parties {
    QString leftHeading, rightHeading, leftName, rightName, leftAddress, rightAddress, numberLabel, number, fileStart;
};

// Needs a company row, as it reads row 0. Stored texts are escaped here or were escaped on their
// way into Parties. The subtotal and total are printed from in.totals, not added up from the
// lines.
QString page(const RowSet& company, const Parties& p, const QVector<LineRow>& lines, const DocumentInput& in)
{
    const QString mark = htmlText(currencyMark(in.currency));
    // A Null number takes its label with it; the dash between the two is written in either case.
    const QString tel = isNull(company, "Tel") ? QString() : QStringLiteral("TEL: ") + esc(company, "Tel");
    const QString fax = isNull(company, "Fax") ? QString() : QStringLiteral("FAX: ") + esc(company, "Fax");
    QString h;
    h += QStringLiteral("<HTML><HEAD><META charset='utf-8'><TITLE>Purchase Order</TITLE><BODY><font face='Arial, "
                        "Helvetica, sans-serif'><TABLE style='width: 90%;'><TR vAlign=top align=middle><TD colSpan=6>"
                        "<P><IMG alt='Logo' src='");
    h += htmlText(in.logoPath);
    h += QStringLiteral("' border=0><BR><font size=2><B>");
    h += esc(company, "Name");
    h += QStringLiteral("</B></FONT><B><FONT size=2><BR>") + tel + QStringLiteral(" - ") + fax;
    h += QStringLiteral("</FONT></B></P><TABLE width='90%' border=0><TR><TD width='50%' height=20><P><FONT size=2><B>");
    h += p.leftHeading;
    h += QStringLiteral("</B></FONT></P></TD><TD colSpan=2 height=20></TD><TD width='50%' height=20><FONT size=2><B>");
    h += p.rightHeading;
    h += QStringLiteral("</B></FONT></TD><TD width='50%' height=20></TD></TR><TR><TD width='26%' height=20><FONT "
                        "size=2><B>");
    h += p.leftName;
    h += QStringLiteral("</B></FONT></TD><TD colSpan=2 height=20></TD><TD colSpan=2 height=20><FONT size=2><B>");
    h += p.rightName;
    h += QStringLiteral("</B></FONT></TD></TR><TR><TD width='50%' height=20><FONT size=2><B>");
    h += p.leftAddress;
    h += QStringLiteral("</B></FONT></TD><TD colSpan=2 height=20>&nbsp;</TD><TD colSpan=2 height=20><FONT size=2><B>");
    h += p.rightAddress;
    h += QStringLiteral(
        "<BR></B></FONT></TD></TR><TR><TD width='26%' height=20><FONT size=2></FONT></TD><TD colSpan=2 height=20>"
        "&nbsp;</TD><TD colSpan=2 height=20><FONT size=2></FONT></TD></TR><TR><TD width='26%' height=20></TD><TD "
        "colSpan=2 height=20></TD><TD colSpan=2 height=20></TD></TR><TR>"
        "<TD width='26%'height=20></TD><TD colSpan=2 height=20>&nbsp;</TD><TD colSpan=2 height=20>&nbsp;</TD></TR>"
        "</TABLE><TABLE width='90%' border=0><TR><TD colSpan=2><FONT size=2><B>Tax Date : </B></FONT><FONT size=2>");
    h += QLocale().toString(in.now.date(), QLocale::ShortFormat);
    h += QStringLiteral("</FONT></TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD>"
                        "</TR><TR><TD colSpan=2><FONT size=2>");
    h += p.numberLabel + p.number;
    h += QStringLiteral(
        "</FONT></TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD></TR><TR><TD "
        "colSpan=2>&nbsp;</TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD></TR>"
        "<TR><TD width='5%'><FONT size=2><B>QTY</B></FONT></TD><TD width='56%'><FONT size=2><B>Description</B></FONT>"
        "</TD><TD width='11%'><FONT size=2><B>Unit price</B></FONT></TD><TD width='14%'><FONT size=2></FONT></TD><TD "
        "width='14%'><FONT size=2><B>Subtotal</B></FONT></TD></TR>");
    for (const LineRow& l : lines) {
        h += QStringLiteral("<TR><TD width='5%'><FONT size=2>") + QString::number(l.quantity);
        h += QStringLiteral("</FONT></TD><TD width='56%'><FONT size=2>") + htmlText(l.manufacturer)
             + QStringLiteral("&nbsp;") + htmlText(l.modelNo) + QStringLiteral("&nbsp;") + htmlText(l.specification);
        h += QStringLiteral("</FONT></TD><TD width='11%'><FONT size=2>") + mark + l.unitPrice.toGrouped();
        h += QStringLiteral("</FONT></TD><TD width='14%'><FONT size=2>&nbsp;</FONT></TD><TD width='14%'><FONT size=2>")
             + mark + l.totalPrice.toGrouped();
        h += QStringLiteral("</FONT></TD></TR>");
    }
    const Totals& t = in.totals;
    h += QStringLiteral(
        "</TABLE></TD></TR><TR vAlign=top align=middle><TD colSpan=6 height=189></TD></TR><TR vAlign=top "
        "align=middle><TD colSpan=6 height=189><TABLE width='90%' border=0><TR><TD vAlign=top align=left rowSpan=5><P>"
        "<FONT size=2><BR></FONT></P><P><FONT size=2>Contact Tel -<BR>Mobile Tel - <BR>Works Tel - </FONT></P></TD>"
        "<TD rowSpan=5>&nbsp;</TD><TD width='14 '><FONT size=2><B>Sub Total</B></FONT></TD><TD width='14%'><FONT "
        "size=2>");
    h += mark;
    h += t.net.toGrouped();
    h += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>Carriage</B></FONT></TD><TD "
                        "width='14%'><FONT size=2>");
    h += mark;
    h += t.carriageNet.toGrouped();
    h += QStringLiteral("</FONT></TD><TR><TD width='14%'><FONT size=2><B>Card Charge</B></FONT></TD><TD width='14%'>"
                        "<FONT size=2>");
    h += mark;
    h += t.surcharge.toGrouped();
    h += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>VAT @ ");
    // Up to seven significant digits without trailing zeros: 20 prints as 20 and 17.5 as 17.5.
    h += QString::number(in.salesRatePercent, 'g', 7);
    h += QStringLiteral(" </B></FONT></TD><TD width='14%'><FONT size=2>");
    h += mark;
    // VAT on goods and carriage is shown as one amount, rounded to two places after adding: 20.00
    // and 1.50 give 21.50. A sum without a value shows as zero.
    h += roundCurrency(MaybeMoney(t.tax) + MaybeMoney(t.carriageTax), 2).value_or(Money()).toGrouped();
    h += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>Total</B></FONT></TD><TD width='14%'>"
                        "<FONT size=2>");
    h += mark;
    h += t.gross.toGrouped();
    h += QStringLiteral("</FONT></TD></TR></TABLE></TD></TR><TR vAlign=top align=middle><TD colSpan=6><P><FONT "
                        "size=1>");
    h += esc(company, "VAT_No");
    h += QStringLiteral("</FONT></P><P><FONT  size=1><FONT></P></TD></TR></TABLE></font></BODY></HTML>");
    return h;
}

using Outcome = std::variant<Document, DocumentRefusal>;

}  // namespace

QString htmlText(const QString& s)
{
    // toHtmlEscaped() leaves the apostrophe alone, but page() puts the logo path in a
    // single-quoted attribute, which an apostrophe would end. It is replaced last; done the other
    // way round, the ampersand of its own replacement would be escaped again.
    return s.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

Result<Outcome> buildDocument(Database& db, const DocumentInput& in)
{
    auto company = db.select(q::PoCompany);
    if (!company)
        return company.error();
    if (company->isEmpty())
        return Outcome(DocumentRefusal{QStringLiteral("Please fill in your Company Details"), QStringLiteral("Invalid"), true});

    Parties p;
    const QString companyName = esc(*company, "Name");
    const QString ownAddress = companyAddress(*company);
    // A direct order is traced from the sales order to its customer and invoice, and each of these
    // must be found. The page then names the company as the party invoiced and the customer as the
    // one delivered to.
    if (in.direct) {
        auto order = db.select(q::PoSalesOrder, {in.salesOrderNo});
        if (!order)
            return order.error();
        if (order->isEmpty())
            return Outcome(DocumentRefusal{QStringLiteral("The sales order of this Purchase Order cannot be found."), {}});
        const QString customerKey =
            contacts::idref(order->text(0, QStringLiteral("Customer_No")), QStringLiteral("Customer"));
        auto customer = db.select(q::PoContactByIdref, {customerKey});
        if (!customer)
            return customer.error();
        if (customer->isEmpty())
            return Outcome(DocumentRefusal{QStringLiteral("The customer of the sales order cannot be found."), {}});
        auto invoice = db.scalar(q::PoInvoiceOfOrder, {in.salesOrderNo});
        if (!invoice)
            return invoice.error();
        // Both an invalid and a Null value count as no invoice, as the number is needed for the
        // page and for the file name.
        if (!invoice->isValid() || invoice->isNull())
            return Outcome(DocumentRefusal{QStringLiteral("The sales order of this Purchase Order has no invoice yet."), {}});
        // Without a delivery address on the sales order, the company's own address is shown.
        // Escaping precedes the replacement, or the line-break tag put in for each carriage return
        // would be shown as text.
        const QVariant delivery = order->value(0, QStringLiteral("Delivery_Address"));
        p = {QStringLiteral("Invoice to:"), QStringLiteral("Delivery to: "), companyName, esc(*customer, "Contact_Name"),
             ownAddress,
             delivery.isNull() ? ownAddress : htmlText(delivery.toString()).replace(QLatin1Char('\r'), QStringLiteral("<BR>")),
             QStringLiteral("<B>Invoice No :</B></FONT><FONT size=2>"), QString::number(invoice->toLongLong()),
             QStringLiteral("Invoice_") + QString::number(invoice->toLongLong())};
    } else {
        auto supplier = db.select(q::PoContactByIdref, {contacts::idref(in.supplierNo, QStringLiteral("Supplier"))});
        if (!supplier)
            return supplier.error();
        QString name, address;
        // A supplier not found is no refusal: the page is built with name and address blank.
        if (!supplier->isEmpty()) {
            name = htmlText(supplier->text(0, QStringLiteral("Account_Name")).trimmed());
            address = contactAddress(*supplier);
        }
        p = {QStringLiteral("Order:"), QStringLiteral("From: "), name, htmlText(in.user.toUpper()), address, ownAddress,
             QStringLiteral("<B>Purchase No :</B></FONT><FONT size=2>"), QString::number(in.poNo),
             QStringLiteral("Purchase_") + QString::number(in.poNo)};
    }

    // Read after the parties, so a missing sales order, customer or invoice is reported before
    // missing lines.
    auto lines = loadLines(db, in.poNo);
    if (!lines)
        return lines.error();
    if (lines->isEmpty())
        return Outcome(DocumentRefusal{QStringLiteral("No Items found for this Purchase Order!,"), {}});

    // The name comes from the same in.now as the tax date and goes down to the minute: Purchase_42
    // made at 14:07 ends in _14_07.html, and a second one in that minute gets the same name.
    return Outcome(Document{page(*company, p, *lines, in),
                            p.fileStart + QLatin1Char('_') + in.now.toString(QStringLiteral("ddMMyy_HH_mm")) +
                                QStringLiteral(".html")});
}

Status writeDocument(const QString& path, const QString& html)
{
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failure leaves
    // an earlier file at this path as it was. The results of write() are not tested, since a
    // failed write makes commit() fail.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return DbError::make(0, f.errorString());
    f.write(html.toUtf8());
    f.write("\r\n");
    if (!f.commit())
        return DbError::make(0, f.errorString());
    return okStatus();
}

// ---- the mail hand-over

Result<QString> supplierEmail(Database& db, const QString& supplierNo)
{
    auto r = db.select(q::PoContactByIdref, {contacts::idref(supplierNo, QStringLiteral("Supplier"))});
    if (!r)
        return r.error();
    // No supplier, a blank and the word NULL in any case all give an empty text, so callers have
    // one value to test for no address.
    const QString email = r->isEmpty() ? QString() : r->text(0, QStringLiteral("Email")).trimmed();
    return email.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ? QString() : email;
}

bool isEmailAddress(const QString& address)
{
    // Asks for one @ with text before it and a dotted name after it, ending in a part without
    // dots. Spaces, quotes, slashes and characters that separate the parts of a link or an address
    // list are refused on both sides. The expression is built once and kept.
    static const QRegularExpression re(QStringLiteral("^[^@\\s?&=<>,;:\"'/\\\\]+@[^@\\s?&=<>,;:\"'/\\\\]+\\.[^@\\s?&=<>,;:\"'/\\\\.]+$"));
    return re.match(address).hasMatch();
}

ProgramCall mailProgramCall(const MailRequest& mail)
{
    // Options and values are separate entries, so a subject with spaces stays one argument without
    // quoting. An empty subject or attachment is left out with its option, and the address comes
    // last.
    QStringList args;
    if (!mail.subject.isEmpty())
        args << QStringLiteral("--subject") << mail.subject;
    if (!mail.attachment.isEmpty())
        args << QStringLiteral("--attach") << mail.attachment;
    args << mail.address;
    return {QStringLiteral("xdg-email"), args};
}

QUrl mailtoUrl(const MailRequest& mail)
{
    // Encoding each part on its own keeps an & in the subject from being read as the start of a
    // parameter: PO 4 & 5 becomes PO%204%20%26%205. The @ of the address and the slashes of the
    // attachment's path are left as they are.
    QByteArray link = "mailto:" + QUrl::toPercentEncoding(mail.address, "@") + "?subject=" +
                      QUrl::toPercentEncoding(mail.subject);
    if (!mail.attachment.isEmpty())
        link += "&attach=" + QUrl::toPercentEncoding(mail.attachment, "/");
    // The bytes are already encoded, hence fromEncoded(); strict mode gives an invalid URL for
    // malformed input instead of repairing it.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

}  // namespace purchasing
