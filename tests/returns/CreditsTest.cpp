/*
 * Exercises credit notes against a test database: listing and loading them, changing their fields
 * and totals, completing them onto a customer's balance, and putting their units back into stock.
 * The tests write contacts, notes, returns and stock rows directly, call the credit functions,
 * then read the tables back to see what was stored as well as what was returned. CreditsTest owns
 * the database and the reading helpers, and CreditStock adds a completed note tied to a return.
 * Parameterised suites hold the rule tables for statuses, rounding and stock actions. The race
 * tests run a second connection against the same database to show that an action takes effect
 * once.
 */
#include "returns/rules/Credits.h"
#include "support/UserHolding.h"
#include "support/SecondWorkstation.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/rules/ReturnedUnit.h"

#include "stock/rules/StockCounters.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "support/LocaleText.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>

namespace {

// The credit notes' user, who reached them through the credit list.
const Session kClerk = userHolding(QStringLiteral("CLERK"), Right::Credits);

using namespace credit;

// Fixture for the tests that need a database. The members' order matters: rows is built from
// t.db(), and C++ initialises members in declaration order, so t has to stay above it.
class CreditsTest : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};

    // A Null column comes back as an empty string here, so a test that must tell Null from empty
    // reads the QVariant through rows.valueOf or recorded instead.
    QString text(const char* table, const char* key, qint64 id, const char* column)
    {
        return rows.valueOf(table, key, id, column).toString();
    }
    // The column goes through Money before it is compared, so an expectation such as "60.00"
    // doesn't depend on how the database driver hands the number over.
    QString money(const char* table, const char* key, qint64 id, const char* column)
    {
        return Money::fromVariant(rows.valueOf(table, key, id, column)).toString2();
    }
    // An account number can belong to a supplier and a customer at once, and some tests insert
    // both. The Status condition keeps the supplier's balance out of the answer.
    QString balanceOf(const QString& account)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ? AND Status = 'Customer'"), {account});
        return Money::fromVariant(r->rows.value(0).value(0)).toString2();
    }
    // A miscellaneous credit note as the entry dialog leaves it.
    qint64 misc(const QVariant& status = QStringLiteral("Pending"), const char* gross = "117.50",
                const QString& customer = QStringLiteral("C1"))
    {
        // Net and tax are fixed at 100.00 and 17.50, which the default gross of 117.50 sums.
        // Passing another gross leaves those two as they are, since completion is tested on the
        // gross. No Return_No is set, which is what lets the note be completed by hand: a note
        // with one is refused as FromReturn.
        return rows.insert("credits", {{"Status", status}, {"Customer_No", customer}, {"Net", "100.00"},
                                       {"Tax", "17.50"}, {"Gross", gross}, {"Currency", "USD"}, {"Tax_Code", "T1"},
                                       {"Description", "GOODWILL"}});
    }
};

// ---------------------------------------------------------------- the list

TEST_F(CreditsTest, EachTabListsTheNotesOfItsStatusByNumber)
{
    // The statuses are interleaved on purpose. The pending notes are the first, third and fifth
    // inserted, so a list that ignored the status would show the others among them.
    const qint64 p1 = misc(), c1 = misc("Complete"), p2 = misc(), u1 = misc("Uploaded"), p3 = misc();
    misc(QVariant());               // a note of no status is on no tab
    misc(QStringLiteral("Draft"));  // nor one of another status
    const QMap<QString, QList<qint64>> expected{{"Pending", {p1, p2, p3}}, {"Complete", {c1}}, {"Uploaded", {u1}}};
    ASSERT_EQ(creditStatuses(), QStringList({"Pending", "Complete", "Uploaded"}));
    for (const QString& status : creditStatuses()) {
        auto list = creditsWithStatus(t.db(), status);
        ASSERT_TRUE(list.ok());
        // The column order is part of the contract: the loop below reads the number by the
        // position ListCreditNo, not by name, so a reordered query would put another value under
        // that index.
        ASSERT_EQ(list->columns(), QStringList({"Credit_No", "RMA_No", "Return_No", "Credit_Date", "Net", "Tax",
                                                "Customer_No"}));
        QList<qint64> numbers;
        for (int r = 0; r < list->size(); ++r)
            numbers << list->value(r, ListCreditNo).toLongLong();
        // Comparing the lists as a whole checks the order of the numbers as well as which notes
        // are present.
        EXPECT_EQ(numbers, expected.value(status)) << status.toStdString();
    }
}

// ---------------------------------------------------------------- one note

TEST_F(CreditsTest, ANoteReadsWithItsOwnItemsItsCustomersNameAndItsReturn)
{
    // The supplier shares the account number and goes in first, so a name lookup that forgot to
    // ask for a customer could pick up THE SUPPLIER. The note below stores its customer as "C1 "
    // with a trailing space, which must still find C1.
    rows.contact("C1", "Supplier", {{"Account_Name", "THE SUPPLIER"}});
    rows.contact("C1", "Customer", {{"Account_Name", "THE CUSTOMER"}});
    const qint64 ret = rows.insert("return_s", {{"Status", "Complete"}, {"Engineer", "BOB"},
                                                {"Return_Date", QDateTime(QDate(2026, 2, 3), QTime(10, 0))}});
    const qint64 n = rows.insert("credits", {{"Status", "Complete"}, {"Customer_No", "C1 "}, {"Return_No", ret},
                                             {"Description", "  FROM RETURN  "}});
    rows.insert("credit_items", {{"credit_no", n}, {"barcode_no", "B1"}, {"sales_price", "10.00"}, {"quantity", 1}});
    // This line belongs to the next note number. If the items weren't filtered by note, the size
    // check below would find two.
    rows.insert("credit_items", {{"credit_no", n + 1}, {"barcode_no", "B2"}});

    // The answer has two layers: the Result says whether the query worked, and the optional inside
    // it whether the note exists. Both are checked before the double dereference, which would
    // otherwise read a value that isn't there.
    auto note = loadCreditNote(t.db(), n);
    ASSERT_TRUE(note.ok() && note->has_value());
    const CreditNote& c = **note;
    EXPECT_EQ(c.customerName, "THE CUSTOMER");
    EXPECT_EQ(c.description, "FROM RETURN");
    EXPECT_EQ(c.returnNo, ret);
    EXPECT_EQ(c.engineer.toString(), "BOB");
    ASSERT_EQ(c.items.size(), 1);
    EXPECT_EQ(c.items.text(0, "Barcode_No"), "B1");
    EXPECT_FALSE(c.net.isValid());  // a Null column leaves its box empty

    // A missing note is not a database error: the Result is ok and the optional is empty. Callers
    // have to test both.
    auto gone = loadCreditNote(t.db(), n + 50);
    ASSERT_TRUE(gone.ok());
    EXPECT_FALSE(gone->has_value());
}

// ---------------------------------------------------------------- only a Pending note changes

struct StatusCase {
    // One status a note may hold, and whether a note in it may still be edited or deleted. The
    // status is a QVariant so that a Null can be stored.
    const char* name;
    QVariant status;
    bool changes;
};

class OnlyPendingChanges : public CreditsTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(OnlyPendingChanges, WritesAndDeletesFollowTheStatus)
{
    const qint64 n = misc(GetParam().status);
    // The item is worth 1.00 while the recalculation below is given 50, so the gross shows which
    // of the two was used: 60.00 from the typed amount, or 1.20 from the item at the same 20 %.
    rows.insert("credit_items", {{"credit_no", n}, {"barcode_no", "B1"}, {"sales_price", "1.00"}, {"quantity", 1}});
    const Change expected = GetParam().changes ? Change::Done : Change::NotPending;

    EXPECT_EQ(*setCurrency(t.db(), kClerk, n, " EUR "), expected);
    EXPECT_EQ(*setTaxCode(t.db(), kClerk, n, "T2"), expected);
    EXPECT_EQ(*setDescription(t.db(), kClerk, n, "NEW TEXT"), expected);
    // Runs after setTaxCode, so a pending note ends with T3 rather than T2. The net is 50 with no
    // carriage at 20 %, giving tax of 10.00 and a gross of 60.00.
    auto rec = recalculate(t.db(), kClerk, n, *Money::fromInt(50), Money(), "T3", *Money::fromInt(20));
    ASSERT_TRUE(rec.ok());
    EXPECT_EQ(rec->outcome, expected);
    if (GetParam().changes) {
        EXPECT_EQ(text("credits", "Credit_No", n, "Currency"), "EUR");
        EXPECT_EQ(text("credits", "Credit_No", n, "Description"), "NEW TEXT");
        EXPECT_EQ(text("credits", "Credit_No", n, "Tax_Code"), "T3");
        EXPECT_EQ(money("credits", "Credit_No", n, "Gross"), "60.00");  // the typed 50, not its own item
    } else {
        EXPECT_EQ(text("credits", "Credit_No", n, "Currency"), "USD");
        EXPECT_EQ(text("credits", "Credit_No", n, "Description"), "GOODWILL");
        EXPECT_EQ(text("credits", "Credit_No", n, "Tax_Code"), "T1");
        EXPECT_EQ(money("credits", "Credit_No", n, "Gross"), "117.50");
    }

    // The delete comes last because the checks above still need the note. It follows the same
    // status rule and takes the item lines with it, so both tables end up empty for a pending note
    // and untouched for the rest.
    EXPECT_EQ(*deleteCreditNote(t.db(), kClerk, n), expected);
    EXPECT_EQ(rows.count("credits"), GetParam().changes ? 0 : 1);
    EXPECT_EQ(rows.count("credit_items"), GetParam().changes ? 0 : 1);
    // A note deleted meanwhile is gone for every change.
    EXPECT_EQ(*setCurrency(t.db(), kClerk, n + 9, "GBP"), Change::Gone);
    EXPECT_EQ(*deleteCreditNote(t.db(), kClerk, n + 9), Change::Gone);
}

// The Null and Draft rows pin the rule down as "is Pending" rather than "is not Complete or
// Uploaded". A status nobody foresaw is therefore refused, not let through.
INSTANTIATE_TEST_SUITE_P(Statuses, OnlyPendingChanges,
                         ::testing::Values(StatusCase{"Pending", QStringLiteral("Pending"), true},
                                           StatusCase{"Complete", QStringLiteral("Complete"), false},
                                           StatusCase{"Uploaded", QStringLiteral("Uploaded"), false},
                                           StatusCase{"NoStatus", QVariant(), false},
                                           StatusCase{"OtherStatus", QStringLiteral("Draft"), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- totals to the penny

struct TotalsCase {
    // Amounts are kept as text so that inputs such as 12.125 reach Money exactly as written,
    // without passing through a binary double first. The first three are the inputs, the other
    // three the expected results.
    const char* name;
    const char *net, *carriage, *rate;
    const char *tax, *carriageTax, *gross;
};

class TotalsToThePenny : public ::testing::TestWithParam<TotalsCase> {};

// The tax already covers net and carriage together, and carriageTax is the carriage's part of it,
// not an extra. With 100, 10 and 17.5 % the tax is 19.25, and the gross is 100 + 10 + 19.25 =
// 129.25; adding the 1.75 again would be wrong.
TEST_P(TotalsToThePenny, TaxOnNetAndCarriageAndTheGrossOfAll)
{
    const TotalsCase& c = GetParam();
    const auto t = computeTotals(*Money::parse(c.net, QLocale::c()), *Money::parse(c.carriage, QLocale::c()), *Money::parse(c.rate, QLocale::c()));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->tax.toString2(), c.tax);
    EXPECT_EQ(t->carriageTax.toString2(), c.carriageTax);
    EXPECT_EQ(t->gross.toString2(), c.gross);
}

INSTANTIATE_TEST_SUITE_P(
    Credits, TotalsToThePenny,
    ::testing::Values(TotalsCase{"NetAndCarriage", "100", "10", "17.5", "19.25", "1.75", "129.25"},
                      TotalsCase{"NetOnly", "100", "0", "17.5", "17.50", "0.00", "117.50"},
                      TotalsCase{"HalfPennyGoesUp", "0.10", "0", "15", "0.02", "0.00", "0.12"},
                      TotalsCase{"TaxOnTheSumNotSummedTaxes", "33.33", "4.99", "20", "7.66", "1.00", "45.98"},
                      TotalsCase{"AmountsRoundedFirst", "12.125", "0.005", "10", "1.21", "0.00", "13.35"},
                      TotalsCase{"ZeroRate", "99.99", "5", "0", "0.00", "0.00", "104.99"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreditTotals, AnAmountBeyondTheRangeIsNoTotal)
{
    // Both amounts parse on their own, which the dereferences rely on; it is the total that
    // doesn't fit. computeTotals then answers with an empty optional instead of a wrapped or
    // cut-off figure, so a caller must test it before use.
    EXPECT_FALSE(computeTotals(*Money::parse("99999999999", QLocale::c()), *Money::parse("99999999999", QLocale::c()), *Money::fromInt(20)));
}

TEST_F(CreditsTest, ItemsNetIsOfTheNotesOwnLinesEachToThePenny)
{
    const qint64 n = misc();
    const qint64 other = misc();
    rows.insert("credit_items", {{"credit_no", n}, {"barcode_no", "B1"}, {"sales_price", "19.99"}, {"quantity", 3}});
    // The price is rounded before it is multiplied: 5.125 becomes 5.13, and two of them make
    // 10.26. Multiplying first would give 10.25 and a total of 71.22.
    rows.insert("credit_items", {{"credit_no", n}, {"barcode_no", "B2"}, {"sales_price", "5.125"}, {"quantity", 2}});
    rows.insert("credit_items", {{"credit_no", n}, {"barcode_no", "B3"}, {"sales_price", "1.00"}});  // one unit
    // The same unit credited on another note at another price counts there only.
    rows.insert("credit_items", {{"credit_no", other}, {"barcode_no", "B1"}, {"sales_price", "500"}, {"quantity", 1}});

    auto net = itemsNet(t.db(), n);
    ASSERT_TRUE(net.ok() && net->has_value());
    EXPECT_EQ((*net)->toString2(), "71.23");  // 59.97 + 10.26 + 1.00
    // A fresh note has no lines, and that is reported as no value rather than as 0.00. Entering a
    // net depends on the difference, because without lines there is no items net to take over the
    // typed one.
    EXPECT_FALSE(itemsNet(t.db(), misc())->has_value());
}

TEST_F(CreditsTest, EnterInTheNetBoxTakesTheItemsNetAndTaxesNoCarriage)
{
    const qint64 n = misc();
    // The stored carriage is there to show that it is left out. Taxing it too would make the tax
    // 12.24 (69.97 at 17.5 %) instead of 10.49.
    t->selectRaw("UPDATE credits SET Carriage_Net = 10, Carriage_Tax = 1.75 WHERE Credit_No = ?", {n});
    rows.insert("credit_items", {{"credit_no", n}, {"barcode_no", "B1"}, {"sales_price", "19.99"}, {"quantity", 3}});
    // The typed 100 gives way to the items net of 3 x 19.99 = 59.97. The gross is then 59.97 +
    // 10.49 = 70.46, and the carriage columns keep their old values although the gross doesn't
    // include them.
    auto entered = enterNet(t.db(), kClerk, n, Money::fromInt(100), *Money::parse("17.5", QLocale::c()));
    ASSERT_TRUE(entered.ok() && entered->totals);
    EXPECT_EQ(entered->totals->gross.toString2(), "70.46");
    EXPECT_EQ(money("credits", "Credit_No", n, "Net"), "59.97");
    EXPECT_EQ(money("credits", "Credit_No", n, "Tax"), "10.49");  // 59.97 x 17.5 % = 10.49475
    EXPECT_EQ(money("credits", "Credit_No", n, "Gross"), "70.46");
    EXPECT_EQ(money("credits", "Credit_No", n, "Carriage_Net"), "10.00");
    EXPECT_EQ(money("credits", "Credit_No", n, "Carriage_Tax"), "1.75");

    // A note without item lines and an empty net box stores nothing.
    const qint64 bare = misc();
    // With neither items nor a typed amount there is nothing to calculate. The call still
    // succeeds, so callers must look at totals to learn whether anything was stored; the old gross
    // of 117.50 stays.
    entered = enterNet(t.db(), kClerk, bare, std::nullopt, *Money::parse("17.5", QLocale::c()));
    ASSERT_TRUE(entered.ok());
    EXPECT_FALSE(entered->totals);
    EXPECT_EQ(money("credits", "Credit_No", bare, "Gross"), "117.50");
}

struct NetCase {
    const char* typed;
    NetCheck check;
};

// The check reads separators by the user's locale, so the cases below, such as " 1,234.5 ", hold
// for an English user. The decimal comma has a test of its own further down.
class NetBox : public ::testing::TestWithParam<NetCase>, public EnglishUser {};

TEST_P(NetBox, IsCheckedInTheRecalculationsOrder) { EXPECT_EQ(checkNet(GetParam().typed), GetParam().check); }

// The rows show which check wins. Text whose leading number is zero or absent counts as Nothing
// before its form is looked at, so "ABC" is Nothing while "12AB", which starts with 12, is
// NotNumeric. Twenty digits still pass and twenty-one are TooLong. Spaces around the number don't
// matter, and a negative net is accepted.
INSTANTIATE_TEST_SUITE_P(Typed, NetBox,
                         ::testing::Values(NetCase{"", NetCheck::Nothing}, NetCase{"  ", NetCheck::Nothing},
                                           NetCase{"0.00", NetCheck::Nothing}, NetCase{"ABC", NetCheck::Nothing},
                                           NetCase{"12AB", NetCheck::NotNumeric},
                                           NetCase{"123456789012345678901", NetCheck::TooLong},
                                           NetCase{"12345678901234567890", NetCheck::Ok},
                                           NetCase{" 1,234.5 ", NetCheck::Ok}, NetCase{"-5", NetCheck::Ok}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// "0,50" is the telling case: read with a decimal point, its leading number would stop at 0 and
// the box would count as Nothing. "1,2,3" starts with 1,2, which is not zero, so it gets as far as
// the numeric check and fails there.
TEST(NetBoxWithADecimalComma, ReadsItsLeadingNumberWithTheUsersSeparator)
{
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(checkNet("0,50"), NetCheck::Ok);
    EXPECT_EQ(checkNet(" 1.234,5 "), NetCheck::Ok);
    EXPECT_EQ(checkNet("0,00"), NetCheck::Nothing);
    EXPECT_EQ(checkNet("1,2,3"), NetCheck::NotNumeric);
}

// ---------------------------------------------------------------- completion

TEST_F(CreditsTest, CompletionRaisesTheBalanceOnce)
{
    // A supplier under the same account number stands by to show that completion touches the
    // customer's row alone. The note's customer carries trailing spaces, which must not keep the
    // balance from being found.
    rows.contact("C1", "Supplier", {{"Balance", "0"}});
    rows.contact("C1", "Customer", {{"Balance", "-200.00"}});
    const qint64 n = misc(QStringLiteral("Pending"), "117.50", QStringLiteral("C1  "));

    EXPECT_EQ(*completeCreditNote(t.db(), userHolding(QStringLiteral("CLERK"), int(Right::Credits)), n), Completion::Completed);
    EXPECT_EQ(text("credits", "Credit_No", n, "Status"), "Complete");
    EXPECT_EQ(balanceOf("C1"), "-82.50");
    // The second call must report the earlier completion without posting again. The balance went
    // from -200.00 to -82.50 by the gross of 117.50; a second posting would make it 35.00.
    EXPECT_EQ(*completeCreditNote(t.db(), userHolding(QStringLiteral("CLERK"), int(Right::Credits)), n), Completion::AlreadyComplete);
    EXPECT_EQ(balanceOf("C1"), "-82.50");
    auto supplier = t->selectRaw("SELECT Balance FROM contacts WHERE Status = 'Supplier'");
    EXPECT_EQ(Money::fromVariant(supplier->rows[0][0]).toString2(), "0.00");
}

// No contact NOBODY exists, yet the note completes: a gross of zero has no balance to raise, so
// the missing customer is no obstacle. With a gross other than zero the same gap is refused, as
// the next test shows.
TEST_F(CreditsTest, ANoteOfGrossZeroCompletesWithoutTouchingABalance)
{
    const qint64 n = misc(QStringLiteral("Pending"), "0", QStringLiteral("NOBODY"));
    EXPECT_EQ(*completeCreditNote(t.db(), userHolding(QStringLiteral("CLERK"), int(Right::Credits)), n), Completion::Completed);
    EXPECT_EQ(text("credits", "Credit_No", n, "Status"), "Complete");
}

TEST_F(CreditsTest, ACustomerNotThereLeavesTheNotePendingToBeCompletedLater)
{
    const qint64 n = misc(QStringLiteral("Pending"), "117.50", QStringLiteral("C9"));
    // The missing customer comes back as a DbError of kind Refused, not as a Completion value, so
    // callers have to check ok() before dereferencing. The status must not stay changed when the
    // balance can't be raised: a note left Complete would answer AlreadyComplete on the retry and
    // its customer would never be charged.
    auto r = completeCreditNote(t.db(), userHolding(QStringLiteral("CLERK"), int(Right::Credits)), n);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(text("credits", "Credit_No", n, "Status"), "Pending");
    rows.contact("C9", "Customer", {{"Balance", "0"}});
    EXPECT_EQ(*completeCreditNote(t.db(), userHolding(QStringLiteral("CLERK"), int(Right::Credits)), n), Completion::Completed);
    EXPECT_EQ(balanceOf("C9"), "117.50");
}

// A reason why completion is turned down, with the message the user reads for it. fromReturn gives
// the note a return number, which blocks completion even while the note is Pending.
struct RefusalCase {
    const char* name;
    QVariant status;
    bool fromReturn;
    Completion outcome;
    const char* message;
};

class CompletionRefused : public CreditsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CompletionRefused, WritesNothing)
{
    rows.contact("C1", "Customer", {{"Balance", "-200.00"}});
    const qint64 n = misc(GetParam().status);
    if (GetParam().fromReturn)
        t->selectRaw("UPDATE credits SET Return_No = 4 WHERE Credit_No = ?", {n});
    // The NotFound case asks for a number that was never inserted, while note n stays in place as
    // a control: its status and the customer's balance must be the same afterwards.
    EXPECT_EQ(*completeCreditNote(t.db(), userHolding(QStringLiteral("CLERK"), int(Right::Credits)), GetParam().outcome == Completion::NotFound ? n + 9 : n), GetParam().outcome);
    EXPECT_EQ(completionMessage(GetParam().outcome), GetParam().message);
    EXPECT_EQ(rows.valueOf("credits", "Credit_No", n, "Status").toString(), GetParam().status.toString());
    EXPECT_EQ(balanceOf("C1"), "-200.00");
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, CompletionRefused,
    ::testing::Values(
        RefusalCase{"Complete", QStringLiteral("Complete"), false, Completion::AlreadyComplete,
                    "This Credit Note has already been Completed!"},
        RefusalCase{"Uploaded", QStringLiteral("Uploaded"), false, Completion::Uploaded,
                    "This Credit Note has been Completed and Uploaded"},
        RefusalCase{"NoStatus", QVariant(), false, Completion::NotPending,
                    "This Credit Note is not Pending, so it cannot be changed."},
        RefusalCase{"OtherStatus", QStringLiteral("On hold"), false, Completion::NotPending,
                    "This Credit Note is not Pending, so it cannot be changed."},
        RefusalCase{"RaisedFromAReturn", QStringLiteral("Pending"), true, Completion::FromReturn,
                    "This Credit Note was raised from a return, which completes it."},
        RefusalCase{"Gone", QStringLiteral("Pending"), false, Completion::NotFound, "Credit Note could not be found!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreditsTest, TwoWorkstationsCompletingOneNoteGetOneWinner)
{
    rows.contact("C1", "Customer", {{"Balance", "0"}});
    const qint64 n = misc();
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    // Both windows show the note 'Pending'; both press Complete.
    auto here = completeCreditNote(t.db(), userHolding(QStringLiteral("CLERK"), int(Right::Credits)), n);
    auto there = completeCreditNote(*other, userHolding(QStringLiteral("CLERK"), int(Right::Credits)), n);
    ASSERT_TRUE(here.ok() && there.ok());
    // The two calls run one after the other on separate connections, so the loser has to judge by
    // the stored status, not by what its window showed. The balance of 117.50 proves a single
    // posting; two would make 235.00.
    EXPECT_EQ(QList<Completion>({*here, *there}), QList<Completion>({Completion::Completed, Completion::AlreadyComplete}));
    EXPECT_EQ(balanceOf("C1"), "117.50");
}

// One workstation completes the note while another presses Enter in its net box: the net waits
// for the completion and is refused; the completed note keeps the gross its customer was given.
TEST_F(CreditsTest, EnterInTheNetBoxWhileTheNoteIsCompletedElsewhereIsRefused)
{
    rows.contact("C1", "Customer", {{"Balance", "0"}});
    const qint64 n = misc();
    // The completion runs inside this outer transaction, so its changes are not yet committed when
    // the other connection tries to enter a net.
    Transaction first(t.db());
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(*completeCreditNote(t.db(), userHolding(QStringLiteral("CLERK"), int(Right::Credits)), n), Completion::Completed);

    // Starts out as an error so that a callback that never ran fails the ok() check below instead
    // of passing for an answer.
    Result<NetEntered> theirs(DbError::make(0, "not run"));
    ASSERT_TRUE(whileHolding(t.target(), first, [&](Database& db) {
        theirs = enterNet(db, kClerk, n, Money::fromInt(500), *Money::parse("17.5", QLocale::c()));
    }));

    ASSERT_TRUE(theirs.ok()) << theirs.error().description.toStdString();
    // The status has to be judged after the wait, not before it. Had 500 at 17.5 % been stored,
    // the note would show 587.50 while the customer's balance had been raised by 117.50.
    EXPECT_EQ(theirs->outcome, Change::NotPending);
    EXPECT_EQ(money("credits", "Credit_No", n, "Gross"), "117.50");
    EXPECT_EQ(balanceOf("C1"), "117.50");
}

// ---------------------------------------------------------------- stock actions

class CreditStock : public CreditsTest {
protected:
    qint64 ret = 0, credit = 0;

    // The note is already Complete, as putting units back doesn't require a pending one. The
    // return names order 7, the same order the sold units get by default; a unit sold on another
    // order no longer belongs to this return.
    void SetUp() override
    {
        ret = rows.insert("return_s", {{"Status", "Complete"}, {"Sales_Order_No", 7}});
        credit = rows.insert("credits", {{"Status", "Complete"}, {"Return_No", ret}, {"Customer_No", "C1"}});
    }
    // A sold unit (or order line) of order 7 that came back on the return (`creditedQty` of it,
    // with the fault report its booking kept: "" when no fault was typed) and is on the credit note.
    QString credited(qint64 line, const QString& barcode, const QVariantMap& over = {}, qint64 creditedQty = 1,
                     const QString& fault = {})
    {
        QVariantMap v{{"Barcode_No", barcode}, {"Return_No", ret}, {"Sales_Order_No", 7}, {"Despatch_No", 8},
                      {"Invoice_No", 9}};
        // Entries in over replace the defaults, for instance Sales_Order_No 8 for a unit sold
        // again. Map keys are case-sensitive, so an override must spell the column exactly as
        // above or both spellings end up in the insert.
        for (auto it = over.begin(); it != over.end(); ++it)
            v.insert(it.key(), it.value());
        rows.releasedUnit(line, v);
        rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", barcode}, {"Quantity", creditedQty},
                                       {"Batch_Code", line}, {"Fault_Report", fault}});
        rows.insert("credit_items", {{"credit_no", credit}, {"barcode_no", barcode}, {"quantity", creditedQty}});
        return barcode;
    }
    // An invalid or Null status means that nothing has been decided yet about the returned unit.
    // That is the state from which the note may put it back.
    QVariant recorded(qint64 returnNo, const QString& barcode)
    {
        return t->selectRaw("SELECT Status FROM returned_items WHERE Return_No = ? AND Barcode_No = ?", {returnNo, barcode})
            ->value(0, "Status");
    }
    // The order is available, allocated, faulty, and the expected lists in the tests follow it.
    QList<qint64> counters(qint64 line)
    {
        auto r = t->selectRaw("SELECT Quantity_available, Allocated, Faulty FROM stock_batch WHERE Batch_Code = ?", {line});
        return {r->rows[0][0].toLongLong(), r->rows[0][1].toLongLong(), r->rows[0][2].toLongLong()};
    }
};

// available and faulty are the line's counters expected after the action, not starting values.
// storedCondition is what the unit's stock row must say.
struct ActionCase {
    const char* name;
    bool asFaulty;
    const char* condition;
    qint64 available, faulty;
    const char* storedCondition;
};

class SingleUnitBack : public CreditStock, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(SingleUnitBack, ComesInStockFreeOfItsOrderAndCountedAsARecountCountsIt)
{
    const ActionCase& c = GetParam();
    // S1 counts as available and S2 as faulty, so a recount with a good U1 gives 2 and 1, and with
    // a faulty U1 gives 1 and 2. Merely adding one to the stale 5 would give 6, which is how the
    // test tells a recount from an increment.
    const qint64 line = rows.stockLine({{"Quantity_available", 5}});  // stale: a recount makes it 2 with the unit
    rows.unit(line, {{"Barcode_No", "S1"}});
    rows.unit(line, {{"Barcode_No", "S2"}, {"Condition", "FAULTY"}});
    const QString barcode = credited(line, "U1", {{"Condition", c.condition}});

    auto r = returnCreditItem(t.db(), kClerk, credit, " U1 ", c.asFaulty);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(r->outcome, StockAction::Done);
    EXPECT_EQ(r->batchCode, line);
    // S2 already accounts for one faulty unit, so an expected count of 2 means that U1 went in as
    // faulty.
    EXPECT_EQ(r->faulty, c.faulty == 2) << "the window says whether it went to stock as faulty";
    auto unit = t->selectRaw("SELECT Status, Condition, Sales_Order_No, Despatch_No, Invoice_No, Return_No, Allocated "
                             "FROM stock_items WHERE Barcode_No = ?", {barcode});
    ASSERT_EQ(unit->size(), 1);
    EXPECT_EQ(unit->text(0, "Status"), "In Stock");
    EXPECT_EQ(unit->text(0, "Condition"), c.storedCondition);
    for (const char* col : {"Sales_Order_No", "Despatch_No", "Invoice_No"})
        EXPECT_TRUE(unit->value(0, col).isNull()) << col;
    // The order, despatch and invoice numbers are cleared, but the return number stays on the unit
    // as the trace of how it came back.
    EXPECT_EQ(unit->value(0, "Return_No").toLongLong(), ret);
    EXPECT_EQ(rows.count("released_items"), 0);
    EXPECT_EQ(counters(line), QList<qint64>({c.available, 0, c.faulty}));
    // Recounting on its own must change nothing, or the action would have left the counters off.
    // The name before :: is looked up among namespaces and types only, so the fixture's counters()
    // method doesn't hide the namespace here.
    ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
    EXPECT_EQ(counters(line), QList<qint64>({c.available, 0, c.faulty}));
    EXPECT_EQ(recorded(ret, barcode).toString(), "Restocked");

    // Once: the unit is no longer among the released units.
    EXPECT_EQ(returnCreditItem(t.db(), kClerk, credit, barcode, c.asFaulty)->outcome, StockAction::NotReleased);
    EXPECT_EQ(counters(line), QList<qint64>({c.available, 0, c.faulty}));
}

// The last row shows that the plain return never upgrades a unit: one already marked FAULTY stays
// so and is counted as faulty, even though asFaulty is false.
INSTANTIATE_TEST_SUITE_P(Actions, SingleUnitBack,
                         ::testing::Values(ActionCase{"ReturnToStock", false, "GOOD", 2, 1, "GOOD"},
                                           ActionCase{"ReturnAsFaulty", true, "GOOD", 1, 2, "FAULTY"},
                                           ActionCase{"AFaultyUnitReturnedToStockStaysFaulty", false, "FAULTY", 1, 2,
                                                      "FAULTY"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OrderLineCase {
    const char* name;
    bool asFaulty;
    const char* condition;  // of the sold order line
    const char* fault;      // the fault its return's booking kept, "" for none
    qint64 creditedQty;
    qint64 available, faulty;
};

class OrderLineBack : public CreditStock, public ::testing::WithParamInterface<OrderLineCase> {};

// The order line stays among the released units as it was sold (5, its condition as it was): a
// later return of what the customer kept is counted against the 5. What comes back is faulty when
// its own return found a fault or Return as Faulty says so, whatever the sold row's condition.
TEST_P(OrderLineBack, GivesBackOnlyItsCreditedQuantityOnceAndKeepsTheSale)
{
    const OrderLineCase& c = GetParam();
    // The line starts at 10 available and 1 faulty, and the credited quantity is added to one of
    // the two. So any expected faulty count above 1 means the goods came back as faulty.
    const qint64 line = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 10}, {"Faulty", 1}});
    credited(line, "M1", {{"Multi_Item", "TRUE"}, {"Quantity", 5}, {"Condition", c.condition}}, c.creditedQty,
             QString::fromUtf8(c.fault));

    auto r = returnCreditItem(t.db(), kClerk, credit, "M1", c.asFaulty);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(r->outcome, StockAction::Done);
    EXPECT_EQ(r->faulty, c.faulty > 1);
    EXPECT_EQ(counters(line), QList<qint64>({c.available, 0, c.faulty}));
    auto sold = t->selectRaw("SELECT Quantity, Return_No, Condition, Sales_Order_No FROM released_items "
                             "WHERE Barcode_No = 'M1'");
    ASSERT_EQ(sold->size(), 1);
    EXPECT_EQ(sold->value(0, "Quantity").toLongLong(), 5);
    // The sold row gives up its return number once the goods are put back, which leaves the line
    // free for a later return of the remainder.
    EXPECT_TRUE(sold->value(0, "Return_No").isNull());
    EXPECT_EQ(sold->text(0, "Condition"), c.condition);
    EXPECT_EQ(sold->value(0, "Sales_Order_No").toLongLong(), 7);
    EXPECT_EQ(rows.count("stock_items"), 0);
    EXPECT_EQ(recorded(ret, "M1").toString(), "Restocked");
    // Both buttons are tried again, because a repeat by the other route would count the same goods
    // twice, once as available and once as faulty.
    for (bool again : {false, true})
        EXPECT_EQ(returnCreditItem(t.db(), kClerk, credit, "M1", again)->outcome, StockAction::NotReleased);
    EXPECT_EQ(counters(line), QList<qint64>({c.available, 0, c.faulty}));
}

// Two of five good ones give 10 + 2 = 12 available, and as faulty 1 + 2 = 3. A credited 9 is
// capped at the 5 sold, giving 15. The last two rows share the FAULTY sold condition and differ in
// the fault report: FRAYED sends the 2 to faulty, an empty one leaves them available.
INSTANTIATE_TEST_SUITE_P(Lines, OrderLineBack,
                         ::testing::Values(OrderLineCase{"PartOfTheLine", false, "GOOD", "", 2, 12, 1},
                                           OrderLineCase{"TheWholeLine", false, "GOOD", "", 5, 15, 1},
                                           OrderLineCase{"MoreThanWasSoldIsAllThatWasSold", false, "GOOD", "", 9, 15, 1},
                                           OrderLineCase{"PartAsFaulty", true, "GOOD", "", 2, 10, 3},
                                           OrderLineCase{"PartFoundFaultyReturnedToStock", false, "FAULTY", "FRAYED", 2,
                                                         10, 3},
                                           OrderLineCase{"PartAnEarlierReturnMarkedFaultyReturnedToStock", false,
                                                         "FAULTY", "", 2, 12, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the return recorded of the unit decides. Units already back in our hands are no longer
// sold units to put back; units the customer has again (sent back, being picked to go back,
// repaired for them) are theirs, and the note says so. Either way nothing changes.
struct RecordedCase {
    const char* name;
    bool orderLine;  // 2 of an order line of 5, else a unit
    const char* status;
    StockAction outcome;
};

class RecordedOnTheReturn : public CreditStock, public ::testing::WithParamInterface<RecordedCase> {};

TEST_P(RecordedOnTheReturn, DecidesWhetherTheNotePutsTheUnitBack)
{
    const RecordedCase& c = GetParam();
    const QString multi = c.orderLine ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    const qint64 line = rows.stockLine({{"Multi_Item", multi}, {"Quantity_available", 10}});
    credited(line, "U1", {{"Multi_Item", multi}, {"Quantity", c.orderLine ? 5 : 1}}, c.orderLine ? 2 : 1);
    ASSERT_TRUE(t->selectRaw("UPDATE returned_items SET Status = ?", {QString::fromLatin1(c.status)}).ok());

    for (bool asFaulty : {false, true}) {
        auto r = returnCreditItem(t.db(), kClerk, credit, "U1", asFaulty);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        EXPECT_EQ(r->outcome, c.outcome);
        if (c.outcome == StockAction::RecordedOtherwise) {
            // The message names the barcode without the spaces typed around it and quotes the
            // recorded status, so the user can see where the unit went.
            EXPECT_EQ(stockActionMessage(*r, " U1 ", asFaulty),
                      QStringLiteral("Item U1 has already been recorded as %1 on its return, so it cannot be "
                                     "returned to stock.")
                          .arg(QLatin1String(c.status)));
        }
    }
    EXPECT_EQ(counters(line), QList<qint64>({10, 0, 0}));
    auto sold = t->selectRaw("SELECT Condition, Return_No FROM released_items WHERE Barcode_No = 'U1'");
    ASSERT_EQ(sold->size(), 1);
    EXPECT_EQ(sold->text(0, "Condition"), "GOOD");
    EXPECT_EQ(sold->value(0, "Return_No").toLongLong(), ret);
    EXPECT_EQ(rows.count("stock_items"), 0);
    EXPECT_EQ(recorded(ret, "U1").toString(), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, RecordedOnTheReturn,
    ::testing::Values(RecordedCase{"PartOfALineRestocked", true, "Restocked", StockAction::NotReleased},
                      RecordedCase{"PartOfALineAtTheSupplier", true, "Returned to Supplier", StockAction::NotReleased},
                      RecordedCase{"PartOfALineSentBack", true, "Returned to Customer", StockAction::RecordedOtherwise},
                      RecordedCase{"PartOfALineBeingPickedToGoBack", true, "Picked", StockAction::RecordedOtherwise},
                      RecordedCase{"PartOfALineRepaired", true, "Repaired", StockAction::RecordedOtherwise},
                      RecordedCase{"AUnitSentBack", false, "Returned to Customer", StockAction::RecordedOtherwise},
                      RecordedCase{"AUnitRepaired", false, "Repaired", StockAction::RecordedOtherwise}),
    [](const auto& info) { return std::string(info.param.name); });

// The customer sent the other 3 back on a later return, booked before this return's 2 were put
// back: the later booking marked the sold line as its own. Each return still puts back what it
// took, once.
TEST_F(CreditStock, AnOrderLineBookedSinceOnAnotherReturnStillGivesBackWhatThisReturnTook)
{
    const qint64 line = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 10}});
    credited(line, "M1", {{"Multi_Item", "TRUE"}, {"Quantity", 5}}, 2);
    const qint64 later = rows.insert("return_s", {{"Sales_Order_No", 7}});
    rows.insert("returned_items", {{"Return_No", later}, {"Barcode_No", "M1"}, {"Quantity", 3}, {"Batch_Code", line}});
    // The sold row can hold one return number, and it now names the later return. The first
    // return's claim survives only in its own returned_items row, so the action can't rely on the
    // sold row's number.
    ASSERT_TRUE(t->selectRaw("UPDATE released_items SET Return_No = ?", {later}).ok());

    EXPECT_EQ(returnCreditItem(t.db(), kClerk, credit, "M1", false)->outcome, StockAction::Done);
    EXPECT_EQ(counters(line), QList<qint64>({12, 0, 0}));
    EXPECT_EQ(recorded(ret, "M1").toString(), "Restocked");
    EXPECT_TRUE(recorded(later, "M1").isNull());
    EXPECT_EQ(returnCreditItem(t.db(), kClerk, credit, "M1", true)->outcome, StockAction::NotReleased);

    returns::OutcomeRequest restock;
    restock.returnNo = later;
    restock.barcode = QStringLiteral("M1");
    restock.outcome = returns::Outcome::Restocked;
    // The later return settles its 3 through the returns code, not through the credit note. The
    // available count goes 10, 12, 15, and the sold row still says 5 at the end.
    auto rest = returns::recordOutcome(t.db(), Session{0, "BOSS", "BO", true}, restock);
    ASSERT_TRUE(rest.ok()) << rest.error().description.toStdString();
    EXPECT_EQ(counters(line), QList<qint64>({15, 0, 0}));
    EXPECT_EQ(t->selectRaw("SELECT Quantity FROM released_items WHERE Barcode_No = 'M1'")->value(0, "Quantity").toLongLong(), 5);
}

// The unit was put back another way (the unit card's Restock) and sold to another customer, its
// row carrying this return's number along from its time in stock: that sale is left alone.
TEST_F(CreditStock, AUnitSoldAgainSinceStaysWithItsNewCustomer)
{
    const qint64 line = rows.stockLine({{"Quantity_available", 0}});
    // The row still carries this return's number, but its order is 8 while the return is for order
    // 7. That mismatch is what marks it as a newer sale, so matching on barcode and return number
    // alone would take the unit from its new owner.
    credited(line, "U1", {{"Sales_Order_No", 8}});
    for (bool asFaulty : {false, true})
        EXPECT_EQ(returnCreditItem(t.db(), kClerk, credit, "U1", asFaulty)->outcome, StockAction::NotReleased);
    auto sold = t->selectRaw("SELECT Sales_Order_No, Condition FROM released_items WHERE Barcode_No = 'U1'");
    ASSERT_EQ(sold->size(), 1);
    EXPECT_EQ(sold->value(0, "Sales_Order_No").toLongLong(), 8);
    EXPECT_EQ(sold->text(0, "Condition"), "GOOD");
    EXPECT_EQ(rows.count("stock_items"), 0);
    EXPECT_EQ(counters(line), QList<qint64>({0, 0, 0}));
}

TEST_F(CreditStock, AUnitWhoseLineIsGoneStaysWhereItIs)
{
    credited(4242, "U1");
    auto r = returnCreditItem(t.db(), kClerk, credit, "U1", true);
    EXPECT_EQ(r->outcome, StockAction::NoLine);
    EXPECT_EQ(stockActionMessage(*r, "U1", true), "This Stock Batch was not found in the database");
    // The two actions word the same refusal differently: the plain return ends in an exclamation
    // mark and Return as Faulty doesn't.
    EXPECT_EQ(stockActionMessage(*r, "U1", false), "This Stock Batch was not found in the database!");
    EXPECT_EQ(rows.count("released_items"), 1);
    EXPECT_EQ(t->selectRaw("SELECT Condition FROM released_items")->text(0, "Condition"), "GOOD");
    EXPECT_EQ(rows.count("stock_items"), 0);
    EXPECT_TRUE(recorded(ret, "U1").isNull());
}

TEST_F(CreditStock, OnlyUnitsThatCameBackOnTheNotesReturnAreTaken)
{
    const qint64 line = rows.stockLine();
    rows.releasedUnit(line, {{"Barcode_No", "SOLD"}});  // sold, never returned
    const qint64 misc = rows.insert("credits", {{"Status", "Pending"}});
    credited(line, "U1");
    // Three ways to miss: a unit that was never returned, a returned unit asked for through a note
    // without a return, and a barcode that doesn't exist. All share one outcome. The local misc
    // hides the fixture's method of that name, so here it is a note number.
    for (auto [note, barcode] : {std::pair{credit, "SOLD"}, std::pair{misc, "U1"}, std::pair{credit, "NONE"}}) {
        auto r = returnCreditItem(t.db(), kClerk, note, barcode, false);
        EXPECT_EQ(r->outcome, StockAction::NotReleased) << barcode;
    }
    EXPECT_EQ(stockActionMessage(*returnCreditItem(t.db(), kClerk, credit, "NONE", false), "NONE", false),
              "Item could not be found in Sold Items database");
    EXPECT_EQ(rows.count("released_items"), 2);
}

// Two workstations put the same 2 of an order line back at the same moment, one to stock and one
// as faulty: the second waits for the first and then finds them put back.
TEST_F(CreditStock, TwoWorkstationsPuttingBackPartOfAnOrderLineAtOnceGetOneWinner)
{
    const qint64 line = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 10}});
    credited(line, "M1", {{"Multi_Item", "TRUE"}, {"Quantity", 5}}, 2);

    Transaction mine(t.db());
    ASSERT_TRUE(mine.ok());
    // The first put-back stays uncommitted while the second connection tries the same goods as
    // faulty. If the second judged by what it saw before waiting, the line would end with 12
    // available and 2 faulty.
    auto won = returnCreditItem(t.db(), kClerk, credit, "M1", false);
    ASSERT_TRUE(won.ok()) << won.error().description.toStdString();
    ASSERT_EQ(won->outcome, StockAction::Done);
    Result<StockActionResult> lost(DbError::make(0, "not run"));
    ASSERT_TRUE(
        whileHolding(t.target(), mine, [&](Database& db) { lost = returnCreditItem(db, kClerk, credit, "M1", true); }));

    ASSERT_TRUE(lost.ok()) << lost.error().description.toStdString();
    EXPECT_EQ(lost->outcome, StockAction::NotReleased);
    EXPECT_EQ(counters(line), QList<qint64>({12, 0, 0}));
    EXPECT_EQ(recorded(ret, "M1").toString(), "Restocked");
}

TEST_F(CreditStock, TwoWorkstationsPuttingBackOneOrderLineGetOneWinner)
{
    const qint64 line = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 10}});
    credited(line, "M1", {{"Multi_Item", "TRUE"}, {"Quantity", 5}}, 2);
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    // Unlike the test above, no transaction is held open, so the second connection simply meets
    // the finished result of the first. Counting the 2 twice would show 14.
    auto here = returnCreditItem(t.db(), kClerk, credit, "M1", false);
    auto there = returnCreditItem(*other, kClerk, credit, "M1", false);
    ASSERT_TRUE(here.ok() && there.ok());
    EXPECT_EQ(QList<StockAction>({here->outcome, there->outcome}),
              QList<StockAction>({StockAction::Done, StockAction::NotReleased}));
    EXPECT_EQ(counters(line), QList<qint64>({12, 0, 0}));
}

TEST_F(CreditStock, TheFaultReportIsFoundAmongReleasedUnitsThenInStock)
{
    const qint64 line = rows.stockLine();
    rows.releasedUnit(line, {{"Barcode_No", "R1"}, {"Fault_Report", " NO POWER "}});
    rows.unit(line, {{"Barcode_No", "S1"}, {"Fault_Report", "CRACKED"}});
    // The double dereference goes through the Result and then the optional. Spaces are dropped
    // both from the stored report and from the barcode asked for, and an unknown barcode gives an
    // empty optional, not an error.
    EXPECT_EQ(**returns::faultReportOf(t.db(), "R1"), "NO POWER");
    EXPECT_EQ(**returns::faultReportOf(t.db(), " S1"), "CRACKED");
    EXPECT_FALSE(returns::faultReportOf(t.db(), "X")->has_value());
}

}  // namespace
