// Every statement that moves a customer's balance stands only on the customer's row: a customer
// that is not there (its contact deleted, or the account only a supplier's) is refused by name,
// and nothing moves.
#include "contacts/rules/CustomerBalance.h"
#include "core/Money.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Move {
    const char* name;
    std::function<Status(Database&, const QString&)> move;
    const char* balanceAfter;  // of a customer whose balance was 100.00
    bool down;                 // the balance goes down (a bill) rather than up
};

class BalanceMove : public ::testing::TestWithParam<Move> {
protected:
    TestDatabase t;
    Rows rows{t.db()};

    QString balanceOf(const QString& idref)
    {
        auto r = t->selectRaw("SELECT Balance FROM contacts WHERE IDREF = ?", {idref});
        return r && !r->isEmpty() ? Money::fromVariant(r->rows[0][0]).toString2() : QStringLiteral("<none>");
    }
    // Whole to its ten-thousandths.
    QString exactBalanceOf(const QString& idref)
    {
        auto r = t->selectRaw("SELECT Balance FROM contacts WHERE IDREF = ?", {idref});
        return r && !r->isEmpty() ? Money::fromVariant(r->rows[0][0]).toSqlText() : QStringLiteral("<none>");
    }
};

TEST_P(BalanceMove, MovesTheCustomerAndNotASupplierOfTheSameAccount)
{
    rows.contact("OBRIEN", "Customer", {{"Balance", "100"}});
    rows.contact("OBRIEN", "Supplier", {{"Balance", "100"}});
    const Status s = GetParam().move(t.db(), QStringLiteral("OBRIEN"));
    ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    EXPECT_EQ(balanceOf("OBRIENCUSTOMER"), GetParam().balanceAfter);
    EXPECT_EQ(balanceOf("OBRIENSUPPLIER"), "100.00");
}

TEST_P(BalanceMove, IsRefusedNamingACustomerThatIsNotThere)
{
    rows.contact("OBRIEN", "Supplier", {{"Balance", "100"}});
    const Status s = GetParam().move(t.db(), QStringLiteral("OBRIEN "));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(s.error().description, "The customer OBRIEN was not found.");
    EXPECT_EQ(balanceOf("OBRIENSUPPLIER"), "100.00");
}

// A balance goes as far as the range of amounts and no further: the move that would pass it is
// refused naming the customer, the range and the move, and leaves the balance where it was.
TEST_P(BalanceMove, GoesToTheEdgeOfTheRangeAndIsRefusedBeyondIt)
{
    const bool down = GetParam().down;
    const char* edge = down ? "-99999999999.9999" : "99999999999.9999";
    rows.contact("OBRIEN", "Customer", {{"Balance", down ? "-99999999940.0599" : "99999999940.0599"}});
    const Status first = GetParam().move(t.db(), QStringLiteral("OBRIEN"));
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    ASSERT_EQ(exactBalanceOf("OBRIENCUSTOMER"), edge);

    const Status s = GetParam().move(t.db(), QStringLiteral(" OBRIEN"));
    ASSERT_FALSE(s.ok()) << "the balance now stands at " << exactBalanceOf("OBRIENCUSTOMER").toStdString();
    EXPECT_EQ(s.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(s.error().description,
              QStringLiteral("The balance of the customer OBRIEN would go beyond the range of amounts "
                             "(\u00B199,999,999,999.9999): %1 %2 59.94. Nothing was written.")
                  .arg(QLatin1String(edge), down ? QStringLiteral("less") : QStringLiteral("plus")));
    EXPECT_EQ(exactBalanceOf("OBRIENCUSTOMER"), edge);
}

const Money kAmount = *Money::parse(QStringLiteral("59.94"), QLocale::c());

INSTANTIATE_TEST_SUITE_P(
    EveryMove, BalanceMove,
    ::testing::Values(
        Move{"InvoiceDebit", [](Database& db, const QString& a) { return contacts::debitCustomer(db, a, kAmount); },
             "40.06", true},
        Move{"CreditNote", [](Database& db, const QString& a) { return contacts::creditCustomer(db, a, kAmount); },
             "159.94", false},
        Move{"Payment",
             [](Database& db, const QString& a) {
                 return contacts::creditPayment(db, a, kAmount, QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
             },
             "159.94", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
