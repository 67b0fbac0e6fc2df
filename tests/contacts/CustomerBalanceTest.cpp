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

const Money kAmount = *Money::parse(QStringLiteral("59.94"), QLocale::c());

INSTANTIATE_TEST_SUITE_P(
    EveryMove, BalanceMove,
    ::testing::Values(
        Move{"InvoiceDebit", [](Database& db, const QString& a) { return contacts::debitCustomer(db, a, kAmount); },
             "40.06"},
        Move{"CreditNote", [](Database& db, const QString& a) { return contacts::creditCustomer(db, a, kAmount); },
             "159.94"},
        Move{"Payment",
             [](Database& db, const QString& a) {
                 return contacts::creditPayment(db, a, kAmount, QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
             },
             "159.94"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
