// An invoice window left open on an invoice while the despatch window completes the rest of its
// order: the window shows what the invoice bills now, and its e-mail and its print say the same.
#include "InvoiceRoad.h"

#include "support/PdfText.h"

#include <QFile>
#include <QRegularExpression>

namespace {

using InvoiceLeftOpenRoad = InvoiceRoad;

TEST_F(InvoiceLeftOpenRoad, TheWindowItsEmailAndItsPrintFollowWhatTheInvoiceBillsAfterTheDespatch)
{
    value("INSERT INTO company_details (Name) VALUES ('ACME Trading')");
    QWidget* o = newOrder();
    ASSERT_NE(o, nullptr);
    order = text(o, "txtSalesOrderNo").toLongLong();
    pick(o, {{leads, "1"}, {stock.cables, "5"}});
    handOver(o);

    // The lead is billed at the hand-over: 100.00 and 20.00 VAT.
    QWidget* inv = showInvoice();
    ASSERT_NE(inv, nullptr);
    ASSERT_EQ(text(inv, "txtGross"), "120");

    // The cables leave with their despatch, 5 x 9.99 and 9.99 VAT more, while the window stays open.
    completeDespatch();
    ASSERT_EQ(balance(), "-179.94");

    EXPECT_EQ(text(inv, "txtInvoiceNo").toLongLong(), invoice());
    EXPECT_EQ(text(inv, "txtGross"), inLocale("179.94"));
    EXPECT_EQ(text(inv, "txtTotalsNet"), inLocale("149.95"));
    EXPECT_EQ(text(inv, "txtTotalsVAT"), inLocale("29.99"));
    EXPECT_EQ(text(inv, "txtTotalTax"), inLocale("29.99"));
    EXPECT_EQ(child<DataGrid>(inv, "InvoiceItemsGrd")->rows()->rowCount(), 2);

    // The documents show amounts as the totals boxes do in the user's locale.
    const QString document = QString::fromLatin1(emailedInvoice(inv));
    ASSERT_FALSE(document.isEmpty());
    EXPECT_TRUE(document.contains(
        amountsInLocale(QStringLiteral("<B>Sub Total</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3149.95</FONT>"))))
        << document.toStdString();
    EXPECT_TRUE(document.contains(
        amountsInLocale(QStringLiteral("<B>VAT @ 20 </B></FONT></TD><TD width='14%'><FONT size=2>\u00A329.99</FONT>"))));
    EXPECT_TRUE(document.contains(
        amountsInLocale(QStringLiteral("<B>Total</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3179.94</FONT>"))));

    ui.clear();
    ui.answerPrint(true);
    click(inv, "cbtPrint");
    ASSERT_EQ(ui.pdfFiles.size(), 1) << ui.messages().join('\n').toStdString();
    const QString printed = pdfText(ui.pdfFiles[0]);
    EXPECT_TRUE(printed.contains(inLocalePattern(QStringLiteral("Net:\\s+149\\.95")))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(inLocalePattern(QStringLiteral("VAT:\\s+29\\.99")))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(inLocalePattern(QStringLiteral("Total\\s+179\\.94")))) << printed.toStdString();
}

}  // namespace
