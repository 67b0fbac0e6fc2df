/*
 * Checks the rules of a sales order against a database: creating and loading it, working out
 * totals, saving the header, and handing it over to despatch. A typical test plants rows through
 * the fixture, calls one rule on t.db() and reads the stored columns back, so that what is judged
 * is what reached the tables as well as the returned result. Refusal tests plant recognisable
 * values first and check that they survive. Where two workstations matter, the rule runs in a
 * callback on a database of its own. The card box check needs no database at all.
 */
#include "SalesFixture.h"
#include "support/HeardDocuments.h"
#include "support/SecondWorkstation.h"
#include "sales/rules/InvoiceFigures.h"
#include "sales/rules/OrderInvoice.h"

#include <QThread>
#include <atomic>
#include <thread>

namespace {

using namespace sales;

// The parameterised suites below derive from this class as well, and helpers outside it reach
// order, unitOn and rows through a reference, so those members have to stay public.
class OrderRules : public SalesFixture {};

// ---- creating and loading

TEST_F(OrderRules, ANewOrderIsPendingForTheUserWithTheDefaultTaxCodes)
{
    const QDateTime now(QDate(2026, 4, 1), QTime(9, 5, 7));
    rows.setting("Tax_Code", "T1", "20");
    auto a = createOrder(t.db(), ann, "T1", now);
    // Both orders get the same user, tax code and time, so the differing numbers below show that
    // these three do not decide an order's number.
    auto b = createOrder(t.db(), ann, "T1", now);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_NE(*a, *b);
    EXPECT_EQ(orderValue(*a, "Status").toString(), "Pending");
    EXPECT_EQ(orderValue(*a, "Sales_Person").toString(), "ANN");
    EXPECT_EQ(orderValue(*a, "Tax_Code").toString(), "T1");
    EXPECT_EQ(orderValue(*a, "CarrTax_Code").toString(), "T1");
}

TEST_F(OrderRules, LoadingGivesNullTaxCodesTheDefaultAndWritesNothingElse)
{
    // The two tax codes are planted as null. Net is planted with a value that a recalculation
    // would replace, since the order has no units, so it reveals any write beyond the tax codes.
    const qint64 no = order({{"Tax_Code", QVariant()}, {"CarrTax_Code", QVariant()}, {"Net", "99.0000"}});
    auto o = loadOrder(t.db(), no, "T1");
    ASSERT_TRUE(o.ok() && o->has_value());
    // One code is checked in the loaded record and the other in the table, because the default has
    // to appear in both.
    EXPECT_EQ((*o)->text("Tax_Code"), "T1");
    EXPECT_EQ(orderValue(no, "CarrTax_Code").toString(), "T1");
    EXPECT_EQ(money(orderValue(no, "Net")), "99.00");
    // An order number that does not exist is a successful load with an empty optional, not an
    // error, so callers have to check both levels before they dereference.
    auto none = loadOrder(t.db(), no + 100, "T1");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
}

// ---- totals

TEST_F(OrderRules, TheWorkedExampleIsStoredToThePenny)
{
    const qint64 no = order();
    unitOn(no, rows.stockLine(), {{"Sales_Price", "100"}, {"Unit_Price", "60"}});
    // A Multi_Item unit counts its prices by Quantity: 3 x 10 = 30 to the net and 3 x 4 = 12 to
    // the cost.
    unitOn(no, rows.stockLine({{"Multi_Item", "TRUE"}}),
           {{"Sales_Price", "10"}, {"Unit_Price", "4"}, {"Multi_Item", "TRUE"}, {"Quantity", 3}});
    auto r = storeTotals(t.db(), ann, no, pricing("CREDIT CARD", "10", "2"), taxes);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    // Net is 100 + 30 = 130, its tax at 20 % is 26, and carriage of 10 carries 2, which makes 168.
    // The surcharge is 2 % of 168 = 3.36, and 3.36 x 1.175 = 3.948 is stored as 3.95, so Gross is
    // 171.95. The factor on the surcharge is thus not the 20 % of the goods.
    EXPECT_EQ(money(orderValue(no, "Net")), "130.00");
    EXPECT_EQ(money(orderValue(no, "Tax")), "26.00");
    EXPECT_EQ(money(orderValue(no, "Carriage_Net")), "10.00");
    EXPECT_EQ(money(orderValue(no, "Carriage_Tax")), "2.00");
    EXPECT_EQ(money(orderValue(no, "Gross")), "171.95");
    // Margin is the net less the unit costs, 130 - (60 + 12) = 58. Carriage and surcharge have no
    // part in it.
    EXPECT_EQ(money(orderValue(no, "Margin")), "58.00");
    EXPECT_EQ(money(orderValue(no, "Surcharge")), "3.95");
    EXPECT_EQ(money(orderValue(no, "Surcharge_Percent")), "2.00");
}

// Windows that show the order work its totals out again on its notices: totals stored as they
// already stood are no change, and announcing them would have those windows answer each other.
TEST_F(OrderRules, TotalsAreAnnouncedOnlyWhenTheyChange)
{
    const qint64 no = order();
    unitOn(no, rows.stockLine(), {{"Sales_Price", "100"}, {"Unit_Price", "60"}});
    HeardDocuments heard(t.db());
    ASSERT_TRUE(storeTotals(t.db(), ann, no, pricing("CASH", "10"), taxes).ok());
    // The same pricing again gives the same figures, so this second call must add nothing to what
    // was heard. The later change of carriage to 12.50 must add one more notice.
    ASSERT_TRUE(storeTotals(t.db(), ann, no, pricing("CASH", "10"), taxes).ok());
    EXPECT_EQ(heard.of(ChangeNotices::Document::SalesOrder), QList<QList<qint64>>{{no}});
    ASSERT_TRUE(storeTotals(t.db(), ann, no, pricing("CASH", "12.50"), taxes).ok());
    // The extra parentheses keep the comma inside the braces from being read as a macro argument
    // separator.
    EXPECT_EQ(heard.of(ChangeNotices::Document::SalesOrder), (QList<QList<qint64>>{{no}, {no}}));
    EXPECT_EQ(money(orderValue(no, "Carriage_Net")), "12.50");
}

TEST_F(OrderRules, PricesAreTakenAsTheGridShowsThem)
{
    const qint64 no = order();
    // Half a penny goes up: 10.005 becomes 10.01. Cutting it off or rounding half to even would
    // give 10.00.
    unitOn(no, rows.stockLine(), {{"Sales_Price", "10.005"}, {"Unit_Price", "0"}});
    ASSERT_TRUE(storeTotals(t.db(), ann, no, pricing(), taxes).ok());
    EXPECT_EQ(money(orderValue(no, "Net")), "10.01");
}

TEST_F(OrderRules, AnUnknownTaxCodeStopsTheCalculationNamingIt)
{
    // The order has no units, so a calculation that went through would replace this 5. Finding it
    // again afterwards proves that the refusal came before any total was written.
    const qint64 no = order({{"Net", "5"}});
    Pricing p = pricing();
    p.taxCode = "ZZ";
    auto r = storeTotals(t.db(), ann, no, p, taxes);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(isRefusal(r.error()));
    EXPECT_TRUE(r.error().description.contains("\"ZZ\""));
    EXPECT_EQ(money(orderValue(no, "Net")), "5.00");
}

// An unset percentage is not the same as zero: storeTotals fails on it. saveOrder, further down,
// accepts the same input by leaving the totals out of the save.
TEST_F(OrderRules, AnEmptySurchargePercentageStoresNothing)
{
    const qint64 no = order({{"Net", "5"}});
    Pricing p = pricing();
    p.surchargePercent.reset();
    EXPECT_FALSE(storeTotals(t.db(), ann, no, p, taxes).ok());
    EXPECT_EQ(money(orderValue(no, "Net")), "5.00");
}

TEST_F(OrderRules, AnotherWindowRecalculatesWithThePricingAsStored)
{
    // Payment type, carriage and percentage exist nowhere but on the order row here, so
    // storedPricing must read them back from it. With a net of 130 and carriage of 10, the gross
    // has to match the worked example above.
    const qint64 no = order({{"Payment_Type", "CREDIT CARD"}, {"Carriage_Net", "10"}, {"Surcharge_Percent", "2"}});
    unitOn(no, rows.stockLine(), {{"Sales_Price", "130"}, {"Unit_Price", "72"}});
    auto p = storedPricing(t.db(), no);
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(storeTotals(t.db(), ann, no, *p, taxes).ok());
    EXPECT_EQ(money(orderValue(no, "Gross")), "171.95");
}

// ---- the customer and saving

TEST_F(OrderRules, PickingACustomerStoresAccountAddressAndNotes)
{
    const qint64 no = order();
    // The customer number is trimmed, but the address and the notes are stored exactly as given:
    // the apostrophe, the line break and a note of one space all survive.
    ASSERT_TRUE(setCustomer(t.db(), ann, no, " C001 ", "O'Brien\r\n1 High St", " ").ok());
    EXPECT_EQ(orderValue(no, "Customer_No").toString(), "C001");
    EXPECT_EQ(orderValue(no, "Delivery_Address").toString(), "O'Brien\r\n1 High St");
    EXPECT_EQ(orderValue(no, "Notes").toString(), " ");
}

// Builds the header that the save tests start from. The sales person has a trailing space on
// purpose, because saving must trim it. Notes are left unset, and a test that needs them adds its
// own.
SaveInput saveInput(const Pricing& p)
{
    SaveInput in;
    in.pricing = p;
    in.customerNo = "C001";
    in.salesPerson = "ANN ";
    in.currency = "GBP";
    in.orderDate = QDate(2026, 3, 9);
    return in;
}

TEST_F(OrderRules, SavingStoresTheHeaderAndKeepsTheTimeOfDay)
{
    // The two fields fare differently: the input brings no notes, so the old ones are cleared to
    // null, while the delivery address is left alone by a save.
    const qint64 no = order({{"Delivery_Address", "kept"}, {"Notes", "old"}});
    SaveInput in = saveInput(pricing("VISA CARD"));
    in.card.enabled = true;
    in.card.cardType = "VISA";
    in.card.storedNumber = QStringLiteral("sealed");
    auto r = saveOrder(t.db(), ann, no, in, taxes);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(orderValue(no, "Delivery_Address").toString(), "kept");
    EXPECT_TRUE(orderValue(no, "Notes").isNull());
    EXPECT_EQ(orderValue(no, "Ref_No").toString(), QString::number(no));
    EXPECT_EQ(orderValue(no, "Sales_Person").toString(), "ANN");
    EXPECT_EQ(orderValue(no, "Payment_Type").toString(), "VISA CARD");
    EXPECT_EQ(orderValue(no, "Card_Type").toString(), "VISA");
    EXPECT_EQ(orderValue(no, "Card_Details").toString(), "sealed");
    // The security code ends up null even though card details were saved with the order.
    EXPECT_TRUE(orderValue(no, "Security_Code").isNull());
    // The input holds just a date. The 10:15 is the time already on the order row, which a save
    // joins to the new date.
    EXPECT_EQ(sqlvalue::toDateTime(orderValue(no, "Order_Date")), QDateTime(QDate(2026, 3, 9), QTime(10, 15)));
}

TEST_F(OrderRules, CustomerNotesAreWrittenOnlyWhenChanged)
{
    rows.contact("C001", "Customer", {{"Notes", "pays late"}});
    const qint64 no = order();
    SaveInput in = saveInput(pricing());
    // saveOrder gets both the notes as loaded and the notes as they now stand, and a difference
    // between the two is what makes it write to the contact. The second save changes one of them
    // and leaves the other.
    in.customerNotes = in.customerNotesLoaded = "pays late";
    ASSERT_TRUE(saveOrder(t.db(), ann, no, in, taxes).ok());
    // The lookup ignores case: c001 finds the contact stored as C001.
    auto notes = customerNotes(t.db(), "c001");
    ASSERT_TRUE(notes.ok());
    EXPECT_EQ(*notes, "pays late");
    in.customerNotes = "O'Neill pays late";
    ASSERT_TRUE(saveOrder(t.db(), ann, no, in, taxes).ok());
    EXPECT_EQ(*customerNotes(t.db(), "C001"), "O'Neill pays late");
}

// A save that fails at its last step leaves the order as it was: totals, header and card alike.
TEST_F(OrderRules, SavingIsOneTransaction)
{
    const qint64 no = order({{"Net", "1"}});
    unitOn(no, rows.stockLine(), {{"Sales_Price", "50"}});
    // Without this table the customer notes cannot be written. The input sets notes that differ
    // from the loaded ones, so the save does reach that step and fails there.
    ASSERT_TRUE(t->execRaw("DROP TABLE contacts").ok());
    SaveInput in = saveInput(pricing());
    in.customerNotes = "new notes";
    ASSERT_FALSE(saveOrder(t.db(), ann, no, in, taxes).ok());
    // The unit of 50 would have made Net 50.00, so 1.00 shows that totals worked out earlier in
    // the same save were rolled back.
    EXPECT_EQ(money(orderValue(no, "Net")), "1.00");
    EXPECT_TRUE(orderValue(no, "Customer_No").isNull());
    EXPECT_TRUE(orderValue(no, "Ref_No").isNull());
}

TEST_F(OrderRules, AnEmptySurchargeBoxSavesTheHeaderAndLeavesTotalsAndSurchargeAsStored)
{
    // These totals deliberately disagree with the unit of 50 added next, so a recalculation would
    // show up in any of them.
    const qint64 no = order({{"Net", "5"}, {"Gross", "6"}, {"Surcharge", "3.95"}, {"Surcharge_Percent", "2"}});
    unitOn(no, rows.stockLine(), {{"Sales_Price", "50"}});
    SaveInput in = saveInput(pricing("CREDIT CARD"));
    in.pricing.surchargePercent.reset();
    in.notes = "leave at the gate";
    auto r = saveOrder(t.db(), ann, no, in, taxes);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    // The save succeeds but returns an empty optional in place of totals, which tells the caller
    // that none were worked out.
    EXPECT_FALSE(r->has_value());
    EXPECT_EQ(orderValue(no, "Notes").toString(), "leave at the gate");
    EXPECT_EQ(orderValue(no, "Payment_Type").toString(), "CREDIT CARD");
    EXPECT_EQ(money(orderValue(no, "Surcharge")), "3.95");
    EXPECT_EQ(money(orderValue(no, "Surcharge_Percent")), "2.00");
    EXPECT_EQ(money(orderValue(no, "Net")), "5.00");
    EXPECT_EQ(money(orderValue(no, "Gross")), "6.00");
}

TEST_F(OrderRules, SavingAnOrderInDespatchStoresTheHeaderAndLeavesItsStatusAndItems)
{
    const qint64 no = order({{"Status", "In Despatch"}, {"Customer_No", "C001"}});
    const qint64 unit = unitOn(no, rows.stockLine(), {{"Sales_Price", "50"}, {"Status", "In Despatch"}});
    SaveInput in = saveInput(pricing("CASH", "10"));
    in.notes = "ring first";
    auto r = saveOrder(t.db(), ann, no, in, taxes);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(orderValue(no, "Notes").toString(), "ring first");
    EXPECT_EQ(money(orderValue(no, "Carriage_Net")), "10.00");
    // Totals are still worked out for an order in despatch: 50 + 10 carriage = 60, plus 20 % tax =
    // 72, with no surcharge on cash.
    EXPECT_EQ(money(orderValue(no, "Gross")), "72.00");
    EXPECT_EQ(orderValue(no, "Status").toString(), "In Despatch");
    EXPECT_EQ(unitValue(unit, "Sales_Order_No").toLongLong(), no);
    EXPECT_EQ(unitValue(unit, "Status").toString(), "In Despatch");
    EXPECT_EQ(unitValue(unit, "Allocated").toString(), "TRUE");
}

// An order in despatch whose invoice is raised, paid by credit card with a 2 % surcharge.
struct InvoicedSaveCase {
    const char* name;
    const char* customer;
    const char* payment;
    // No value stands for an empty surcharge box, which is a different case from a percentage of
    // zero.
    std::optional<const char*> percent;
    bool saved;
};
// OrderRules is already a gtest fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class InvoicedOrderSave : public OrderRules, public ::testing::WithParamInterface<InvoicedSaveCase> {};

TEST_P(InvoicedOrderSave, KeepsTheCustomerPaymentAndSurchargeItWasInvoicedWith)
{
    const InvoicedSaveCase& c = GetParam();
    const qint64 no = order({{"Customer_No", "C001"}, {"Payment_Type", "CREDIT CARD"}});
    unitOn(no, rows.stockLine(), {{"Sales_Price", "100"}});
    ASSERT_TRUE(storeTotals(t.db(), ann, no, pricing("CREDIT CARD", "0", "2"), taxes).ok());
    ASSERT_TRUE(t->execRaw(QStringLiteral("UPDATE sales_order SET Status = 'In Despatch' WHERE Sales_Order_No = %1")
                               .arg(no))
                    .ok());
    rows.insert("invoice", {{"Sales_Order_No", no}, {"Customer_No", "C001"}, {"Status", "Pending"}});
    // Gross is 100 + 20 + 2.82 = 122.82 here. It is read before the save so that accepted and
    // refused saves alike can be held to it.
    const QString gross = money(orderValue(no, "Gross"));

    // The "0" merely fills the argument when the case has no percentage. The reset below then
    // removes it, so the save sees an empty box.
    SaveInput in = saveInput(pricing(c.payment, "0", c.percent.value_or("0")));
    if (!c.percent)
        in.pricing.surchargePercent.reset();
    in.customerNo = c.customer;
    in.notes = "ring first";
    auto r = saveOrder(t.db(), ann, no, in, taxes);
    if (c.saved) {
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        EXPECT_EQ(orderValue(no, "Notes").toString(), "ring first");
    } else {
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().description, kInvoicedMessage);
        // The notes were harmless in themselves, yet a refusal drops them too: a save is never
        // partly applied.
        EXPECT_TRUE(orderValue(no, "Notes").isNull());
        EXPECT_EQ(orderValue(no, "Customer_No").toString(), "C001");
        EXPECT_EQ(orderValue(no, "Payment_Type").toString(), "CREDIT CARD");
    }
    EXPECT_EQ(money(orderValue(no, "Surcharge")), "2.82");  // (100 + 20) x 2 % = 2.40, with its VAT
    EXPECT_EQ(money(orderValue(no, "Gross")), gross);
}

// Customer and payment type are compared without regard to case, and the customer also without
// outer spaces, so " c001 " is no change. An empty surcharge box is no change either, whereas a
// percentage of 5 in place of 2 is refused. The names become part of the gtest names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Save, InvoicedOrderSave,
    ::testing::Values(InvoicedSaveCase{"NothingInvoicedChanges", "C001", "CREDIT CARD", "2", true},
                      InvoicedSaveCase{"TheSameCustomerSpeltOtherwise", " c001 ", "credit card", "2", true},
                      InvoicedSaveCase{"AnEmptySurchargeBox", "C001", "CREDIT CARD", std::nullopt, true},
                      InvoicedSaveCase{"AnotherCustomer", "C002", "CREDIT CARD", "2", false},
                      InvoicedSaveCase{"AnotherPaymentType", "C001", "CASH", "2", false},
                      InvoicedSaveCase{"AnotherSurcharge", "C001", "CREDIT CARD", "5", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The invoice is being raised on one workstation while the order is saved with another payment
// type on a second: the Save waits for the invoice and then keeps what it was raised on.
TEST_F(OrderRules, ASaveWhileTheInvoiceIsRaisedWaitsAndKeepsWhatItStandsOn)
{
    const qint64 no = order({{"Status", "In Despatch"}, {"Customer_No", "C001"}, {"Payment_Type", "CREDIT CARD"}});
    unitOn(no, rows.stockLine(), {{"Sales_Price", "100"}});
    // The invoice is raised inside this transaction, which is still open when the other save
    // starts.
    Transaction first(t.db());
    ASSERT_TRUE(first.ok());
    bool raised = false;
    ASSERT_TRUE(orderInvoice(t.db(), {no, "C001", 0, QDateTime::currentDateTime(), ""}, &raised).ok());
    ASSERT_TRUE(raised);

    // Starts as a failure, so a callback that never ran would still pass the check for failure.
    // Comparing the message with kInvoicedMessage is what tells the two apart.
    Result<std::optional<OrderTotals>> theirs(DbError::make(0, "not run"));
    const TaxTable tx = taxes;
    const Session who = ann;
    SaveInput in = saveInput(pricing("CASH"));
    in.customerNo = "C001";
    // The callback has to use the db it is given. Saving through t.db() would go over the
    // connection that holds the open transaction, and nothing would have to wait.
    ASSERT_TRUE(whileHolding(t.target(), first, [&](Database& db) { theirs = saveOrder(db, who, no, in, tx); }));

    ASSERT_FALSE(theirs.ok());
    EXPECT_EQ(theirs.error().description, kInvoicedMessage);
    EXPECT_EQ(orderValue(no, "Payment_Type").toString(), "CREDIT CARD");
    EXPECT_EQ(rows.count("invoice"), 1);
}

struct CardBoxesCase {
    const char* name;
    QStringList boxes;
    // Index of the first bad box, counted from 0 with empty boxes included, or -1 when none fails.
    int failing;
    bool minus;
};
// checkCardBoxes works on the strings alone, so this suite does without the sales fixture.
class CardBoxes : public ::testing::TestWithParam<CardBoxesCase> {};

TEST_P(CardBoxes, FailAtTheFirstBoxThatIsNotFourDigits)
{
    const auto c = checkCardBoxes(GetParam().boxes);
    EXPECT_EQ(c.failing, GetParam().failing);
    EXPECT_EQ(c.leadingMinus, GetParam().minus);
}

// "12.34" loses its point and passes as 1234, and empty boxes pass. "-123" is four characters long
// but still fails, at index 1 after an empty box, and sets leadingMinus so that it can be told
// from an ordinary failure.
INSTANTIATE_TEST_SUITE_P(Save, CardBoxes,
                         ::testing::Values(CardBoxesCase{"PointsTakenOut", {"1234", "12.34", "", "5678", ""}, -1, false},
                                           CardBoxesCase{"ThreeDigits", {"1234", "123"}, 1, false},
                                           CardBoxesCase{"ALetter", {"12a4"}, 0, false},
                                           CardBoxesCase{"LeadingMinus", {"", "-123"}, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the hand-over

HandOverInput handOverInput(const Pricing& p)
{
    HandOverInput in;
    in.pricing = p;
    in.customerNo = " C001 ";
    in.paymentType = "CASH";
    in.currency = "GBP";
    in.salesPerson = "ANN";
    return in;
}

TEST_F(OrderRules, HandOverWritesOnePendingDespatchAndStampsTheItems)
{
    const qint64 no = order({{"Notes", "keep"}});
    const qint64 line = rows.stockLine();
    const qint64 a = unitOn(no, line), b = unitOn(no, line);
    // A unit of the same stock line on another order. It must stay unstamped, which shows that
    // units are picked by their order and not by their stock line.
    const qint64 other = unitOn(order(), line);
    auto r = handOver(t.db(), ann, no, handOverInput(pricing()), taxes, QDateTime(QDate(2026, 3, 2), QTime(14, 5)));
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    auto d = t->selectRaw("SELECT Despatch_No, Sales_Order_No, Customer_No, Status, Sales_Person, Time FROM despatch");
    ASSERT_EQ(d->size(), 1);
    EXPECT_EQ(d->value(0, "Despatch_No").toLongLong(), r->despatchNo);
    EXPECT_EQ(d->value(0, "Sales_Order_No").toLongLong(), no);
    EXPECT_EQ(d->text(0, "Customer_No"), "C001");
    EXPECT_EQ(d->text(0, "Status"), "Pending");
    EXPECT_EQ(d->text(0, "Sales_Person"), "ANN");
    EXPECT_EQ(d->text(0, "Time"), "14:05");
    EXPECT_EQ(unitValue(a, "Despatch_No").toLongLong(), r->despatchNo);
    EXPECT_EQ(unitValue(b, "Despatch_No").toLongLong(), r->despatchNo);
    EXPECT_TRUE(unitValue(other, "Despatch_No").isNull());
    EXPECT_EQ(orderValue(no, "Status").toString(), "In Despatch");
    EXPECT_EQ(orderValue(no, "Notes").toString(), "keep");
    // Nothing else in this test stores totals, so this figure shows that the hand-over works them
    // out itself.
    EXPECT_EQ(money(orderValue(no, "Gross")), "360.00");
}

TEST_F(OrderRules, AnAdministratorHandsOverAnOrderWithoutSalesPersonUnderOwnName)
{
    const qint64 no = order({{"Sales_Person", ""}});
    unitOn(no, rows.stockLine());
    HandOverInput in = handOverInput(pricing());
    // The sales person is blank both on the order and in the input, so the name has to come from
    // the session. It is both returned and stored on the order.
    in.salesPerson = " ";
    auto r = handOver(t.db(), user("BOSS", true), no, in, taxes, QDateTime::currentDateTime());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->salesPerson, "BOSS");
    EXPECT_EQ(orderValue(no, "Sales_Person").toString(), "BOSS");
}

struct RefusedHandOverCase {
    const char* name;
    // A function rather than an order number, because gtest evaluates the case list before a
    // test's fixture exists. The rows can be made only once the test runs and passes itself in.
    std::function<qint64(OrderRules&)> make;
    QString message;
};
class RefusedHandOver : public OrderRules, public ::testing::WithParamInterface<RefusedHandOverCase> {};

TEST_P(RefusedHandOver, WritesNothing)
{
    const qint64 no = GetParam().make(*this);
    // Read before the attempt, so one comparison serves orders that start in different states,
    // including the one that does not exist.
    const QVariant status = orderValue(no, "Status"), gross = orderValue(no, "Gross");
    auto r = handOver(t.db(), ann, no, handOverInput(pricing()), taxes, QDateTime::currentDateTime());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description, GetParam().message);
    EXPECT_EQ(rows.count("despatch"), 0);
    EXPECT_EQ(orderValue(no, "Status"), status);
    EXPECT_EQ(orderValue(no, "Gross"), gross);
}

// An order of a unit with its supplier and units without one, whose despatch could never move
// them out of stock.
qint64 orderWithUnsuppliedUnits(OrderRules& f, const QList<QPair<const char*, QVariant>>& unsupplied)
{
    const qint64 no = f.order();
    const qint64 line = f.rows.stockLine();
    // This unit has a supplier, so the cases also show that one unit without a supplier is enough
    // to refuse the whole order, and that the message leaves the good unit out.
    f.unitOn(no, line);
    for (const auto& [barcode, supplier] : unsupplied)
        f.unitOn(no, line, {{"Barcode_No", barcode}, {"Supplier_No", supplier}});
    return no;
}

INSTANTIATE_TEST_SUITE_P(
    HandOver, RefusedHandOver,
    ::testing::Values(
        RefusedHandOverCase{"NoItems", [](OrderRules& f) { return f.order(); }, kNoItemsMessage},
        RefusedHandOverCase{"AlreadyInDespatch",
                            [](OrderRules& f) {
                                const qint64 no = f.order({{"Status", "In Despatch"}});
                                f.unitOn(no, f.rows.stockLine());
                                return no;
                            },
                            kNotPendingMessage},
        RefusedHandOverCase{"Missing", [](OrderRules&) { return qint64(4711); }, kNoOrderMessage},
        RefusedHandOverCase{"AnItemWithoutSupplier",
                            [](OrderRules& f) { return orderWithUnsuppliedUnits(f, {{"KIT-LEAD-1", QVariant()}}); },
                            "Item KIT-LEAD-1 has no supplier, and an item cannot leave stock without one.\r\n"
                            "Choose its supplier on the order before handing it over."},
        RefusedHandOverCase{"ItemsWithBlankSuppliers",
                            [](OrderRules& f) {
                                // Spaces and an empty string count as no supplier, just as null
                                // does. With two such units the message turns to its plural
                                // wording and lists both barcodes.
                                return orderWithUnsuppliedUnits(f, {{"BLANK-1", "   "}, {"BLANK-2", ""}});
                            },
                            "Items BLANK-1, BLANK-2 have no supplier, and an item cannot leave stock without "
                            "one.\r\nChoose the supplier of each on the order before handing it over."}),
    [](const auto& info) { return std::string(info.param.name); });

// Two workstations hand the same order over at the same moment: one despatch, one refusal.
TEST_F(OrderRules, HandOverRacedTwiceMakesOneDespatch)
{
    const qint64 no = order();
    unitOn(no, rows.stockLine());
    const TaxTable tx = taxes;
    const Pricing p = pricing();
    const Session who = ann;
    auto [a, b] = race<Result<HandOverResult>>([&](Database& db) {
        return handOver(db, who, no, handOverInput(p), tx, QDateTime::currentDateTime());
    });
    // Either call may win, so the test asks for exactly one success and then picks out the loser.
    // The loser must report that the order is no longer pending, which means it judged the status
    // the winner had stored.
    EXPECT_NE(a.ok(), b.ok());
    const auto& loser = a.ok() ? b : a;
    EXPECT_EQ(loser.error().description, kNotPendingMessage);
    EXPECT_EQ(rows.count("despatch"), 1);
}

}  // namespace
