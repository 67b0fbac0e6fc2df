/*
 * Checks the invoice document that goes out by mail, from the database rows to the written file
 * and the mail link. A fixture fills a test database through InvoiceRows, loads the rows of one
 * order with loadDocumentRows and hands them to invoiceHtml, whose text is then searched for
 * fragments of the layout. Writing the file and building the link need no rows, so those tests
 * work on plain values.
 */
#include "core/db/Values.h"
#include "fulfilment/InvoiceRows.h"
#include "fulfilment/rules/InvoiceMail.h"
#include "support/LocaleText.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace invoices;

namespace {

class InvoiceMailTest : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    InvoiceRows inv{rows};
    // These texts go into the document as handed over, with no further formatting: the total
    // "1234.5" is expected with one decimal and no separator, beside a sub total of "1,234.50".
    const MailTotals totals{"1,234.50", "10.00", "8.51", "17.5", "20.74", "1234.5"};

    DocumentRows load(const QString& customer, qint64 order)
    {
        // An ASSERT cannot stand in a function that returns a value, so a failed load is recorded
        // here and the test goes on with empty rows.
        auto r = loadDocumentRows(t.db(), customer, order);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return r.valueOr({});
    }
    static int count(const QString& in, const QString& what) { return int(in.count(what)); }
};

TEST_F(InvoiceMailTest, StoredTextsStayTextWhateverTheyHold)
{
    rows.insert("company_details", {{"Name", "<script>alert('x')</script>"}, {"Tel", "01 & 02"}, {"Street_1", " \"Q\" St "},
                                    {"VAT_No", "GB<1>"}});
    rows.contact("C1", "Customer", {{"Account_Name", "O'Neill & \"Sons\""}, {"Street", "<b>1</b> Road"}});
    const qint64 o = inv.order("C1");
    inv.line(o, "B1", {{"Manufacturer", "<img src=x onerror=alert(1)>"}, {"Specification", "a'b\"c&d"}});

    // The contact is stored as C1 and asked for as c1, so the customer's name expected below is
    // found only if the look-up ignores letter case.
    const QString html = invoiceHtml(load("c1", o), 42, QDate(2026, 3, 20), QUrl(), totals);
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("<img src=x"));
    EXPECT_FALSE(html.contains("<b>1</b>"));
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"));
    EXPECT_TRUE(html.contains("O&#39;Neill &amp; &quot;Sons&quot;"));
    EXPECT_TRUE(html.contains("TEL: 01 &amp; 02 - </FONT>"));
    EXPECT_TRUE(html.contains("a&#39;b&quot;c&amp;d"));
    EXPECT_TRUE(html.contains("VAT No: GB&lt;1&gt;</FONT>"));
}

TEST_F(InvoiceMailTest, TheDocumentFollowsTheLayoutWithOneRowPerLine)
{
    rows.insert("company_details", {{"Name", "ACME"}, {"Street_1", " 1 High St "}, {"Street_2", ""}, {"Town", "Leeds"}});
    rows.contact("C1", "Customer", {{"Account_Name", "Buyer"}, {"Street", "2 Road"}, {"Street_1", ""}, {"Town", "York"}});
    const qint64 o = inv.order("C1");
    inv.line(o, "B1", {{"Quantity", 2}, {"Sales_Price", "12.50"}, {"Value", "25.00"}});
    inv.line(o, "B2", {{"Sales_Price", "100.00"}, {"Value", "100.00"}, {"Specification", QVariant()}});

    const QString html = invoiceHtml(load("C1", o), 42, QDate(2026, 3, 20), QUrl(), totals);
    EXPECT_TRUE(html.startsWith("<HTML><HEAD><TITLE>Invoice</TITLE><BODY>"));
    EXPECT_TRUE(html.endsWith("</font></BODY></HTML>"));
    EXPECT_TRUE(html.contains("src='' border=0>"));            // no logo
    EXPECT_TRUE(html.contains("<BR> - </FONT></B></P>"));     // neither telephone nor fax
    EXPECT_TRUE(html.contains("1 High St<BR><BR>Leeds<BR></B>"));  // an empty Street_2 still breaks
    EXPECT_TRUE(html.contains("<B>2 Road<BR>York</B>"));      // an empty Street_1 does not
    EXPECT_TRUE(html.contains("Tax Date : </B></FONT><FONT size=2>20/03/2026</FONT>"));
    EXPECT_TRUE(html.contains("<B>Invoice No :</B></FONT><FONT size=2>42</FONT>"));
    EXPECT_EQ(count(html, "<TD width='11%'><FONT size=2>\u00A3"), 2);
    // Hard spaces join manufacturer, model and specification, while the blank inside "I5, 8GB"
    // stays a plain one.
    EXPECT_TRUE(html.contains("<FONT size=2>2</FONT></TD><TD width='56%'><FONT size=2>DELL&nbsp;LATITUDE&nbsp;I5, 8GB"));
    // Prices and values as the totals boxes show amounts in the user's locale.
    EXPECT_TRUE(html.contains("\u00A3" + inLocale("12.50") + "</FONT>"));
    EXPECT_TRUE(html.contains("\u00A3" + inLocale("25.00") + "</FONT></TD></TR>"));
    // A null Specification leaves the hard space after the model with nothing behind it.
    EXPECT_TRUE(html.contains("LATITUDE&nbsp;</FONT></TD><TD width='11%'><FONT size=2>\u00A3" + inLocale("100.00")
                              + "</FONT>"));
    EXPECT_TRUE(html.contains("Sub Total</B></FONT></TD><TD width='14%'><FONT size=2>\u00A31,234.50</FONT>"));
    EXPECT_TRUE(html.contains("VAT @ 17.5 </B>"));
    EXPECT_TRUE(html.contains("Total</B></FONT></TD><TD width='14%'><FONT size=2>\u00A31234.5</FONT>"));
    EXPECT_TRUE(html.contains("Contact Tel -<BR>Mobile Tel - <BR>Works Tel - </FONT>"));
}

TEST_F(InvoiceMailTest, TheFileIsWrittenAfreshInTheWindowsCodePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(proposedDocumentName(42, QDateTime(QDate(2026, 3, 20), QTime(9, 5))));
    EXPECT_TRUE(path.endsWith("/Invoice_42_200326_09_05.html"));
    // The first text is longer than the second, so leftovers of it would show at the end if the
    // file were not emptied before the second write.
    ASSERT_TRUE(writeDocument(path, "first document, a longer one").ok());
    ASSERT_TRUE(writeDocument(path, QString::fromUtf8("\u00A31 \u20AC2 \U0001F600")).ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The pound sign is the single byte A3, while the euro and the emoji (U+1F600, 128512 in
    // decimal) become numeric references. The literal is split after \xA3 because the digit 1
    // would otherwise be read as part of the escape.
    EXPECT_EQ(f.readAll(), QByteArray("\xA3" "1 &#8364;2 &#128512;\r\n"));
}

TEST(InvoiceMailLink, TypedTextAddsNoRecipientNorField)
{
    // Taken as it stands, the question mark in the address would open the query and bring a cc
    // field with it. Kept in the path it is encoded as %3F, so subject and Attach remain the two
    // fields.
    const QUrl url = mailLink("buyer@example.com?cc=spy@example.com", "Invoice 42 & more?x=1",
                              "/home/ann/Invoice_42 \"a\".html");
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "buyer@example.com?cc=spy@example.com");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    // The ampersand and the equals sign in the subject must be encoded too, or the text after them
    // would be split off as a field of its own.
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Invoice 42 & more?x=1");
    EXPECT_EQ(query.queryItemValue("Attach", QUrl::FullyDecoded), "/home/ann/Invoice_42 \"a\".html");
    const QString encoded = QString::fromLatin1(url.toEncoded());
    EXPECT_FALSE(query.hasQueryItem("cc"));
    EXPECT_TRUE(encoded.startsWith("mailto:buyer@example.com%3Fcc"));
    // An empty address leaves the fields straight after "mailto:".
    EXPECT_TRUE(QString::fromLatin1(mailLink("", "S", "f").toEncoded()).startsWith("mailto:?subject=S"));
}

}  // namespace
