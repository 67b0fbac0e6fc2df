/*
 * Turns an invoice into an HTML page, saves the page and builds the mail link that names a file to
 * attach. loadDocumentRows reads the business, the customer, the order's lines and its currency;
 * invoiceHtml joins them with totals already formatted as text, without going to the database.
 * writeDocument then encodes the finished page into bytes, and mailLink takes an address, a
 * subject and a file name. The functions share no state, so the caller hands each result to the
 * next. Text from the rows is escaped while the page is built, because writeDocument leaves markup
 * characters as they are.
 */
#include "fulfilment/rules/InvoiceMail.h"

#include "contacts/rules/ContactFields.h"
#include "core/Money.h"
#include "core/TextHelpers.h"
#include "fulfilment/rules/InvoiceQueries.h"
#include "fulfilment/rules/InvoiceView.h"

#include <QFile>
#include <QSaveFile>
#include <QUrlQuery>

namespace invoices {

namespace {

// The page puts its attributes in single quotes, and toHtmlEscaped leaves the apostrophe alone, so
// it is replaced here too. That must come second: done first, the & of &#39; would itself be
// escaped and the reader would see the code instead of the apostrophe.
QString esc(const QString& s) { return s.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")); }

// A column of a one-row set as escaped text; Null reads "".
QString field(const RowSet& r, const char* column, int row = 0) { return esc(r.text(row, QLatin1String(column))); }
bool isNull(const RowSet& r, const char* column, int row = 0) { return r.value(row, QLatin1String(column)).isNull(); }

// Street_1 opens the block whatever it holds. A later column is dropped only when it is Null: an
// empty Town that is not Null still takes a line.
QString companyAddress(const RowSet& c)
{
    QString out = esc(c.text(0, QStringLiteral("Street_1")).trimmed());
    for (const char* col : {"Street_2", "Town", "County", "Country", "Post_Code"})
        if (!isNull(c, col))
            out += QStringLiteral("<BR>") + esc(c.text(0, QLatin1String(col)).trimmed());
    return out;
}

// Goes by the text rather than by Null, so an empty column takes no line either. Values are not
// trimmed, so one made of spaces counts as filled. Street comes first, and Street_1 is the line
// after it.
QString customerAddress(const RowSet& c)
{
    QString out = field(c, "Street");
    for (const char* col : {"Street_1", "Town", "County", "Country", "Post_Code"}) {
        const QString v = c.text(0, QLatin1String(col));
        if (!v.isEmpty())
            out += QStringLiteral("<BR>") + esc(v);
    }
    return out;
}

// One table row per line, its five cells matching the heading row in invoiceHtml (5, 56, 11, 14
// and 14 percent); the fourth is a blank spacer. The mark is inserted as it is, so the caller must
// have escaped it. No lines give an empty string.
QString itemRows(const RowSet& lines, const QString& mark)
{
    QString out;
    for (int i = 0; i < lines.size(); ++i) {
        out += QStringLiteral("<TR><TD width='5%'><FONT size=2>") + esc(lines.text(i, QStringLiteral("Quantity")))
            + QStringLiteral("</FONT></TD><TD width='56%'><FONT size=2>") + field(lines, "Manufacturer", i)
            + QStringLiteral("&nbsp;") + field(lines, "Model_Name", i) + QStringLiteral("&nbsp;")
            + field(lines, "Specification", i) + QStringLiteral("</FONT></TD><TD width='11%'><FONT size=2>") + mark
            + documentAmount(lines.value(i, QStringLiteral("Sales_Price")))
            + QStringLiteral("</FONT></TD><TD width='14%'><FONT size=2>&nbsp;</FONT></TD><TD width='14%'><FONT size=2>")
            + mark + documentAmount(lines.value(i, QStringLiteral("Value"))) + QStringLiteral("</FONT></TD></TR>");
    }
    return out;
}

}  // namespace

// Makes four reads in turn, and the first that fails ends the load with its error, so a caller
// never gets half-filled rows. A read that finds nothing is not treated as a failure here.
Result<DocumentRows> loadDocumentRows(Database& db, const QString& customerNo, qint64 orderNo)
{
    DocumentRows d;
    auto company = db.select(q::InvoiceDocumentCompany);
    if (!company)
        return company.error();
    d.company = *company;
    // The page prints one business, so only the first row read is kept.
    if (d.company.size() > 1)
        d.company.rows.resize(1);
    auto customer = db.select(q::InvoiceDocumentCustomer, {contacts::idref(customerNo, QStringLiteral("Customer"))});
    if (!customer)
        return customer.error();
    d.customer = *customer;
    auto lines = db.select(q::InvoiceDocumentLines, {orderNo});
    if (!lines)
        return lines.error();
    d.lines = *lines;
    auto order = db.select(q::InvoiceDocumentOrder, {orderNo});
    if (!order)
        return order.error();
    d.currency = order->text(0, QStringLiteral("Currency")).trimmed();
    return d;
}

// Null prints as nothing, whereas a zero amount is still an amount and goes through Money like the
// rest.
QString documentAmount(const QVariant& amount)
{
    return amount.isNull() ? QString() : Money::fromVariant(amount).toGrouped();
}

// The page is appended strictly from top to bottom, and many tags opened in one piece are closed
// in a later one, so a piece cannot be moved or dropped alone. The totals are printed as handed
// in: nothing here adds them up or checks them against the lines.
QString invoiceHtml(const DocumentRows& rows, qint64 documentNo, const QDate& taxDate, const QUrl& logo,
                    const MailTotals& totals)
{
    const RowSet& co = rows.company;
    const RowSet& cu = rows.customer;
    const QString companyName = field(co, "Name");
    // The label belongs to the value, so a Null number drops both. The dash between telephone and
    // fax is written below in either case.
    const QString tel = isNull(co, "Tel") ? QString() : QStringLiteral("TEL: ") + field(co, "Tel");
    const QString fax = isNull(co, "Fax") ? QString() : QStringLiteral("FAX: ") + field(co, "Fax");
    // Percent-encoding leaves & and the apostrophe in a URL, so the result is escaped as well
    // before it goes into the quoted src attribute.
    const QString logoSrc = logo.isEmpty() ? QString() : esc(logo.toString(QUrl::FullyEncoded));
    // Escaped once here, then inserted unchanged before the line amounts and the totals; escaping
    // it again would spoil a mark that contains a character reference.
    const QString mark = esc(currencyMark(rows.currency));

    QString h;
    h += QStringLiteral("<HTML><HEAD><TITLE>Invoice</TITLE><BODY><font face='Arial, Helvetica, sans-serif'><table "
                        "style='width: 90%;'><TR vAlign=top align=middle><TD colSpan=6><P><IMG alt='Logo' src='");
    h += logoSrc;
    h += QStringLiteral("' border=0><BR>");
    h += QStringLiteral("<font size=2><B>");
    h += companyName;
    h += QStringLiteral("</B></FONT><B><FONT size=2><BR>");
    h += tel;
    h += QStringLiteral(" - ");
    h += fax;
    h += QStringLiteral("</FONT></B></P>");
    h += QStringLiteral("<TABLE width='90%' border=0><TR><TD width='50%' height=20><P><FONT size=2><B>");
    h += QStringLiteral("Invoice to:");
    h += QStringLiteral("</B></FONT></P></TD><TD colSpan=2 height=20></TD><TD width='50%' height=20><FONT size=2><B>");
    h += QStringLiteral("</B></FONT></TD><TD width='50%' height=20></TD></TR><TR><TD width='26%' height=20><FONT size=2><B>");
    h += field(cu, "Account_Name");
    h += QStringLiteral("</B></FONT></TD>");
    h += QStringLiteral("<TD colSpan=2 height=20></TD><TD colSpan=2 height=20><FONT size=2><B>");
    h += companyName;
    h += QStringLiteral("</B></FONT></TD></TR><TR><TD width='50%' height=20><FONT size=2><B>");
    h += customerAddress(cu);
    h += QStringLiteral("</B></FONT></TD><TD colSpan=2 height=20>&nbsp;</TD><TD colSpan=2 height=20><FONT size=2><B>");
    h += companyAddress(co);
    h += QStringLiteral(
        "<BR></B></FONT></TD></TR><TR><TD width='26%' height=20><FONT size=2></FONT></TD><TD colSpan=2 "
        "height=20>&nbsp;</TD><TD colSpan=2 height=20><FONT size=2></FONT></TD></TR><TR><TD width='26%' "
        "height=20></TD><TD colSpan=2 height=20></TD><TD colSpan=2 height=20></TD></TR><TR>");
    h += QStringLiteral(
        "<TD width='26%'height=20></TD><TD colSpan=2 height=20>&nbsp;</TD><TD colSpan=2 height=20>&nbsp;</TD></TR>"
        "</TABLE><TABLE width='90%' border=0><TR><TD colSpan=2><FONT size=2><B>Tax Date : </B></FONT><FONT size=2>");
    // Day first with leading zeros: 5 March 2024 prints as 05/03/2024. An invalid date prints as
    // nothing.
    h += taxDate.toString(QStringLiteral("dd/MM/yyyy"));
    h += QStringLiteral("</FONT></TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD "
                        "width='14%'>&nbsp;</TD></TR><TR><TD colSpan=2><FONT size=2>");
    h += QStringLiteral("<B>Invoice No :</B></FONT><FONT size=2>");
    h += QString::number(documentNo);
    h += QStringLiteral(
        "</FONT></TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD></TR><TR><TD "
        "colSpan=2>&nbsp;</TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD></TR>");
    h += QStringLiteral(
        "<TR><TD width='5%'><FONT size=2><B>QTY</B></FONT></TD><TD width='56%'><FONT "
        "size=2><B>Description</B></FONT></TD><TD width='11%'><FONT size=2><B>Unit price</B></FONT></TD><TD "
        "width='14%'><FONT size=2></FONT></TD><TD width='14%'><FONT size=2><B>Subtotal</B></FONT></TD></TR>");
    // The rows must land here, between the heading row and the end of its table, to line up under
    // the headings.
    h += itemRows(rows.lines, mark);
    h += QStringLiteral("</TABLE></TD></TR>");
    h += QStringLiteral(
        "<TR vAlign=top align=middle><TD colSpan=6 height=100></TD></TR><TR vAlign=top align=middle><TD colSpan=6 "
        "height=189><TABLE width='90%' border=0><TR><TD vAlign=top align=left rowSpan=5><P><FONT size=2>");
    h += QString();  // contact block: the invoice writes none
    h += QStringLiteral("<BR></FONT></P><P><FONT size=2>Contact Tel -");
    h += QString();  // contact telephone: none
    h += QStringLiteral("<BR>Mobile Tel - <BR>Works Tel - </FONT></P></TD><TD rowSpan=5>&nbsp;</TD>");
    h += QStringLiteral("<TD width='14 '><FONT size=2><B>Sub Total</B></FONT></TD><TD width='14%'><FONT size=2>");
    h += mark;
    h += esc(totals.net);
    h += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>Carriage</B></FONT></TD><TD "
                        "width='14%'><FONT size=2>");
    h += mark;
    h += esc(totals.carriage);
    h += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>Card Charge</B></FONT></TD><TD "
                        "width='14%'><FONT size=2>");
    h += mark;
    h += esc(totals.cardCharge);
    h += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>VAT @ ");
    // Only a space follows the rate, so a percent sign has to be part of the text handed in.
    h += esc(totals.taxRate);
    h += QStringLiteral(" </B></FONT></TD><TD width='14%'><FONT size=2>");
    h += mark;
    h += esc(totals.tax);
    h += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>Total</B></FONT></TD><TD "
                        "width='14%'><FONT size=2>");
    h += mark;
    h += esc(totals.total);
    h += QStringLiteral("</FONT></TD></TR></TABLE></TD></TR><TR vAlign=top align=middle><TD colSpan=6><P><FONT "
                        "size=1>VAT No: ");
    h += field(co, "VAT_No");
    h += QStringLiteral("</FONT></P><P><FONT  size=1><FONT></P></TD></TR></TABLE></font></BODY></HTML>");
    return h;
}

// Invoice 1042 at 14:07 on 5 March 2024 gives Invoice_1042_050324_14_07.html. Underscores stand in
// the time because Windows allows no colon in a file name. The time stops at the minute, so the
// same invoice proposed twice within one minute gets the same name.
QString proposedDocumentName(qint64 documentNo, const QDateTime& now)
{
    return QStringLiteral("Invoice_%1_%2.html").arg(documentNo).arg(now.toString(QStringLiteral("ddMMyy_HH_mm")));
}

Status writeDocument(const QString& path, const QString& html)
{
    QByteArray bytes;
    bytes.reserve(html.size() + 2);
    // Going by code points keeps a surrogate pair together as one character. ASCII and 0xA0 to
    // 0xFF become single Latin-1 bytes, the rest decimal references: £ (U+00A3) is the byte A3, €
    // (U+20AC) becomes &#8364;. The range 0x80 to 0x9F goes as references too, since Latin-1 and
    // Windows-1252 differ there.
    for (const char32_t u : html.toUcs4()) {
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            bytes += char(u);
        else
            bytes += QByteArray("&#") + QByteArray::number(quint32(u)) + ';';
    }
    bytes += "\r\n";
    // QSaveFile writes aside and puts the file in place only on commit. When opening, writing or
    // committing fails, a document already at that path stays as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return DbError::make(75, QStringLiteral("The document cannot be written to %1: %2").arg(path, f.errorString()));
    return okStatus();
}

// The address is given as plain text, so DecodedMode lets QUrl encode what a path cannot hold.
// Whether the file is attached is up to the mail program: Attach is not a standard mailto field.
// The file is not checked for here.
QUrl mailLink(const QString& address, const QString& subject, const QString& file)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address.trimmed(), QUrl::DecodedMode);
    QUrlQuery query;
    // Encoded before it enters the query, so that &, = or # in a value cannot end it early: the
    // subject "A & B" becomes A%20%26%20B. The query is then set in StrictMode, as text already
    // encoded.
    auto encoded = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    query.addQueryItem(QStringLiteral("subject"), encoded(subject));
    query.addQueryItem(QStringLiteral("Attach"), encoded(file));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

}  // namespace invoices
