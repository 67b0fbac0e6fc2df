/*
 * Checks the HTML page of a purchase order from its making to its mailing, against a database that
 * SetUp fills with a company, a supplier, a customer and an order with one line. Tests take the
 * DocumentInput from input(), change what their case needs and pass it to buildDocument, which
 * yields a Document or a DocumentRefusal. The remaining tests write a page to disk, look up the
 * supplier's email address, and turn a MailRequest into a mailto link and a program call; those on
 * mail need no database.
 */
#include "purchasing/rules/PoDocument.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "support/LocaleText.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "support/UserHolding.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace purchasing;

class PurchaseOrderDocument : public ::testing::Test {
protected:
    // Must stay above rows, which is built from t.db(): members are initialised in the order they
    // are declared.
    TestDatabase t;
    Rows rows{t.db()};
    qint64 po = 0;

    void SetUp() override
    {
        rows.insert("company_details", {{"Name", "Smith & Sons <Trading>"}, {"Street_1", "1 High St"},
                                        {"Town", "Leeds"}, {"Post_Code", "LS1"}, {"Fax", "0113 2"}, {"VAT_No", "GB123"}});
        rows.contact("SUP1", "Supplier", {{"Account_Name", "O'Neil <Parts>"}, {"Email", "sales@oneil.example"}});
        // A customer sharing the supplier's account number.
        rows.contact("SUP1", "Customer", {{"Account_Name", "Customer Co"}, {"Email", "buyer@customer.example"}});
        // The order has to exist before its line, since the line is stored under the number
        // returned here.
        po = *createOrder(t.db(), userHolding(QStringLiteral("ANNA"), Right::Purchases), Right::Purchases,
                          QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        rows.insert("purchase_order_items", {{"PO_No", po}, {"Manufacturer", "DELL"}, {"Model_No", "E7450"},
                                             {"Specification", "<script>alert(1)</script>"}, {"Quantity", 2},
                                             {"Unit_Price", "12.5"}, {"Total_Price", "25"}});
    }
    DocumentInput input() const
    {
        DocumentInput in;
        in.poNo = po;
        // Lower case with a trailing blank, while the contact is stored as SUP1: the page must
        // still find the supplier.
        in.supplierNo = QStringLiteral("sup1 ");
        in.user = QStringLiteral("anna");
        // The first amount is the line's total, 2 x 12.50 = 25.00. The second is its VAT, 25.00 x
        // 17.5% = 4.375, rounded to 4.38, and the last is their sum, 29.38.
        in.totals = {*Money::fromInt(25), *Money::parse("4.38", QLocale::c()), Money(), Money(), Money(),
                     *Money::parse("29.38", QLocale::c())};
        in.salesRatePercent = 17.5;
        // The apostrophe matters because the page puts this path in a single-quoted src attribute,
        // which a bare apostrophe would end early.
        in.logoPath = QStringLiteral("/home/o'brien/logo.dat");
        in.now = QDateTime(QDate(2026, 12, 12), QTime(14, 5));
        return in;
    }
};

TEST_F(PurchaseOrderDocument, OrdinaryOrderEscapesEveryStoredText)
{
    // The outer result tells whether the database work succeeded, and the variant inside tells
    // page from refusal, so both are checked before the page is read.
    const auto r = buildDocument(t.db(), input());
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    ASSERT_TRUE(std::holds_alternative<Document>(*r));
    const Document d = std::get<Document>(*r);
    // The stamp is the input's time, 14:05, not the 9:00 at which the order was created.
    EXPECT_EQ(d.defaultFileName, QStringLiteral("Purchase_%1_121226_14_05.html").arg(po));
    EXPECT_TRUE(d.html.contains("Smith &amp; Sons &lt;Trading&gt;"));
    EXPECT_TRUE(d.html.contains("O&#39;Neil &lt;Parts&gt;"));
    EXPECT_TRUE(d.html.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_FALSE(d.html.contains("<script>"));
    EXPECT_TRUE(d.html.contains("src='/home/o&#39;brien/logo.dat'"));
    EXPECT_TRUE(d.html.contains("<B>From: </B>"));
    EXPECT_TRUE(d.html.contains("<B>ANNA</B>"));
    // Only the address fields that hold something are joined, with no empty line between them.
    EXPECT_TRUE(d.html.contains("1 High St<br>Leeds<br>LS1"));
    EXPECT_TRUE(d.html.contains("<BR> - FAX: 0113 2"));  // no telephone
    // Amounts as the totals boxes show them in the user's locale.
    EXPECT_TRUE(d.html.contains(QStringLiteral("\u00A3") + inLocale("12.50") + QStringLiteral("</FONT>")));
    EXPECT_TRUE(d.html.contains(QStringLiteral("VAT @ 17.5 </B></FONT></TD><TD width='14%'><FONT size=2>\u00A3")
                                + inLocale("4.38")));
    EXPECT_TRUE(d.html.contains(QStringLiteral("<B>Purchase No :</B></FONT><FONT size=2>%1").arg(po)));
    EXPECT_TRUE(d.html.endsWith("</BODY></HTML>"));
}

TEST_F(PurchaseOrderDocument, RefusalsSayWhyNoPageWasMade)
{
    DocumentInput in = input();
    // No order has this number, so no lines are found for it. The refusal still arrives as a
    // successful result, not as a database error.
    in.poNo = po + 1;
    auto r = buildDocument(t.db(), in);
    ASSERT_TRUE(std::holds_alternative<DocumentRefusal>(*r));
    EXPECT_EQ(std::get<DocumentRefusal>(*r).message, "No Items found for this Purchase Order!,");

    in = input();
    in.direct = true;
    // The test stores no sales order, so a direct order has no delivery to be addressed to.
    in.salesOrderNo = 77;
    r = buildDocument(t.db(), in);
    ASSERT_TRUE(std::holds_alternative<DocumentRefusal>(*r));

    // The input is the ordinary one again, so the missing company row alone causes this refusal,
    // and companyMissing lets a caller tell it from the others.
    ASSERT_TRUE(t.db().execRaw("DELETE FROM company_details").ok());
    r = buildDocument(t.db(), input());
    ASSERT_TRUE(std::holds_alternative<DocumentRefusal>(*r));
    EXPECT_TRUE(std::get<DocumentRefusal>(*r).companyMissing);
    EXPECT_EQ(std::get<DocumentRefusal>(*r).title, "Invalid");
}

TEST_F(PurchaseOrderDocument, DirectOrderIsAddressedToTheCustomersDelivery)
{
    const qint64 so = rows.insert("sales_order", {{"Customer_No", "CUS9"}, {"Delivery_Address", "Unit 4\r\nDock & Co"}});
    rows.contact("CUS9", "Customer", {{"Contact_Name", "Jo Bloggs"}});
    const qint64 invoice = rows.insert("invoice", {{"Sales_Order_No", so}, {"Status", "Complete"}});
    DocumentInput in = input();
    in.direct = true;
    in.salesOrderNo = so;
    const auto r = buildDocument(t.db(), in);
    ASSERT_TRUE(std::holds_alternative<Document>(*r));
    const Document d = std::get<Document>(*r);
    EXPECT_TRUE(d.html.contains("<B>Invoice to:</B>"));
    EXPECT_TRUE(d.html.contains("<B>Jo Bloggs</B>"));
    // The stored line break becomes a <BR> while the ampersand is escaped. Escaping after the
    // breaks were put in would turn the tag itself into visible text.
    EXPECT_TRUE(d.html.contains("Unit 4<BR>\nDock &amp; Co"));
    // A direct order's file is named after the invoice of its sales order, not after the purchase
    // order.
    EXPECT_TRUE(d.defaultFileName.startsWith(QStringLiteral("Invoice_%1_").arg(invoice)));
}

TEST_F(PurchaseOrderDocument, WritingReplacesAnEarlierPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("po.html");
    ASSERT_TRUE(writeDocument(path, QStringLiteral("first \u00A3")).ok());
    ASSERT_TRUE(writeDocument(path, QStringLiteral("second \u00A3")).ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing the whole content shows that the second write replaced the first instead of adding
    // to it, that the pound sign is stored as UTF-8, and that writeDocument ends the text with a
    // line break of its own.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("second \u00A3\r\n"));
}

TEST_F(PurchaseOrderDocument, TheAddressIsTheSuppliersNotTheCustomers)
{
    EXPECT_EQ(*supplierEmail(t.db(), " sup1"), "sales@oneil.example");
    // The word NULL stored as text counts as no address. Like an unknown supplier, it gives an
    // empty string, not an error.
    rows.contact("SUP2", "Supplier", {{"Email", "NULL"}});
    EXPECT_EQ(*supplierEmail(t.db(), "SUP2"), "");
    EXPECT_EQ(*supplierEmail(t.db(), "NOBODY"), "");
}

TEST(PurchaseOrderMail, EveryPartOfTheLinkIsEncoded)
{
    const MailRequest mail{"sales@oneil.example", "PO 12 & more?", "/tmp/my files/Purchase_12.html"};
    // Inside the subject, & becomes %26 and ? becomes %3F; left bare, the & would end the subject
    // and start another field. The & before attach stays as it is because it separates the two
    // fields.
    EXPECT_EQ(mailtoUrl(mail).toEncoded(),
              "mailto:sales@oneil.example?subject=PO%2012%20%26%20more%3F&attach=/tmp/my%20files/Purchase_12.html");
    const ProgramCall call = mailProgramCall(mail);
    EXPECT_EQ(call.program, "xdg-email");
    // Here the subject and path are separate arguments and go unencoded; percent signs would show
    // up in the message as typed.
    EXPECT_EQ(call.arguments, QStringList({"--subject", "PO 12 & more?", "--attach", "/tmp/my files/Purchase_12.html",
                                           "sales@oneil.example"}));
}

TEST(PurchaseOrderMail, AddressesThatWouldCarryMoreAreRefused)
{
    EXPECT_TRUE(isEmailAddress("sales@oneil.example"));
    // In a mailto link, the part after the question mark would add a second recipient.
    EXPECT_FALSE(isEmailAddress("x@y.example?cc=boss@z.example"));
    EXPECT_FALSE(isEmailAddress("no at sign.example"));
    EXPECT_FALSE(isEmailAddress(""));
}

}  // namespace
