/*
 * Checks what printedOrder makes of a stored purchase order, with rows written straight into a
 * test database. SetUp stores an order with its totals but no lines, and the tests add or remove
 * rows around it. print() then gives either the filled page, whose texts are compared one by one,
 * or a refusal, whose message shows which condition failed first.
 */
#include "purchasing/rules/PoPrint.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "support/LocaleText.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "support/UserHolding.h"

#include <gtest/gtest.h>

namespace {

// The purchase orders' user, who reached them through the order list.
const Session kBuyer = userHolding(QStringLiteral("ANNA"), Right::Purchases);

using namespace purchasing;

class PrintedPurchaseOrder : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    qint64 po = 0;

    void SetUp() override
    {
        po = *createOrder(t.db(), kBuyer, Right::Purchases, QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        // The stored amounts agree with each other: 100 + 10 + 17.50 + 1.75 = 129.25, 2.5% of that
        // is 3.23 after rounding, and together they make 132.48.
        ASSERT_TRUE(t.db().execRaw(QStringLiteral(
                        "UPDATE purchase_order SET Supplier_No = 'SUP1', Net = 100, Carriage_Net = 10, Tax = 17.5, "
                        "Carriage_Tax = 1.75, Gross = 132.48, Surcharge = 'TRUE', Surcharge_Percent = 2.5, "
                        "Surcharge_Amount = 3.23, Currency = 'GBP' WHERE PO_No = %1").arg(po)).ok());
    }
    // Dereferences the result unchecked, so it relies on the database call having succeeded.
    std::variant<PrintedOrder, PrintRefusal> print() { return *printedOrder(t.db(), po); }
};

TEST_F(PrintedPurchaseOrder, FooterSumsCarriageIntoTheSubtotalAndTheVat)
{
    rows.insert("purchase_order_items", {{"PO_No", po}, {"Quantity", 1}, {"Unit_Price", "12.5"}, {"Total_Price", "12.5"}});
    rows.insert("company_details", {{"Name", " Brackwell "}, {"Tel", ""}, {"Fax", "0113"}});
    rows.contact("SUP1", "Supplier", {{"Account_Name", "Parts Ltd"}, {"Phone_No", "0114"}});
    const auto r = print();
    ASSERT_TRUE(std::holds_alternative<PrintedOrder>(r));
    const PrintedOrder& p = std::get<PrintedOrder>(r);
    // Amounts as the totals boxes show them in the user's locale.
    EXPECT_EQ(p.carriage, inLocale("10.00"));
    // Net plus carriage, 100 + 10. The VAT below likewise joins both taxes, 17.50 + 1.75 = 19.25.
    EXPECT_EQ(p.subTotal, inLocale("110.00"));
    EXPECT_EQ(p.vat, inLocale("19.25"));
    EXPECT_EQ(p.gross, inLocale("132.48"));
    EXPECT_EQ(p.surchargeCaption, "2.5% SURCHARGE:");
    EXPECT_EQ(p.surchargeAmount, inLocale("3.23"));
    EXPECT_EQ(p.name, "Brackwell");
    // An empty number leaves the caption standing alone, whereas the company name above is trimmed
    // of its blanks.
    EXPECT_EQ(p.tel, "TEL: ");
    EXPECT_EQ(p.fax, "FAX 0113");
    EXPECT_EQ(p.supplierName, "Parts Ltd");
    EXPECT_EQ(p.supplierTel, "TEL: 0114");
    ASSERT_EQ(p.lines.size(), 1);
    EXPECT_EQ(p.lines[0].unitPrice, inLocale("12.50"));
}

TEST_F(PrintedPurchaseOrder, NothingHalfFilledIsPrinted)
{
    // std::get throws if a page comes back instead of a refusal, so an order printed by mistake
    // fails the test.
    auto refusal = [&] { return std::get<PrintRefusal>(print()).message; };
    EXPECT_EQ(refusal(), "Items could not be found for this Purchase Order! Contact Brackwell");
    // With a line in place the first refusal no longer applies, which lets the supplier check be
    // reached.
    rows.insert("purchase_order_items", {{"PO_No", po}, {"Quantity", 1}, {"Unit_Price", "1"}});
    ASSERT_TRUE(t.db().execRaw(QStringLiteral("UPDATE purchase_order SET Supplier_No = NULL WHERE PO_No = %1").arg(po)).ok());
    EXPECT_EQ(refusal(), "There is no supplier entered!");
    ASSERT_TRUE(deleteOrder(t.db(), kBuyer, Right::Purchases, po).ok());
    // The order's absence is reported before its lack of lines or supplier.
    EXPECT_EQ(refusal(), "This Purchase Order does not exist!");
}

}  // namespace
