// Every window that saves an amount, a rate or a percentage, opened on a seeded database under a
// German, a French and an English locale and saved without typing a number: nothing is refused,
// and what is stored is what the boxes showed. A box the program fills in one form and reads in
// another fails here on the workstations whose decimal separator is not the one it wrote.
#include "app/Registration.h"
#include "contacts/windows/ContactCard.h"
#include "contacts/windows/ContactListWindow.h"
#include "contacts/windows/ContactWindows.h"
#include "core/Money.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "settings/windows/FinancialPage.h"
#include "stock/rules/StockLine.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitListWindow.h"
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/ListRead.h"
#include "support/LocaleText.h"
#include "support/UserHolding.h"
#include "ui/RowSetModel.h"
#include "ui/WindowHelpers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

namespace {

// The name goes straight into the generated test name at the end of the file, so it may hold only
// ASCII letters, digits and underscores.
struct LocaleCase {
    const char* name;
    QLocale locale;
};

// Declared ahead because the two types refer to each other: WindowCase takes a reference to the
// fixture, and the fixture names WindowCase in its parameter type.
class NumberBoxes;
struct WindowCase {
    const char* name;
    // A plain function pointer, so a scenario has to be a free function or a lambda without
    // captures. It gets everything it needs through the fixture reference.
    void (*run)(NumberBoxes&);
};

class NumberBoxes : public AppFixture, public ::testing::WithParamInterface<std::tuple<WindowCase, LocaleCase>> {
public:
    // What the windows of the table below reach.
    using AppFixture::cache;
    using AppFixture::ctx;
    using AppFixture::rows;
    using AppFixture::t;
    using AppFixture::ui;
    using AppFixture::windows;

    void SetUp() override
    {
        // Has to run first, since the lines below already use the context, the seeded rows and the
        // cache.
        AppFixture::SetUp();
        registerAllWindows(ctx);
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.salesRight = true;
        ctx.session.bookingInRight = true;
        // Sets the twelve low bits.
        ctx.session.heldRights = 0xFFF;
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T0"), QStringLiteral("0"));
        // This is the rate purchaseOrder expects in its tax box, shown as 17,5 under German and
        // French, while the order itself stores the code T1.
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("17.5"));
        rows.setting(QStringLiteral("Currency"), QStringLiteral("GBP"));
        rows.setting(QStringLiteral("Payment"), QStringLiteral("Credit Card"));
        // salesOrder and financialSettings both expect this 2.5 in their boxes, so changing it
        // here means changing them too.
        rows.setting(QStringLiteral("SURCHARGE"), QStringLiteral("SURCHARGE"), QStringLiteral("2.5"));
        // Asked for after the settings rows are in, so that the lists can include them. A failure
        // stops the set-up before a scenario can run on half-filled lists.
        ASSERT_TRUE(cache.getTaxCodes().ok());
        ASSERT_TRUE(cache.getCurrencies().ok());
        ASSERT_TRUE(cache.getPaymentTypes().ok());
        cache.defaultTaxCode = QStringLiteral("T1");
    }
    void TearDown() override
    {
        windows.unloadAll();
        // Objects released with deleteLater normally wait for an event loop to come round.
        // Delivering the deferred deletes here destroys them before the fixture's own members go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QString shown(QWidget* w, const char* name) { return child<QLineEdit>(w, name)->text(); }
    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton); }
    static void type(QWidget* w, const char* name, const QString& text)
    {
        QLineEdit* e = child<QLineEdit>(w, name);
        // Selecting first makes the typed keys replace whatever the form put in the box instead of
        // being added to it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    Money stored(const char* table, const char* key, qint64 id, const char* column)
    {
        // Goes through Money so that checks compare amounts, not the way the database spells them:
        // 1234.5 and 1234.50 count as the same.
        return Money::fromVariant(rows.valueOf(QLatin1String(table), QLatin1String(key), id, QLatin1String(column)));
    }
    // Parses with the C locale, so the literals in the checks keep a decimal point whichever
    // locale is under test. The result is dereferenced unchecked, so the text must be a valid
    // number.
    static Money m(const char* text) { return *Money::parse(QString::fromLatin1(text), QLocale::c()); }
    // The amount a box shows, read back as the user's workstation reads it.
    static Money read(QWidget* w, const char* name)
    {
        // Parses the very text on screen. Text that cannot be read is recorded as a failure along
        // with the text, and zero is returned so the scenario carries on; an ASSERT could not be
        // used in a function that returns a value.
        const MaybeMoney v = numbox::read(shown(w, name));
        EXPECT_TRUE(v.has_value()) << name << " shows " << shown(w, name).toStdString();
        return v.value_or(Money());
    }
    // No message but the save's own confirmation (empty when the save says nothing).
    void onlySaid(const QString& confirmation)
    {
        // Compares the whole list, so an extra warning fails the test just as a missing
        // confirmation does.
        EXPECT_EQ(ui.messages(), confirmation.isEmpty() ? QStringList() : QStringList{confirmation});
    }
};

// ---------------------------------------------------------------- the windows

void newContactCard(NumberBoxes& f)
{
    openContactList(f.ctx, QStringLiteral("Customer"));
    NumberBoxes::click(f.windows.find<QWidget>(kContactListName), "newCbt");
    auto* card = f.windows.find<ContactCard>(kContactCardName);
    ASSERT_NE(card, nullptr);
    // The box is already filled when the card opens, as 0,00 under German and French. The credit
    // limit is never typed, so the save has to read this text back.
    EXPECT_EQ(NumberBoxes::shown(card, "txtCreditLimit"), inLocale("0.00"));
    NumberBoxes::type(card, "txtAccountName", QStringLiteral("acme"));
    NumberBoxes::type(card, "txtAccountNumber", QStringLiteral("acme01"));
    NumberBoxes::click(card, "finishCbt");
    f.onlySaid(QStringLiteral("This Customer has been successfully entered into database"));
    auto r = f.t.db().selectRaw(QStringLiteral("SELECT Credit_Limit, Balance FROM contacts"));
    ASSERT_TRUE(r.ok());
    // The query has no WHERE clause, so the count proves that the save added exactly one contact,
    // and it guards the row access below.
    ASSERT_EQ(r->rows.size(), 1);
    EXPECT_EQ(Money::fromVariant(r->rows[0][0]), Money());
    EXPECT_EQ(Money::fromVariant(r->rows[0][1]), Money());
}

void contactCardUpdate(NumberBoxes& f)
{
    // The balance is negative and above a thousand so that the sign, the grouping mark and the
    // decimal mark all matter. German writes it -20.250,75, where the point groups thousands.
    const qint64 id = f.rows.contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
                                     {{"Account_Name", "ACME"}, {"Credit_Limit", "1234.5"}, {"Balance", "-20250.75"}});
    ASSERT_TRUE(f.cache.getContacts());
    openContactList(f.ctx, QStringLiteral("Customer"));
    auto* list = f.windows.find<ContactListWindow>(kContactListName);
    ASSERT_NE(list, nullptr);
    // The grid is read only once the list has its rows; the count and the cell position below
    // depend on that.
    untilListed(list);
    auto* g = child<DataGrid>(list, "contactsGrd");
    ASSERT_EQ(g->rows()->rowCount(), 1);
    // visualRect answers in viewport coordinates, which is why both clicks are sent to the
    // viewport and not to the grid.
    const QRect cell = g->visualRect(g->rows()->index(0, 1));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    auto* card = f.windows.find<ContactCard>(kContactCardName);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(NumberBoxes::shown(card, "txtCreditLimit"), inLocale("1234.50"));
    EXPECT_EQ(NumberBoxes::shown(card, "txtOutstandingBalance"), inLocale("-20,250.75"));
    NumberBoxes::click(card, "finishCbt");
    // The empty text means silence is expected: saving an existing contact shows no message,
    // unlike the new contact above.
    f.onlySaid({});
    EXPECT_EQ(f.stored("contacts", "id", id, "Credit_Limit"), NumberBoxes::m("1234.5"));
    EXPECT_EQ(f.stored("contacts", "id", id, "Balance"), NumberBoxes::m("-20250.75"));
}

void purchaseOrder(NumberBoxes& f)
{
    const qint64 po = *purchasing::createOrder(f.t.db(), userHolding(QStringLiteral("ANN"), Right::Purchases),
                                               Right::Purchases, QDateTime::currentDateTime());
    // Three at 1234.5 make the 3703.5 that the Net check expects after the save.
    f.rows.insert("purchase_order_items",
                  {{"PO_No", po}, {"Category", "LAPTOP"}, {"Quantity", 3}, {"Unit_Price", "1234.5"}, {"Received", "FALSE"}});
    // The amounts are SQL literals with a decimal point, whatever the locale. The order number
    // goes in through %1, not %L1, so it never picks up grouping marks.
    ASSERT_TRUE(f.t.db()
                    .execRaw(QStringLiteral("UPDATE purchase_order SET Supplier_No = 'PARTS', Delivery_Date = '2026-01-02', "
                                            "Payment_Type = 'Credit Card', Currency = 'GBP', Tax_Code = 'T1', "
                                            "CarrTax_Code = 'T1', Carriage_Net = 10.5, Carriage_Tax = 1.84, "
                                            "Surcharge = 'TRUE', Surcharge_Percent = 2.5 WHERE PO_No = %1")
                                 .arg(po))
                    .ok());
    auto* e = qobject_cast<PurchaseOrderEditor*>(f.windows.open(kOrderEditorName));
    ASSERT_NE(e, nullptr);
    e->POView(po);
    // The box shows the rate, yet the column keeps the code. The last check of this scenario makes
    // sure the save turns 17.5 back into T1.
    EXPECT_EQ(child<QComboBox>(e, "cboSalesTax")->currentText(), inLocale("17.5"));
    EXPECT_EQ(NumberBoxes::shown(e, "txtSurcharge"), inLocale("2.5"));
    NumberBoxes::click(e, "finishCbt");
    f.onlySaid(QStringLiteral("Purchase Order Saved"));
    // Goods only: 3 x 1234.5 = 3703.5, with neither the 10.5 carriage nor the surcharge included.
    EXPECT_EQ(f.stored("purchase_order", "PO_No", po, "Net"), NumberBoxes::m("3703.5"));
    EXPECT_EQ(f.stored("purchase_order", "PO_No", po, "Net"), NumberBoxes::read(e, "txtNet"));
    EXPECT_EQ(f.stored("purchase_order", "PO_No", po, "Carriage_Net"), NumberBoxes::m("10.5"));
    EXPECT_EQ(f.stored("purchase_order", "PO_No", po, "Gross"), NumberBoxes::read(e, "txtGross"));
    EXPECT_EQ(f.stored("purchase_order", "PO_No", po, "Surcharge_Percent"), NumberBoxes::m("2.5"));
    EXPECT_EQ(f.rows.valueOf("purchase_order", "PO_No", po, "Tax_Code").toString(), "T1");
}

void salesOrder(NumberBoxes& f)
{
    f.rows.contact(QStringLiteral("C001"), QStringLiteral("Customer"), {{"Account_Name", "ACME LTD"}});
    // No Surcharge_Percent is given, so the 2.5 expected below has to come from the setting seeded
    // in SetUp.
    const qint64 no = f.rows.insert("sales_order", {{"Customer_No", "C001"},
                                                    {"Sales_Person", "ANN"},
                                                    {"Status", "Pending"},
                                                    {"Payment_Type", "CREDIT CARD"},
                                                    {"Tax_Code", "T1"},
                                                    {"CarrTax_Code", "T1"},
                                                    {"Carriage_Net", "12.5"},
                                                    {"Order_Date", QDateTime(QDate(2026, 3, 2), QTime(9, 0))}});
    // Replaces the list loaded in SetUp, whose entry is spelt Credit Card, with one that holds the
    // order's own spelling. It must be in place before the window opens.
    f.cache.paymentTypeList = {QStringLiteral("CASH"), QStringLiteral("CREDIT CARD")};
    auto* w = qobject_cast<SalesOrderWindow*>(f.windows.open(kSalesOrderName));
    ASSERT_NE(w, nullptr);
    w->CallSOView(no);
    // The stored default surcharge, shown as the box reads it back.
    EXPECT_EQ(NumberBoxes::shown(w, "txtSurchargePercent"), inLocale("2.5"));
    NumberBoxes::click(w, "cbtSave");
    f.onlySaid(QStringLiteral("Sales Order saved"));
    EXPECT_EQ(f.stored("sales_order", "Sales_Order_No", no, "Surcharge_Percent"), NumberBoxes::m("2.5"));
    EXPECT_EQ(f.stored("sales_order", "Sales_Order_No", no, "Carriage_Net"), NumberBoxes::m("12.5"));
    EXPECT_EQ(f.stored("sales_order", "Sales_Order_No", no, "Carriage_Net"), NumberBoxes::read(w, "txtCarriageNet"));
}

void financialSettings(NumberBoxes& f)
{
    // Built on the stack, not opened through the window registry, so it is destroyed when this
    // function returns and TearDown never meets it.
    financial::FinancialPage page(f.ctx);
    page.FinancialInit();
    EXPECT_EQ(page.findChild<QLineEdit*>(QStringLiteral("txtSurcharge"))->text(), inLocale("2.5"));
    page.findChild<QAbstractButton*>(QStringLiteral("cbtFinanceApply"))->click();
    f.onlySaid({});
    auto r = f.t.db().selectRaw(QStringLiteral("SELECT Value FROM settings WHERE Type = 'SURCHARGE'"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->rows.size(), 1);
    // Compared as text on purpose: settings hold strings, so a save under German that wrote 2,5
    // must fail here instead of being parsed into an equal amount.
    EXPECT_EQ(r->rows[0][0].toString(), "2.5");
}

void unitList(NumberBoxes& f)
{
    // The returned id serves twice: it loads the line for the window and it is the Batch_Code
    // looked up in the final checks.
    const qint64 line = f.rows.stockLine({{"Manufacturer", "DELL"}, {"Cost_Price", "1234.5"}, {"Sales_Price", "1999.99"}});
    f.rows.unit(line);
    auto l = stock::loadLine(f.t.db(), line);
    ASSERT_TRUE(l.ok() && l->has_value());
    auto* list = f.windows.window<UnitListWindow>(kUnitListName);
    ASSERT_TRUE(list->openLine(**l, Right::Stock).ok());
    f.windows.open(kUnitListName);
    EXPECT_EQ(NumberBoxes::shown(list, "txtCostPrice"), inLocale("1234.50"));
    // The answer is queued before the click because the save asks its question while the click is
    // being handled. That question is then the one message expected.
    f.ui.answer(ui::Answer::No);
    NumberBoxes::click(list, "cbtUpdate");
    f.onlySaid(QStringLiteral("Do you wish to set the changes for all items in this Batch?"));
    EXPECT_EQ(f.stored("stock_batch", "Batch_Code", line, "Cost_Price"), NumberBoxes::m("1234.5"));
    EXPECT_EQ(f.stored("stock_batch", "Batch_Code", line, "Sales_Price"), NumberBoxes::m("1999.99"));
}

TEST_P(NumberBoxes, ASaveWithoutTypingKeepsWhatTheBoxesShow)
{
    const auto& [window, locale] = GetParam();
    // Must be a named variable: a temporary would end on this same line. The scope opens before
    // any window is built, so boxes are filled and read under the same locale; SetUp has already
    // run outside it.
    LocaleScope scope(locale.locale);
    // A failed ASSERT inside a scenario only returns from that function. Anything added after this
    // call would still run.
    window.run(*this);
}

// Six windows by three locales give 18 tests. The order inside Combine must match the tuple in the
// fixture's parameter type, and a new window needs only a function and a line here.
INSTANTIATE_TEST_SUITE_P(
    EveryWindow, NumberBoxes,
    ::testing::Combine(::testing::Values(WindowCase{"NewContactCard", newContactCard},
                                         WindowCase{"ContactCardUpdate", contactCardUpdate},
                                         WindowCase{"PurchaseOrder", purchaseOrder},
                                         WindowCase{"SalesOrder", salesOrder},
                                         WindowCase{"FinancialSettings", financialSettings},
                                         WindowCase{"UnitList", unitList}),
                       ::testing::Values(LocaleCase{"German", QLocale(QLocale::German, QLocale::Germany)},
                                         LocaleCase{"French", QLocale(QLocale::French, QLocale::France)},
                                         LocaleCase{"English", QLocale(QLocale::English, QLocale::UnitedKingdom)})),
    [](const auto& info) {
        // Joins the two names, for example NewContactCardGerman. The result must be unique across
        // the suite.
        return std::string(std::get<0>(info.param).name) + std::string(std::get<1>(info.param).name);
    });

}  // namespace
