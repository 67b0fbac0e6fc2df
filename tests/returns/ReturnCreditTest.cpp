#include "core/Money.h"
#include "returns/ReturnRows.h"
#include "returns/rules/ReturnCredit.h"
#include "sales/rules/InvoiceFigures.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using returns::CreditRefusal;

const QDate kToday(2026, 3, 20);

class ReturnCredit : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    ReturnRows r{rows};
    Session admin{1, "BOSS", "BO", true};
    sales::TaxTable taxes{{"T0", Money()}, {"T1", *Money::fromUnits(175000)}};
    ReturnRows::Sale sale;
    qint64 ret = 0;

    // The return of two units: 100.00 × 1 and 50.00 × 2, sold on an order taxed at 17.5 %, to a
    // customer whose balance stands at -500.00.
    void SetUp() override
    {
        rows.contact("C1", "Customer", {{"Balance", "-500.00"}});
        sale = r.sale("C1");
        ret = r.pendingReturn({{"Sales_Order_No", sale.order}, {"Despatch_No", sale.despatch}, {"Customer_No", "C1"},
                               {"RMA_No", 77}});
        book("U1", "LATITUDE", "100.00", 1, "80.00");
        book("U2", "OPTIPLEX", "50.00", 2, "45.00");
    }
    void book(const QString& barcode, const QString& model, const char* price, int quantity, const char* cost)
    {
        r.sold(sale, barcode, {{"Sales_Price", price}, {"Unit_Price", cost}, {"Quantity", quantity}});
        rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", barcode}, {"Manufacturer", "DELL"},
                                       {"Model_Name", " " + model + " "}, {"Sales_Price", price}, {"Quantity", quantity},
                                       {"Customer_No", "C1"}});
    }
    QString balanceOf(const QString& account)
    {
        auto b = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = ?", {account});
        return Money::fromVariant(b->value(0, "Balance")).toString2();
    }
    QString money(const RowSet& rs, const char* column) { return Money::fromVariant(rs.value(0, column)).toString2(); }
    QString returnStatus() { return rows.valueOf("return_s", "Return_No", ret, "Status").toString(); }
    void expectNothingWritten()
    {
        EXPECT_EQ(rows.count("credits"), 0);
        EXPECT_EQ(rows.count("credit_items"), 0);
        EXPECT_EQ(returnStatus(), "Pending");
        EXPECT_EQ(balanceOf("C1"), "-500.00");
    }
};

struct ExampleCase {
    const char* name;
    std::optional<const char*> carriage;
    const char *carriageTax, *gross, *balance;
};

class CreditExample : public ReturnCredit, public ::testing::WithParamInterface<ExampleCase> {};

TEST_P(CreditExample, CreditsTheReturnToThePennyAndRaisesTheBalanceByTheGross)
{
    const ExampleCase& c = GetParam();
    std::optional<Money> carriage;
    if (c.carriage)
        carriage = *Money::parse(*c.carriage, QLocale::c());
    auto done = returns::creditReturn(t.db(), admin, taxes, ret, carriage, kToday);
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
    EXPECT_EQ(credit->text(0, "Sales_Person"), "ANN");
    EXPECT_EQ(credit->text(0, "Tax_Code"), "T1");
    EXPECT_EQ(credit->value(0, "Return_No").toLongLong(), ret);
    EXPECT_EQ(credit->value(0, "RMA_No").toLongLong(), 77);
    EXPECT_EQ(credit->value(0, "Sales_Order_No").toLongLong(), sale.order);
    EXPECT_EQ(credit->value(0, "Despatch_No").toLongLong(), sale.despatch);
    EXPECT_TRUE(credit->text(0, "Credit_Date").startsWith("2026-03-20"));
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
    Session clerk{2, "ANN", "AN", false};
    EXPECT_EQ(returns::creditReturn(t.db(), clerk, taxes, ret, std::nullopt, kToday)->refusal, CreditRefusal::NotAdmin);
    EXPECT_EQ(returns::creditReturn(t.db(), admin, taxes, ret + 50, std::nullopt, kToday)->refusal,
              CreditRefusal::ReturnMissing);
    const qint64 empty = r.pendingReturn({{"Sales_Order_No", sale.order}});
    EXPECT_EQ(returns::creditReturn(t.db(), admin, taxes, empty, std::nullopt, kToday)->refusal, CreditRefusal::NoUnits);
    const qint64 nobody = r.pendingReturn();
    rows.insert("returned_items", {{"Return_No", nobody}, {"Barcode_No", "X"}, {"Sales_Price", "1"}, {"Quantity", 1}});
    EXPECT_EQ(returns::creditReturn(t.db(), admin, taxes, nobody, std::nullopt, kToday)->refusal,
              CreditRefusal::NoCustomer);
    t->selectRaw("UPDATE return_s SET Status = 'Complete' WHERE Return_No = ?", {ret});
    EXPECT_EQ(returns::creditReturn(t.db(), admin, taxes, ret, std::nullopt, kToday)->refusal,
              CreditRefusal::ReturnComplete);
    t->selectRaw("UPDATE return_s SET Status = 'Pending' WHERE Return_No = ?", {ret});
    expectNothingWritten();
}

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
    t->selectRaw("UPDATE returned_items SET Sales_Price = 0 WHERE Return_No = ?", {ret});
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
    t->selectRaw("UPDATE contacts SET Account_No = 'GONE' WHERE Account_No = 'C1'");
    auto refused = returns::creditReturn(t.db(), admin, taxes, ret, std::nullopt, kToday);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(rows.count("credits"), 0);
    EXPECT_EQ(rows.count("credit_items"), 0);
    EXPECT_EQ(returnStatus(), "Pending");
    t->selectRaw("UPDATE contacts SET Account_No = 'C1' WHERE Account_No = 'GONE'");

    ASSERT_TRUE(t->execRaw("ALTER TABLE credits DROP COLUMN Margin").ok());
    auto other = t.openAnother();
    EXPECT_FALSE(returns::creditReturn(*other, admin, taxes, ret, std::nullopt, kToday).ok());
    expectNothingWritten();
}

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
    std::optional<QString> typed;
    returns::CarriageEntry entry;
    const char* amount;
};

class CarriageTyped : public ::testing::TestWithParam<CarriageCase> {};

TEST_P(CarriageTyped, IsAnAmountOfAtMostTenCharacters)
{
    const auto c = returns::parseCarriage(GetParam().typed, QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(c.entry, GetParam().entry);
    if (c.entry == returns::CarriageEntry::Ok) {
        EXPECT_EQ(c.amount.toString2(), GetParam().amount);
    }
}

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

TEST_P(CreditAtTheBilledRate, GivesBackTheVatTheInvoiceCharged)
{
    const BilledRateCase& c = GetParam();
    const ReturnRows::Sale billed = r.sale("C1", {{"Tax_Code", "T1"}, {"Tax_Rate", "20"}, {"CarrTax_Code", c.carriageCode},
                                                   {"CarrTax_Rate", c.carriageRate},
                                                   {"Payment_Type", "Account"}, {"Carriage_Net", "10.00"}});
    rows.insert("invoice_items", {{"Sales_Order_No", billed.order}, {"Barcode_No", "U9"}, {"Sales_Price", "249.99"},
                                  {"Quantity", 1}, {"Value", "249.99"}});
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

}  // namespace
