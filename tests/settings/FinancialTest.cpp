/*
 * Tests the rules behind the financial settings: VAT codes, card, currency, credit term and
 * payment names, the default VAT code, and the surcharge with its price change. The parameterised
 * tests call pure functions on text, while the fixture tests run a rule against a test database
 * with a Session and then read the settings, stock_batch and stock_items rows back. A refusal
 * comes back as an Outcome inside a successful Result; a database failure is a Result that is not
 * ok. The checks therefore cover both the answer and what was, or was not, written.
 */
#include "core/Money.h"
#include "settings/rules/Financial.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "support/LocaleText.h"
#include "sales/rules/SalesOrders.h"

#include <gtest/gtest.h>

using namespace financial;

namespace {

// A VAT code added as the Financial page adds it: the pending orders priced at it store their totals.
Result<Outcome> addTaxCode(Database& db, const Session& user, const QString& code, const QString& rate)
{
    // The qualified name matters: inside this namespace the helper hides the rule of the same name
    // that the using directive brings in. The rule takes the function that stores the order totals
    // as its fifth argument.
    return financial::addTaxCode(db, user, code, rate, sales::storeTotalsAsItStands);
}

// The rules take the session as an argument, so a test chooses the user's rights by filling one
// in, without any login.
Session admin()
{
    Session s;
    s.currentUser = QStringLiteral("BOSS");
    s.adminUser = true;
    return s;
}

// The name becomes the last part of the test's name, so it must be unique in its suite and hold
// nothing but letters and digits.
struct ProposalCase {
    const char* name;
    QStringList codes;
    const char* proposed;
};

class TaxCodeProposal : public ::testing::TestWithParam<ProposalCase> {};

// The proposal comes from the highest number after a T, not from the count of codes: T0 and T2
// give T3, where counting would give T2 again. Names such as ZERO and TX have no number after a T
// and are passed over, and T10 is read as ten, giving T11. An empty list starts at T0.
TEST_P(TaxCodeProposal, OneMoreThanTheHighestCode)
{
    EXPECT_EQ(proposeTaxCode(GetParam().codes), QLatin1String(GetParam().proposed));
}

INSTANTIATE_TEST_SUITE_P(Codes, TaxCodeProposal,
                         ::testing::Values(ProposalCase{"None", {}, "T0"}, ProposalCase{"T0", {"T0"}, "T1"},
                                           ProposalCase{"T1", {"T1"}, "T2"}, ProposalCase{"T0T1", {"T0", "T1"}, "T2"},
                                           ProposalCase{"T1T2", {"T1", "T2"}, "T3"},
                                           // A gap never proposes a code that is taken.
                                           ProposalCase{"T0T2", {"T0", "T2"}, "T3"},
                                           ProposalCase{"OtherNames", {"ZERO", "T10", "TX"}, "T11"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The plain text is what the rule should keep for the typed text, without group separators or
// trailing zeros.
struct NumberCase {
    const char* name;
    const char* text;
    const char* plain;  // nullptr: not a number
};

class Numbers : public ::testing::TestWithParam<NumberCase> {};

// The default locale belongs to the whole process, so it is set to British English for the checks
// and put back afterwards. The checks are EXPECT and not ASSERT, because an ASSERT that failed
// would return before the old locale was restored and change the tests that run later.
TEST_P(Numbers, ReadInTheDesktopsFormatKeptPlain)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(isNumber(QLatin1String(GetParam().text)), GetParam().plain != nullptr);
    // For a refused text the expected value is built from nullptr and is a null string. QString
    // counts null and empty as equal, so plainNumber has to give an empty text here.
    EXPECT_EQ(plainNumber(QLatin1String(GetParam().text)), QLatin1String(GetParam().plain));
    QLocale::setDefault(before);
}

// The comma is accepted as a group separator in the right place and nowhere else: 1,000 is one
// thousand, but 1,00 and 17,5 are refused and not read as 100 or 175.
INSTANTIATE_TEST_SUITE_P(Texts, Numbers,
                         ::testing::Values(NumberCase{"Whole", "20", "20"}, NumberCase{"Decimal", "17.50", "17.5"},
                                           NumberCase{"Negative", "-2.5", "-2.5"}, NumberCase{"Spaces", " 5 ", "5"},
                                           NumberCase{"Grouped", "1,000", "1000"},
                                           NumberCase{"Empty", "", nullptr}, NumberCase{"Word", "ten", nullptr},
                                           NumberCase{"BadGrouping", "1,00", nullptr},
                                           NumberCase{"DecimalComma", "17,5", nullptr},
                                           NumberCase{"TwoPoints", "1.2.3", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

class FinancialRules : public ::testing::Test, public EnglishUser {
protected:
    // The members are built in the order they are declared and rows needs the open database, so t
    // has to stay above it. Each test gets its own fixture object, and with it its own
    // TestDatabase.
    TestDatabase t;
    Rows rows{t.db()};
    Session boss = admin();
    QString nameOf(qint64 id) { return rows.valueOf("settings", "id", id, "Name").toString(); }
    qint64 countOf(const QString& type)
    {
        return t->selectRaw("SELECT count(*) FROM settings WHERE Type = ?", {type})->rows[0][0].toLongLong();
    }
};

// The same good code, T0, goes with each bad rate, so the rate alone decides the outcome. The
// checks run in the order empty, too long, not a number.
TEST_F(FinancialRules, RateIsCheckedBeforeTheCode)
{
    EXPECT_EQ(addTaxCode(t.db(), boss, "T0", "").value(), Outcome::RateEmpty);
    // A long text that is not a number gets the length message first.
    EXPECT_EQ(addTaxCode(t.db(), boss, "T0", QString(101, QLatin1Char('x'))).value(), Outcome::RateTooLong);
    EXPECT_EQ(addTaxCode(t.db(), boss, "T0", "17,5").value(), Outcome::RateNotNumber);
    // None of the three refusals has left a row behind.
    EXPECT_EQ(rows.count("settings"), 0);

    EXPECT_EQ(addTaxCode(t.db(), boss, "T0", "17.5").value(), Outcome::Done);
    // The code is trimmed and compared without regard to case, so " t0 " meets the stored T0. The
    // row read below still has 17.5, which shows that a duplicate does not overwrite the rate.
    EXPECT_EQ(addTaxCode(t.db(), boss, " t0 ", "20").value(), Outcome::Duplicate);
    // No code: nothing stored (never a code without a name).
    EXPECT_EQ(addTaxCode(t.db(), boss, "", "20").value(), Outcome::Empty);
    auto r = t->selectRaw("SELECT Name, Value FROM settings WHERE Type = 'Tax_Code'");
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->rows[0][0].toString(), "T0");
    EXPECT_EQ(r->rows[0][1].toString(), "17.5");
}

// Cards, currencies and credit terms are stored in capitals, while a payment keeps its spelling.
// The duplicate check ignores case for both kinds, so CHEQUE is refused although Cheque is what is
// stored.
TEST_F(FinancialRules, CardCurrencyAndTermsInCapitalsPaymentsAsTyped)
{
    EXPECT_EQ(addEntry(t.db(), boss, List::Card, "visa").value(), Outcome::Done);
    EXPECT_EQ(addEntry(t.db(), boss, List::Card, " Visa").value(), Outcome::Duplicate);
    EXPECT_EQ(addEntry(t.db(), boss, List::Currency, "eur").value(), Outcome::Done);
    EXPECT_EQ(addEntry(t.db(), boss, List::CreditTerm, "30 days").value(), Outcome::Done);
    EXPECT_EQ(addEntry(t.db(), boss, List::Payment, "Cheque").value(), Outcome::Done);
    EXPECT_EQ(addEntry(t.db(), boss, List::Payment, "CHEQUE").value(), Outcome::Duplicate);
    EXPECT_EQ(addEntry(t.db(), boss, List::Payment, "   ").value(), Outcome::Empty);
    // Ordering by id returns the rows in the order they were added, so the four rows line up with
    // the four calls that answered Done.
    auto r = t->selectRaw("SELECT Type, Name FROM settings ORDER BY id");
    ASSERT_EQ(r->size(), 4);
    EXPECT_EQ(r->rows[0][1].toString(), "VISA");
    EXPECT_EQ(r->rows[1][1].toString(), "EUR");
    EXPECT_EQ(r->rows[2][1].toString(), "30 DAYS");
    EXPECT_EQ(r->rows[3][1].toString(), "Cheque");
}

TEST_F(FinancialRules, NamesWithApostrophesAreStoredAndRemovedAlone)
{
    rows.setting("Payment", "Cash");
    rows.setting("Label", "x");
    EXPECT_EQ(addEntry(t.db(), boss, List::Payment, "Owner's account").value(), Outcome::Done);
    // Pasted into the text of a DELETE, this name would close the quote and add a condition that
    // matches other rows. Taken as a plain name it matches nothing, and removing a name that is
    // not there still answers Done.
    EXPECT_EQ(removeEntry(t.db(), boss, List::Payment, "x' OR Type<>'").value(), Outcome::Done);
    // Three rows remain: Cash, the Label entry and Owner's account.
    EXPECT_EQ(rows.count("settings"), 3);
    // Removal ignores case as the duplicate check does, so the capitals find the entry stored as
    // "Owner's account" and leave Cash alone.
    EXPECT_EQ(removeEntry(t.db(), boss, List::Payment, "OWNER'S ACCOUNT").value(), Outcome::Done);
    EXPECT_EQ(countOf("Payment"), 1);
    EXPECT_EQ(countOf("Label"), 1);
}

// The row has a fixed Name and carries the code in Value, so the second call replaces T1 with T2
// instead of adding a row. No Tax_Code entry exists here, so the rule does not require the code to
// be in the list.
TEST_F(FinancialRules, DefaultCodeIsOneRow)
{
    EXPECT_EQ(setDefaultTaxCode(t.db(), boss, "T1").value(), Outcome::Done);
    EXPECT_EQ(setDefaultTaxCode(t.db(), boss, "T2").value(), Outcome::Done);
    auto r = t->selectRaw("SELECT Name, Value FROM settings WHERE Type = 'Default_Tax_Code'");
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->rows[0][0].toString(), "Default Tax Code");
    EXPECT_EQ(r->rows[0][1].toString(), "T2");
}

TEST_F(FinancialRules, OnlyAnAdministratorChangesAnything)
{
    rows.setting("Card", "VISA");
    const qint64 line = rows.stockLine({{"Sales_Price", "10.00"}});
    // adminUser is left at its default, which must mean no rights for the refusals below to hold.
    Session clerk;
    clerk.currentUser = QStringLiteral("CLERK");
    EXPECT_EQ(addTaxCode(t.db(), clerk, "T0", "20").value(), Outcome::NotAdmin);
    EXPECT_EQ(addEntry(t.db(), clerk, List::Card, "AMEX").value(), Outcome::NotAdmin);
    EXPECT_EQ(removeEntry(t.db(), clerk, List::Card, "VISA").value(), Outcome::NotAdmin);
    EXPECT_EQ(setDefaultTaxCode(t.db(), clerk, "T0").value(), Outcome::NotAdmin);
    EXPECT_EQ(apply(t.db(), clerk, "2", "10", sales::storeTotalsAsPriced).value(), Outcome::NotAdmin);
    // The one row is the VISA entry stored above: nothing was added and the removal did not
    // happen. The price would be 11.00 had the 10 percent been applied.
    EXPECT_EQ(rows.count("settings"), 1);
    EXPECT_EQ(Money::fromVariant(rows.valueOf("stock_batch", "Batch_Code", line, "Sales_Price")), *Money::fromInt(10));
}

// ---- Apply

class PriceChange : public FinancialRules {
protected:
    // The key column is a parameter because a stock line is found by Batch_Code and a unit by id.
    Money price(const QString& table, const QString& key, qint64 id)
    {
        return Money::fromVariant(rows.valueOf(table, key, id, "Sales_Price"));
    }
};

// The second argument pair of apply is the surcharge, which is stored, and the percentage, which
// changes prices. The line with status Open keeps 9.99, while the unit goes from 9.99 to 10.989.
TEST_F(PriceChange, CompleteLinesAndEveryUnitToFourPlaces)
{
    const qint64 complete = rows.stockLine({{"Sales_Price", "12.3456"}});
    const qint64 open = rows.stockLine({{"Sales_Price", "9.99"}, {"Status", "Open"}});
    const qint64 unit = rows.unit(complete, {{"Sales_Price", "9.99"}});
    const qint64 allocated = rows.unit(open, {{"Sales_Price", "0.0001"}, {"Sales_Order_No", 7}});

    ASSERT_EQ(apply(t.db(), boss, "2.5", "10", sales::storeTotalsAsPriced).value(), Outcome::Done);
    EXPECT_EQ(price("stock_batch", "Batch_Code", complete), *Money::parse("13.5802", QLocale::c()));  // 13.58016
    EXPECT_EQ(price("stock_batch", "Batch_Code", open), *Money::parse("9.99", QLocale::c()));
    EXPECT_EQ(price("stock_items", "id", unit), *Money::parse("10.989", QLocale::c()));  // not rounded to pence
    // 0.0001 times 1.10 is 0.00011, which is 0.0001 again at four places.
    EXPECT_EQ(price("stock_items", "id", allocated), *Money::parse("0.0001", QLocale::c()));
    auto r = t->selectRaw("SELECT Name, Value FROM settings WHERE Type = 'SURCHARGE'");
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->rows[0][1].toString(), "2.5");

    // A negative percentage lowers the prices.
    ASSERT_EQ(apply(t.db(), boss, "3", "-12.5", sales::storeTotalsAsPriced).value(), Outcome::Done);
    // The change builds on the price the first call stored, not on the original 9.99: 10.989 times
    // 0.875 is 9.615375.
    EXPECT_EQ(price("stock_items", "id", unit), *Money::parse("9.6154", QLocale::c()));  // 9.615375
    EXPECT_EQ(countOf("SURCHARGE"), 1);
}

// Zero is a valid percentage, so the outcome is Done and the surcharge is saved while the price
// stays the same.
TEST_F(PriceChange, ZeroOnlyKeepsTheSurcharge)
{
    const qint64 line = rows.stockLine({{"Sales_Price", "9.99"}});
    ASSERT_EQ(apply(t.db(), boss, "1.5", "0", sales::storeTotalsAsPriced).value(), Outcome::Done);
    EXPECT_EQ(price("stock_batch", "Batch_Code", line), *Money::parse("9.99", QLocale::c()));
    EXPECT_EQ(countOf("SURCHARGE"), 1);
}

TEST_F(PriceChange, TextThatIsNotANumberWritesNothing)
{
    const qint64 line = rows.stockLine({{"Sales_Price", "9.99"}});
    // An empty percentage is refused and not read as zero. The surcharge beside it is a good
    // number, yet the count at the end is 0, so both texts are checked before anything is written.
    EXPECT_EQ(apply(t.db(), boss, "2", "", sales::storeTotalsAsPriced).value(), Outcome::SalesNotNumber);
    EXPECT_EQ(apply(t.db(), boss, "2", "10%", sales::storeTotalsAsPriced).value(), Outcome::SalesNotNumber);
    EXPECT_EQ(apply(t.db(), boss, "two", "10", sales::storeTotalsAsPriced).value(), Outcome::SurchargeNotNumber);
    EXPECT_EQ(price("stock_batch", "Batch_Code", line), *Money::parse("9.99", QLocale::c()));
    EXPECT_EQ(rows.count("settings"), 0);
}

TEST_F(PriceChange, AFailureLeavesTheSurchargeAndPricesAsTheyWere)
{
    rows.setting("SURCHARGE", "SURCHARGE", "1");
    const qint64 line = rows.stockLine({{"Sales_Price", "9.99"}});
    t->execRaw("DROP TABLE stock_items");
    EXPECT_FALSE(apply(t.db(), boss, "4", "10", sales::storeTotalsAsPriced).ok());
    EXPECT_EQ(price("stock_batch", "Batch_Code", line), *Money::parse("9.99", QLocale::c()));
    auto r = t->selectRaw("SELECT Value FROM settings WHERE Type = 'SURCHARGE'");
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->rows[0][0].toString(), "1");
}

}  // namespace
