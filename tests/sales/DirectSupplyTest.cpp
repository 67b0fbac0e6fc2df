/*
 * Tests the hand-over of orders with items that a supplier delivers direct. One call to handOver
 * writes a purchase order per supplier, moves the direct units to the sold ones, makes the invoice
 * and debits the customer, while ordinary units go to a despatch. The fixture prepares suppliers,
 * a customer with a balance and the direct units, then hands over at a fixed time so that dates
 * can be compared. Parameterised suites check the purchase orders and the refusals; single tests
 * check the invoice, a database failure and two hand-overs at once. A hand-over that does not
 * succeed must leave the order pending and the balance as it was.
 */
#include "sales/SalesFixture.h"

#include "contacts/rules/CustomerBalance.h"
#include "core/db/Values.h"
#include "sales/rules/DirectSupply.h"

using namespace sales;

namespace {

// An order handed over with direct items: suppliers SUPA (tax T1, 20 %), SUPB (tax V, 17.5 %) and
// SUPC (no tax code of its own: the default T0), the customer C001.
class DirectSupply : public SalesFixture {
public:
    void SetUp() override
    {
        rows.contact("SUPA", "Supplier", {{"Tax_Code", "T1"}});
        rows.contact("SUPB", "Supplier", {{"Tax_Code", "V"}});
        rows.contact("SUPC", "Supplier", {{"Tax_Code", ""}});
        // The starting balance for the sums below: a debit is taken off it, so owing 240 leaves
        // 760.
        rows.contact("C001", "Customer", {{"Balance", "1000"}});
    }

    // A direct unit on the order from `supplier` at cost `cost` (Null: none on the order line).
    qint64 direct(qint64 orderNo, const QString& supplier, const QVariant& cost, const QVariantMap& more = {})
    {
        // Each call makes a stock line of its own. Its cost of 70.00 is what the purchase order
        // falls back on when the order line has no cost.
        const qint64 line = rows.stockLine({{"Direct", "TRUE"}, {"Cost_Price", "70.00"}});
        QVariantMap v{{"Direct", "TRUE"}, {"Supplier_No", supplier}, {"Unit_Price", cost}};
        // Values in `more` go in last and insert replaces a value under the same key, so a case
        // can override the defaults above.
        for (auto it = more.begin(); it != more.end(); ++it)
            v.insert(it.key(), it.value());
        return unitOn(orderNo, line, v);
    }

    HandOverInput input()
    {
        HandOverInput in;
        in.pricing = pricing();
        // The spaces are deliberate input: the invoice must still show "C001" and the debit must
        // still find that contact.
        in.customerNo = " C001 ";
        in.paymentType = "CASH";
        in.currency = "GBP";
        in.salesPerson = "ANN";
        in.defaultTaxCode = "T0";
        return in;
    }

    // Without `db` the fixture's own connection is used; the race passes in the connection of each
    // contender.
    Result<HandOverResult> handOverNow(qint64 orderNo, Database* db = nullptr)
    {
        // The time of day matters to the invoice test, which expects the invoice dated at midnight
        // of this day and not at 14:05.
        return handOver(db ? *db : t.db(), ann, orderNo, input(), taxes, QDateTime(QDate(2026, 3, 2), QTime(14, 5)));
    }

    // What a hand-over must leave untouched when it is refused or fails.
    void expectNothingWritten(qint64 orderNo)
    {
        EXPECT_EQ(rows.count("purchase_order"), 0);
        EXPECT_EQ(rows.count("purchase_order_items"), 0);
        EXPECT_EQ(rows.count("invoice"), 0);
        EXPECT_EQ(rows.count("invoice_items"), 0);
        EXPECT_EQ(rows.count("released_items"), 0);
        EXPECT_EQ(rows.count("despatch"), 0);
        EXPECT_EQ(orderValue(orderNo, "Status").toString(), "Pending");
        // The debit belongs to the same work as the rows above, so a balance below 1000.00 would
        // show that part of a refused hand-over was kept.
        auto b = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = 'C001'");
        EXPECT_EQ(money(b->value(0, "Balance")), "1000.00");
    }
};

// ---- the purchase orders

struct PoLineCase {
    int item;  // index into the items the case made
    qint64 quantity;
    const char* unitPrice;
    const char* total;
};
// One expected purchase order. The amounts are text with two decimals because they are compared
// with what money() returns.
struct PoCase {
    const char* supplier;
    const char* taxCode;
    const char* net;
    const char* tax;
    const char* gross;
    std::vector<PoLineCase> lines;
};
struct DirectCase {
    const char* name;
    // A function and not a list of ids, since the cases are built before a test has its database;
    // it runs once the order exists.
    std::function<std::vector<qint64>(DirectSupply&, qint64)> items;  // the items' stock_items ids
    std::vector<PoCase> orders;
};
class DirectOrders : public DirectSupply, public ::testing::WithParamInterface<DirectCase> {};

TEST_P(DirectOrders, OnePurchaseOrderPerSupplierAtCost)
{
    const qint64 no = order();
    const std::vector<qint64> items = GetParam().items(*this, no);
    std::vector<qint64> batches;
    // The batch codes must be read before the hand-over, because the direct units leave
    // stock_items when they are sold.
    for (qint64 id : items)
        batches.push_back(unitValue(id, "Batch_Code").toLongLong());
    auto r = handOverNow(no);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();

    const auto& expected = GetParam().orders;
    // The sizes are asserted and not just expected, as the loop below uses the same index for the
    // result, the rows and the expected orders.
    ASSERT_EQ(r->purchaseOrders.size(), qsizetype(expected.size()));
    // Sorting by PO_No lines the rows up with r->purchaseOrders, which holds the numbers in the
    // order of each supplier's first item.
    auto heads = t->selectRaw("SELECT PO_No, Sales_Order_No, Supplier_No, Tax_Code, CarrTax_Code, Net, Tax, Gross, "
                              "Currency, Payment_Type, Direct, Status, PO_Date FROM purchase_order ORDER BY PO_No");
    ASSERT_EQ(heads->size(), int(expected.size()));
    for (int i = 0; i < heads->size(); ++i) {
        const PoCase& e = expected[i];
        SCOPED_TRACE(e.supplier);
        EXPECT_EQ(heads->value(i, "PO_No").toLongLong(), r->purchaseOrders[i]);
        EXPECT_EQ(heads->value(i, "Sales_Order_No").toLongLong(), no);
        EXPECT_EQ(heads->text(i, "Supplier_No"), e.supplier);
        EXPECT_EQ(heads->text(i, "Tax_Code"), e.taxCode);
        EXPECT_EQ(heads->text(i, "CarrTax_Code"), e.taxCode);
        EXPECT_EQ(money(heads->value(i, "Net")), e.net);
        EXPECT_EQ(money(heads->value(i, "Tax")), e.tax);
        EXPECT_EQ(money(heads->value(i, "Gross")), e.gross);
        EXPECT_EQ(heads->text(i, "Currency"), "GBP");
        // The sale is paid by CASH in input(), but that does not carry over to the purchase order.
        EXPECT_EQ(heads->text(i, "Payment_Type"), "Account");
        EXPECT_EQ(heads->text(i, "Direct"), "TRUE");
        EXPECT_EQ(heads->text(i, "Status"), "Pending");
        EXPECT_EQ(sqlvalue::toDateTime(heads->value(i, "PO_Date")).date(), QDate(2026, 3, 2));

        auto lines = t->selectRaw("SELECT Batch_Code, Quantity, Unit_Price, Total_Price, Received, Category, "
                                  "Model_No, Manufacturer FROM purchase_order_items WHERE PO_No = ? ORDER BY id",
                                  {r->purchaseOrders[i]});
        ASSERT_EQ(lines->size(), int(e.lines.size()));
        for (int j = 0; j < lines->size(); ++j) {
            const PoLineCase& l = e.lines[j];
            // `item` leads from the order line back to the unit it came from: the second line for
            // SUPA in the first case has item 2, so it must show the batch code of the third unit.
            EXPECT_EQ(lines->value(j, "Batch_Code").toLongLong(), batches[l.item]);
            EXPECT_EQ(lines->value(j, "Quantity").toLongLong(), l.quantity);
            EXPECT_EQ(money(lines->value(j, "Unit_Price")), l.unitPrice);
            EXPECT_EQ(money(lines->value(j, "Total_Price")), l.total);
            // The lines count as received at once even though the purchase order itself is still
            // Pending.
            EXPECT_EQ(lines->text(j, "Received"), "TRUE");
            EXPECT_EQ(lines->text(j, "Category"), "LAPTOP");
            EXPECT_EQ(lines->text(j, "Model_No"), "LATITUDE");
            EXPECT_EQ(lines->text(j, "Manufacturer"), "DELL");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    HandOver, DirectOrders,
    ::testing::Values(
        DirectCase{"SuppliersABAMakeTwoOrdersInFirstOccurrenceOrder",
                   [](DirectSupply& f, qint64 no) {
                       // Supplier numbers are matched without regard to case or outer spaces, so
                       // "supa" and "SUPA" share one order. That order has items 0 and 2: 100 + 60
                       // = 160.00 net, 20 % of it is 32.00, gross 192.00. SUPB has 40.00 net and
                       // 17.5 % of it, 7.00.
                       return std::vector<qint64>{f.direct(no, "supa", "100"), f.direct(no, " SUPB ", "40"),
                                                  f.direct(no, "SUPA", "60")};
                   },
                   {PoCase{"SUPA", "T1", "160.00", "32.00", "192.00", {{0, 1, "100.00", "100.00"}, {2, 1, "60.00", "60.00"}}},
                    PoCase{"SUPB", "V", "40.00", "7.00", "47.00", {{1, 1, "40.00", "40.00"}}}}},
        DirectCase{"MultiItemLineIsOneLineOfItsQuantity",
                   [](DirectSupply& f, qint64 no) {
                       // One row with quantity 5 gives one line and not five: 5 x 10.00 = 50.00
                       // net, with 10.00 tax.
                       return std::vector<qint64>{
                           f.direct(no, "SUPA", "10", {{"Multi_Item", "TRUE"}, {"Quantity", 5}})};
                   },
                   {PoCase{"SUPA", "T1", "50.00", "10.00", "60.00", {{0, 5, "10.00", "50.00"}}}}},
        DirectCase{"SeventeenAndAHalfPerCentOfAHundred",
                   [](DirectSupply& f, qint64 no) { return std::vector<qint64>{f.direct(no, "SUPB", "100")}; },
                   {PoCase{"SUPB", "V", "100.00", "17.50", "117.50", {{0, 1, "100.00", "100.00"}}}}},
        DirectCase{"SupplierWithoutTaxCodeTakesTheDefault",
                   [](DirectSupply& f, qint64 no) { return std::vector<qint64>{f.direct(no, "SUPC", "25")}; },
                   {PoCase{"SUPC", "T0", "25.00", "0.00", "25.00", {{0, 1, "25.00", "25.00"}}}}},
        DirectCase{"LineWithoutCostTakesTheStockLinesCostPrice",
                   [](DirectSupply& f, qint64 no) { return std::vector<qint64>{f.direct(no, "SUPA", QVariant())}; },
                   {PoCase{"SUPA", "T1", "70.00", "14.00", "84.00", {{0, 1, "70.00", "70.00"}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the sale and the invoice

TEST_F(DirectSupply, DirectOnlyOrderIsSoldInvoicedAndDebitedAtOnce)
{
    const qint64 no = order();
    const qint64 a = direct(no, "SUPA", "100", {{"Sales_Price", "150"}});
    const qint64 b = direct(no, "SUPB", "40", {{"Sales_Price", "50"}});
    // The barcodes are kept now because they are the way to find the units again in released_items
    // and invoice_items once their stock_items rows are gone.
    const QString codeA = barcodeOf(a), codeB = barcodeOf(b);
    auto r = handOverNow(no);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();

    // A despatch number of 0 means that no despatch was made, and the invoice stores the same 0.
    // The order still moves on to "In Despatch".
    EXPECT_EQ(r->despatchNo, 0);
    EXPECT_EQ(rows.count("despatch"), 0);
    EXPECT_EQ(orderValue(no, "Status").toString(), "In Despatch");
    auto left = t->selectRaw("SELECT COUNT(*) AS n FROM stock_items WHERE Sales_Order_No = ?", {no});
    EXPECT_EQ(left->value(0, "n").toLongLong(), 0);
    for (const QString& code : {codeA, codeB}) {
        SCOPED_TRACE(code.toStdString());
        auto sold = t->selectRaw("SELECT Status FROM released_items WHERE Barcode_No = ?", {code});
        ASSERT_EQ(sold->size(), 1);
        EXPECT_EQ(sold->text(0, "Status"), "Sold");
        // Asking for both barcode and order shows that each unit is billed once and on this order.
        auto lines = t->selectRaw("SELECT COUNT(*) AS n FROM invoice_items WHERE Barcode_No = ? AND Sales_Order_No = ?",
                                  {code, no});
        EXPECT_EQ(lines->value(0, "n").toLongLong(), 1);
    }
    auto inv = t->selectRaw("SELECT Invoice_No, Status, Invoice_Date, Customer_No, Despatch_No FROM invoice");
    ASSERT_EQ(inv->size(), 1);
    EXPECT_EQ(inv->value(0, "Invoice_No").toLongLong(), r->invoiceNo);
    EXPECT_EQ(inv->text(0, "Status"), "Complete");
    EXPECT_EQ(sqlvalue::toDateTime(inv->value(0, "Invoice_Date")), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_EQ(inv->text(0, "Customer_No"), "C001");
    EXPECT_EQ(inv->value(0, "Despatch_No").toLongLong(), 0);
    // Net 200 at 20 %: the customer owes 240 from now on.
    EXPECT_EQ(money(orderValue(no, "Gross")), "240.00");
    // Both items are sold at 20 %, although the purchase order to SUPB bears 17.5 %. 150 + 50 =
    // 200 net gives 240 gross, and 1000 - 240 leaves 760.
    auto bal = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = 'C001'");
    EXPECT_EQ(money(bal->value(0, "Balance")), "760.00");
}

// The direct item (150.00 at 20 %) is billed at once; the despatched unit is added at its despatch.
TEST_F(DirectSupply, MixedOrderInvoicesDirectItemsNowAndDebitsWhatTheyBill)
{
    const qint64 no = order();
    const qint64 plain = unitOn(no, rows.stockLine());
    direct(no, "SUPA", "100");
    auto r = handOverNow(no);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    ASSERT_GT(r->despatchNo, 0);
    EXPECT_EQ(unitValue(plain, "Despatch_No").toLongLong(), r->despatchNo);
    auto inv = t->selectRaw("SELECT Despatch_No FROM invoice");
    ASSERT_EQ(inv->size(), 1);
    // The invoice already carries the number of the despatch although its one line so far is the
    // direct item.
    EXPECT_EQ(inv->value(0, "Despatch_No").toLongLong(), r->despatchNo);
    EXPECT_EQ(rows.count("invoice_items"), 1);
    auto bal = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = 'C001'");
    // 150.00 plus 20 % is 180.00, and 1000 - 180 leaves 820. The plain unit must not be in this
    // sum yet.
    EXPECT_EQ(money(bal->value(0, "Balance")), "820.00");
}

// ---- refusals and failures

struct RefusalCase {
    const char* name;
    // A null value stands for a NULL column and is written by the test itself; an empty or blank
    // text is a different case.
    QVariant supplier;
    // May be left empty, in which case the test skips it.
    std::function<void(DirectSupply&)> setUp;
    // Takes the barcode because the barcode of the faulty item is known only once the test has
    // made it.
    std::function<QString(const QString& barcode)> message;
};
class DirectRefusals : public DirectSupply, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DirectRefusals, RefuseTheWholeHandOverAndWriteNothing)
{
    if (GetParam().setUp)
        GetParam().setUp(*this);
    const qint64 no = order();
    unitOn(no, rows.stockLine());
    // A plain unit and a valid direct item come before the faulty one, so a hand-over that wrote
    // item by item would leave rows behind for expectNothingWritten to find.
    direct(no, "SUPA", "100");
    const qint64 bad = direct(no, GetParam().supplier.toString(), "10");
    if (GetParam().supplier.isNull()) {
        // toString() turned the null supplier into an empty string, so the column has to be set to
        // NULL afterwards to test that value.
        ASSERT_TRUE(t->execRaw(QStringLiteral("UPDATE stock_items SET Supplier_No = NULL WHERE id = %1").arg(bad)).ok());
    }
    auto r = handOverNow(no);
    ASSERT_FALSE(r.ok());
    // A refusal is a rule saying no, as opposed to a database error; the failure test further down
    // expects the opposite.
    EXPECT_TRUE(isRefusal(r.error()));
    EXPECT_EQ(r.error().description, GetParam().message(barcodeOf(bad)));
    expectNothingWritten(no);
    EXPECT_EQ(unitValue(bad, "Status").toString(), "In Stock");
}

// The placeholder "direct", a blank and NULL all count as having no supplier. C001 does exist
// among the contacts, but as a customer, so it gets the same message as a number nobody has. SUPX
// is a real supplier whose tax code Z9 has no rate. The last case has a valid supplier, so the
// customer alone causes the refusal.
INSTANTIATE_TEST_SUITE_P(
    HandOver, DirectRefusals,
    ::testing::Values(
        RefusalCase{"PlaceholderSupplier", "direct", {}, [](const QString& b) { return directWithoutSupplierMessage(b); }},
        RefusalCase{"BlankSupplier", " ", {}, [](const QString& b) { return directWithoutSupplierMessage(b); }},
        RefusalCase{"NullSupplier", QVariant(), {}, [](const QString& b) { return directWithoutSupplierMessage(b); }},
        RefusalCase{"CustomerIsNoSupplier", "C001", {},
                    [](const QString& b) { return directSupplierUnknownMessage("C001", b); }},
        RefusalCase{"UnknownSupplier", "NOBODY", {},
                    [](const QString& b) { return directSupplierUnknownMessage("NOBODY", b); }},
        RefusalCase{"UnknownTaxCode", "SUPX",
                    [](DirectSupply& f) { f.rows.contact("SUPX", "Supplier", {{"Tax_Code", "Z9"}}); },
                    [](const QString&) { return unknownTaxCodeMessage("Z9"); }},
        // The invoice would debit nobody: the account is among the contacts only as a prospect.
        RefusalCase{"NoCustomerToDebit", "SUPA",
                    [](DirectSupply& f) {
                        ASSERT_TRUE(f.t->execRaw("UPDATE contacts SET Status = 'Prospect', IDREF = 'C001PROSPECT' "
                                                 "WHERE Account_No = 'C001'").ok());
                    },
                    [](const QString&) { return contacts::customerNotFoundMessage("C001"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure at the last step (the invoice) undoes the purchase orders and the sale before it.
TEST_F(DirectSupply, FailureAtTheInvoiceLeavesEverythingAsItWas)
{
    const qint64 no = order();
    const qint64 a = direct(no, "SUPA", "100");
    // With the table gone the database itself fails at the invoice, after the purchase orders and
    // the sale have been written.
    ASSERT_TRUE(t->execRaw("DROP TABLE invoice").ok());
    auto r = handOverNow(no);
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(isRefusal(r.error()));
    // The tables are counted one by one here because expectNothingWritten would also query the
    // dropped invoice table.
    EXPECT_EQ(rows.count("purchase_order"), 0);
    EXPECT_EQ(rows.count("purchase_order_items"), 0);
    EXPECT_EQ(rows.count("released_items"), 0);
    EXPECT_EQ(rows.count("invoice_items"), 0);
    EXPECT_EQ(unitValue(a, "Status").toString(), "In Stock");
    EXPECT_EQ(orderValue(no, "Status").toString(), "Pending");
}

// Two workstations hand over the same order with direct items at once: one set of purchase
// orders and one invoice, and a refusal.
TEST_F(DirectSupply, RacedHandOverSuppliesOnce)
{
    const qint64 no = order();
    direct(no, "SUPA", "100");
    direct(no, "SUPB", "40");
    // Both calls use the same order number, each on its own connection.
    auto [a, b] = race<Result<HandOverResult>>([&](Database& db) { return handOverNow(no, &db); });
    // Comparing the two flags for inequality demands exactly one success: two successes or two
    // failures both fail the test.
    EXPECT_NE(a.ok(), b.ok());
    const auto& loser = a.ok() ? b : a;
    // The loser finds the order already handed over, so it gets the ordinary message for an order
    // that is not pending.
    EXPECT_EQ(loser.error().description, kNotPendingMessage);
    // Two suppliers make two purchase orders; four would mean that both workstations had written
    // theirs.
    EXPECT_EQ(rows.count("purchase_order"), 2);
    EXPECT_EQ(rows.count("invoice"), 1);
    EXPECT_EQ(rows.count("invoice_items"), 2);
    auto bal = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = 'C001'");
    // Two items at 150 are 300 net and 360 with 20 % tax, so one debit leaves 640. A second debit
    // would leave 280.
    EXPECT_EQ(money(bal->value(0, "Balance")), "640.00");
}

}  // namespace
