/*
 * Exercises the report builder from the choice of a table to the finished CSV file. columns()
 * gives the column names a table offers, build() checks the ticked columns and conditions against
 * them and returns either SQL with bound values or a reason not to run, and writeCsv() writes the
 * selected rows. The tests follow that order and run the built statements against a TestDatabase,
 * mostly filled by invoices(). The rest feed single values to csvText, csvLine and readDate, to
 * fix how amounts, dates and flags are written and read in the user's locale.
 */
#include "core/Money.h"
#include "labels/rules/TableReport.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tablereport;

namespace {

// Three invoices of two customers on three days.
void invoices(Database& db)
{
    Rows r(db);
    // The apostrophe in the customer number tries the SQL side, and the comma and double quotes in
    // the company name try the CSV side. This is the only invoice with Paid set, which the flag
    // condition in FittingValue relies on.
    r.insert("invoice", {{"Sales_Order_No", 1}, {"Status", "Complete"}, {"Customer_No", "O'NEILL"},
                         {"Invoice_Date", QDateTime(QDate(2015, 4, 8), QTime(0, 0))}, {"Company_Name", "O'Neill, \"Bob\""},
                         {"Paid", "TRUE"}});
    // The null company name is what the file must show as "(empty)".
    r.insert("invoice", {{"Sales_Order_No", 2}, {"Status", "Complete"}, {"Customer_No", "O'NEILL"},
                         {"Invoice_Date", QDateTime(QDate(2015, 4, 10), QTime(0, 0))}, {"Company_Name", QVariant()}});
    r.insert("invoice", {{"Sales_Order_No", 3}, {"Status", "Pending"}, {"Customer_No", "SMITH"},
                         {"Invoice_Date", QDateTime(QDate(2015, 4, 11), QTime(0, 0))}, {"Company_Name", "Smith"}});
}

}  // namespace

TEST(TableReport, ColumnsAreReadFromTheDatabaseWithoutCardSecrets)
{
    TestDatabase t;
    auto cols = columns(t.db(), QStringLiteral("SALES_ORDER"));
    ASSERT_TRUE(cols.ok()) << cols.error().description.toStdString();
    EXPECT_TRUE(cols->contains(QStringLiteral("Payment_Type")));
    // Compared without regard to case, so the column can't slip through under another spelling.
    EXPECT_FALSE(cols->contains(QStringLiteral("Card_Details"), Qt::CaseInsensitive));
    EXPECT_FALSE(cols->contains(QStringLiteral("Security_Code"), Qt::CaseInsensitive));
    auto returns = columns(t.db(), QStringLiteral("RETURNS"));
    ASSERT_TRUE(returns.ok());
    EXPECT_TRUE(returns->contains(QStringLiteral("RMA_No")));
    // A caption is looked up in a fixed list and not pasted into SQL, so text carrying a statement
    // fails just like the name of a real table that isn't offered.
    EXPECT_FALSE(columns(t.db(), QStringLiteral("settings; DROP TABLE users")).ok());
    EXPECT_FALSE(columns(t.db(), QStringLiteral("USERS")).ok());  // not in the list
}

// The conditions must be joined with AND. The pattern fits invoices 1 and 2 and the date fits 2
// and 3, so only invoice 2 meets both; joined with OR, all three would be found.
TEST(TableReport, InvoicesByTwoConditions)
{
    TestDatabase t;
    invoices(t.db());
    const QStringList offered = columns(t.db(), QStringLiteral("INVOICE")).value();
    const Query q = build(t.db(), QStringLiteral("INVOICE"), offered, {"Invoice_No", "Customer_No"},
                          {{"Customer_No", "LIKE", "o'n*"}, {"Invoice_Date", ">", "09/04/2015"}},
                          QLocale(QLocale::English, QLocale::UnitedKingdom));
    ASSERT_TRUE(q.refusal.isEmpty()) << q.refusal.toStdString();
    EXPECT_FALSE(q.sql.contains(QLatin1String("NEILL"), Qt::CaseInsensitive));  // values are bound
    ASSERT_EQ(q.params.size(), 2);
    // The user's "*" becomes SQL's "%", while the letters stay as typed. That "o'n%" still finds
    // O'NEILL shows that the match ignores case.
    EXPECT_EQ(q.params[0], QVariant(QStringLiteral("o'n%")));
    // Read day first in the British locale: 9 April at midnight. Read month first it would be 4
    // September, and no invoice would be found.
    EXPECT_EQ(q.params[1].toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2015-04-09 00:00:00"));
    auto rows = t->selectRaw(q.sql, q.params);
    ASSERT_TRUE(rows.ok()) << rows.error().description.toStdString();
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->text(0, QStringLiteral("Customer_No")), QStringLiteral("O'NEILL"));
}

// Input that tries to break out of the statement, or that can't make a condition. Names and
// operators can't be bound as parameters, so odd ones must be refused; odd values can be bound and
// need only be harmless text.
struct Hostile {
    const char* label;
    QStringList ticked;
    QVector<Condition> conditions;
    bool refused;  // else the statement runs and finds nothing
};

class HostileInput : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileInput, IsRefusedOrInert)
{
    TestDatabase t;
    invoices(t.db());
    const QStringList offered = columns(t.db(), QStringLiteral("INVOICE")).value();
    const Query q = build(t.db(), QStringLiteral("INVOICE"), offered, GetParam().ticked, GetParam().conditions);
    if (GetParam().refused) {
        // A refusal leaves no SQL behind, so a caller that overlooked the reason would have
        // nothing to run.
        EXPECT_TRUE(q.sql.isEmpty());
        EXPECT_FALSE(q.refusal.isEmpty());
    } else {
        ASSERT_TRUE(q.refusal.isEmpty()) << q.refusal.toStdString();
        auto rows = t->selectRaw(q.sql, q.params);
        ASSERT_TRUE(rows.ok()) << rows.error().description.toStdString();
        EXPECT_EQ(rows->size(), 0);
    }
    // Checked on both paths: whatever was typed, the three invoices are still there.
    EXPECT_EQ(Rows(t.db()).count("invoice"), 3);
}

// Security_Code is refused because columns() never offers it, the same check that stops a made-up
// name. "*" is a pattern only for LIKE; after ">" on a date column it has to be a date and is
// refused.
INSTANTIATE_TEST_SUITE_P(
    TableReport, HostileInput,
    ::testing::Values(
        Hostile{"ColumnNotOfTheTable", {"Invoice_No", "(SELECT Password FROM users)"}, {{"Status", "=", "x"}}, true},
        Hostile{"ConditionColumnNotOfTheTable", {"Invoice_No"}, {{"1=1) OR (1", "=", "x"}}, true},
        Hostile{"OperatorNotOfTheList", {"Invoice_No"}, {{"Status", "= 'x' OR 1=1 --", "x"}}, true},
        Hostile{"SecretColumn", {"Invoice_No", "Security_Code"}, {{"Status", "=", "x"}}, true},
        Hostile{"ValueWithQuotes", {"Invoice_No"}, {{"Status", "=", "x') OR ('1'='1"}}, false},
        Hostile{"ValueWithStatement", {"Invoice_No"}, {{"Customer_No", "LIKE", "x'; DELETE FROM invoice; --"}}, false},
        Hostile{"EmptyValue", {"Invoice_No"}, {{"Status", "=", ""}}, true},
        Hostile{"NotADate", {"Invoice_No"}, {{"Invoice_Date", ">", "*"}}, true},
        Hostile{"NothingTicked", {}, {{"Status", "=", "x"}}, true}),
    [](const ::testing::TestParamInfo<Hostile>& i) { return std::string(i.param.label); });

// The operator, the column and the table are left out in turn while the value stays filled in.
// Each gap must set silent, which marks a row the user hasn't finished.
TEST(TableReport, AnIncompleteLastRowSaysNothing)
{
    TestDatabase t;
    const QStringList offered = columns(t.db(), QStringLiteral("INVOICE")).value();
    EXPECT_TRUE(build(t.db(), "INVOICE", offered, {"Invoice_No"}, {{"Status", "", "x"}}).silent);
    EXPECT_TRUE(build(t.db(), "INVOICE", offered, {"Invoice_No"}, {{"", "=", "x"}}).silent);
    EXPECT_TRUE(build(t.db(), "", offered, {"Invoice_No"}, {{"Status", "=", "x"}}).silent);
}

// One value and the field expected for it, with its quotes but without the line end that csvLine
// adds.
struct CsvCase {
    const char* label;
    QVariant value;
    QByteArray field;
};

class CsvQuoting : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvQuoting, FieldAsWritten)
{
    EXPECT_EQ(csvLine({csvText(GetParam().value)}), GetParam().field + "\r\n");
}

// Every field is quoted, plain ones too, and a quote inside is doubled. Blanks are trimmed before
// the first character is looked at, so " =1+2" is still caught and gets the apostrophe that makes
// a spreadsheet take it as text. A leading minus is left alone when the whole text is a number:
// "-12.5000" stays as it is, "-2+3" does not.
INSTANTIATE_TEST_SUITE_P(
    TableReport, CsvQuoting,
    ::testing::Values(CsvCase{"Plain", QStringLiteral("Latitude"), "\"Latitude\""},
                      CsvCase{"Null", QVariant(), "\"(empty)\""},
                      CsvCase{"Trimmed", QStringLiteral("  E6410 "), "\"E6410\""},
                      CsvCase{"ApostropheKept", QStringLiteral("O'Neill"), "\"O'Neill\""},
                      CsvCase{"QuoteDoubled", QStringLiteral("12\" monitor"), "\"12\"\" monitor\""},
                      CsvCase{"Comma", QStringLiteral("Smith, Bob"), "\"Smith, Bob\""},
                      CsvCase{"LineBreak", QStringLiteral("Unit 4\r\nLeeds"), "\"Unit 4\r\nLeeds\""},
                      CsvCase{"FormulaMadeText", QStringLiteral(" =1+2"), "\"'=1+2\""},
                      CsvCase{"PlusMadeText", QStringLiteral("+44 113 496 0000"), "\"'+44 113 496 0000\""},
                      CsvCase{"AtMadeText", QStringLiteral("@SUM(A1)"), "\"'@SUM(A1)\""},
                      CsvCase{"MinusTextMadeText", QStringLiteral("-2+3"), "\"'-2+3\""},
                      CsvCase{"AmountKeepsItsSign", QStringLiteral("-12.5000"), "\"-12.5000\""},
                      CsvCase{"CountKeepsItsSign", QVariant(qint64(-3)), "\"-3\""}),
    [](const ::testing::TestParamInfo<CsvCase>& i) { return std::string(i.param.label); });

// ---- values in the user's form: what the file shows is what the program's boxes read back

namespace {

// The case tables below hold pointers to these locales, so they need to live as long as the
// program and to be defined ahead of the tables.
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);

// A stored value together with the kind of its column. The kind decides the form: "1234.5000" as
// money keeps two decimals, while "17.5000" as a plain decimal loses its trailing zeros.
struct FormCase {
    const char* label;
    QVariant value;  // as the engines give it
    schema::Kind kind;
    const QLocale* locale;
    // Without quotes, since csvLine adds those and not csvText.
    QString field;
};

class CsvValueForm : public ::testing::TestWithParam<FormCase> {};

}  // namespace

TEST_P(CsvValueForm, IsTheUsersForm)
{
    EXPECT_EQ(csvText(GetParam().value, GetParam().kind, *GetParam().locale), GetParam().field);
}

// Amounts and whole numbers are written without grouping, so 1234.5 is "1234,50" in German and not
// "1.234,50". A time of midnight is left out and the date stands alone. A value that doesn't fit
// its column's kind falls back to the rules for text: "n/a" passes unchanged, and "=1+2" in a flag
// column gets its apostrophe.
INSTANTIATE_TEST_SUITE_P(
    TableReport, CsvValueForm,
    ::testing::Values(
        FormCase{"AmountEnglish", QStringLiteral("1234.5000"), schema::Kind::Money, &kEnglish, "1234.50"},
        FormCase{"AmountGerman", QStringLiteral("1234.5000"), schema::Kind::Money, &kGerman, "1234,50"},
        FormCase{"AmountFrench", QStringLiteral("1234.5000"), schema::Kind::Money, &kFrench, "1234,50"},
        FormCase{"AmountHeldAsAWholeNumber", QVariant(qint64(12)), schema::Kind::Money, &kGerman, "12,00"},
        FormCase{"AmountHeldAsAReal", QVariant(0.1), schema::Kind::Money, &kEnglish, "0.10"},
        FormCase{"NegativeAmountGerman", QStringLiteral("-50.0000"), schema::Kind::Money, &kGerman, "-50,00"},
        FormCase{"AmountColumnHoldingNoNumber", QStringLiteral("n/a"), schema::Kind::Money, &kGerman, "n/a"},
        FormCase{"RateGerman", QStringLiteral("17.5000"), schema::Kind::Decimal, &kGerman, "17,5"},
        FormCase{"WholeNumberUngrouped", QVariant(qint64(123456)), schema::Kind::Number, &kGerman, "123456"},
        FormCase{"DateEnglish", QDateTime(QDate(2015, 4, 9), QTime(0, 0)), schema::Kind::DateTime, &kEnglish,
                 "09/04/2015"},
        FormCase{"DateFrench", QDateTime(QDate(2015, 4, 9), QTime(0, 0)), schema::Kind::DateTime, &kFrench,
                 "09/04/2015"},
        FormCase{"DateAndTimeGerman", QDateTime(QDate(2015, 4, 9), QTime(14, 5)), schema::Kind::DateTime, &kGerman,
                 "09.04.15 14:05:00"},
        FormCase{"DateStoredAsText", QStringLiteral("2015-04-09 14:05:00"), schema::Kind::DateTime, &kEnglish,
                 "09/04/2015 14:05:00"},
        FormCase{"FlagInSmallLetters", QStringLiteral("true"), schema::Kind::Flag, &kGerman, "TRUE"},
        FormCase{"FlagMixedCase", QStringLiteral(" False"), schema::Kind::Flag, &kEnglish, "FALSE"},
        FormCase{"FlagThatIsNone", QStringLiteral("=1+2"), schema::Kind::Flag, &kEnglish, "'=1+2"},
        FormCase{"NullAmount", QVariant(), schema::Kind::Money, &kGerman, "(empty)"}),
    [](const ::testing::TestParamInfo<FormCase>& i) { return std::string(i.param.label); });

// An amount the file shows is read back to the same amount in every locale.
TEST(TableReport, AnAmountInTheFileReadsBackInTheUsersLocale)
{
    // Four decimals, so that writing has to round: the file shows -98765.43, or -98765,43 in
    // German and French.
    const Money amount = *Money::parse(QStringLiteral("-98765.4321"), QLocale::c());
    for (const QLocale* l : {&kEnglish, &kGerman, &kFrench}) {
        const MaybeMoney back = numbox::read(csvText(amount.toSql(), schema::Kind::Money, *l), *l);
        ASSERT_TRUE(back.has_value()) << l->name().toStdString();
        // Compared with the amount rounded to two places, because the last two decimals are lost
        // on writing and can't come back.
        EXPECT_EQ(*back, *roundCurrency(amount, 2)) << l->name().toStdString();
    }
}

TEST(TableReport, TheFileHasAHeaderAndOneLinePerRow)
{
    TestDatabase t;
    invoices(t.db());
    const QStringList offered = columns(t.db(), QStringLiteral("INVOICE")).value();
    // Status is filled in on all three invoices, so the bare "*" finds each of them.
    const Query q = build(t.db(), "INVOICE", offered, {"Customer_No", "Company_Name"}, {{"Status", "LIKE", "*"}});
    // The order is added to the end of the built SQL, which works only while build() ends its
    // statement without an ORDER BY or a semicolon of its own.
    auto rows = t->selectRaw(q.sql + QStringLiteral(" ORDER BY 1, 2"), q.params);
    ASSERT_TRUE(rows.ok());
    QTemporaryDir dir;
    const QString path = dir.filePath(proposedFileName("INVOICE", QDateTime(QDate(2015, 4, 9), QTime(14, 5))));
    // Day, month and two-digit year, then hour and minute: 9 April 2015 at 14:05 gives
    // 090415_14_05. Underscores stand in for the colon, which Windows doesn't allow in file names.
    EXPECT_TRUE(path.endsWith(QLatin1String("Report_INVOICE_090415_14_05.csv")));
    ASSERT_TRUE(writeCsv(*rows, "INVOICE", {"Customer_No", "Company_Name"}, path).ok());
    QFile f(path);
    // Opened without the Text flag, so that Qt doesn't turn "\r\n" into "\n" on reading and the
    // line ends can be checked as written.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    EXPECT_TRUE(all.startsWith("\"Customer_No\",\"Company_Name\"\r\n"));
    // One header and three rows. The count holds because none of the values contains a line break
    // itself.
    EXPECT_EQ(all.count("\r\n"), 4);
    EXPECT_TRUE(all.contains("\"O'NEILL\",\"O'Neill, \"\"Bob\"\"\"\r\n"));
    EXPECT_TRUE(all.contains("\"O'NEILL\",\"(empty)\"\r\n"));
}

// Values of a column's own kind are read as that kind and find their rows on either engine.
struct Fitting {
    const char* label;
    const char* caption;
    const char* column;
    const char* op;
    const char* value;
};

class FittingValue : public ::testing::TestWithParam<Fitting> {};

TEST_P(FittingValue, FindsItsRow)
{
    TestDatabase t;
    invoices(t.db());
    // The only row with a credit limit of 500, which the three CONTACTS cases look for.
    Rows(t.db()).insert("contacts", {{"IDREF", "SMITHCUSTOMER"}, {"Account_No", "SMITH"}, {"Status", "Customer"},
                                     {"Credit_Limit", Money::fromInt(500)->toSql()}});
    const QString caption = QString::fromLatin1(GetParam().caption);
    const QStringList offered = columns(t.db(), caption).value();
    // Any column will do here, since only the number of rows found is checked.
    const Query q = build(t.db(), caption, offered, {offered.first()},
                          {{GetParam().column, GetParam().op, GetParam().value}},
                          QLocale(QLocale::English, QLocale::UnitedKingdom));
    // build() can fail in two separate ways, and both must be ruled out before its SQL is run.
    ASSERT_FALSE(q.misfit) << q.misfit.description.toStdString();
    ASSERT_TRUE(q.refusal.isEmpty()) << q.refusal.toStdString();
    auto rows = t->selectRaw(q.sql, q.params);
    ASSERT_TRUE(rows.ok()) << rows.error().description.toStdString();
    EXPECT_EQ(rows->size(), 1);
}

// "1,000.50" must be read as a thousand and a half for 500 to lie below it; a comma taken as the
// decimal sign would not give that. The pattern "5*" is matched against the amount as text, the
// blanks around 3 are dropped, and "true" finds the stored "TRUE".
INSTANTIATE_TEST_SUITE_P(
    TableReport, FittingValue,
    ::testing::Values(Fitting{"AmountWithGrouping", "CONTACTS", "Credit_Limit", "<", "1,000.50"},
                      Fitting{"AmountWithDecimals", "CONTACTS", "Credit_Limit", "=", "500.00"},
                      Fitting{"PatternOnAnAmount", "CONTACTS", "Credit_Limit", "LIKE", "5*"},
                      Fitting{"WholeNumberWithBlanks", "INVOICE", "Sales_Order_No", "=", " 3 "},
                      Fitting{"FlagInSmallLetters", "INVOICE", "Paid", "=", "true"}),
    [](const ::testing::TestParamInfo<Fitting>& i) { return std::string(i.param.label); });

// ---- a date condition read in the user's form

namespace {

const QLocale kAmerican(QLocale::English, QLocale::UnitedStates);
const QLocale kNoLocale = QLocale::c();
// A fixed day keeps the cases from changing as the calendar moves on. The window ends 19 years
// after it, so 44 is read as 2044 and 45 as 1945.
const QDate kToday(2025, 6, 15);  // two-digit years read as 1945 to 2044

struct DateCase {
    const char* label;
    const QLocale* locale;
    const char* typed;
    QDateTime read;  // invalid: not a date
};

// Shows the label of a failing case in place of the struct's bytes; it has to share the namespace
// of DateCase to be found.
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.label; }

class ConditionDate : public ::testing::TestWithParam<DateCase> {};

// Without a time this gives midnight, which is also what readDate must return for a date typed
// alone.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

}  // namespace

TEST_P(ConditionDate, IsReadInTheUsersForm)
{
    const std::optional<sqlvalue::WallClock> d =
        readDate(QString::fromUtf8(GetParam().typed), *GetParam().locale, kToday);
    if (!GetParam().read.isValid()) {
        // The message reads d only when the expectation fails, which is just when d holds a value.
        EXPECT_FALSE(d.has_value()) << d->toDateTime().toString(Qt::ISODate).toStdString();
        return;
    }
    ASSERT_TRUE(d.has_value());
    // Compared as ISO text, so a mismatch prints both times readably and to the second.
    EXPECT_EQ(d->toDateTime().toString(Qt::ISODate), GetParam().read.toString(Qt::ISODate));
}

// The same figures mean different days by locale: 7 April is "07/04/2015" in British form and
// "4/7/15" in American. 29.02.00 passes only if the century is settled before the day is checked,
// since 2000 had a 29 February and 1900 did not. Years may have two or four digits but not three,
// and impossible days, months or hours give no date instead of rolling over into the next one.
INSTANTIATE_TEST_SUITE_P(
    TableReport, ConditionDate,
    ::testing::Values(
        DateCase{"GermanAsTheFileWritesIt", &kGerman, "07.04.15", at(2015, 4, 7)},
        DateCase{"GermanFourDigitYear", &kGerman, "07.04.2015", at(2015, 4, 7)},
        DateCase{"GermanWithoutLeadingZeros", &kGerman, " 7.4.2015 ", at(2015, 4, 7)},
        DateCase{"GermanWithTheTimeTheFileWrites", &kGerman, "09.04.15 14:05:00", at(2015, 4, 9, 14, 5)},
        DateCase{"GermanWithSlashes", &kGerman, "09/04/2015", at(2015, 4, 9)},
        DateCase{"GermanLastYearOfTheWindow", &kGerman, "31.12.44", at(2044, 12, 31)},
        DateCase{"GermanFirstYearOfTheWindow", &kGerman, "01.01.45", at(1945, 1, 1)},
        DateCase{"GermanLeapDayOfACenturyYear", &kGerman, "29.02.00", at(2000, 2, 29)},
        DateCase{"GermanYearOfThreeDigits", &kGerman, "07.04.015", QDateTime()},
        DateCase{"GermanNoSuchDay", &kGerman, "31.02.2015", QDateTime()},
        DateCase{"GermanWithoutAYear", &kGerman, "07.04.", QDateTime()},
        DateCase{"GermanNoSuchHour", &kGerman, "07.04.15 25:00:00", QDateTime()},
        DateCase{"FrenchFourDigitYear", &kFrench, "07/04/2015", at(2015, 4, 7)},
        DateCase{"FrenchTwoDigitYear", &kFrench, "07/04/15", at(2015, 4, 7)},
        DateCase{"FrenchWithTheTimeTheFileWrites", &kFrench, "09/04/2015 14:05:00", at(2015, 4, 9, 14, 5)},
        DateCase{"FrenchWildcard", &kFrench, "%", QDateTime()},
        DateCase{"EnglishFourDigitYear", &kEnglish, "07/04/2015", at(2015, 4, 7)},
        DateCase{"EnglishTwoDigitYear", &kEnglish, "07/04/70", at(1970, 4, 7)},
        DateCase{"EnglishHoursAndMinutes", &kEnglish, "07/04/2015 09:30", at(2015, 4, 7, 9, 30)},
        DateCase{"EnglishNoSuchMonth", &kEnglish, "07/13/2015", QDateTime()},
        DateCase{"AmericanMonthFirst", &kAmerican, "4/7/15", at(2015, 4, 7)},
        DateCase{"YearFirstInAnyLocale", &kGerman, "2015-04-07", at(2015, 4, 7)},
        DateCase{"NoLocaleAsTheFileWritesIt", &kNoLocale, "7 Apr 2015", at(2015, 4, 7)},
        DateCase{"NoLocaleDayFirst", &kNoLocale, "07/04/2015", at(2015, 4, 7)}),
    [](const ::testing::TestParamInfo<DateCase>& i) { return std::string(i.param.label); });
