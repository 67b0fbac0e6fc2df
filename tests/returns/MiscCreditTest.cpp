/*
 * Checks credits entered by hand through returns::addMiscCredit, with customer, amount and
 * description passed as typed text. One table of cases covers entries that must be refused, each
 * with its reason and the exact message, and leaves the credits table empty. The other covers
 * accepted amounts and reads back the single row written. Googletest builds a new fixture for each
 * case, so both row counts start from a database holding no credits.
 */
#include "core/Money.h"
#include "returns/rules/MiscCredit.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using returns::MiscCreditRefusal;

// The amount is text because reading it is part of what is tested; message is compared whole, not
// in part.
struct EntryCase {
    const char* name;
    const char *customer, *amount, *description;
    MiscCreditRefusal refusal;
    const char* message;
};

class MiscCreditEntry : public ::testing::TestWithParam<EntryCase> {
protected:
    // Must stay declared before rows, which is built from its database: members are initialised in
    // declaration order.
    TestDatabase t;
    Rows rows{t.db()};
};

TEST_P(MiscCreditEntry, RefusesWhatCannotBeSavedAndWritesNothing)
{
    rows.contact("C1");
    // S1 exists in contacts but as a supplier, so its refusal shows that having an account is not
    // enough.
    rows.contact("S1", "Supplier");
    const EntryCase& c = GetParam();
    auto added = returns::addMiscCredit(t.db(), {c.customer, c.amount, c.description, QDate(2026, 3, 20)},
                                        QLocale(QLocale::English, QLocale::UnitedKingdom));
    // A refused entry is still a successful call: the reason comes back in the value, not as a
    // database error.
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(added->refusal, c.refusal);
    EXPECT_EQ(returns::miscCreditMessage(added->refusal, c.customer).text, c.message);
    EXPECT_EQ(rows.count("credits"), 0);
}

// Where several fields are wrong, the expected refusal fixes the order: customer before amount,
// amount before description. Blanks count as empty. 10000000 is one penny over the limit, whereas
// 1e30 is expected to fail as not a number.
INSTANTIATE_TEST_SUITE_P(
    Returns, MiscCreditEntry,
    ::testing::Values(
        EntryCase{"AllEmptyAsksForTheCustomerFirst", "", "", "", MiscCreditRefusal::NoCustomer, "Customer cannot be empty!"},
        EntryCase{"NoAmount", "C1", " ", "", MiscCreditRefusal::NoAmount, "Amount should not be empty!"},
        EntryCase{"AmountNotANumber", "C1", "ten", "x", MiscCreditRefusal::NotNumeric, "Amount should be a number!"},
        EntryCase{"ThreeDecimals", "C1", "10.555", "x", MiscCreditRefusal::TooManyDecimals,
                  "Amount should have at most two decimal places!"},
        EntryCase{"Nothing", "C1", "0", "x", MiscCreditRefusal::NotPositive, "Amount should be more than 0!"},
        EntryCase{"Negative", "C1", "-5", "x", MiscCreditRefusal::NotPositive, "Amount should be more than 0!"},
        EntryCase{"TooLarge", "C1", "10000000", "x", MiscCreditRefusal::TooLarge,
                  "Amount should not be more than 9,999,999.99!"},
        EntryCase{"BeyondAnyAmount", "C1", "1e30", "x", MiscCreditRefusal::NotNumeric, "Amount should be a number!"},
        EntryCase{"NoDescription", "C1", "10", "  ", MiscCreditRefusal::NoDescription, "Please enter a description!"},
        EntryCase{"UnknownAccount", "NOBODY", "10", "x", MiscCreditRefusal::UnknownCustomer,
                  "NOBODY is not the account number of a customer!"},
        EntryCase{"SuppliersAccount", "S1", "10", "x", MiscCreditRefusal::UnknownCustomer,
                  "S1 is not the account number of a customer!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The net has no field, since it must equal the amount.
struct AmountCase {
    const char* name;
    const char *amount, *tax, *gross;
};

class MiscCreditAmount : public ::testing::TestWithParam<AmountCase> {
protected:
    TestDatabase t;
    Rows rows{t.db()};
};

TEST_P(MiscCreditAmount, WritesTheWholePendingCreditNoteInOneRow)
{
    rows.contact("C1");
    const AmountCase& c = GetParam();
    // The account is typed in lower case with spaces around it, yet the row must carry C1.
    auto added = returns::addMiscCredit(t.db(), {" c1 ", c.amount, "Goodwill for O'Brien's delay", QDate(2026, 3, 20)},
                                        QLocale(QLocale::English, QLocale::UnitedKingdom));
    ASSERT_TRUE(added.ok() && added->ok()) << added.error().description.toStdString();
    auto row = t->selectRaw("SELECT * FROM credits WHERE Credit_No = ?", {added->creditNo});
    ASSERT_EQ(row->size(), 1);
    EXPECT_EQ(Money::fromVariant(row->value(0, "Net")).toString2(), Money::parse(c.amount, QLocale::c())->toString2());
    EXPECT_EQ(Money::fromVariant(row->value(0, "Tax")).toString2(), c.tax);
    EXPECT_EQ(Money::fromVariant(row->value(0, "Gross")).toString2(), c.gross);
    EXPECT_EQ(row->text(0, "Status"), "Pending");
    EXPECT_EQ(row->text(0, "Currency"), "GBP");
    EXPECT_EQ(row->text(0, "Customer_No"), "C1");
    EXPECT_EQ(row->text(0, "Description"), "Goodwill for O'Brien's delay");
    // Only the start is compared, so a time stored after the date does not matter.
    EXPECT_TRUE(row->text(0, "Credit_Date").startsWith("2026-03-20"));
    EXPECT_TRUE(row->value(0, "Return_No").isNull());
    EXPECT_EQ(rows.count("credits"), 1);
}

// The figures imply VAT at 17.5%, rounded to the penny: 10.55 gives 1.84625, so 1.85 and a gross
// of 12.40. The largest net gives 1749999.99825, so 1750000.00.
INSTANTIATE_TEST_SUITE_P(Returns, MiscCreditAmount,
                         ::testing::Values(AmountCase{"Hundred", "100", "17.50", "117.50"},
                                           AmountCase{"HalfPennyOfVatGoesUp", "10.55", "1.85", "12.40"},
                                           AmountCase{"Largest", "9999999.99", "1750000.00", "11749999.99"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
