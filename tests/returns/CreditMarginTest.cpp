/*
 * Runs credit::creditMargin on rows written to a test database and reads back the Margin stored on
 * the credit note. A case of the parameterised test becomes a return with its returned units, and
 * each unit's prices go on a released row, a stock row or nowhere. The credit starts with a margin
 * of 99, so the figure read afterwards must come from the call. Two plain tests cover credits that
 * have no return or no row, and the error text.
 */
#include "returns/rules/CreditMargin.h"
#include "core/Money.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// One returned unit: where it is now, its cost and sale price (Null when empty), the quantity.
struct Returned {
    // Nowhere writes no unit row, so the cost and sale given for such a case reach no table and
    // must not count.
    enum Where { Released, InStock, Nowhere } where;
    QVariant cost, sale;
    qint64 quantity = 1;
};

struct MarginCase {
    const char* name;
    QList<Returned> units;
    const char* margin;
};

const QVariant kNull;

class CreditMarginOfAReturn : public ::testing::TestWithParam<MarginCase> {
protected:
    TestDatabase t;
    Rows rows{t.db()};
};

TEST_P(CreditMarginOfAReturn, SumsCostMinusSale)
{
    const qint64 line = rows.stockLine();
    const qint64 ret = rows.insert("return_s", {{"Status", "Pending"}});
    int n = 0;
    for (const Returned& u : GetParam().units) {
        const QString barcode = QStringLiteral("RET-%1").arg(++n);
        const QVariantMap prices{{"Barcode_No", barcode}, {"Unit_Price", u.cost}, {"Sales_Price", u.sale}};
        if (u.where == Returned::Released)
            rows.releasedUnit(line, prices);
        else if (u.where == Returned::InStock)
            rows.unit(line, prices);
        // The padded barcode differs from the unit's own row, so the unit is found only if the
        // match ignores surrounding spaces.
        rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", " " + barcode + " "}, {"Quantity", u.quantity}});
    }
    rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", ""}});  // a row without a unit
    const qint64 credit = rows.insert("credits", {{"Return_No", ret}, {"Status", "Complete"}, {"Margin", "99"}});

    ASSERT_TRUE(credit::creditMargin(t.db(), credit).ok());
    EXPECT_EQ(Money::fromVariant(rows.valueOf("credits", "Credit_No", credit, "Margin")).toString2(), GetParam().margin);
}

// Halves round upwards: 0.125 gives 0.13 and -0.125 gives -0.12. Rounding comes before the sum, so
// two units of 0.125 make 0.26, not 0.25.
INSTANTIATE_TEST_SUITE_P(
    Returns, CreditMarginOfAReturn,
    ::testing::Values(
        MarginCase{"ReleasedAndRestockedUnits",
                   {{Returned::Released, "100.00", "150.00"}, {Returned::InStock, "90.00", "80.00"}}, "-40.00"},
        MarginCase{"QuantityReturned", {{Returned::Released, "10.00", "12.50", 3}}, "-7.50"},
        MarginCase{"EmptyCostCountsAsNothing", {{Returned::Released, kNull, "20.00"}}, "-20.00"},
        MarginCase{"UnitFoundNowhereAddsNothing",
                   {{Returned::Nowhere, "1", "2"}, {Returned::Released, "5.00", "4.00"}}, "1.00"},
        MarginCase{"HalfUpRoundsUp", {{Returned::Released, "0.125", "0"}}, "0.13"},
        MarginCase{"NegativeHalfRoundsUp", {{Returned::Released, "0", "0.125"}}, "-0.12"},
        MarginCase{"EachUnitRoundedBeforeTheSum",
                   {{Returned::Released, "0.125", "0"}, {Returned::Released, "0.125", "0"}}, "0.26"},
        MarginCase{"ReturnWithoutUnits", {}, "0.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreditMargin, CreditsWithoutAReturnOrMissingChangeNothing)
{
    TestDatabase t;
    Rows rows(t.db());
    const qint64 misc = rows.insert("credits", {{"Status", "Pending"}, {"Margin", "5.00"}});
    ASSERT_TRUE(credit::creditMargin(t.db(), misc).ok());
    EXPECT_EQ(Money::fromVariant(rows.valueOf("credits", "Credit_No", misc, "Margin")).toString2(), "5.00");
    // No credit has this number, and that is not an error.
    EXPECT_TRUE(credit::creditMargin(t.db(), misc + 100).ok());
}

TEST(CreditMargin, FailureMessage)
{
    EXPECT_EQ(credit::creditMarginMessage(DbError::make(3, "no such table")), "Error in CreditMargin : 3 : no such table");
}

}  // namespace
