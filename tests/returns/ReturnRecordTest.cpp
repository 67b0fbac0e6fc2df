/*
 * Runs the return record's rules against a test database and reads the stored columns back, so
 * what a call leaves in return_s is checked as well as what it answers. The tests on creating,
 * saving and completing each start from a fixture with its own database, where a header is
 * inserted directly or made by the rule itself. The parameterised test at the end needs no
 * database: it feeds the same typed text to the number parser and the date parser.
 */
#include "returns/ReturnRows.h"
#include "returns/rules/ReturnRecord.h"
#include "support/TestDatabase.h"
#include "support/UserHolding.h"

#include <gtest/gtest.h>

namespace {

class ReturnRecord : public ::testing::Test {
protected:
    // The order of these members matters: rows is built from t's database and r refers to rows, so
    // each must be declared after the one it uses.
    TestDatabase t;
    Rows rows{t.db()};
    ReturnRows r{rows};
    Session ann = userHolding(QStringLiteral("ANN"), int(Right::Returns));
    QVariant stored(qint64 n, const char* column) { return rows.valueOf("return_s", "Return_No", n, column); }
};

TEST_F(ReturnRecord, ANewReturnIsNumberedByItsInsertAndItsRmaIsItsNumber)
{
    // A row an earlier program left with a user's marker is nobody's new return.
    rows.insert("return_s", {{"Status", "CURRENTANN"}, {"Engineer", "ANN"}});
    // The odd seconds show that the time is stored whole: cut to the minute, it would read back as
    // 14:25:00.
    const QDateTime now(QDate(2026, 3, 9), QTime(14, 25, 7));
    auto first = returns::createReturn(t.db(), ann, now);
    auto second = returns::createReturn(t.db(), ann, now);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(*first, *second);
    EXPECT_EQ(stored(*first, "RMA_No").toLongLong(), *first);
    EXPECT_EQ(stored(*first, "Status").toString(), "Pending");
    EXPECT_EQ(stored(*first, "Engineer").toString(), "ANN");
    auto h = returns::loadReturn(t.db(), *first);
    ASSERT_TRUE(h.ok() && h->has_value());
    EXPECT_EQ((*h)->returnDate, now);
    EXPECT_EQ(returns::returnDateText((*h)->returnDate), "09/03/2026 14:25:07");
    // The marker row and the two new ones make 3. Had a creation taken over the marker row, there
    // would be 2.
    EXPECT_EQ(rows.count("return_s"), 3);
}

TEST_F(ReturnRecord, SaveKeepsWhatTheWindowDoesNotKnowAndNeverStoresThePlaceholder)
{
    const qint64 n = r.pendingReturn({{"Sales_Order_No", 12}, {"Invoice_No", 34}, {"Notes", "old"}});
    // Customer and address are trimmed, the placeholder clears the stored "old" to null, and the
    // two empty optionals leave order 12 and invoice 34 alone.
    auto saved = returns::saveHeader(t.db(), ann, n, {" C1 ", returns::kNotesPlaceholder, " Unit 4 ", std::nullopt, std::nullopt});
    ASSERT_TRUE(saved.ok() && *saved);
    EXPECT_EQ(stored(n, "Customer_No").toString(), "C1");
    EXPECT_TRUE(stored(n, "Notes").isNull());
    EXPECT_EQ(stored(n, "return_address").toString(), "Unit 4");
    EXPECT_EQ(stored(n, "Sales_Order_No").toLongLong(), 12);
    EXPECT_EQ(stored(n, "Invoice_No").toLongLong(), 34);

    ASSERT_TRUE(returns::saveHeader(t.db(), ann, n, {"C1", "Box\r\ndented", "", 15, 40}).ok());
    EXPECT_EQ(stored(n, "Notes").toString(), "Box\r\ndented");
    EXPECT_EQ(stored(n, "Sales_Order_No").toLongLong(), 15);
    EXPECT_EQ(stored(n, "Invoice_No").toLongLong(), 40);
    // No return has the number n + 9: the call itself succeeds and answers false.
    EXPECT_FALSE(*returns::saveHeader(t.db(), ann, n + 9, {"C1", "", "", {}, {}}));
}

TEST_F(ReturnRecord, CompletionKeepsTheStoredOrderWhenNoneIsKnown)
{
    const qint64 n = r.pendingReturn({{"Sales_Order_No", 12}});
    EXPECT_EQ(*returns::completeReturn(t.db(), ann, n, std::nullopt), returns::Completion::Completed);
    EXPECT_EQ(stored(n, "Status").toString(), "Complete");
    EXPECT_EQ(stored(n, "Sales_Order_No").toLongLong(), 12);
    EXPECT_EQ(*returns::completeReturn(t.db(), ann, n + 9, 3), returns::Completion::Missing);
}

struct TypedCase {
    const char* name;
    const char* typed;
    std::optional<qint64> number;  // as an RMA number
    const char* date;              // as a return date ("" when refused)
};

class TypedInTheHeader : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedInTheHeader, IsTakenOnlyWhenItIsAWholeNumberOrADate)
{
    const TypedCase& c = GetParam();
    EXPECT_EQ(returns::wholeNumber(c.typed), c.number);
    const auto d = returns::parseReturnDate(c.typed);
    // A refused date becomes an empty string, so one comparison covers both results: "1/4/2026
    // 09:30" is read day first and comes back padded as "01/04/2026 09:30:00", while 31/02/2026 is
    // refused, not rolled into March.
    EXPECT_EQ(d ? returns::returnDateText(*d) : QString(), QLatin1String(c.date));
}

INSTANTIATE_TEST_SUITE_P(
    Returns, TypedInTheHeader,
    ::testing::Values(TypedCase{"WholeNumber", " 1042 ", 1042, ""}, TypedCase{"Decimal", "10.5", std::nullopt, ""},
                      TypedCase{"Negative", "-3", std::nullopt, ""}, TypedCase{"Text", "abc", std::nullopt, ""},
                      TypedCase{"Date", "01/04/2026", std::nullopt, "01/04/2026"},
                      TypedCase{"DateAndTime", "1/4/2026 09:30", std::nullopt, "01/04/2026 09:30:00"},
                      TypedCase{"NoSuchDay", "31/02/2026", std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
