/*
 * The financial settings page is driven through its boxes, lists and buttons: code lists with
 * their defaults, a percentage change of sales prices, and the surcharge. open() loads the lookup
 * cache and then the page from it, so rows inserted earlier are shown, while rows inserted later
 * stand for the work of another workstation. An added or removed code goes to the settings table
 * and returns through the cache to the lists. Apply changes the prices of stock lines and units
 * and announces the lines concerned. The parameterised groups at the end check that a refused
 * percentage leaves both prices and surcharge as they were.
 */
#include "core/LookupCache.h"
#include "core/Money.h"
#include "core/db/ChangeNotices.h"
#include "core/db/Database.h"
#include "settings/windows/FinancialPage.h"
#include "support/AppFixture.h"
#include "support/LocaleText.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

class FinancialPageTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
    }
    // The page as the options window loads it: from the cache.
    financial::FinancialPage& open()
    {
        // The cache has to be loaded before FinancialInit, which fills the lists from it. EXPECT
        // is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(cache.getTaxCodes().ok());
        EXPECT_TRUE(cache.getPaymentTypes().ok());
        EXPECT_TRUE(cache.getCardTypes().ok());
        EXPECT_TRUE(cache.getCurrencies().ok());
        EXPECT_TRUE(cache.getCreditTerms().ok());
        page = std::make_unique<financial::FinancialPage>(ctx);
        page->FinancialInit();
        return *page;
    }
    QLineEdit* box(const char* name) { return page->findChild<QLineEdit*>(QLatin1String(name)); }
    QListWidget* list(const char* name) { return page->findChild<QListWidget*>(QLatin1String(name)); }
    void click(const char* name) { page->findChild<QPushButton*>(QLatin1String(name))->click(); }
    static QStringList lines(QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    // The row must exist, since item() gives null for one that does not. Making a row current does
    // not select it in every selection mode, so it is selected explicitly as well.
    void select(const char* name, int row)
    {
        list(name)->setCurrentRow(row);
        list(name)->item(row)->setSelected(true);
    }

    // The page is destroyed before the members of the base fixture, whose context it was given.
    std::unique_ptr<financial::FinancialPage> page;
};

TEST_F(FinancialPageTest, ShowsTheCachedListsAndProposesTheNextCode)
{
    rows.setting("Tax_Code", "T0", "0");
    rows.setting("Tax_Code", "T1", "17.5");
    rows.setting("Card", "VISA");
    rows.setting("SURCHARGE", "SURCHARGE", "2.5");
    open();
    EXPECT_EQ(lines(list("lstTaxCode")), QStringList({"T0", "T1"}));
    // Percentages are shown with the decimal separator of the locale and without needless
    // decimals, so "17.5" has to be converted before the comparison and "0" has not.
    EXPECT_EQ(lines(list("lstTaxPercent")), QStringList({"0", inLocale("17.5")}));
    EXPECT_EQ(lines(list("lstCardTypes")), QStringList({"VISA"}));
    EXPECT_EQ(list("lstPayment")->count(), 0);
    // T0 and T1 are taken, so T2 is proposed; the box is read-only because the user does not
    // choose the code.
    EXPECT_EQ(box("txtTaxCode")->text(), "T2");
    EXPECT_TRUE(box("txtTaxCode")->isReadOnly());
    EXPECT_EQ(box("txtSurcharge")->text(), inLocale("2.5"));
    EXPECT_EQ(box("txtSalesPercent")->text(), "0");
    // Nothing is selected yet, so these buttons are disabled even though there is a card type to
    // choose. The tax button is not in this list; a click on it without a selection is tested
    // further down.
    for (const char* name : {"cbtPayDefault", "cbtCardDefault", "cbtCurrencyDefault", "cbtCreditDefault"})
        EXPECT_FALSE(page->findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
}

TEST_F(FinancialPageTest, AddingACodeReloadsTheCacheAndProposesTheNext)
{
    open();
    EXPECT_EQ(box("txtTaxCode")->text(), "T0");
    // The spy is attached after open(), so that signals from the first loading of the cache are
    // not counted and the one expected below belongs to the added code.
    QSignalSpy changed(&cache, &LookupCache::changed);
    box("txtTaxPercent")->setText("20");
    // Return in the percentage box does the same as the add button, which is used further down.
    QTest::keyClick(box("txtTaxPercent"), Qt::Key_Return);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(lines(list("lstTaxCode")), QStringList({"T0"}));
    EXPECT_EQ(cache.taxRate("T0"), 20.0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(box("txtTaxCode")->text(), "T1");
    EXPECT_TRUE(box("txtTaxPercent")->text().isEmpty());

    box("txtTaxPercent")->setText("abc");
    click("cbtTaxAdd");
    ASSERT_NE(ui.lastMessage(), nullptr);
    EXPECT_EQ(ui.lastMessage()->text, "Tax Percent should be numeric!");
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
    // The refused text stays in the box and is selected, so the next key typed replaces it.
    EXPECT_EQ(box("txtTaxPercent")->selectedText(), "abc");
    EXPECT_EQ(rows.count("settings"), 1);
}

TEST_F(FinancialPageTest, ACodeAddedElsewhereIsRefusedAndTheNextProposed)
{
    open();
    rows.setting("Tax_Code", "T0", "5");  // another workstation, after this one loaded its cache
    box("txtTaxPercent")->setText("20");
    // The page still proposes T0 because its cache was loaded before the other row was added. The
    // table decides: the code is refused, the lists are loaded again and T1 is proposed.
    click("cbtTaxAdd");
    EXPECT_TRUE(ui.saw("Tax code already exists!"));
    EXPECT_EQ(lines(list("lstTaxCode")), QStringList({"T0"}));
    EXPECT_EQ(box("txtTaxCode")->text(), "T1");
    // The percentage is kept after this refusal, so a second click is enough to add it as T1.
    EXPECT_EQ(box("txtTaxPercent")->text(), "20");
    click("cbtTaxAdd");
    // The 5 belongs to the other workstation's T0, which was not overwritten; the 20 is the new
    // T1.
    EXPECT_EQ(lines(list("lstTaxPercent")), QStringList({"5", "20"}));
}

TEST_F(FinancialPageTest, DuplicatesAreRefusedWithTheirGroupsMessage)
{
    rows.setting("Card", "VISA");
    rows.setting("Credit_Term", "30 DAYS");
    open();
    // Duplicates are found regardless of case: "visa" matches "VISA" and "30 days" matches "30
    // DAYS". The box for card types is emptied after the refusal.
    box("txtCardTypes")->setText("visa");
    click("cbtAddCard");
    EXPECT_TRUE(ui.saw("Card type already exists"));
    EXPECT_TRUE(box("txtCardTypes")->text().isEmpty());
    box("txtCreditTerms")->setText("30 days");
    click("cbtTermAdd");
    EXPECT_TRUE(ui.saw("Credit Term type already exists!"));
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
    EXPECT_EQ(rows.count("settings"), 2);

    // Enter adds a payment type and a currency, not a card type.
    box("txtPayment")->setText("Cheque");
    QTest::keyClick(box("txtPayment"), Qt::Key_Return);
    box("txtCurrency")->setText("eur");
    QTest::keyClick(box("txtCurrency"), Qt::Key_Return);
    box("txtCardTypes")->setText("amex");
    QTest::keyClick(box("txtCardTypes"), Qt::Key_Return);
    EXPECT_EQ(lines(list("lstPayment")), QStringList({"Cheque"}));
    // A currency is put into capitals, "eur" becoming "EUR", while the payment type "Cheque" keeps
    // its spelling.
    EXPECT_EQ(lines(list("lstCurrency")), QStringList({"EUR"}));
    EXPECT_EQ(lines(list("lstCardTypes")), QStringList({"VISA"}));
    EXPECT_EQ(cache.currencyList, QVariantList({"EUR"}));
}

TEST_F(FinancialPageTest, RemoveAndDefaultActOnTheSelectedCode)
{
    rows.setting("Tax_Code", "T0", "0");
    rows.setting("Tax_Code", "T1", "20");
    open();
    // Without a selection the remove button gives a message, while the default button below does
    // nothing at all.
    click("cbtRemove");
    EXPECT_TRUE(ui.saw("Nothing is selected"));
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Option");
    click("cbtTaxDefault");  // nothing selected: nothing done
    EXPECT_EQ(rows.count("settings"), 2);

    select("lstTaxCode", 1);
    click("cbtTaxDefault");
    EXPECT_EQ(cache.defaultTaxCode, "T1");
    select("lstTaxCode", 0);
    click("cbtRemove");
    EXPECT_EQ(lines(list("lstTaxCode")), QStringList({"T1"}));
    // The rate of a removed code is an empty optional and not 0, which would be a valid rate.
    EXPECT_FALSE(cache.taxRate("T0").has_value());
}

TEST_F(FinancialPageTest, ApplyChecksBothBoxesThenResetsTheChange)
{
    const qint64 line = rows.stockLine({{"Sales_Price", "10.00"}});
    open();
    // The price change is checked before the surcharge. An empty box is refused and not taken as
    // 0.
    box("txtSalesPercent")->setText("");
    click("cbtFinanceApply");
    EXPECT_EQ(ui.lastMessage()->text, "After sale price must be numeric");
    EXPECT_EQ(ui.lastMessage()->title, "After Sales price");
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Critical);
    box("txtSalesPercent")->setText("10");
    box("txtSurcharge")->setText("x");
    // The 10 is a valid change, but the surcharge is not, and one bad box stops both.
    click("cbtFinanceApply");
    EXPECT_EQ(ui.lastMessage()->text, "Surcharge must be numeric");
    EXPECT_EQ(ui.lastMessage()->title, "Surcharge");
    // The surcharge has no row yet, so a count of 0 shows that neither refused Apply wrote it.
    EXPECT_EQ(rows.count("settings"), 0);

    // The spy starts only now, so the single notice expected below comes from the Apply that
    // succeeds.
    QSignalSpy stock(&t.db().notices(), &ChangeNotices::stockChanged);
    box("txtSurcharge")->setText("3");
    click("cbtFinanceApply");
    // The change goes back to 0 once it is done; otherwise another click would raise the prices a
    // second time.
    EXPECT_EQ(box("txtSalesPercent")->text(), "0");
    // 10.00 plus 10 percent is 11.00. Had the Apply refused for its surcharge already changed the
    // price, this one would have made it 12.10.
    EXPECT_EQ(Money::fromVariant(rows.valueOf("stock_batch", "Batch_Code", line, "Sales_Price")), *Money::fromInt(11));
    // ASSERT is needed because first() below may not be called on an empty list.
    ASSERT_EQ(stock.count(), 1);
    EXPECT_EQ(stock.first().first().value<QList<qint64>>(), QList<qint64>({line}));
}

TEST_F(FinancialPageTest, AUserWhoIsNotAnAdministratorIsTold)
{
    // The lists are loaded for this user too; only the change is refused, and the typed text stays
    // in its box.
    ctx.session.adminUser = false;
    open();
    box("txtPayment")->setText("Cash");
    click("cbtPayAdd");
    EXPECT_EQ(ui.lastMessage()->text, "Only an administrator may change these settings.");
    EXPECT_EQ(rows.count("settings"), 0);
    EXPECT_EQ(box("txtPayment")->text(), "Cash");
}

// A change that would take a price beyond the range of amounts is refused, with the range, before
// anything is written: the prices stay readable as they were, and so does the surcharge.
struct BeyondRangeCase {
    const char* name;
    const char* percent;
    int appliesTaken;  // Applies of the percentage that go through before one is refused
    // The price when the refusal comes, as toString2 writes it, without grouping. After successful
    // Applies it is the price they led to, not the 125.00 at the start.
    const char* priceAfter;
};
class ApplyBeyondTheRange : public FinancialPageTest, public ::testing::WithParamInterface<BeyondRangeCase> {};

TEST_P(ApplyBeyondTheRange, IsRefusedBeforeAnythingIsWritten)
{
    const BeyondRangeCase& c = GetParam();
    rows.setting("SURCHARGE", "SURCHARGE", "1");
    const qint64 line = rows.stockLine({{"Sales_Price", "125.00"}});
    // The unit starts at the same price as its line, because Apply changes both tables and a
    // refusal has to leave both alone.
    const qint64 unit = rows.unit(line, {{"Sales_Price", "125.00"}});
    open();
    // Each Apply of 1000 percent multiplies the price by 11: 125.00 becomes 1,375.00, then
    // 15,125.00. The percentage has to be typed every time since a successful Apply resets it to
    // 0, which is also how the loop knows that it went through.
    for (int i = 0; i < c.appliesTaken; ++i) {
        box("txtSalesPercent")->setText(inLocale(c.percent));
        click("cbtFinanceApply");
        ASSERT_EQ(box("txtSalesPercent")->text(), "0") << "Apply " << i + 1;
    }
    // Messages from the earlier Applies are dropped, so the exact list below covers the refused
    // one alone.
    ui.clear();
    box("txtSalesPercent")->setText(inLocale(c.percent));
    // The new surcharge is valid by itself. It must still not be written when the percentage is
    // refused, so the stored value has to stay "1".
    box("txtSurcharge")->setText(inLocale("5"));
    click("cbtFinanceApply");

    EXPECT_EQ(ui.messages(), QStringList{financial::salesOutOfRangeMessage()});
    EXPECT_TRUE(ui.lastMessage()->text.contains(Money::rangeText()));
    EXPECT_EQ(ui.lastMessage()->title, "After Sales price");
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Critical);
    EXPECT_EQ(box("txtSalesPercent")->text(), inLocale(c.percent));
    EXPECT_EQ(Money::fromVariant(rows.valueOf("stock_batch", "Batch_Code", line, "Sales_Price")).toString2(), c.priceAfter);
    EXPECT_EQ(Money::fromVariant(rows.valueOf("stock_items", "id", unit, "Sales_Price")).toString2(), c.priceAfter);
    auto surcharge = t->selectRaw("SELECT Value FROM settings WHERE Type = 'SURCHARGE'");
    ASSERT_EQ(surcharge->size(), 1);
    EXPECT_EQ(surcharge->rows[0][0].toString(), "1");
    // Anything still waiting in the event queue runs now, so a second message that was posted for
    // later would be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.messages().size(), 1) << ui.messages().join('|').toStdString();
}

// 125.00 times 11 eight times is 26,794,860,125.00; a ninth would be 294,743,461,375.00. A
// percentage that is itself beyond the range is told so, however many digits it has.
INSTANTIATE_TEST_SUITE_P(
    Percentages, ApplyBeyondTheRange,
    ::testing::Values(BeyondRangeCase{"TheLargestTheBoxTakes", "99999999999", 0, "125.00"},
                      BeyondRangeCase{"TheNinthOfAThousand", "1000", 8, "26794860125.00"},
                      BeyondRangeCase{"TwelveDigits", "999999999999", 0, "125.00"},
                      BeyondRangeCase{"TwelveDigitsBelowZero", "-999999999999", 0, "125.00"},
                      BeyondRangeCase{"FortyDigits", "1234567890123456789012345678901234567890", 0, "125.00"},
                      BeyondRangeCase{"GroupedWithDecimals", "123,456,789,012.5", 0, "125.00"},
                      BeyondRangeCase{"AnExponent", "1e12", 0, "125.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text that is not a number is told so, however long it is, and nothing is written.
struct NoNumberCase {
    const char* name;
    const char* percent;
};
class ApplyOfTextThatIsNoNumber : public FinancialPageTest, public ::testing::WithParamInterface<NoNumberCase> {};

TEST_P(ApplyOfTextThatIsNoNumber, SaysTheChangeMustBeNumeric)
{
    rows.setting("SURCHARGE", "SURCHARGE", "1");
    const qint64 line = rows.stockLine({{"Sales_Price", "125.00"}});
    open();
    // The text passes through inLocale so that its separators are those the page expects, and the
    // refusal is not caused by a foreign decimal point.
    box("txtSalesPercent")->setText(inLocale(GetParam().percent));
    // A valid new surcharge again, so the percentage is the only reason to refuse and the stored
    // "1" shows that nothing was written.
    box("txtSurcharge")->setText(inLocale("5"));
    click("cbtFinanceApply");
    // The whole list is compared, so a message about the range in addition to this one would fail
    // the test.
    EXPECT_EQ(ui.messages(), QStringList{"After sale price must be numeric"});
    EXPECT_EQ(Money::fromVariant(rows.valueOf("stock_batch", "Batch_Code", line, "Sales_Price")).toString2(), "125.00");
    auto surcharge = t->selectRaw("SELECT Value FROM settings WHERE Type = 'SURCHARGE'");
    ASSERT_EQ(surcharge->size(), 1);
    EXPECT_EQ(surcharge->rows[0][0].toString(), "1");
}

// Some of these come close to valid or out-of-range numbers: "999999999999x" has the twelve digits
// of a case above and "1e" is the start of "1e12". They must be reported as not numeric, not as
// beyond the range, and "10%" must not be read as 10.
INSTANTIATE_TEST_SUITE_P(Texts, ApplyOfTextThatIsNoNumber,
                         ::testing::Values(NoNumberCase{"APercentSign", "10%"},
                                           NoNumberCase{"TwelveDigitsAndALetter", "999999999999x"},
                                           NoNumberCase{"AnExponentWithoutDigits", "1e"},
                                           NoNumberCase{"TwoDecimalPoints", "12.5.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
