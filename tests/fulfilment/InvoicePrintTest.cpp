/*
 * Checks the figures and texts of the printed invoice, and the gaps that stop a print. Each test
 * builds an order with InvoiceRows, or bills an invoice step by step with billInvoice, then reads
 * it back by order number through loadPrintedInvoice. The result carries a gap and the invoice's
 * texts, and the texts count only where the gap is None. Expected amounts pass through inLocale,
 * so the tests hold under any user locale.
 */
#include "fulfilment/InvoiceRows.h"
#include "fulfilment/rules/InvoicePrint.h"
#include "sales/rules/InvoiceFigures.h"
#include "support/LocaleText.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace invoices;

namespace {

class InvoicePrintTest : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    InvoiceRows inv{rows};

    PrintLoad load(qint64 order)
    {
        auto r = loadPrintedInvoice(t.db(), order);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return r.valueOr({});
    }
};

TEST_F(InvoicePrintTest, TheTotalsAreRoundedAndTheVatHoldsTheCarriageTax)
{
    rows.insert("company_details", {{"Name", "ACME"}, {"Tel", ""}, {"Invoice_Disclaimer", " Goods remain ours. "}});
    rows.contact("C1", "Customer", {{"Contact_Name", " Jo "}, {"Account_Name", "Buyer"}, {"Town", " Leeds "}});
    // The VAT is added first and rounded after: 10.004 + 2.003 = 12.007, shown as 12.01, where two
    // rounded parts would give 12.00. The gross of 12500.10 is deliberately not the sum of the
    // other figures, so the total must come from the stored gross.
    const auto s = inv.sale("C1", QDateTime(QDate(2026, 3, 5), QTime(14, 0)),
                            {{"Net", "12345.678"}, {"Tax", "10.004"}, {"Carriage_Tax", "2.003"}, {"Carriage_Net", "5"},
                             {"Gross", "12500.10"}, {"Payment_Type", "Cash"}, {"Notes", "Call first"}, {"Ref_No", "PO-7"}});
    const PrintLoad l = load(s.orderNo);
    ASSERT_EQ(l.gap, PrintGap::None);
    const PrintedInvoice& p = l.invoice;
    // Amounts as the totals boxes show them in the user's locale.
    EXPECT_EQ(p.net, inLocale("12,345.68"));
    EXPECT_EQ(p.vat, inLocale("12.01"));
    EXPECT_EQ(p.carriage, inLocale("5.00"));
    EXPECT_EQ(p.total, inLocale("12,500.10"));
    EXPECT_FALSE(p.surcharge.has_value());
    EXPECT_EQ(p.officeNote, "OFFICE USE: Cash Call first");
    EXPECT_EQ(p.invoiceNo, QString::number(s.invoiceNo));
    EXPECT_EQ(p.invoiceDate, "05/03/2026");
    EXPECT_EQ(p.customerReference, "PO-7");
    EXPECT_EQ(p.tel.value_or("<none>"), "Telephone: ");
    EXPECT_FALSE(p.fax.has_value());
    EXPECT_EQ(p.disclaimer, "Goods remain ours.");
    EXPECT_EQ(p.attention, "ATTN: Jo");
    EXPECT_EQ(p.townCustomer, "Leeds");
    ASSERT_EQ(p.lines.size(), 2);
    EXPECT_EQ(p.lines[0].price, inLocale("50.00"));
}

struct NoteCase {
    const char* name;
    QVariant paymentType;
    QVariant notes;
    QVariant surcharge;
    const char* note;
    const char* surchargeShown;  // "" for no line
};

// WithParamInterface adds the parameter to a fixture that is already a Test; TestWithParam would
// bring in a second Test base.
class PrintedFooter : public InvoicePrintTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(PrintedFooter, NoteAndSurchargeLine)
{
    const NoteCase& c = GetParam();
    const auto s = inv.sale("C1", QDateTime(QDate(2026, 3, 5), QTime(9, 0)),
                            {{"Payment_Type", c.paymentType}, {"Notes", c.notes}, {"Surcharge", c.surcharge}});
    const PrintLoad l = load(s.orderNo);
    EXPECT_EQ(l.invoice.officeNote, QLatin1String(c.note));
    EXPECT_EQ(l.invoice.surcharge.value_or(QString()), inLocale(c.surchargeShown));
}

// The words OFFICE USE come with the payment type. With notes alone they fall away, but the blank
// that sets the notes apart stays, hence " Call first". With neither, the note is empty.
INSTANTIATE_TEST_SUITE_P(
    Invoice, PrintedFooter,
    ::testing::Values(NoteCase{"CreditCard", "Credit Card", QVariant(), "3.50", "OFFICE USE: Credit Card", "3.50"},
                      NoteCase{"OtherCardType", "Debit card", QVariant(), "1.00", "OFFICE USE: Debit card", "1.00"},
                      NoteCase{"NoSurcharge", "Cash", QVariant(), "0", "OFFICE USE: Cash", ""},
                      NoteCase{"NotesAlone", QVariant(), "Call first", QVariant(), " Call first", ""},
                      NoteCase{"Neither", QVariant(), QVariant(), QVariant(), "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvoicePrintTest, MissingRowsStopThePrintWithTheirMessage)
{
    const qint64 noLines = inv.order("C1");
    inv.invoice(noLines, "C1", QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    EXPECT_EQ(load(noLines).gap, PrintGap::NoItems);
    EXPECT_EQ(printGapMessage(PrintGap::NoItems), "Cannot find items!");

    const qint64 noInvoice = inv.order("C1");
    inv.line(noInvoice, "X1");
    EXPECT_EQ(load(noInvoice).gap, PrintGap::NoInvoice);
    // This number has a line but neither an order nor an invoice, and the answer is NoOrder: the
    // missing order is reported ahead of the missing invoice.
    inv.line(noInvoice + 1000, "X2");
    EXPECT_EQ(load(noInvoice + 1000).gap, PrintGap::NoOrder);
    // Without company or customer rows the blocks are simply empty.
    const auto s = inv.sale("NOBODY", QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    const PrintLoad l = load(s.orderNo);
    EXPECT_EQ(l.gap, PrintGap::None);
    EXPECT_FALSE(l.invoice.name.has_value());
    EXPECT_TRUE(l.invoice.customerName.isEmpty());
}

// The invoice billed twice: a row of 50.00 with the carriage at its first billing, another at its
// second, priced at the order's rates (20 % on goods and carriage, a 2 % card surcharge that
// carries 17.5 % VAT). Since then the order was taken back from despatch and handed over again
// with only what was left (net 50.00, gross 60.00). Every printed figure is the invoice's, and net,
// carriage, VAT and surcharge add up to the total.
struct BillCase {
    const char* name;
    const char* paymentType;
    const char* carriage;
    const char* billed;
    const char* net;
    const char* carriageShown;
    const char* vat;
    const char* surcharge;  // "" for no line
};

class PrintedBill : public InvoicePrintTest, public ::testing::WithParamInterface<BillCase> {};

TEST_P(PrintedBill, FiguresAddUpToWhatTheInvoiceBills)
{
    const BillCase& c = GetParam();
    rows.contact("C1");  // the customer each billing debits
    const qint64 order = inv.order("C1", {{"Payment_Type", c.paymentType}, {"Carriage_Net", c.carriage},
                                          {"Surcharge_Percent", "2"}, {"Tax_Rate", "20"}, {"CarrTax_Rate", "20"}});
    // The row is inserted directly because InvoiceRows::invoice would also write a billing of the
    // whole order. Here Billed starts at 0 and the two calls of billInvoice build up the figures.
    const qint64 invoice = rows.insert("invoice", {{"Sales_Order_No", order}, {"Status", "Complete"},
                                                   {"Customer_No", "C1"}, {"Billed", "0"},
                                                   {"Invoice_Date", QDateTime(QDate(2026, 3, 5), QTime(9, 0))}});
    const QDateTime at(QDate(2026, 3, 5), QTime(9, 0));
    inv.line(order, QStringLiteral("LEAD-1"));
    ASSERT_TRUE(sales::billInvoice(t.db(), invoice, at).ok());
    // Added after the first billing, this line is what the second one has to bill. Were LEAD-1
    // billed again with it, the net would read 150.00 instead of 100.00.
    inv.line(order, QStringLiteral("LEAD-2"));
    ASSERT_TRUE(sales::billInvoice(t.db(), invoice, at.addDays(1)).ok());
    // A print that took its figures from the order would now show a net of 50.00 and a total of
    // 60.00.
    rows.update("sales_order", "Sales_Order_No", order,
                {{"Net", "50.00"}, {"Tax", "10.00"}, {"Carriage_Net", "0"}, {"Carriage_Tax", "0"}, {"Surcharge", "0"},
                 {"Gross", "60.00"}});

    const PrintLoad l = load(order);
    ASSERT_EQ(l.gap, PrintGap::None);
    const PrintedInvoice& p = l.invoice;
    EXPECT_EQ(p.net, inLocale(c.net));
    EXPECT_EQ(p.carriage, inLocale(c.carriageShown));
    EXPECT_EQ(p.vat, inLocale(c.vat));
    EXPECT_EQ(p.surcharge.value_or(QString()), inLocale(c.surcharge));
    EXPECT_EQ(p.total, inLocale(c.billed));
}

// With carriage, VAT is 20 % of 110.00, so 22.00 and a total of 132.00. The card's VAT sits in the
// surcharge line, not in the VAT line: 100.00 + 10.00 + 22.00 + 3.10 = 135.10. Taken by billing, 2
// % of 72.00 and of 60.00 are 1.44 and 1.20, with VAT 1.69 and 1.41, which is 3.10 again.
INSTANTIATE_TEST_SUITE_P(
    Invoice, PrintedBill,
    ::testing::Values(BillCase{"OnAccount", "Account", "0", "120.00", "100.00", "0.00", "20.00", ""},
                      BillCase{"WithCarriage", "Account", "10", "132.00", "100.00", "10.00", "22.00", ""},
                      // 2 % of 132.00 is 2.64, and 3.10 with its VAT.
                      BillCase{"ByCreditCard", "Credit Card", "10", "135.10", "100.00", "10.00", "22.00", "3.10"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
