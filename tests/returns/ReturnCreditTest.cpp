/*
 * Tests what crediting a return writes: the credit note and its items, the customer's balance and
 * the return's status, and that a refusal or a failure leaves nothing behind. A base fixture puts
 * a sale, its invoice rows and a return of two units into a test database, and the fixtures
 * derived from it add units, returns or sales of their own. What the sale billed decides the
 * credit, so a test writes the sale, the billing and the return in that order, then calls
 * creditReturn and reads the tables back. The parsing of typed carriage is tested without a
 * database.
 */
#include "core/Money.h"
#include "returns/ReturnRows.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnCredit.h"
#include "returns/rules/ReturnedUnit.h"
#include "sales/rules/InvoiceFigures.h"
#include "stock/rules/StockMovements.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using returns::CreditRefusal;

// Handed to creditReturn as the day of the credit, so Credit_Date can be compared with 2026-03-20
// on whatever day the test runs.
const QDate kToday(2026, 3, 20);

// Members are initialised in the order written: rows needs the database of t, and r needs rows, so
// that order has to stay. The derived fixtures do not override SetUp, so their tests also start
// with U1 and U2 waiting on the return.
class ReturnCredit : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    ReturnRows r{rows};
    // The last argument is what lets this session credit: the clerk in RefusalsWriteNothing has
    // false there and is refused with NotAdmin.
    Session admin{0, "BOSS", "BO", true};
    // Rates are percentages counted in ten-thousandths, so 175000 units are 17.5.
    sales::TaxTable taxes{{"T0", Money()}, {"T1", *Money::fromUnits(175000)}};
    ReturnRows::Sale sale;
    qint64 ret = 0;

    // The return of two units: 100.00 × 1 and 50.00 × 2, sold on an order taxed at 17.5 %, to a
    // customer whose balance stands at -500.00.
    void SetUp() override
    {
        rows.contact("C1", "Customer", {{"Balance", "-500.00"}});
        sale = r.sale("C1");
        // The sale has to exist before the return that names its order and despatch, and both
        // before book, which reads sale and ret to fill its rows.
        ret = r.pendingReturn({{"Sales_Order_No", sale.order}, {"Despatch_No", sale.despatch}, {"Customer_No", "C1"},
                               {"RMA_No", 77}});
        // U1 gives 100.00 and U2 gives 2 × 50.00, so the net is 200.00 and the VAT at 17.5 % is
        // 35.00. With costs of 80.00 and 45.00 the margin is (80 - 100) × 1 + (45 - 50) × 2 =
        // -30.00. Tests further down build on these figures, so a change of price, quantity or
        // cost here changes what they must expect.
        book("U1", "LATITUDE", "100.00", 1, "80.00");
        book("U2", "OPTIPLEX", "50.00", 2, "45.00");
    }
    // Writes the rows a credit draws on: the released row with price and cost, the invoice row,
    // and the returned row. The returned row is inserted directly instead of through bookUnit, so
    // the checks of booking play no part here. The model gets a space on either side, which the
    // credit's Description must not show.
    void book(const QString& barcode, const QString& model, const char* price, int quantity, const char* cost)
    {
        r.sold(sale, barcode, {{"Sales_Price", price}, {"Unit_Price", cost}, {"Quantity", quantity}});
        r.billed(sale, barcode, price, quantity);
        rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", barcode}, {"Manufacturer", "DELL"},
                                       {"Model_Name", " " + model + " "}, {"Sales_Price", price}, {"Quantity", quantity},
                                       {"Customer_No", "C1"}});
    }
    QString balanceOf(const QString& account)
    {
        auto b = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = ?", {account});
        return Money::fromVariant(b->value(0, "Balance")).toString2();
    }
    // Reads the first row without testing that there is one, so a caller asserts the size of the
    // set before it.
    QString money(const RowSet& rs, const char* column) { return Money::fromVariant(rs.value(0, column)).toString2(); }
    QString returnStatus() { return rows.valueOf("return_s", "Return_No", ret, "Status").toString(); }
    // Counts whole tables, not the rows of one return, so it fits a test in which no credit has
    // gone through. It also expects the status Pending and a balance of -500.00 on C1, so a test
    // that changes the status or renames the account must put it back first.
    void expectNothingWritten()
    {
        EXPECT_EQ(rows.count("credits"), 0);
        EXPECT_EQ(rows.count("credit_items"), 0);
        EXPECT_EQ(returnStatus(), "Pending");
        EXPECT_EQ(balanceOf("C1"), "-500.00");
    }
};

// The amounts are compared as text, so they are written with two decimals. A carriage of
// std::nullopt hands creditReturn no carriage at all, and the credit note must then show 0.00.
struct ExampleCase {
    const char* name;
    std::optional<const char*> carriage;
    const char *carriageTax, *gross, *balance;
};

class CreditExample : public ReturnCredit, public ::testing::WithParamInterface<ExampleCase> {};

// With carriage the gross is 200.00 + 35.00 + 10.00 + 1.75 = 246.75, which takes the balance from
// -500.00 to -253.25. Without it the gross is 235.00 and the balance -265.00. What a customer owes
// is a negative balance, so a credit moves it towards zero.
TEST_P(CreditExample, CreditsTheReturnToThePennyAndRaisesTheBalanceByTheGross)
{
    const ExampleCase& c = GetParam();
    std::optional<Money> carriage;
    if (c.carriage)
        carriage = *Money::parse(*c.carriage, QLocale::c());
    auto done = returns::creditReturn(t.db(), admin, taxes, ret, carriage, kToday);
    // There are two levels of result. ok() is false when the work failed, and error() then says
    // why; a rule that says no comes back as an ok result carrying a refusal. The outer one has to
    // be checked first, because a failed result has no outcome to read.
    ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    ASSERT_EQ(done->refusal, CreditRefusal::None);

    auto credit = t->selectRaw("SELECT * FROM credits WHERE Credit_No = ?", {done->creditNo});
    ASSERT_EQ(credit->size(), 1);
    EXPECT_EQ(money(*credit, "Net"), "200.00");
    EXPECT_EQ(money(*credit, "Tax"), "35.00");
    EXPECT_EQ(money(*credit, "Carriage_Net"), c.carriage ? *c.carriage : "0.00");
    EXPECT_EQ(money(*credit, "Carriage_Tax"), c.carriageTax);
    EXPECT_EQ(money(*credit, "Gross"), c.gross);
    EXPECT_EQ(credit->text(0, "Status"), "Complete");
    EXPECT_EQ(credit->text(0, "Customer_No"), "C1");
    // The sales person is the ANN of the sale, not the BOSS who makes the credit.
    EXPECT_EQ(credit->text(0, "Sales_Person"), "ANN");
    EXPECT_EQ(credit->text(0, "Tax_Code"), "T1");
    EXPECT_EQ(credit->value(0, "Return_No").toLongLong(), ret);
    EXPECT_EQ(credit->value(0, "RMA_No").toLongLong(), 77);
    EXPECT_EQ(credit->value(0, "Sales_Order_No").toLongLong(), sale.order);
    EXPECT_EQ(credit->value(0, "Despatch_No").toLongLong(), sale.despatch);
    EXPECT_TRUE(credit->text(0, "Credit_Date").startsWith("2026-03-20"));
    // Each unit gives its trimmed model, a tab, its price without trailing zeros, and a line end.
    // OPTIPLEX shows 50, the price of one, not the 100.00 its two units are worth.
    EXPECT_EQ(credit->text(0, "Description"), "LATITUDE\t100\r\nOPTIPLEX\t50\r\n");
    // Cost less sale of each unit, times the quantity returned.
    EXPECT_EQ(money(*credit, "Margin"), "-30.00");

    auto items = t->selectRaw("SELECT barcode_no, model_name, unit_price, sales_price, quantity, value FROM credit_items "
                              "WHERE credit_no = ? ORDER BY id", {done->creditNo});
    ASSERT_EQ(items->size(), 2);
    EXPECT_EQ(items->text(0, "barcode_no"), "U1");
    EXPECT_EQ(items->text(1, "model_name"), "OPTIPLEX");
    EXPECT_EQ(Money::fromVariant(items->value(0, "value")).toString2(), "100.00");
    EXPECT_EQ(Money::fromVariant(items->value(1, "value")).toString2(), "100.00");
    EXPECT_EQ(items->value(1, "quantity").toLongLong(), 2);
    EXPECT_EQ(Money::fromVariant(items->value(1, "unit_price")).toString2(), "45.00");

    EXPECT_EQ(returnStatus(), "Complete");
    EXPECT_EQ(balanceOf("C1"), c.balance);
}

INSTANTIATE_TEST_SUITE_P(Returns, CreditExample,
                         ::testing::Values(ExampleCase{"WithCarriage", "10.00", "1.75", "246.75", "-253.25"},
                                           ExampleCase{"WithoutCarriage", std::nullopt, "0.00", "235.00", "-265.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A spare unit no sale ever billed (released on its card at 249.99, cost 120.00) booked onto the
// return is credited 0.00: it takes back no sale, so the margin is that of what was given back.
TEST_F(ReturnCredit, AUnitCreditedNothingAddsNothingToTheMargin)
{
    // The null order and despatch leave the unit naming no sale, and no invoice row is written for
    // it. Booking therefore falls back on the sale of the return, which billed nothing for it, and
    // takes it back at 0.00.
    r.sold(sale, "S9", {{"Sales_Order_No", QVariant()}, {"Despatch_No", QVariant()}, {"Sales_Price", "249.99"},
                        {"Unit_Price", "120.00"}});
    auto booked = returns::bookUnit(t.db(), admin, {ret, "S9", {}, ""});
    ASSERT_TRUE(booked.ok() && booked->ok()) << booked.error().description.toStdString();

    auto done = returns::creditReturn(t.db(), admin, taxes, ret, std::nullopt, kToday);
    ASSERT_TRUE(done.ok() && done->ok()) << done.error().description.toStdString();
    auto spare = t->selectRaw("SELECT sales_price, unit_price FROM credit_items WHERE credit_no = ? AND barcode_no = 'S9'",
                              {done->creditNo});
    ASSERT_EQ(spare->size(), 1);
    EXPECT_EQ(money(*spare, "sales_price"), "0.00");
    EXPECT_EQ(done->net.toString2(), "200.00");
    // Had the cost of 120.00 been counted against a credit of nothing, the margin would have come
    // to 90.00.
    EXPECT_EQ(Money::fromVariant(rows.valueOf("credits", "Credit_No", done->creditNo, "Margin")).toString2(), "-30.00");
}

// A unit the sale billed at 0.00 comes back credited 0.00, and the sale it reverses is taken back
// with its cost: the margin counts that cost less nothing, beside the -30.00 of U1 and U2. So does
// an order line of a multi-item line sold at 0.00 each, whether the invoice has a row of its
// barcode or, released under its line's barcode with the time appended, none.
struct BilledAtNothing {
    const char* name;
    // Written to Multi_Item on the released row. An order line's cost counts even without an
    // invoice row of its barcode, as the third case shows, whereas the single unit here has its
    // row on the invoice.
    bool orderLine;
    bool invoiceRow;
    int quantity;
    const char* cost;
    const char* margin;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as the raw bytes of the struct instead of its
// name.
void PrintTo(const BilledAtNothing& c, std::ostream* os) { *os << c.name; }

class CreditOfWhatWasBilledAtNothing : public ReturnCredit, public ::testing::WithParamInterface<BilledAtNothing> {};

TEST_P(CreditOfWhatWasBilledAtNothing, CountsItsCostInTheMargin)
{
    const BilledAtNothing& c = GetParam();
    r.sold(sale, "F1", {{"Sales_Price", "0.00"}, {"Unit_Price", c.cost}, {"Quantity", c.quantity},
                        {"Multi_Item", c.orderLine ? "TRUE" : "FALSE"}});
    if (c.invoiceRow)
        r.billed(sale, "F1", "0.00", c.quantity);
    rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", "F1"}, {"Manufacturer", "DELL"},
                                   {"Model_Name", "FREEBIE"}, {"Sales_Price", "0.00"}, {"Quantity", c.quantity},
                                   {"Customer_No", "C1"}});

    auto done = returns::creditReturn(t.db(), admin, taxes, ret, std::nullopt, kToday);
    ASSERT_TRUE(done.ok() && done->ok()) << done.error().description.toStdString();
    auto line = t->selectRaw("SELECT sales_price, unit_price FROM credit_items WHERE credit_no = ? AND barcode_no = 'F1'",
                             {done->creditNo});
    ASSERT_EQ(line->size(), 1);
    EXPECT_EQ(money(*line, "sales_price"), "0.00");
    EXPECT_EQ(money(*line, "unit_price"), c.cost);
    EXPECT_EQ(done->net.toString2(), "200.00");
    EXPECT_EQ(Money::fromVariant(rows.valueOf("credits", "Credit_No", done->creditNo, "Margin")).toString2(), c.margin);
}

INSTANTIATE_TEST_SUITE_P(
    Returns, CreditOfWhatWasBilledAtNothing,
    ::testing::Values(BilledAtNothing{"AUnit", false, true, 1, "5.00", "-25.00"},
                      BilledAtNothing{"AnOrderLine", true, true, 2, "1.50", "-27.00"},
                      BilledAtNothing{"AnOrderLineWithoutARowOfItsBarcode", true, false, 2, "1.50", "-27.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first credit also completes the return, yet the second request must answer AlreadyCredited
// and not ReturnComplete, since that answer carries the number of the credit note for the message.
// Asking with a carriage of 5 the second time makes no difference: the balance keeps the single
// rise of 235.00.
TEST_F(ReturnCredit, AReturnIsCreditedOnceWhicheverWayItIsAskedAgain)
{
    auto first = returns::creditReturn(t.db(), admin, taxes, ret, std::nullopt, kToday);
    ASSERT_TRUE(first.ok() && first->ok());
    auto second = returns::creditReturn(t.db(), admin, taxes, ret, *Money::fromInt(5), kToday);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->refusal, CreditRefusal::AlreadyCredited);
    EXPECT_EQ(second->creditNo, first->creditNo);
    EXPECT_EQ(returns::creditMessage(*second).text,
              QStringLiteral("This return has already been credited on credit note %1.").arg(first->creditNo));
    EXPECT_EQ(rows.count("credits"), 1);
    EXPECT_EQ(rows.count("credit_items"), 2);
    EXPECT_EQ(balanceOf("C1"), "-265.00");
}

TEST_F(ReturnCredit, RefusalsWriteNothing)
{
    Session clerk{0, "ANN", "AN", false};
    EXPECT_EQ(returns::creditReturn(t.db(), clerk, taxes, ret, std::nullopt, kToday)->refusal, CreditRefusal::NotAdmin);
    // A number 50 above the fixture's return stands for one that does not exist.
    EXPECT_EQ(returns::creditReturn(t.db(), admin, taxes, ret + 50, std::nullopt, kToday)->refusal,
              CreditRefusal::ReturnMissing);
    // This return has a sale but no returned rows, while the next one has a row but names no
    // customer, so each meets its own refusal.
    const qint64 empty = r.pendingReturn({{"Sales_Order_No", sale.order}});
    EXPECT_EQ(returns::creditReturn(t.db(), admin, taxes, empty, std::nullopt, kToday)->refusal, CreditRefusal::NoUnits);
    const qint64 nobody = r.pendingReturn();
    rows.insert("returned_items", {{"Return_No", nobody}, {"Barcode_No", "X"}, {"Sales_Price", "1"}, {"Quantity", 1}});
    EXPECT_EQ(returns::creditReturn(t.db(), admin, taxes, nobody, std::nullopt, kToday)->refusal,
              CreditRefusal::NoCustomer);
    // Completed by hand with no credit note behind it, which is what separates ReturnComplete from
    // AlreadyCredited.
    t->selectRaw("UPDATE return_s SET Status = 'Complete' WHERE Return_No = ?", {ret});
    EXPECT_EQ(returns::creditReturn(t.db(), admin, taxes, ret, std::nullopt, kToday)->refusal,
              CreditRefusal::ReturnComplete);
    // The status goes back to Pending because expectNothingWritten checks it.
    t->selectRaw("UPDATE return_s SET Status = 'Pending' WHERE Return_No = ?", {ret});
    expectNothingWritten();
}

// The order's code becomes T9, which the table of T0 and T1 does not hold. The credit still goes
// through, with no VAT on goods or carriage: 200.00 + 10.00 = 210.00.
TEST_F(ReturnCredit, ATaxCodeMissingFromTheListCreditsNoVat)
{
    t->selectRaw("UPDATE sales_order SET Tax_Code = 'T9' WHERE Sales_Order_No = ?", {sale.order});
    auto done = returns::creditReturn(t.db(), admin, taxes, ret, *Money::fromInt(10), kToday);
    ASSERT_TRUE(done.ok() && done->ok());
    EXPECT_EQ(done->tax.toString2(), "0.00");
    EXPECT_EQ(done->carriageTax.toString2(), "0.00");
    EXPECT_EQ(done->gross.toString2(), "210.00");
}

TEST_F(ReturnCredit, AGrossOfNothingLeavesTheBalanceAlone)
{
    // Both tables have to be set to zero. The credit goes by the price on the invoice row where
    // that row bills the unit alone, so clearing the returned rows by themselves would still leave
    // 200.00 to credit.
    t->selectRaw("UPDATE returned_items SET Sales_Price = 0 WHERE Return_No = ?", {ret});
    t->selectRaw("UPDATE invoice_items SET Sales_Price = 0, Value = 0 WHERE Sales_Order_No = ?", {sale.order});
    // With no contact left, raising a balance would fail, as the next test shows. A credit that
    // succeeds here therefore proves that the step is left out when the gross is zero.
    t->selectRaw("DELETE FROM contacts");
    auto done = returns::creditReturn(t.db(), admin, taxes, ret, std::nullopt, kToday);
    ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    EXPECT_TRUE(done->gross.isZero());
    EXPECT_EQ(rows.count("credits"), 1);
}

// A step failing part way (the customer gone before the balance is raised, the margin column
// unwritable) takes back the credit note, its items and the completion.
TEST_F(ReturnCredit, AFailureInTheMiddleLeavesNothingAndTheReturnStaysCreditable)
{
    // Renaming the account leaves the return naming a customer who no longer exists, so the credit
    // gets as far as the balance and fails there. This comes back as an error of kind Refused, not
    // as a CreditRefusal.
    t->selectRaw("UPDATE contacts SET Account_No = 'GONE' WHERE Account_No = 'C1'");
    auto refused = returns::creditReturn(t.db(), admin, taxes, ret, std::nullopt, kToday);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, DbError::Kind::Refused);
    // The rows are checked one by one here, because expectNothingWritten reads the balance of C1,
    // an account that does not exist until the rename is undone below.
    EXPECT_EQ(rows.count("credits"), 0);
    EXPECT_EQ(rows.count("credit_items"), 0);
    EXPECT_EQ(returnStatus(), "Pending");
    t->selectRaw("UPDATE contacts SET Account_No = 'C1' WHERE Account_No = 'GONE'");

    // The second failure needs C1 back in place, or the credit would stop at the balance again and
    // the missing column would not be what is tested.
    ASSERT_TRUE(t->execRaw("ALTER TABLE credits DROP COLUMN Margin").ok());
    auto other = t.openAnother();
    EXPECT_FALSE(returns::creditReturn(*other, admin, taxes, ret, std::nullopt, kToday).ok());
    expectNothingWritten();
}

// The two calls run one after the other on separate connections. The second must find the first
// one's credit note in the database, since nothing is handed from one call to the other, and the
// balance rises by 235.00 once.
TEST_F(ReturnCredit, TwoWorkstationsCreditingOneReturnHaveOneWinner)
{
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    auto here = returns::creditReturn(t.db(), admin, taxes, ret, std::nullopt, kToday);
    auto there = returns::creditReturn(*other, admin, taxes, ret, std::nullopt, kToday);
    ASSERT_TRUE(here.ok() && there.ok()) << there.error().description.toStdString();
    EXPECT_EQ(here->refusal, CreditRefusal::None);
    EXPECT_EQ(there->refusal, CreditRefusal::AlreadyCredited);
    EXPECT_EQ(rows.count("credits"), 1);
    EXPECT_EQ(balanceOf("C1"), "-265.00");
}

// ---------------------------------------------------------------- the carriage typed

struct CarriageCase {
    const char* name;
    // std::nullopt is a cancelled entry and a null QString an empty one. Both must come out as
    // NotNumeric.
    std::optional<QString> typed;
    returns::CarriageEntry entry;
    // Compared for CarriageEntry::Ok alone; the other cases leave it empty.
    const char* amount;
};

class CarriageTyped : public ::testing::TestWithParam<CarriageCase> {};

// The locale is fixed to British English, so the point is the decimal separator whatever the
// machine is set to.
TEST_P(CarriageTyped, IsAnAmountOfAtMostTenCharacters)
{
    const auto c = returns::parseCarriage(GetParam().typed, QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(c.entry, GetParam().entry);
    if (c.entry == returns::CarriageEntry::Ok) {
        EXPECT_EQ(c.amount.toString2(), GetParam().amount);
    }
}

// The limit counts the point as well: 1234567.50 has ten characters and passes, 12345678.50 has
// eleven and does not. Text that is no number is told apart from a number that cannot be an amount
// of carriage, such as -5 or 1.234 with its third decimal.
INSTANTIATE_TEST_SUITE_P(
    Returns, CarriageTyped,
    ::testing::Values(CarriageCase{"Ten", QStringLiteral("10"), returns::CarriageEntry::Ok, "10.00"},
                      CarriageCase{"TenCharacters", QStringLiteral("1234567.50"), returns::CarriageEntry::Ok, "1234567.50"},
                      CarriageCase{"ElevenCharacters", QStringLiteral("12345678.50"), returns::CarriageEntry::TooLong, ""},
                      CarriageCase{"Text", QStringLiteral("ten"), returns::CarriageEntry::NotNumeric, ""},
                      CarriageCase{"Empty", QString(), returns::CarriageEntry::NotNumeric, ""},
                      CarriageCase{"Cancelled", std::nullopt, returns::CarriageEntry::NotNumeric, ""},
                      CarriageCase{"Negative", QStringLiteral("-5"), returns::CarriageEntry::NotAnAmount, ""},
                      CarriageCase{"ThreeDecimals", QStringLiteral("1.234"), returns::CarriageEntry::NotAnAmount, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A unit billed at 249.99 with 50.00 VAT (T1 at 20 %) and carriage of 10.00 billed at its own
// code's rate, then T1 changed in the settings before the unit came back: the credit gives back
// the VAT the invoice charged, on the carriage at the rate the invoice billed carriage at.
struct BilledRateCase {
    const char* name;
    const char* t1Now;             // T1's rate in the settings when the return is credited
    const char* carriageCode;      // the order's carriage code
    const char* carriageRate;      // its rate then, which the invoice billed carriage at
    const char* carriageTax;       // credited on 10.00 of carriage
    const char* gross;
};

class CreditAtTheBilledRate : public ReturnCredit, public ::testing::WithParamInterface<BilledRateCase> {};

// At the billed 20 % the goods give 249.99 × 0.20 = 49.998, so 50.00; at today's 17.5 % they would
// give 43.75. The gross is 249.99 + 50.00 + 10.00 + 2.00 = 311.99, or 309.99 where carriage was
// billed without VAT. The sale is a new one, so U1 and U2 stay out of these figures.
TEST_P(CreditAtTheBilledRate, GivesBackTheVatTheInvoiceCharged)
{
    const BilledRateCase& c = GetParam();
    const ReturnRows::Sale billed = r.sale("C1", {{"Tax_Code", "T1"}, {"Tax_Rate", "20"}, {"CarrTax_Code", c.carriageCode},
                                                   {"CarrTax_Rate", c.carriageRate},
                                                   {"Payment_Type", "Account"}, {"Carriage_Net", "10.00"}});
    rows.insert("invoice_items", {{"Sales_Order_No", billed.order}, {"Barcode_No", "U9"}, {"Sales_Price", "249.99"},
                                  {"Quantity", 1}, {"Value", "249.99"}});
    // The invoice row has to be in place before this call, because the billing takes its goods
    // from the rows. The figures read back next make sure that 50.00 of VAT was really charged;
    // without that, the comparison at the end would prove nothing.
    ASSERT_TRUE(sales::billInvoice(t.db(), billed.invoice, QDateTime(QDate(2026, 3, 5), QTime(9, 0))).ok());
    auto figures = sales::invoiceFigures(t.db(), billed.invoice);
    ASSERT_TRUE(figures.ok() && figures->has_value());
    ASSERT_EQ((*figures)->goodsTax.toString2(), "50.00");

    const qint64 back = r.pendingReturn({{"Sales_Order_No", billed.order}, {"Despatch_No", billed.despatch},
                                         {"Customer_No", "C1"}});
    r.sold(billed, "U9", {{"Sales_Price", "249.99"}, {"Unit_Price", "200.00"}});
    rows.insert("returned_items", {{"Return_No", back}, {"Barcode_No", "U9"}, {"Manufacturer", "DELL"},
                                   {"Model_Name", "LATITUDE"}, {"Sales_Price", "249.99"}, {"Quantity", 1},
                                   {"Customer_No", "C1"}});
    // The table as it stands after the change. It is handed to the credit alone, while the sale
    // above carries the rates it was billed at.
    const sales::TaxTable now{{"T0", Money()}, {"T1", *Money::parse(QLatin1String(c.t1Now), QLocale::c())}};

    auto done = returns::creditReturn(t.db(), admin, now, back, *Money::fromInt(10), kToday);
    ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    ASSERT_EQ(done->refusal, CreditRefusal::None);
    auto credit = t->selectRaw("SELECT * FROM credits WHERE Credit_No = ?", {done->creditNo});
    ASSERT_EQ(credit->size(), 1);
    EXPECT_EQ(money(*credit, "Net"), "249.99");
    EXPECT_EQ(money(*credit, "Tax"), "50.00");
    EXPECT_EQ(money(*credit, "Carriage_Tax"), c.carriageTax);
    EXPECT_EQ(money(*credit, "Gross"), c.gross);
}

INSTANTIATE_TEST_SUITE_P(
    Rate, CreditAtTheBilledRate,
    ::testing::Values(BilledRateCase{"T1NowAtSeventeenAndAHalf", "17.5", "T1", "20", "2.00", "311.99"},
                      BilledRateCase{"T1NowAtNothing", "0", "T1", "20", "2.00", "311.99"},
                      BilledRateCase{"CarriageBilledWithoutVat", "17.5", "T0", "0", "0.00", "309.99"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- what the sale billed

// A sold unit comes back and is credited at what its sale billed: the price of its row on the
// invoice of the order it was sold on, where that row bills it alone. The unit itself may stand at
// another price (re-priced after it was billed, by a version that let that happen), and an order
// line of a multi-item line shares no price with the lines added into the same row.
enum class Way {
    Booked,         // booked onto the return now, credited while its sold row waits there
    BackInStock,    // booked now, then restocked from the returned-unit window before the credit
    BookedEarlier,  // booked by a version that took it back at its price as it stood
};

struct BilledCase {
    const char* name;
    bool multiItem;
    const char* soldAs;         // the released row's barcode
    const char* soldPrice;      // its price as it stands
    int soldQuantity;
    const char* invoicePrice;   // the invoice's row of ML-1 (or of the unit), nullptr: none
    int invoiceQuantity;
    const char* invoiceValue;
    int returned;
    Way way;
    const char* credited;       // the price on the credit note
    const char* value;
};

class CreditOfWhatWasBilled : public ReturnCredit, public ::testing::WithParamInterface<BilledCase> {};

// The return is a new one on the fixture's sale, so its credit has exactly one item although U1
// and U2 were sold on the same order. The item's price, its value, the net and the Description
// must agree on what was billed.
TEST_P(CreditOfWhatWasBilled, GivesBackThePriceTheSaleBilled)
{
    const BilledCase& c = GetParam();
    const QString soldAs = QLatin1String(c.soldAs);
    const qint64 sold = r.sold(sale, soldAs, {{"Sales_Price", c.soldPrice}, {"Quantity", c.soldQuantity},
                                              {"Multi_Item", c.multiItem ? "TRUE" : "FALSE"}});
    // An order line's invoice row stands under ML-1 even where the released row is called
    // ML-1@101500, so a lookup by the released barcode would miss it.
    if (c.invoicePrice)
        rows.insert("invoice_items", {{"Sales_Order_No", sale.order},
                                      {"Barcode_No", c.multiItem ? QStringLiteral("ML-1") : soldAs},
                                      {"Sales_Price", c.invoicePrice}, {"Quantity", c.invoiceQuantity},
                                      {"Value", c.invoiceValue}});
    const qint64 back = r.pendingReturn({{"Sales_Order_No", sale.order}, {"Despatch_No", sale.despatch},
                                         {"Customer_No", "C1"}});
    // Imitates the older booking by hand: the released row is tied to the return and the returned
    // row takes the unit's price as it stands. The credit itself then has to find the billed
    // price, for example 249.99 where the returned row says 274.99.
    if (c.way == Way::BookedEarlier) {
        t->selectRaw("UPDATE released_items SET Return_No = ? WHERE id = ?", {back, sold});
        rows.insert("returned_items", {{"Return_No", back}, {"Barcode_No", soldAs}, {"Manufacturer", "DELL"},
                                       {"Model_Name", "LATITUDE"}, {"Sales_Price", c.soldPrice},
                                       {"Quantity", c.returned}, {"Customer_No", "C1"}});
    } else {
        returns::BookingRequest booking;
        booking.returnNo = back;
        booking.barcode = soldAs;
        // A quantity is typed for a multi-item line alone. For a single unit it is left unset, and
        // booking takes back what was sold.
        if (c.multiItem)
            booking.quantity = c.returned;
        auto booked = returns::bookUnit(t.db(), admin, booking);
        ASSERT_TRUE(booked.ok() && booked->ok()) << booked.error().description.toStdString();
    }
    if (c.way == Way::BackInStock) {
        returns::OutcomeRequest restock;
        restock.returnNo = back;
        restock.barcode = soldAs;
        restock.outcome = returns::Outcome::Restocked;
        auto done = returns::recordOutcome(t.db(), admin, restock);
        ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
        // Restocking must have taken the released row off the return. Otherwise the credit could
        // still read the price there, and the case would not test what it is named for.
        ASSERT_EQ(t->selectRaw("SELECT id FROM released_items WHERE Return_No = ?", {back})->size(), 0);
    }

    auto done = returns::creditReturn(t.db(), admin, taxes, back, std::nullopt, kToday);
    ASSERT_TRUE(done.ok() && done->ok()) << done.error().description.toStdString();
    auto items = t->selectRaw("SELECT sales_price, quantity, value FROM credit_items WHERE credit_no = ?", {done->creditNo});
    ASSERT_EQ(items->size(), 1);
    // The expected price goes through Money so that it is spelled like the stored one: plain text
    // drops trailing zeros, turning 12.00 into 12, but keeps all four places of 2.5049.
    const QString credited = Money::parse(QLatin1String(c.credited), QLocale::c())->toPlainText();
    EXPECT_EQ(Money::fromVariant(items->value(0, "sales_price")).toPlainText(), credited);
    EXPECT_EQ(items->value(0, "quantity").toLongLong(), c.returned);
    EXPECT_EQ(money(*items, "value"), c.value);
    EXPECT_EQ(done->net.toString2(), c.value);
    EXPECT_EQ(rows.valueOf("credits", "Credit_No", done->creditNo, "Description").toString(),
              QStringLiteral("LATITUDE\t%1\r\n").arg(credited));
}

// In the shared row, 3 × 12.00 + 5 × 9.99 = 85.95 for a quantity of 8, and neither 8 × 12.00 =
// 96.00 nor 8 × 9.99 = 79.92 matches that value. The row's own price therefore cannot be used for
// either line, and each is credited at the price it was sold at: 5 × 9.99 = 49.95 and 3 × 12.00 =
// 36.00. Where the row holds one line, its price wins: 2 × 9.99 = 19.98, although the released row
// says 12.00.
INSTANTIATE_TEST_SUITE_P(
    Returns, CreditOfWhatWasBilled,
    ::testing::Values(
        BilledCase{"ARepricedUnit", false, "U9", "199.99", 1, "249.99", 1, "249.99", 1, Way::Booked, "249.99", "249.99"},
        BilledCase{"ARepricedUnitBackInStockBeforeTheCredit", false, "U9", "199.99", 1, "249.99", 1, "249.99", 1,
                   Way::BackInStock, "249.99", "249.99"},
        BilledCase{"ARepricedUnitBookedByAnEarlierVersion", false, "U9", "274.99", 1, "249.99", 1, "249.99", 1,
                   Way::BookedEarlier, "249.99", "249.99"},
        BilledCase{"AnOrderLineAloneOnItsRow", true, "ML-1", "12.00", 5, "9.99", 5, "49.95", 2, Way::Booked, "9.99",
                   "19.98"},
        // The row took this line (5 at 9.99) and, first, a line of 3 at 12.00: it bills neither alone.
        BilledCase{"AnOrderLineAddedIntoTheRowOfAnother", true, "ML-1", "9.99", 5, "12.00", 8, "85.95", 5,
                   Way::Booked, "9.99", "49.95"},
        BilledCase{"TheOtherOrderLineUnderItsTimedBarcode", true, "ML-1@101500", "12.00", 3, "9.99", 8, "85.95", 3,
                   Way::BookedEarlier, "12.00", "36.00"},
        // Nothing is given back that the sale never billed.
        BilledCase{"AUnitTheInvoiceDoesNotList", false, "U9", "199.99", 1, nullptr, 0, nullptr, 1, Way::Booked,
                   "0.00", "0.00"},
        // Valued as the invoice valued it: 2.50 three times, not 7.5147 to the penny.
        BilledCase{"ALineAtAPriceOfFourPlaces", true, "ML-1", "2.5049", 3, "2.5049", 3, "7.50", 3, Way::Booked,
                   "2.5049", "7.50"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- wherever the unit is now

// U9 sold on its sale at 249.99, having cost 120.00, its invoice row as the despatch wrote it.
// Whatever became of it before the return is credited (repaired, restocked, sent to the supplier,
// and from stock re-priced at 199.99 with its cost put at 130.00 and sold on another order), the
// credit gives back what its own sale billed, its line carries the cost that sale sold it at, and
// the margin is that sale's.
struct MovedOnCase {
    const char* name;
    std::optional<returns::Outcome> outcome;  // recorded on the return before the credit
    // Needs an outcome that puts the unit into stock_items. The cases use it with Restocked and
    // ToSupplier; the test stops if the unit is not found there.
    bool soldAgain;
};

class CreditOfAUnitThatMovedOn : public ReturnCredit, public ::testing::WithParamInterface<MovedOnCase> {};

// The steps follow the life of the unit: sold and billed, booked back, given an outcome, perhaps
// sold again, and credited last. The expected values are the same in every case, because nothing
// after the first sale may change them.
TEST_P(CreditOfAUnitThatMovedOn, GivesBackWhatItsOwnSaleBilledAtTheCostItSoldAt)
{
    const MovedOnCase& c = GetParam();
    const ReturnRows::Sale first = r.sale("C1");
    r.sold(first, "U9", {{"Sales_Price", "249.99"}, {"Unit_Price", "120.00"}});
    rows.insert("invoice_items", {{"Sales_Order_No", first.order}, {"Barcode_No", "U9"}, {"Unit_Price", "120.00"},
                                  {"Sales_Price", "249.99"}, {"Quantity", 1}, {"Value", "249.99"}});
    // The return names the customer and no sale. Booking the unit ties it to the first sale, the
    // only one that exists at this point.
    const qint64 back = r.pendingReturn({{"Customer_No", "C1"}});
    auto booked = returns::bookUnit(t.db(), admin, {back, "U9", {}, ""});
    ASSERT_TRUE(booked.ok() && booked->ok()) << booked.error().description.toStdString();
    if (c.outcome) {
        returns::OutcomeRequest req;
        req.returnNo = back;
        req.barcode = QStringLiteral("U9");
        req.outcome = *c.outcome;
        auto done = returns::recordOutcome(t.db(), admin, req);
        ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    }
    if (c.soldAgain) {
        const ReturnRows::Sale second = r.sale("C1");
        auto unit = t->selectRaw("SELECT id FROM stock_items WHERE Barcode_No = 'U9'");
        ASSERT_TRUE(unit.ok() && unit->size() == 1);
        // The new price and cost differ from the first sale's on purpose. A credit that picked up
        // the later cost would show a unit_price of 130.00 and a margin of -119.99.
        ASSERT_TRUE(t->selectRaw("UPDATE stock_items SET Sales_Price = 199.99, Unit_Price = 130.00, Status = 'Sold', "
                                 "Allocated = 'TRUE', Sales_Order_No = ?, Despatch_No = ? WHERE id = ?",
                                 {second.order, second.despatch, unit->rows[0][0]})
                        .ok());
        // Moves the unit out of stock as sold on the second order, so its barcode now belongs to
        // two sales and the credit has to choose by the sale of the return.
        const movements::Outcome out = movements::releaseStockItem(t.db(), unit->rows[0][0].toLongLong(), true);
        ASSERT_TRUE(out.ok()) << out.error.description.toStdString();
    }

    auto done = returns::creditReturn(t.db(), admin, taxes, back, std::nullopt, kToday);
    ASSERT_TRUE(done.ok() && done->ok()) << done.error().description.toStdString();
    auto items = t->selectRaw("SELECT sales_price, unit_price FROM credit_items WHERE credit_no = ?", {done->creditNo});
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(money(*items, "sales_price"), "249.99");
    EXPECT_EQ(money(*items, "unit_price"), "120.00");
    EXPECT_EQ(done->net.toString2(), "249.99");
    EXPECT_EQ(rows.valueOf("credits", "Credit_No", done->creditNo, "Description").toString(), "LATITUDE\t249.99\r\n");
    // The cost of the first sale less what it billed: 120.00 - 249.99 = -129.99.
    EXPECT_EQ(Money::fromVariant(rows.valueOf("credits", "Credit_No", done->creditNo, "Margin")).toString2(),
              "-129.99");
}

INSTANTIATE_TEST_SUITE_P(
    Returns, CreditOfAUnitThatMovedOn,
    ::testing::Values(MovedOnCase{"StillAsReturned", std::nullopt, false},
                      MovedOnCase{"Repaired", returns::Outcome::Repaired, false},
                      MovedOnCase{"Restocked", returns::Outcome::Restocked, false},
                      MovedOnCase{"SentToTheSupplier", returns::Outcome::ToSupplier, false},
                      MovedOnCase{"RestockedRepricedAndSoldAgain", returns::Outcome::Restocked, true},
                      MovedOnCase{"SentToTheSupplierRepricedAndSoldAgain", returns::Outcome::ToSupplier, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- VAT over several returns

// Three laptops at 249.99 billed with 20 % VAT, at 17.5 % by the time they come back: the credits
// give back the 149.99 the invoice charged, whether they come back together or one by one, the
// invoice billed in one go or one laptop at a time. An invoice the previous version billed in
// steps, each rounded alone, charged 150.00 (the upgrade keeps that as one billing): the last
// laptop back takes the rest of it.
enum class Billing { OneStep, InSteps, EarlierVersionInSteps };

// vatOfEach lists the VAT of the credits in the order they are made, joined by spaces. vatInAll is
// both what the invoice charged and what the credits must add up to.
struct VatCase {
    const char* name;
    Billing billing;
    bool oneByOne;
    const char* vatOfEach;
    const char* vatInAll;
};

class CreditsOfOneInvoice : public ReturnCredit {
protected:
    // T1 stands at 17.5 % here while bill uses 20 %, so a credit that took today's rate would miss
    // the expected VAT.
    const sales::TaxTable now{{"T0", Money()}, {"T1", *Money::fromUnits(175000)}};
    ReturnRows::Sale laptops;
    const QStringList barcodes{"L1", "L2", "L3"};

    // Sells the three laptops to C2 and bills them in the way asked for. A failing ASSERT in here
    // leaves this helper but not the test that called it, so callers check HasFailure() straight
    // afterwards.
    void bill(Billing billing)
    {
        laptops = r.sale("C2", {{"Tax_Code", "T1"}, {"Tax_Rate", "20"}, {"CarrTax_Code", "T1"}, {"CarrTax_Rate", "20"},
                                {"Payment_Type", "Account"}});
        rows.contact("C2", "Customer", {{"Balance", "0"}});
        for (const QString& b : barcodes)
            r.sold(laptops, b, {{"Sales_Price", "249.99"}});
        const auto row = [&](const QString& b) {
            return QVariantMap{{"Sales_Order_No", laptops.order}, {"Barcode_No", b}, {"Sales_Price", "249.99"},
                               {"Quantity", 1}, {"Value", "249.99"}};
        };
        const QDateTime at(QDate(2026, 3, 5), QTime(9, 0));
        switch (billing) {
        case Billing::OneStep:
            for (const QString& b : barcodes)
                rows.insert("invoice_items", row(b));
            ASSERT_TRUE(sales::billInvoice(t.db(), laptops.invoice, at).ok());
            break;
        // Each laptop is billed as soon as its row is added. The VAT must still be that of the
        // whole, 749.97 × 0.20 = 149.994, so 149.99, and not three times 50.00.
        case Billing::InSteps:
            for (const QString& b : barcodes) {
                rows.insert("invoice_items", row(b));
                ASSERT_TRUE(sales::billInvoice(t.db(), laptops.invoice, at).ok());
            }
            break;
        // Writes the finished state directly, without billInvoice, which would charge 149.99. The
        // rows, the invoice, the single billing and the balance have to agree: 749.97 + 150.00 =
        // 899.97, owed by C2.
        case Billing::EarlierVersionInSteps:
            for (const QString& b : barcodes) {
                QVariantMap billed = row(b);
                billed.insert("Billed_Value", "249.99");
                rows.insert("invoice_items", billed);
            }
            t->selectRaw("UPDATE invoice SET Tax_Code = 'T1', Tax_Rate = 20, CarrTax_Code = 'T1', CarrTax_Rate = 20, "
                         "Payment_Type = 'Account', Surcharge_Percent = 0, Billed = 899.97 WHERE Invoice_No = ?",
                         {laptops.invoice});
            rows.insert("invoice_billing", {{"Invoice_No", laptops.invoice}, {"Billed_At", at}, {"Goods_Net", "749.97"},
                                            {"Goods_Tax", "150.00"}, {"Carriage_Net", "0"}, {"Carriage_Tax", "0"},
                                            {"Surcharge", "0"}, {"Surcharge_Tax", "0"}, {"Gross", "899.97"},
                                            {"Exported", "FALSE"}, {"Tax_Rate", "20"}, {"CarrTax_Rate", "20"},
                                            {"Surcharge_Percent", "0"}});
            t->selectRaw("UPDATE contacts SET Balance = -899.97 WHERE Account_No = 'C2'");
            break;
        }
    }
    // Makes a new return of the sale and books the given laptops onto it. Because it returns a
    // value it cannot use ASSERT, so a booking that fails is reported and the loop goes on. The
    // local ret hides the fixture's return of U1 and U2.
    qint64 returnOf(const QStringList& units)
    {
        const qint64 ret = r.pendingReturn({{"Sales_Order_No", laptops.order}, {"Despatch_No", laptops.despatch},
                                            {"Customer_No", "C2"}});
        for (const QString& b : units) {
            returns::BookingRequest booking;
            booking.returnNo = ret;
            booking.barcode = b;
            auto booked = returns::bookUnit(t.db(), admin, booking);
            EXPECT_TRUE(booked.ok() && booked->ok()) << booked.error().description.toStdString();
        }
        return ret;
    }
    // Gives an empty string when the figures cannot be read, so the comparison fails with a
    // message instead of reading a missing value.
    QString charged()
    {
        auto f = sales::invoiceFigures(t.db(), laptops.invoice);
        return f.ok() && f->has_value() ? (*f)->goodsTax.toString2() : QString();
    }
    // Adds up the VAT stored on the credit notes of the order, not the amounts creditReturn
    // reported, so it checks what was written. A total without a value gives an empty string.
    QString vatGivenBack()
    {
        auto sum = t->selectRaw("SELECT Tax FROM credits WHERE Sales_Order_No = ?", {laptops.order});
        MaybeMoney total = Money();
        for (const auto& row : sum->rows)
            total = total + Money::fromVariant(row.value(0));
        return total ? total->toString2() : QString();
    }
};

class VatOverSeveralReturns : public CreditsOfOneInvoice, public ::testing::WithParamInterface<VatCase> {};

// One by one, each credit takes the VAT due on all that has come back so far, less what was given
// back before. After two laptops that is 499.98 × 0.20 = 99.996, so 100.00, of which 50.00 is
// already credited; the third gets 149.99 - 100.00 = 49.99. Where the invoice charged 150.00, the
// third gets the remaining 50.00.
TEST_P(VatOverSeveralReturns, GiveBackWhatTheInvoiceCharged)
{
    const VatCase& c = GetParam();
    bill(c.billing);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(charged(), c.vatInAll);
    QStringList each;
    // returnOf runs inside the loop, so each return is opened and booked after the one before it
    // has been credited. Returned together, the three barcodes form a single list and the loop
    // runs once.
    for (const QStringList& units : c.oneByOne ? QList<QStringList>{{"L1"}, {"L2"}, {"L3"}} : QList<QStringList>{barcodes}) {
        auto done = returns::creditReturn(t.db(), admin, now, returnOf(units), std::nullopt, kToday);
        ASSERT_TRUE(done.ok() && done->ok()) << done.error().description.toStdString();
        each << done->tax.toString2();
        EXPECT_EQ(done->carriageTax.toString2(), "0.00");
    }
    EXPECT_EQ(each.join(' '), c.vatOfEach);
    EXPECT_EQ(vatGivenBack(), c.vatInAll);
    // Everything billed came back: the customer's balance is where it was before the sale.
    EXPECT_EQ(balanceOf("C2"), "0.00");
}

INSTANTIATE_TEST_SUITE_P(
    Credits, VatOverSeveralReturns,
    ::testing::Values(VatCase{"BilledInOneGoReturnedOneByOne", Billing::OneStep, true, "50.00 50.00 49.99", "149.99"},
                      VatCase{"BilledInOneGoReturnedTogether", Billing::OneStep, false, "149.99", "149.99"},
                      VatCase{"BilledInStepsReturnedOneByOne", Billing::InSteps, true, "50.00 50.00 49.99", "149.99"},
                      VatCase{"BilledInStepsReturnedTogether", Billing::InSteps, false, "149.99", "149.99"},
                      VatCase{"BilledInStepsByThePreviousVersionReturnedOneByOne", Billing::EarlierVersionInSteps, true,
                              "50.00 50.00 50.00", "150.00"},
                      VatCase{"BilledInStepsByThePreviousVersionReturnedTogether", Billing::EarlierVersionInSteps, false,
                              "150.00", "150.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two of the laptops credited at one moment on two workstations, after the first: the second
// credit waits for the invoice and rounds with what the first of them gave back.
TEST_F(CreditsOfOneInvoice, TwoCreditsOfOneInvoiceAtOneMomentRoundOneAfterTheOther)
{
    bill(Billing::OneStep);
    ASSERT_FALSE(HasFailure());
    auto first = returns::creditReturn(t.db(), admin, now, returnOf({"L1"}), std::nullopt, kToday);
    ASSERT_TRUE(first.ok() && first->ok());
    // Both returns are booked before the transaction opens, so the credits are the only work in
    // which the two workstations can meet.
    const qint64 second = returnOf({"L2"}), third = returnOf({"L3"});

    // Keeps the first credit uncommitted while the other workstation starts its own.
    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    auto here = returns::creditReturn(t.db(), admin, now, second, std::nullopt, kToday);
    ASSERT_TRUE(here.ok() && here->ok()) << here.error().description.toStdString();
    // Starts as an error, so that if the function below never ran, the check after it would fail
    // with this text.
    Result<returns::CreditOutcome> there = DbError::make(0, QStringLiteral("not run"));
    ASSERT_TRUE(whileHolding(t.target(), mine, [&](Database& db) {
        there = returns::creditReturn(db, admin, now, third, std::nullopt, kToday);
    }));
    ASSERT_TRUE(there.ok() && there->ok()) << there.error().description.toStdString();
    EXPECT_EQ(here->tax.toString2(), "50.00");
    // Had this credit not counted the one made beside it, it would have worked out 100.00 - 50.00
    // and given 50.00, and the three together would have exceeded the 149.99 charged by a penny.
    EXPECT_EQ(there->tax.toString2(), "49.99");
    EXPECT_EQ(vatGivenBack(), "149.99");
    EXPECT_EQ(balanceOf("C2"), "0.00");
}

// Carriage credited on two returns (10.03, then 9.99, at 20 %): its VAT is rounded over both,
// 2.01 then 1.99, and is not held to what the invoice billed as carriage.
TEST_F(CreditsOfOneInvoice, CarriageVatIsRoundedOverTheCarriageCredited)
{
    // The first carriage gives 10.03 × 0.20 = 2.006, so 2.01. Both together give 20.02 × 0.20 =
    // 4.004, so 4.00, which leaves 1.99 for the second; rounded alone, 9.99 would give 2.00. The
    // order of the two credits matters, since the later one takes up the rounding.
    bill(Billing::OneStep);
    ASSERT_FALSE(HasFailure());
    auto first = returns::creditReturn(t.db(), admin, now, returnOf({"L1"}), *Money::parse("10.03", QLocale::c()), kToday);
    auto second = returns::creditReturn(t.db(), admin, now, returnOf({"L2"}), *Money::parse("9.99", QLocale::c()), kToday);
    ASSERT_TRUE(first.ok() && first->ok() && second.ok() && second->ok());
    EXPECT_EQ(first->carriageTax.toString2(), "2.01");
    EXPECT_EQ(second->carriageTax.toString2(), "1.99");
}

}  // namespace
