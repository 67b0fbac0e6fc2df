/*
 * Pins the exact text of the customer records and of the transactions file, calling the rules
 * directly on values built in memory. Customer tests change single columns of one base row and
 * compare the whole line or one field by its position. Transaction tests fill invoice or credit
 * values, with the detail text built beforehand, and compare the finished lines. The last test
 * covers turning lines into Windows-1252 bytes. Money is built from whole amounts or from units,
 * of which 10000 make 1.
 */
#include "sage/rules/AnsiText.h"
#include "sage/rules/CustomerRecord.h"
#include "sage/rules/TransactionExport.h"

#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QVariantMap>
#include <gtest/gtest.h>

using namespace sage;

// ---------------------------------------------------------------- the customer record

namespace {

// Each call returns a fresh row, so one test's changes can't reach another. The street holds a
// comma, which would shift every later field if a style let it through.
QVariantMap acme(const QVariantMap& changes = {})
{
    QVariantMap row{{QStringLiteral("Account_No"), QStringLiteral("ACME01")},
                    {QStringLiteral("Account_Name"), QStringLiteral("ACME LTD")},
                    {QStringLiteral("Street"), QStringLiteral("1 High St, Unit 2")},
                    {QStringLiteral("Town"), QStringLiteral("Leeds")},
                    {QStringLiteral("Phone_No"), QStringLiteral("0113 496 0000")},
                    {QStringLiteral("Credit_Limit"), QStringLiteral("1500.0000")}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

}  // namespace

// The street loses its comma and the limit 1500.0000 comes out with two places. Empty text fields
// are written as a pair of apostrophes, but field 14, the VAT number, is written as nothing.
TEST(CustomerRecord, TheWorkedExampleOfTheCustomerExport)
{
    EXPECT_EQ(customerRecord(columnsOf(acme()), customerExportStyle(), QStringLiteral("T1")),
              QStringLiteral("ACME01,ACME LTD,'1 High St Unit 2','','Leeds','','','','0113 496 0000','',Open Account,"
                             "Rep 1,Region 1,0,,0.00,0.00,0.00,1500.00,Agreed,30,0.00,0020,T1,'','','','',0,30,1"));
}

struct StyleCase {
    // Becomes part of the GoogleTest name, so it must be unique and hold no spaces or punctuation.
    const char* name;
    RecordStyle style;
    QVariantMap changes;
    // Counted from 0, so 1 is the account name and 22 the nominal code.
    int field;
    const char* expected;
};

class RecordStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(RecordStyles, WriteTheirFieldsAsTheirLayoutSays)
{
    const QStringList fields = customerRecordFields(columnsOf(acme(GetParam().changes)), GetParam().style, QStringLiteral("T1"));
    ASSERT_EQ(fields.size(), 31);
    EXPECT_EQ(fields[GetParam().field], QString::fromUtf8(GetParam().expected));
}

// The styles treat the same column differently. The export style turns O'BRIEN, & CO into O''BRIEN
// & CO, while the contacts style leaves the apostrophe single and trims the outer spaces. A line
// break is dropped with no space in its place, giving LeedsWest.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordStyles,
    testing::Values(
        StyleCase{"ExportDoublesApostrophesInTheName", customerExportStyle(),
                  {{"Account_Name", QStringLiteral("O'BRIEN, & CO")}}, 1, "O''BRIEN & CO"},
        StyleCase{"ContactsWindowKeepsTheNameAsStored", exportContactsStyle(),
                  {{"Account_Name", QStringLiteral(" O'BRIEN & CO ")}}, 1, "O'BRIEN & CO"},
        StyleCase{"ContactsWindowQuotesWithDoubleQuotes", exportContactsStyle(), {{"Street", QVariant()}}, 2, "\"\""},
        StyleCase{"UploadQuotesWithApostrophes", uploadStyle(), {}, 4, "'Leeds'"},
        StyleCase{"UploadNominalCode", uploadStyle(), {}, 22, "4000"},
        StyleCase{"ExportNominalCode", customerExportStyle(), {}, 22, "0020"},
        StyleCase{"NullNameIsEmptyOutsideTheExport", uploadStyle(), {{"Account_Name", QVariant()}}, 1, ""},
        StyleCase{"CommaInAPhoneWouldSplitTheRecord", customerExportStyle(),
                  {{"Phone_No", QStringLiteral("0113 496 0000, ext 2")}}, 8, "'0113 496 0000 ext 2'"},
        StyleCase{"CommaInTheUploadsStreet", uploadStyle(), {}, 2, "'1 High St Unit 2'"},
        StyleCase{"LineBreakInANote", exportContactsStyle(), {{"Town", QStringLiteral("Leeds\r\nWest")}}, 4,
                  "\"LeedsWest\""},
        StyleCase{"NullVatNumberIsEmpty", customerExportStyle(), {{"VAT_Number", QVariant()}}, 14, ""},
        StyleCase{"CreditLimitWithTwoPlaces", customerExportStyle(), {{"Credit_Limit", QStringLiteral("2500")}}, 18,
                  "2500.00"},
        StyleCase{"NullCreditLimit", customerExportStyle(), {{"Credit_Limit", QVariant()}}, 18, "0.00"},
        StyleCase{"NullTermsAreAgreed", customerExportStyle(), {{"Credit_Terms", QVariant()}}, 19, "Agreed"},
        StyleCase{"TermsTrimmed", customerExportStyle(), {{"Credit_Terms", QStringLiteral(" 30 days ")}}, 19,
                  "30 days"}),
    [](const testing::TestParamInfo<StyleCase>& info) { return std::string(info.param.name); });

TEST(CustomerRecord, AnEmptyDefaultTaxCodeLeavesItsFieldEmpty)
{
    // Field 23 is the one that holds T1 in the full line above. It must come out bare, not as a
    // pair of quotes.
    EXPECT_EQ(customerRecordFields(columnsOf(acme()), customerExportStyle(), QString())[23], QString());
}

// ---------------------------------------------------------------- the transactions file

TEST(TransactionLines, TheWorkedExamplesOfAnInvoiceAndACreditNote)
{
    InvoiceValues v;
    v.account = QStringLiteral("ACME01");
    v.date = QDate(2015, 4, 9);
    v.invoiceNo = 1234;
    v.goodsNet = *Money::fromInt(100);
    v.goodsTax = *Money::fromUnits(175000);
    v.carriageNet = *Money::fromInt(10);
    v.carriageTax = *Money::fromUnits(17500);
    // The surcharge includes its VAT: 4.70 with 0.70 of tax inside, so its line shows a net of 4.
    // Goods and carriage are given net and appear unchanged.
    v.surcharge = *Money::fromUnits(47000);
    v.surchargeTax = *Money::fromUnits(7000);
    v.taxCode = QStringLiteral("T1");
    QVector<DetailEntry> entries;
    addUnit(entries, QStringLiteral("ALPHA"), QStringLiteral("LAPTOP"), 1);
    addUnit(entries, QStringLiteral("BETA"), QStringLiteral("MONITOR"), 1);
    addUnit(entries, QStringLiteral("ALPHA"), QStringLiteral("LAPTOP"), 1);
    v.details = detailsText(entries);
    EXPECT_EQ(invoiceLines(v),
              (QStringList{QStringLiteral("SI,ACME01,4000,1,09/04/2015,'1234', '2 ALPHA LAPTOP\t1 BETA MONITOR\t',100,T1,17.5"),
                           QStringLiteral("SI,ACME01,4100,0,09/04/2015,1234: Carriage Amount,,10,T1,1.75,,"),
                           QStringLiteral("SI,ACME01,4400,0,09/04/2015,1234: Surcharge Amount,,4,T1,0.7,,")}));

    CreditValues c;
    c.account = QStringLiteral("ACME01");
    c.date = QDate(2015, 4, 10);
    c.creditNo = 57;
    c.net = *Money::fromInt(55);
    c.tax = *Money::fromUnits(96300);
    c.taxCode = QStringLiteral("T1");
    EXPECT_EQ(creditLine(c), QStringLiteral("SC,ACME01,0020,1,10/04/2015,'57','Credit: 57',55,T1,9.63"));
}

struct AmountCase {
    qint64 units;
    const char* text;
};

class FileAmounts : public testing::TestWithParam<AmountCase> {};

TEST_P(FileAmounts, HaveNoTrailingZerosAndAPoint)
{
    EXPECT_EQ(fileAmount(*Money::fromUnits(GetParam().units)), QString::fromLatin1(GetParam().text));
}

// With 10000 units to 1, 175000 gives 17.5 and 500 gives 0.05. Zero must still print a digit, and
// large amounts get no thousands separator.
INSTANTIATE_TEST_SUITE_P(Amounts, FileAmounts,
                         testing::Values(AmountCase{1000000, "100"}, AmountCase{175000, "17.5"}, AmountCase{500, "0.05"},
                                         AmountCase{-31000, "-3.1"}, AmountCase{0, "0"},
                                         AmountCase{12345678900, "1234567.89"}),
                         [](const testing::TestParamInfo<AmountCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST(TransactionLines, TheSurchargeLineCarriesTheSurchargeAndItsVatAsBilled)
{
    InvoiceValues v;
    v.account = QStringLiteral("ACME01");
    v.date = QDate(2015, 4, 9);
    v.invoiceNo = 7;
    v.surcharge = *Money::fromInt(1);
    v.surchargeTax = *Money::fromUnits(1500);
    // 1 less its VAT of 0.15 leaves 0.85. Goods and carriage are not set, so this is the sole
    // line, and T1 appears though the test sets no tax code.
    EXPECT_EQ(invoiceLines(v), QStringList{QStringLiteral("SI,ACME01,4400,0,09/04/2015,7: Surcharge Amount,,0.85,T1,0.15,,")});
}

TEST(TransactionLines, DetailsAreCutAfterSixtyCharacters)
{
    // "1 " + manufacturer + " " + category + TAB: 60 characters with a 56-character pair.
    QVector<DetailEntry> sixty{{QString(31, QLatin1Char('M')), QString(25, QLatin1Char('C')), 1}};
    // 2 + 31 + 1 + 25 + 1 = 60, so the text with its closing tab just fits and gets no notice.
    EXPECT_EQ(detailsText(sixty).size(), 60);
    EXPECT_FALSE(detailsText(sixty).contains(QStringLiteral("CHECK")));
    QVector<DetailEntry> longer{{QString(32, QLatin1Char('M')), QString(25, QLatin1Char('C')), 1}};
    const QString cut = detailsText(longer);
    EXPECT_EQ(cut.size(), 60);
    // Uncut this would be 61 characters. The notice takes 16, so 44 of the original stay: 2 + 32 +
    // 1 + 9.
    EXPECT_EQ(cut, QStringLiteral("1 ") + QString(32, QLatin1Char('M')) + QStringLiteral(" ") +
                       QString(9, QLatin1Char('C')) + QStringLiteral(" + CHECK INVOICE"));
    QVector<DetailEntry> twoCategories;
    addUnit(twoCategories, QStringLiteral("ALPHA"), QStringLiteral("LAPTOP"), 1);
    addUnit(twoCategories, QStringLiteral("ALPHA"), QStringLiteral("laptop"), 1);
    // Categories are compared with case, so LAPTOP and laptop stay apart.
    EXPECT_EQ(twoCategories.size(), 2);
}

TEST(TransactionLines, LinesAreLeftOutByTheirAmounts)
{
    InvoiceValues v;
    v.account = QStringLiteral("ACME01");
    v.date = QDate(2015, 4, 9);
    v.invoiceNo = 1;
    v.carriageNet = *Money::fromInt(10);
    v.surcharge = *Money::fromInt(-1);
    const QStringList only = invoiceLines(v);
    // Zero goods and a negative surcharge give no line, which leaves carriage. Negative goods,
    // tried below, do get one.
    ASSERT_EQ(only.size(), 1);
    EXPECT_TRUE(only[0].contains(QStringLiteral("Carriage Amount")));
    v.goodsNet = *Money::fromInt(-5);
    v.carriageNet = Money{};
    EXPECT_TRUE(invoiceLines(v).value(0).contains(QStringLiteral(",-5,")));
    EXPECT_EQ(invoiceLines(v).size(), 1);
}

TEST(AnsiText, WritesWindows1252AndNamesWhatItCannotWrite)
{
    const auto bytes = toWindows1252(QStringLiteral("Caf\u00e9 \u20ac5 \u2019"));
    ASSERT_TRUE(bytes.has_value());
    // The literal is split after the 80 because the hex escape would otherwise take in the 5 as
    // another digit.
    EXPECT_EQ(*bytes, QByteArray("Caf\xe9 \x80" "5 \x92"));
    QString why;
    EXPECT_FALSE(ansiFile({QStringLiteral("ok"), QStringLiteral("\u0141\u00f3d\u017a")},
                          {QStringLiteral("Invoice 1"), QStringLiteral("Invoice 2")}, &why)
                     .has_value());
    // The label belongs to the line that failed, and the first character the code page lacks is
    // the one named.
    EXPECT_TRUE(why.startsWith(QStringLiteral("Invoice 2 holds the character \"\u0141\"")));
    // Labels and the message pointer may be left empty when the lines can be written. Each line,
    // the last included, ends in CR LF.
    EXPECT_EQ(*ansiFile({QStringLiteral("a"), QStringLiteral("b")}, {}, nullptr), QByteArray("a\r\nb\r\n"));
}
