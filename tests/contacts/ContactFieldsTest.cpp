/*
 * Pins down the rules for contact fields: which e-mail addresses, phone numbers and numeric text
 * pass, how account numbers are proposed, and how keys, names, dates and invoice numbers are
 * written or read. The larger groups are tables, where a struct holds an input with its expected
 * result and one parameterised body runs for each row. Proposal tests replace the two outside
 * influences, the cached contacts and the random draw, with a list of rows and a scripted
 * function, so their results are repeatable. Single tests cover the rules that need only a few
 * examples.
 */
#include "contacts/rules/ContactFields.h"
#include "contacts/rules/Contacts.h"
#include "support/GtestQt.h"
#include "support/LocaleText.h"

#include <gtest/gtest.h>

using namespace contacts;

namespace {

// Turns a case's name into the test name suffix. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique within its suite, so new rows must keep to
// that.
std::string nameOf(const char* s) { return std::string(s); }

// ---------------------------------------------------------------- e-mail

struct EmailCase {
    const char* name;
    const char* text;
    bool valid;
};

class Email : public ::testing::TestWithParam<EmailCase> {};

TEST_P(Email, IsJudgedByTheAddressRules)
{
    // The input is added to the failure message because the test name gives only the case's label.
    EXPECT_EQ(validEmail(QString::fromUtf8(GetParam().text)), GetParam().valid) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, Email,
    ::testing::Values(EmailCase{"Plain", "a@b.c", true}, EmailCase{"Empty", "", true}, EmailCase{"Blanks", "   ", true},
                      EmailCase{"HyphensUnderscoresDigits", "first_last-2@mail-1.example.co.uk", true},
                      EmailCase{"DotsInTheNamePart", "a.b.c@d.e", true},
                      EmailCase{"NothingBeforeTheAt", "@b.c", false}, EmailCase{"TwoAts", "a@@b.c", false},
                      EmailCase{"AtInTheDomain", "a@b.c@d", false}, EmailCase{"TwoFullStops", "a..b@c.d", false},
                      EmailCase{"BlankInside", "a b@c.d", false}, EmailCase{"LeadingBlank", " a@b.c", false},
                      EmailCase{"TrailingBlank", "a@b.c ", false}, EmailCase{"NoFullStopInTheDomain", "a@b", false},
                      EmailCase{"NothingBeforeTheDomainsFullStop", "a@.c", false},
                      EmailCase{"EndsInTheDomainsOnlyFullStop", "a@b.", false}, EmailCase{"NoAt", "ab.c", false},
                      EmailCase{"DoubleQuote", "\"a\"@b.c", false}, EmailCase{"Apostrophe", "o'neil@b.c", false},
                      EmailCase{"Comma", "a,b@c.d", false}, EmailCase{"Plus", "a+b@c.d", false},
                      EmailCase{"Backslash", "a\\b@c.d", false}),
    [](const auto& info) { return nameOf(info.param.name); });

// ---------------------------------------------------------------- phone numbers and numeric text

struct PhoneCase {
    const char* name;
    const char* text;
    bool valid;
};

class Phone : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(Phone, IsNumericTextOnceThePlusSignsAreGone)
{
    // The false means the number isn't required, which is why the empty and blank rows pass.
    EXPECT_EQ(validPhone(QString::fromUtf8(GetParam().text), false), GetParam().valid) << GetParam().text;
}

// Plus signs are dropped wherever they stand, so "44+1234" is judged as "441234". "+" and "++"
// leave nothing and fail although empty input passes, so emptiness has to be decided before the
// signs are removed. Outer blanks are ignored, inner ones are not.
INSTANTIATE_TEST_SUITE_P(
    Contacts, Phone,
    ::testing::Values(PhoneCase{"Empty", "", true}, PhoneCase{"Blanks", "  ", true}, PhoneCase{"Digits", "01234567890", true},
                      PhoneCase{"LeadingPlus", "+441234", true}, PhoneCase{"PlusInside", "44+1234", true},
                      PhoneCase{"CountryCodeOnly", "+44", true}, PhoneCase{"BlanksAround", " 0123 ", true},
                      PhoneCase{"PlusOnly", "+", false}, PhoneCase{"PlusSigns", "++", false},
                      PhoneCase{"BlankBetweenGroups", "01234 567", false}, PhoneCase{"BlankAfterPlus", "+44 1234", false},
                      PhoneCase{"Letters", "0123A", false}, PhoneCase{"Hyphen", "0123-456", false},
                      // Numeric text admits these, weak as it is for a phone number.
                      PhoneCase{"Exponent", "1e5", true}, PhoneCase{"Grouped", "1,234", true}),
    [](const auto& info) { return nameOf(info.param.name); });

TEST(ContactFields, AnEmptyRequiredPhoneNumberFails)
{
    // A lone blank counts as empty, so a required number can't be satisfied by typing spaces.
    EXPECT_FALSE(validPhone(QStringLiteral(" "), true));
    EXPECT_TRUE(validPhone(QStringLiteral("0123"), true));
}

struct NumericCase {
    const char* name;
    const char* text;
    bool numeric;
};

class Numeric : public ::testing::TestWithParam<NumericCase> {};

TEST_P(Numeric, FollowsTheWayTheLocaleWritesNumbers)
{
    // The locale is passed in, so the comma groups and the point marks decimals whatever the
    // machine's own settings are.
    EXPECT_EQ(isNumericText(QString::fromUtf8(GetParam().text), QLocale(QLocale::English, QLocale::UnitedKingdom)),
              GetParam().numeric)
        << GetParam().text;
}

// Digits may be missing before the point, as in "+.5", but not altogether, as in ".". After the
// first comma each group needs three digits, so "12,34" fails. Empty text is not numeric here,
// though an optional phone number may be empty. The escape in the last row takes exactly four hex
// digits, leaving "12" after the currency sign.
INSTANTIATE_TEST_SUITE_P(
    Contacts, Numeric,
    ::testing::Values(NumericCase{"Zero", "0.00", true}, NumericCase{"BlanksAround", " 12 ", true},
                      NumericCase{"Grouped", "1,234.50", true}, NumericCase{"GroupedTwice", "1,234,567", true},
                      NumericCase{"Signed", "-20", true}, NumericCase{"Plus", "+.5", true},
                      NumericCase{"Exponent", "1.5e3", true}, NumericCase{"NegativeExponent", "2E-2", true},
                      NumericCase{"Empty", "", false}, NumericCase{"PointOnly", ".", false},
                      NumericCase{"SignOnly", "-", false}, NumericCase{"ExponentWithoutDigits", "1e", false},
                      NumericCase{"GroupOfTwo", "12,34", false}, NumericCase{"LeadingGroup", ",123", false},
                      NumericCase{"TwoPoints", "1.2.3", false}, NumericCase{"BlankInside", "1 2", false},
                      NumericCase{"Currency", "\u00A312", false}),
    [](const auto& info) { return nameOf(info.param.name); });

// ---------------------------------------------------------------- account numbers

QVector<ContactRow> cachedNumbers(const QStringList& numbers, const QString& type = QStringLiteral("Customer"))
{
    QVector<ContactRow> rows;
    for (const QString& n : numbers) {
        ContactRow r;
        // The contact's kind is held in status, next to the number it qualifies.
        r.status = type;
        r.accountNo = n;
        rows << r;
    }
    return rows;
}

// Draws the given endings in turn, then 50 for ever.
DrawFn drawing(QList<int> endings)
{
    // The lambda owns a copy of the list and is mutable because takeFirst shortens it. The
    // emptiness check comes first, as takeFirst needs an element. With {7, 9} the calls give 7, 9,
    // 50, 50 and so on.
    return [endings]() mutable { return endings.isEmpty() ? 50 : endings.takeFirst(); };
}

struct ProposalCase {
    const char* name;
    const char* accountName;
    QStringList cached;
    QList<int> draws;
    // An empty string here means that no number can be proposed.
    const char* expected;
};

class Proposal : public ::testing::TestWithParam<ProposalCase> {};

TEST_P(Proposal, IsMadeFromTheNameAndFreeInTheCache)
{
    const ProposalCase& c = GetParam();
    EXPECT_EQ(proposeAccountNumber(QString::fromUtf8(c.accountName), cachedNumbers(c.cached), drawing(c.draws)),
              QString::fromUtf8(c.expected));
}

// The stem is the first eight ASCII letters and digits in capitals: " O'NEIL & SONS, 2ND " reduces
// to ONEILSONS2ND and gives ONEILSON. If that is taken, at most six characters are kept and a
// two-digit ending is added, so 7 gives BLUERI07 while "3M" stays whole in 3M42. In the last row
// every draw is 50, which is taken, so the search counts up from 01, also taken, to 02.
INSTANTIATE_TEST_SUITE_P(
    Contacts, Proposal,
    ::testing::Values(
        ProposalCase{"FirstEightLettersAndDigits", "BLUE RIVER TRADING", {}, {}, "BLUERIVE"},
        ProposalCase{"PunctuationSkipped", " O'NEIL & SONS, 2ND ", {}, {}, "ONEILSON"},
        ProposalCase{"ShortName", "3M", {}, {}, "3M"},
        ProposalCase{"SmallLettersInCapitals", "acme", {}, {}, "ACME"},
        ProposalCase{"NoLetterOrDigit", "&&& !!!", {}, {}, ""},
        ProposalCase{"LettersBeyondAscii", "\u00C9COLE", {}, {}, "COLE"},
        ProposalCase{"TakenGetsADrawnEnding", "BLUE RIVER TRADING", {"BLUERIVE"}, {7}, "BLUERI07"},
        ProposalCase{"TakenShortStemKeepsItAll", "3M", {"3M"}, {42}, "3M42"},
        ProposalCase{"TakenIgnoringCase", "BLUE RIVER", {"bluerive"}, {1}, "BLUERI01"},
        ProposalCase{"ADrawnEndingTakenIsDrawnAgain", "BLUE RIVER", {"BLUERIVE", "BLUERI07"}, {7, 9}, "BLUERI09"},
        ProposalCase{"AfterTheDrawsTheEndingsInOrder", "BLUE RIVER", {"BLUERIVE", "BLUERI50", "BLUERI01"}, {}, "BLUERI02"}),
    [](const auto& info) { return nameOf(info.param.name); });

TEST(ContactFields, ANumberOfAnyKindBlocksTheProposal)
{
    // The cached row is a Supplier, yet it still blocks ACME, so the check for a free number must
    // not filter by kind.
    EXPECT_EQ(proposeAccountNumber(QStringLiteral("ACME"), cachedNumbers({"ACME"}, QStringLiteral("Supplier")), drawing({5})),
              QStringLiteral("ACME05"));
}

TEST(ContactFields, AllNinetyNineEndingsTakenProposeNothing)
{
    QStringList taken{QStringLiteral("BLUERIVE")};
    // Padding to two digits makes the entries match the proposed form, BLUERI01 to BLUERI99.
    for (int n = 1; n <= 99; ++n)
        taken << QStringLiteral("BLUERI%1").arg(n, 2, 10, QLatin1Char('0'));
    int draws = 0;
    // The draw always returns 13, which is taken, so a loop that waited for a free draw would
    // never end. The counter is captured by reference to show how often it was asked.
    EXPECT_EQ(proposeAccountNumber(QStringLiteral("BLUE RIVER"), cachedNumbers(taken),
                                   [&] {
                                       ++draws;
                                       return 13;
                                   }),
              QString());
    // An upper bound only: fewer draws are fine, as the search in order finds any free ending.
    EXPECT_LE(draws, 10);
}

TEST(ContactFields, TheProgramsDrawStaysWithinOneToNinetyNine)
{
    const DrawFn draw = randomDraw();
    // A sample, not a proof, but if the draws are even each value turns up about 20 times in 2000,
    // so a range that is off by one at either end would almost surely show. An ending of 100 would
    // need a third digit.
    for (int i = 0; i < 2000; ++i) {
        const int n = draw();
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 99);
    }
}

// ---------------------------------------------------------------- kinds, keys and typing

TEST(ContactFields, CreditTermsFollowTheKind)
{
    // Lists are compared in order and with exact case, so "30 days" and "7 Days" must keep their
    // different spellings. The outer parentheses stop the macro from splitting the list at its
    // commas.
    EXPECT_EQ(creditTermsOf(QStringLiteral("Customer")),
              (QStringList{"Upfront", "Agreed", "7 Days", "10 Days", "21 Days", "30 days", "COD"}));
    EXPECT_EQ(creditTermsOf(QStringLiteral("Supplier")), (QStringList{"Wire", "TT", "COD", "30 days", "Agreed"}));
    EXPECT_EQ(creditTermsOf(QStringLiteral("Prospect")), (QStringList{"COD", "30 days", "Agreed"}));
    // Kinds are matched by exact case, and an unknown one yields an empty list.
    EXPECT_TRUE(creditTermsOf(QStringLiteral("customer")).isEmpty());
    EXPECT_EQ(contactTypes(), (QStringList{"Customer", "Supplier", "Prospect"}));
}

// The number keeps its letters: the database compares keys without regard to case by its own
// rules, which Qt's capitals would not follow ("straße" is "STRASSE" to Qt, and no key's "ß" is
// "SS" to the database).
TEST(ContactFields, TheKeyIsTheTrimmedNumberAsGivenAndTheKindInCapitals)
{
    EXPECT_EQ(idref(QStringLiteral(" smithj01 "), QStringLiteral("Customer")), QStringLiteral("smithj01CUSTOMER"));
    EXPECT_EQ(idref(QStringLiteral("O'NEIL"), QStringLiteral(" Supplier ")), QStringLiteral("O'NEILSUPPLIER"));
    // Trimming covers Unicode blanks too: the tab and the ideographic space go, while the ß stays
    // as it is.
    EXPECT_EQ(idref(QStringLiteral("\tStra\u00DFe1\u3000"), QStringLiteral("Customer")),
              QStringLiteral("Stra\u00DFe1CUSTOMER"));
}

TEST(ContactFields, TheNameBoxKeepsCapitalsWithoutCommasAndApostrophesAsTyped)
{
    EXPECT_EQ(accountNameAsTyped(QStringLiteral("smith, jones")), QStringLiteral("SMITH JONES"));
    EXPECT_EQ(accountNameAsTyped(QStringLiteral("o'neil")), QStringLiteral("O'NEIL"));
    // Applying the rule to its own result must change nothing, so an apostrophe may not be doubled
    // or dropped on a second pass.
    EXPECT_EQ(accountNameAsTyped(accountNameAsTyped(QStringLiteral("o'neil"))), QStringLiteral("O'NEIL"));
    // The stored form also trims the ends, and no blank is left behind where the comma stood.
    EXPECT_EQ(storedAccountName(QStringLiteral("  acme,  ")), QStringLiteral("ACME"));
    EXPECT_EQ(storedAccountNumber(QStringLiteral(" abc ")), QStringLiteral("ABC"));
    // General text loses commas and outer blanks but keeps its small letters, unlike names and
    // numbers.
    EXPECT_EQ(storedText(QStringLiteral(" 1, High Street ")), QStringLiteral("1 High Street"));
}

TEST(ContactFields, DatesAreWrittenDayMonthYear)
{
    // Day and month differ, so swapping them would fail the test.
    EXPECT_EQ(dateText(QDate(2024, 6, 5)), QStringLiteral("05/06/2024"));
    EXPECT_EQ(parseDateText(QStringLiteral("05/06/2024")), QDate(2024, 6, 5));
    EXPECT_EQ(parseDateText(QStringLiteral(" 5/6/2024 ")), QDate(2024, 6, 5));
    // The first of January 1900 reads as the date that stands for no payment, not as a failure.
    EXPECT_EQ(parseDateText(QStringLiteral("01/01/1900")), noPaymentDate());
    // Fits the pattern but isn't a calendar date, so the result holds no value instead of rolling
    // over into March.
    EXPECT_FALSE(parseDateText(QStringLiteral("31/02/2024")));
    EXPECT_FALSE(parseDateText(QStringLiteral("yesterday")));
}

// ---------------------------------------------------------------- the invoice box

struct InvoiceNumberCase {
    const char* name;
    const char* text;
    InvoiceChoice::Kind kind;
    qint64 number;
};

class InvoiceNumber : public ::testing::TestWithParam<InvoiceNumberCase>, public EnglishUser {};

TEST_P(InvoiceNumber, IsReadFromTheBox)
{
    const auto c = readInvoiceNumber(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(c.kind, GetParam().kind);
    // The number is compared only when one was read; the zeros in the other rows are fillers.
    if (GetParam().kind == InvoiceChoice::Kind::Number) {
        EXPECT_EQ(c.number, GetParam().number);
    }
}

using K = InvoiceChoice::Kind;
// Halves round to the even neighbour: 12.5 gives 12 and 13.5 gives 14, where rounding up would
// turn the first into 13. The number is held in 64 bits but accepted only up to 2147483647; one
// more is reported as not numeric, not cut short or wrapped.
INSTANTIATE_TEST_SUITE_P(
    Contacts, InvoiceNumber,
    ::testing::Values(InvoiceNumberCase{"Empty", "", K::Empty, 0}, InvoiceNumberCase{"Blanks", "   ", K::Empty, 0},
                      InvoiceNumberCase{"Letters", "abc", K::NotNumeric, 0},
                      InvoiceNumberCase{"BlanksAround", " 42 ", K::Number, 42},
                      InvoiceNumberCase{"HalfToEvenDown", "12.5", K::Number, 12},
                      InvoiceNumberCase{"HalfToEvenUp", "13.5", K::Number, 14},
                      InvoiceNumberCase{"BeyondThirtyTwoBits", "2147483648", K::NotNumeric, 0},
                      InvoiceNumberCase{"LargestThirtyTwoBits", "2147483647", K::Number, 2147483647}),
    [](const auto& info) { return nameOf(info.param.name); });

}  // namespace
