/*
 * Checks what loadProForma makes of a stored order: printable text for the amounts, company,
 * customer and item lines. The fixture inserts the rows, load() unwraps the result, and the tests
 * compare the texts in the user's locale. The amounts come from the order's own columns and not
 * from its units, but at least one unit must be on the order, since without items the load
 * succeeds with no pro-forma.
 */
#include "sales/SalesFixture.h"

#include "sales/rules/ProForma.h"
#include "support/LocaleText.h"

using namespace sales;

namespace {

class ProFormaRules : public SalesFixture {
public:
    // Unwraps both layers, the database result and the optional inside it. On a failure it records
    // the error and returns an empty ProForma, so the caller's comparisons fail instead of
    // dereferencing nothing.
    ProForma load(qint64 orderNo)
    {
        auto r = loadProForma(t.db(), orderNo);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        EXPECT_TRUE(r.ok() && r->has_value());
        return r.ok() && r->has_value() ? **r : ProForma();
    }
};

struct TotalsCase {
    const char* name;
    // Columns laid over the fixture's default order; a column left out of both is stored without a
    // value, which some cases rely on.
    QVariantMap order;
    const char* net;
    const char* tax;
    const char* carriage;
    const char* gross;
    // nullopt means that no surcharge is shown at all, which differs from a surcharge shown as
    // 0.00.
    std::optional<QString> surcharge;
};
class ProFormaTotals : public ProFormaRules, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(ProFormaTotals, PrintAsMoneyAndAddUp)
{
    const qint64 no = order(GetParam().order);
    // Needed only so that there is a pro-forma to load; its price has no part in the expected
    // amounts.
    unitOn(no, rows.stockLine());
    const ProForma p = load(no);
    // Amounts as the totals boxes show them in the user's locale.
    EXPECT_EQ(p.net, inLocale(GetParam().net));
    EXPECT_EQ(p.tax, inLocale(GetParam().tax));
    EXPECT_EQ(p.carriage, inLocale(GetParam().carriage));
    EXPECT_EQ(p.gross, inLocale(GetParam().gross));
    EXPECT_EQ(p.surcharge, GetParam().surcharge ? std::optional<QString>(inLocale(*GetParam().surcharge)) : std::nullopt);
}

// Printed tax is Tax plus Carriage_Tax: 10 + 1.75 = 11.75, and 50.00 + 11.75 + 8.75 gives the
// gross of 70.50. A missing net prints as 0.00, whereas a missing carriage or gross stays blank. A
// card payment shows even a zero surcharge, and a surcharge above zero appears for ACCOUNT too, as
// 100 + 20 + 3.95 = 123.95 would otherwise not add up.
INSTANTIATE_TEST_SUITE_P(
    ProForma, ProFormaTotals,
    ::testing::Values(
        TotalsCase{"TaxHoldsTheCarriageTax",
                   {{"Net", "50"}, {"Tax", "10"}, {"Carriage_Tax", "1.75"}, {"Carriage_Net", "8.75"}, {"Gross", "70.50"},
                    {"Payment_Type", "Cash"}},
                   "50.00", "11.75", "8.75", "70.50", std::nullopt},
        TotalsCase{"GroupedWithoutCarriageTax",
                   {{"Net", "6172.5"}, {"Tax", "1234.5"}, {"Gross", "7407"}}, "6,172.50", "1,234.50", "", "7,407.00",
                   std::nullopt},
        TotalsCase{"NullNetPrintsZero", {{"Tax", "0"}}, "0.00", "0.00", "", "", std::nullopt},
        TotalsCase{"CardShowsItsSurchargeEvenAtZero",
                   {{"Net", "10"}, {"Tax", "2"}, {"Gross", "12"}, {"Payment_Type", "Debit Card"}, {"Surcharge", "0"}},
                   "10.00", "2.00", "", "12.00", QString("0.00")},
        TotalsCase{"AnySurchargeIsShownSoTheTotalsAddUp",
                   {{"Net", "100"}, {"Tax", "20"}, {"Gross", "123.95"}, {"Payment_Type", "ACCOUNT"}, {"Surcharge", "3.95"}},
                   "100.00", "20.00", "", "123.95", QString("3.95")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProFormaRules, CompanyCustomerAndLinesAreAsStored)
{
    // Tel is stored empty and Fax not given: the first still prints its "TEL: " label, the second
    // yields no value.
    rows.insert("company_details", {{"Name", "BRACK LTD"}, {"Street_1", "2 Mill Lane"}, {"Tel", ""},
                                    {"Invoice_Disclaimer", " Goods remain ours. "}});
    // The spaces around the name and town are there to show that they are trimmed before printing,
    // also behind the "ATTN: " prefix.
    rows.contact("C001", "Customer", {{"Contact_Name", " Jo "}, {"Account_Name", "ACME LTD"}, {"Town", " Leeds "}});
    const qint64 no = order({{"Customer_No", "C001"}, {"Order_Date", QDateTime(QDate(2026, 3, 2), QTime(0, 0))}});
    unitOn(no, rows.stockLine(), {{"Barcode_No", "B-1"}, {"Sales_Price", "1234.5"}, {"Serial_No", "SN9"}});
    const ProForma p = load(no);
    EXPECT_EQ(p.company.name.value_or("<none>"), "BRACK LTD");
    EXPECT_EQ(p.company.tel.value_or("<none>"), "TEL: ");
    EXPECT_FALSE(p.company.fax.has_value());
    EXPECT_EQ(p.company.invoiceDisclaimer, "Goods remain ours.");
    EXPECT_EQ(p.customer.attention, "ATTN: Jo");
    EXPECT_EQ(p.customer.name, "ACME LTD");
    EXPECT_EQ(p.customer.town, "Leeds");
    EXPECT_EQ(p.orderNo, QString::number(no));
    // Only the date is printed, in the short format of the default locale, so the expected text is
    // built the same way and not written out.
    EXPECT_EQ(p.orderDate, QLocale().toString(QDate(2026, 3, 2), QLocale::ShortFormat));
    ASSERT_EQ(p.lines.size(), 1);
    EXPECT_EQ(p.lines[0].barcode, "B-1");
    EXPECT_EQ(p.lines[0].quantity, "1");
    EXPECT_EQ(p.lines[0].price, inLocale("1,234.50"));
    EXPECT_EQ(p.lines[0].serial, "SN9");
}

TEST_F(ProFormaRules, AnOrderWithoutItemsHasNone)
{
    auto r = loadProForma(t.db(), order());
    // Having no items is a normal answer and not an error: the result is ok and the optional
    // inside it is empty.
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->has_value());
}

}  // namespace
