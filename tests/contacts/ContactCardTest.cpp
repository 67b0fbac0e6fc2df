// The contact card driven as a user drives it: new cards of each kind, the proposed account number,
// the typing rules, saving, updating, deleting, the invoices and the last-payment calendar.
#include "support/ListPick.h"
#include "ContactUiTest.h"

#include "fulfilment/windows/InvoiceWindow.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "sales/windows/SalesWindows.h"

#include "contacts/rules/CustomerBalance.h"
#include "core/Money.h"
#include "fulfilment/InvoiceRows.h"
#include "support/KeptPictures.h"
#include "support/LocaleText.h"
#include "support/WorkstationWindows.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTime>
#include <QListView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <optional>

namespace {

// Fixture for driving the contact card through its widgets: a test seeds rows with contact() or
// rows.insert(), opens a card with newCard() or openFromList(), then works it with type(),
// choose() and click(). Results are checked in three places: the messages caught by ui, the boxes
// still on the card, and the stored row read back with column(). column() finds a row by its
// IDREF, the account number followed by the kind in capitals, so customer ACME01 is
// ACME01CUSTOMER. The parameterised fixtures further down derive from this class and share its
// ctx, cache and windows.
class ContactCardTest : public ContactUiTest {
protected:
    // Callers read title, icon or buttons straight off the returned pointer, so a message must
    // have been raised before this is used. It tells of the latest message alone; earlier ones are
    // checked through ui.messages().
    const ScriptedUi::Asked* lastAsked() { return ui.lastMessage(); }

    // A customer ACME01 whose notes read "Pays late", with the sales windows ready to sell to it.
    void customerForAnOrder()
    {
        // The windows have to be registered before newOrderForTheCustomer() can open the sales
        // order by name. The rights are added with |= so that those the session already holds,
        // which the contact list and card rely on, stay in place.
        registerSalesWindows(ctx);
        ctx.session.salesRight = true;
        ctx.session.heldRights |= int(Right::Sales);
        cache.defaultTaxCode = QStringLiteral("T1");
        // The lists are put straight into the cache. CASH has to be among the payment types,
        // because newOrderForTheCustomer() chooses it by its text.
        cache.paymentTypeList = {"CASH"};
        cache.currencyList = {"GBP"};
        contact(QStringLiteral("ACME01"), QStringLiteral("Customer"), {{"Notes", "Pays late"}});
    }
    // A new sales order for ACME01, paid in cash, its customer-notes box showing the stored notes.
    QWidget* newOrderForTheCustomer()
    {
        QWidget* order = windows.open(kSalesOrderName);
        EXPECT_NE(order, nullptr);
        // ASSERT macros work only in functions returning void, so this helper reports with EXPECT
        // and returns null. Its callers then stop with ASSERT_NE.
        if (!order)
            return nullptr;
        click(order, "cbtNewSO");
        click(order, "findCustCbt_0");
        auto* customers = child<QListView>(order, "custLst_0");
        // Exactly one customer must be listed, as row 0 is then sure to be ACME01. A test that
        // needs a second customer has to add it after the order is made.
        EXPECT_EQ(shownCount(customers), 1);
        if (shownCount(customers) != 1)
            return nullptr;
        activateRow(customers, 0);
        choose(child<QComboBox>(order, "cboPaymentType"), QStringLiteral("CASH"));
        // This fixes the starting point of the notes tests: "Pays late" in the box is what the
        // order read before anything changed the customer's notes.
        EXPECT_EQ(child<QPlainTextEdit>(order, "txtCustNotes")->toPlainText(), QStringLiteral("Pays late"));
        return order;
    }
};

TEST_F(ContactCardTest, ANewSupplierCardStartsAsTheSuppliersList)
{
    ContactCard* c = newCard(QStringLiteral("Supplier"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Supplier"));
    EXPECT_EQ(boxText(c, "txtContactType"), QStringLiteral("Supplier"));
    QComboBox* terms = combo(c, "cmbCreditTerms");
    // The entries are gathered into a list so that one comparison covers their wording, their
    // number and their order.
    QStringList entries;
    for (int i = 0; i < terms->count(); ++i)
        entries << terms->itemText(i);
    EXPECT_EQ(entries, (QStringList{"Wire", "TT", "COD", "30 days", "Agreed"}));
    // An index of -1 means that nothing is chosen, so the user sees an empty box rather than the
    // first entry taken by default.
    EXPECT_EQ(terms->currentIndex(), -1);
    EXPECT_EQ(boxText(c, "txtVATNumber"), QStringLiteral("none"));
    EXPECT_EQ(boxText(c, "txtCreditLimit"), inLocale("0.00"));
    EXPECT_EQ(boxText(c, "txtOutstandingBalance"), inLocale("0.00"));
    EXPECT_EQ(child<QAbstractButton>(c, "finishCbt")->text(), QStringLiteral("Finish"));
    // A new card takes the name in a plain text box, while an edit card swaps it for the
    // cboAccountName picker. isVisibleTo(c) asks about the widget's own state relative to the
    // card, so the answer doesn't depend on the card itself being on the screen.
    EXPECT_TRUE(box(c, "txtAccountName")->isVisibleTo(c));
    EXPECT_FALSE(combo(c, "cboAccountName")->isVisibleTo(c));
    EXPECT_FALSE(child<QAbstractButton>(c, "deleteCbt")->isEnabled());
    EXPECT_FALSE(child<QAbstractButton>(c, "cbtUpload")->isVisibleTo(c));
    EXPECT_FALSE(child<QAbstractButton>(c, "cbtUpload")->isEnabled());
    EXPECT_EQ(combo(c, "cboTaxCode")->count(), 2);
    EXPECT_EQ(combo(c, "cboTaxCode")->currentIndex(), -1);
    EXPECT_FALSE(c->salesAdd());

    // Something is typed before Cancel so that the test shows a half-filled card being dropped
    // without a question, a message or a stored row.
    type(c, "txtAccountName", QStringLiteral("Acme"));
    click(c, "cancelCbt");
    // Objects given to deleteLater() go when their DeferredDelete event is delivered, and a test
    // has no running event loop to deliver it. Sending these events by hand clears the closed card
    // away before card() is asked for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card(), nullptr);
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 0);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(ContactCardTest, TheBoxesKeepWhatTheirTypingRulesLeave)
{
    ContactCard* c = newCard(QStringLiteral("Customer"));
    // The name rule turns letters into capitals and drops commas, so "smith, jones" becomes "SMITH
    // JONES" with its space kept. The apostrophe of "o'neil" below survives.
    type(c, "txtAccountName", QStringLiteral("smith, jones"));
    EXPECT_EQ(boxText(c, "txtAccountName"), QStringLiteral("SMITH JONES"));
    type(c, "txtAccountName", QStringLiteral("o'neil"));
    EXPECT_EQ(boxText(c, "txtAccountName"), QStringLiteral("O'NEIL"));
    // A pasted text follows the same rule, with the caret after what was pasted.
    box(c, "txtAccountName")->setCursorPosition(2);
    // The caret stands at 2, between "O'" and "NEIL". Of the three characters pasted the rule
    // leaves one, X, so the caret belongs at 2 + 1 = 3. Counting the pasted text as it came would
    // put it at 5, inside the name.
    box(c, "txtAccountName")->insert(QStringLiteral(",x,"));
    EXPECT_EQ(boxText(c, "txtAccountName"), QStringLiteral("O'XNEIL"));
    EXPECT_EQ(box(c, "txtAccountName")->cursorPosition(), 3);
    type(c, "txtAccountNumber", QStringLiteral("abc"));
    EXPECT_EQ(boxText(c, "txtAccountNumber"), QStringLiteral("ABC"));
    // Nine letters go in and eight stay: the account number is cut at eight characters, and the
    // last one, I, is lost.
    type(c, "txtAccountNumber", QStringLiteral("abcdefghi"));
    EXPECT_EQ(boxText(c, "txtAccountNumber"), QStringLiteral("ABCDEFGH"));
}

TEST_F(ContactCardTest, ANewCustomerGetsItsNumberFromItsNameAndJoinsTheList)
{
    ContactListWindow* l = openList(QStringLiteral("Customer"));
    click(l, "newCbt");
    ContactCard* c = card();
    type(c, "txtAccountName", QStringLiteral("blue river trading"));
    // The click into the empty number box is what brings the proposal. With the spaces left out,
    // the first eight letters of BLUE RIVER TRADING give BLUERIVE.
    QTest::mouseClick(box(c, "txtAccountNumber"), Qt::LeftButton);
    EXPECT_EQ(boxText(c, "txtAccountNumber"), QStringLiteral("BLUERIVE"));
    // The spaces around the town are there on purpose: the stored value is compared with "Leeds"
    // below, which shows that saving trims the box.
    type(c, "txtTown", QStringLiteral(" Leeds "));
    choose(combo(c, "cboTaxCode"), QStringLiteral("T1"));
    choose(combo(c, "cmbCreditTerms"), QStringLiteral("7 Days"));
    click(c, "finishCbt");

    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This Customer has been successfully entered into database")});
    EXPECT_EQ(lastAsked()->title, QStringLiteral("Successful Entry"));
    EXPECT_EQ(lastAsked()->icon, ui::Icon::Information);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card(), nullptr);
    // The list was opened before the customer existed and isn't reopened here, so the new row can
    // only appear if saving the card refreshes the open list.
    EXPECT_EQ(listed(l), QStringList{QStringLiteral("BLUERIVE")});
    EXPECT_EQ(column(QStringLiteral("BLUERIVECUSTOMER"), QStringLiteral("Town")).toString(), QStringLiteral("Leeds"));
    EXPECT_EQ(column(QStringLiteral("BLUERIVECUSTOMER"), QStringLiteral("Tax_Code")).toString(), QStringLiteral("T1"));
    EXPECT_EQ(column(QStringLiteral("BLUERIVECUSTOMER"), QStringLiteral("Credit_Terms")).toString(), QStringLiteral("7 Days"));
    // The cached contacts follow: the filter offers the name, and the next proposal steps aside.
    EXPECT_GE(combo(l, "cboCustomer")->findText(QStringLiteral("BLUE RIVER TRADING")), 0);
    bool cached = false;
    // Number and status are tested together because the cache holds contacts of several kinds, and
    // a customer and a supplier may share one account number.
    for (const ContactRow& row : cache.contactList)
        cached = cached || (row.accountNo == QLatin1String("BLUERIVE") && row.status == QLatin1String("Customer"));
    EXPECT_TRUE(cached);

    click(l, "newCbt");
    type(card(), "txtAccountName", QStringLiteral("Blue River Trading"));
    QTest::mouseClick(box(card(), "txtAccountNumber"), Qt::LeftButton);
    // BLUERIVE is taken by now, so the same name must lead to another number. The first six
    // letters are expected to stay and the test leaves the ending open, so it doesn't depend on
    // how a free number is found.
    EXPECT_TRUE(boxText(card(), "txtAccountNumber").startsWith(QStringLiteral("BLUERI")));
    EXPECT_NE(boxText(card(), "txtAccountNumber"), QStringLiteral("BLUERIVE"));
}

// A number has to be unique within its kind. BLUERIVECUSTOMER and BLUERIVESUPPLIER are different
// IDREFs and can stand side by side, while a second customer BLUERIVE would repeat the first key.
TEST_F(ContactCardTest, ASupplierMayTakeACustomersNumberButACustomerMayNot)
{
    contact(QStringLiteral("BLUERIVE"), QStringLiteral("Customer"), {{"Account_Name", "BLUE RIVER TRADING"}});
    ContactCard* c = newCard(QStringLiteral("Supplier"));
    type(c, "txtAccountName", QStringLiteral("Blue River Supplies"));
    // The number is typed in small letters and capitalised by the box, so it collides with the
    // customer's number exactly as stored. Without that, the count of 2 below would not be
    // reached.
    type(c, "txtAccountNumber", QStringLiteral("bluerive"));
    click(c, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This Supplier has been successfully entered into database")});
    EXPECT_EQ(contactsOf(QStringLiteral("BLUERIVE")), 2);

    // The success message is cleared so that the comparison after the next save sees the refusal
    // alone.
    ui.clear();
    c = newCard(QStringLiteral("Customer"));
    type(c, "txtAccountName", QStringLiteral("Another Blue River"));
    type(c, "txtAccountNumber", QStringLiteral("BLUERIVE"));
    click(c, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This Account Number already exists.\nPlease create another.")});
    EXPECT_EQ(lastAsked()->title, QStringLiteral("Invalid Entry"));
    EXPECT_EQ(lastAsked()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(card(), c);
    EXPECT_TRUE(c->isVisible());
    // The refused number is left selected, so the user's next keystroke replaces it. The count of
    // 2 afterwards shows that the refused save added no third row.
    EXPECT_EQ(box(c, "txtAccountNumber")->selectedText(), QStringLiteral("BLUERIVE"));
    EXPECT_EQ(contactsOf(QStringLiteral("BLUERIVE")), 2);
}

TEST_F(ContactCardTest, AFailedCheckSaysWhyAndSelectsTheBox)
{
    ContactCard* c = newCard(QStringLiteral("Prospect"));
    type(c, "txtAccountName", QStringLiteral("Acme"));
    type(c, "txtAccountNumber", QStringLiteral("ACME"));
    // The space inside the number is what makes it invalid here. The other boxes are filled
    // acceptably, so the mobile number is the check that fails.
    type(c, "txtMobile", QStringLiteral("07 700"));
    click(c, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Mobile number is invalid")});
    EXPECT_EQ(lastAsked()->title, QStringLiteral("Invalid Entry"));
    EXPECT_EQ(lastAsked()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(box(c, "txtMobile")->selectedText(), QStringLiteral("07 700"));
    // The check runs before anything is written, so a refused card leaves the table empty.
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 0);
    EXPECT_TRUE(c->isVisible());
}

TEST_F(ContactCardTest, AnEditCardShowsTheContactAndSavesItsBoxes)
{
    // The values are seeded in a raw form that differs from what the card shows: " Leeds " has
    // spaces, 1234.5 lacks its second decimal, and the payment is a date with a time. The checks
    // below therefore test the formatting as well as the loading.
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
                 {{"Account_Name", "ACME TRADING"}, {"Town", " Leeds "}, {"Balance", "1234.5"}, {"Credit_Limit", "500"},
                  {"Last_Payment", QDateTime(QDate(2024, 6, 5), QTime(0, 0))}, {"Tax_Code", "T1"},
                  {"Credit_Terms", "Agreed"}, {"Mobile", "07700"}, {"Notes", "Pays late"}});
    // ZED has hardly any columns filled, so anything of ACME01 left in the boxes after switching
    // to it would be noticed. The supplier that follows must stay out of the customer's picker,
    // which is why the picker is expected to count 2.
    contact(QStringLiteral("ZED"), QStringLiteral("Customer"), {{"Account_Name", "ZED LTD"}});
    contact(QStringLiteral("SUP1"), QStringLiteral("Supplier"), {{"Account_Name", "SUPPLIER ONE"}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Customer"));
    EXPECT_EQ(child<QAbstractButton>(c, "finishCbt")->text(), QStringLiteral("Update"));
    // The number is part of the IDREF by which the row is found again on saving, so it can't be
    // edited once the contact exists.
    EXPECT_TRUE(box(c, "txtAccountNumber")->isReadOnly());
    EXPECT_FALSE(box(c, "txtAccountName")->isVisibleTo(c));
    QComboBox* picker = combo(c, "cboAccountName");
    EXPECT_TRUE(picker->isVisibleTo(c));
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("ACME TRADING"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("ZED LTD"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("ACME TRADING"));
    EXPECT_EQ(boxText(c, "txtAccountNumber"), QStringLiteral("ACME01"));
    EXPECT_EQ(boxText(c, "txtTown"), QStringLiteral("Leeds"));
    EXPECT_EQ(boxText(c, "txtOutstandingBalance"), inLocale("1,234.50"));
    EXPECT_EQ(boxText(c, "txtCreditLimit"), inLocale("500.00"));
    EXPECT_EQ(boxText(c, "txtDateLastPayment"), QStringLiteral("05/06/2024"));
    // The "none" that a new card puts in this box isn't applied to a stored contact: an empty VAT
    // number is shown empty.
    EXPECT_EQ(boxText(c, "txtVATNumber"), QString());
    EXPECT_EQ(combo(c, "cboTaxCode")->currentText(), QStringLiteral("T1"));
    EXPECT_EQ(combo(c, "cmbCreditTerms")->currentText(), QStringLiteral("Agreed"));
    EXPECT_EQ(child<QPlainTextEdit>(c, "txtAccountNotes")->toPlainText(), QStringLiteral("Pays late"));
    EXPECT_TRUE(child<QAbstractButton>(c, "deleteCbt")->isEnabled());

    // Picking another name shows that contact, nothing of the first one left.
    choose(picker, QStringLiteral("ZED LTD"));
    EXPECT_EQ(boxText(c, "txtAccountNumber"), QStringLiteral("ZED"));
    EXPECT_EQ(boxText(c, "txtMobile"), QString());
    // The combo boxes have to be reset as well as the text boxes. If T1 or Agreed stayed selected,
    // the next Update could write ACME01's choices into ZED.
    EXPECT_EQ(combo(c, "cboTaxCode")->currentIndex(), -1);
    EXPECT_EQ(combo(c, "cmbCreditTerms")->currentIndex(), -1);
    EXPECT_EQ(boxText(c, "txtOutstandingBalance"), inLocale("0.00"));

    // Going back to the first contact before saving shows that Update writes to the contact now
    // picked rather than to one shown on the way.
    choose(picker, QStringLiteral("ACME TRADING"));
    type(c, "txtTown", QStringLiteral("York"));
    type(c, "txtVATNumber", QStringLiteral("GB 123"));
    click(c, "finishCbt");
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Town")).toString(), QStringLiteral("York"));
    EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("VAT_Number")).toString(), QStringLiteral("GB 123"));
    // The name now comes from the picker and not from the hidden text box, so it is checked that
    // an update leaves it whole. The untouched supplier shows that the update stays with its own
    // row.
    EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Account_Name")).toString(), QStringLiteral("ACME TRADING"));
    EXPECT_EQ(column(QStringLiteral("SUP1SUPPLIER"), QStringLiteral("Town")).toString(), QString());
}

TEST_F(ContactCardTest, PickingAContactDeletedElsewhereKeepsTheBoxes)
{
    contact(QStringLiteral("A01"), QStringLiteral("Customer"), {{"Account_Name", "ALPHA"}, {"Town", "Leeds"}});
    contact(QStringLiteral("B01"), QStringLiteral("Customer"), {{"Account_Name", "BRAVO"}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("A01"));
    // The row is removed over a second connection, so the open card hasn't been told and its
    // picker still offers BRAVO. The missing row comes to light when the card tries to load it.
    ASSERT_TRUE(t.openAnother()->selectRaw("DELETE FROM contacts WHERE Account_No = 'B01'").ok());
    choose(combo(c, "cboAccountName"), QStringLiteral("BRAVO"));
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("B01CUSTOMER account does not exist!")});
    // The boxes still belong to A01 after the failed pick. Had the number changed while the town
    // stayed, a later save could have put one contact's data under another.
    EXPECT_EQ(boxText(c, "txtAccountNumber"), QStringLiteral("A01"));
    EXPECT_EQ(boxText(c, "txtTown"), QStringLiteral("Leeds"));
}

TEST_F(ContactCardTest, ADatabaseFailureOnSaveKeepsWhatWasTyped)
{
    ContactCard* c = newCard(QStringLiteral("Customer"));
    type(c, "txtAccountName", QStringLiteral("Acme"));
    type(c, "txtAccountNumber", QStringLiteral("ACME"));
    type(c, "txtTown", QStringLiteral("Leeds"));
    // Dropping the table makes the save fail in the database itself, a different path from a rule
    // that refuses what was typed.
    ASSERT_TRUE(t->execRaw(QStringLiteral("DROP TABLE contacts")).ok());
    click(c, "finishCbt");
    ASSERT_EQ(ui.messages().size(), 1);
    // Only the start of the message is compared, as the rest is the database's own wording. The
    // size is asserted first because messages()[0] needs an entry to read.
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Error in contactDetailsFrm.finishCbt : ")))
        << ui.messages()[0].toStdString();
    EXPECT_EQ(card(), c);
    EXPECT_EQ(boxText(c, "txtTown"), QStringLiteral("Leeds"));
}

TEST_F(ContactCardTest, AnUpdateKeepsABalanceChangedElsewhereUnlessTheUserChangedIt)
{
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"), {{"Balance", "100"}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    auto other = t.openAnother();
    // The stored balance goes from 100 to 40 while the card still shows 100. The user then changes
    // just the town, so the save must leave the balance column alone: writing back the 100 on the
    // card would undo the other workstation's change.
    ASSERT_TRUE(other->selectRaw("UPDATE contacts SET Balance = 40 WHERE IDREF = 'ACME01CUSTOMER'").ok());
    type(c, "txtTown", QStringLiteral("Leeds"));
    click(c, "finishCbt");
    // The balance is compared as money with two decimals, so the test doesn't depend on how the
    // database hands the number back.
    EXPECT_EQ(Money::fromVariant(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Balance"))).toString2(),
              QStringLiteral("40.00"));

    // The card is opened afresh so that it starts from the 40 now stored. A balance typed over an
    // up-to-date value is a deliberate change, and -15.5 is stored as -15.50.
    c = openFromList(list(), QStringLiteral("ACME01"));
    EXPECT_EQ(boxText(c, "txtOutstandingBalance"), inLocale("40.00"));
    type(c, "txtOutstandingBalance", inLocale("-15.5"));
    click(c, "finishCbt");
    EXPECT_EQ(Money::fromVariant(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Balance"))).toString2(),
              QStringLiteral("-15.50"));
}

// A balance typed over one that a completion on another workstation booked since the card was
// opened would wipe the booking out: the save is refused and the booked balance stays.
TEST_F(ContactCardTest, ABalanceTypedOverADebitBookedElsewhereIsRefused)
{
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"), {{"Balance", "100"}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    ASSERT_EQ(boxText(c, "txtOutstandingBalance"), inLocale("100.00"));
    auto other = t.openAnother();
    // The stored balance becomes 100 - 120 = -20 while the card shows 100. The user's 110 was
    // worked out from that 100, so storing it would lose the debit of 120.
    ASSERT_TRUE(other->selectRaw("UPDATE contacts SET Balance = Balance - 120 WHERE IDREF = 'ACME01CUSTOMER'").ok());
    type(c, "txtOutstandingBalance", inLocale("110.00"));
    click(c, "finishCbt");
    ASSERT_EQ(ui.messages(), QStringList{contacts::changedElsewhereMessage()});
    EXPECT_EQ(lastAsked()->title, QStringLiteral("Invalid Record"));
    EXPECT_EQ(card(), c);
    // A refusal leaves the typed 110.00 in the box and the card open, so the user can see what was
    // not saved.
    EXPECT_EQ(boxText(c, "txtOutstandingBalance"), inLocale("110.00"));
    EXPECT_EQ(Money::fromVariant(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Balance"))).toString2(),
              QStringLiteral("-20.00"));

    // Opened again, the card shows the debit, and a balance typed over it is the user's to save.
    c = openFromList(list(), QStringLiteral("ACME01"));
    EXPECT_EQ(boxText(c, "txtOutstandingBalance"), inLocale("-20.00"));
    type(c, "txtOutstandingBalance", inLocale("110.00"));
    click(c, "finishCbt");
    EXPECT_EQ(Money::fromVariant(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Balance"))).toString2(),
              QStringLiteral("110.00"));
}

TEST_F(ContactCardTest, SavingAContactDeletedElsewhereKeepsTheCardOpen)
{
    contact(QStringLiteral("ACME01"));
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    auto other = t.openAnother();
    // With the row gone the update finds nothing to change. The final count of 0 shows that saving
    // doesn't bring the contact back by inserting it again.
    ASSERT_TRUE(other->selectRaw("DELETE FROM contacts").ok());
    type(c, "txtTown", QStringLiteral("Leeds"));
    click(c, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Account cannot be found")});
    EXPECT_EQ(lastAsked()->title, QStringLiteral("Invalid Record"));
    EXPECT_EQ(card(), c);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(boxText(c, "txtTown"), QStringLiteral("Leeds"));
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 0);
}

TEST_F(ContactCardTest, SavingOverAnotherWorkstationsSaveKeepsTheCardOpenAndSaysSo)
{
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"), {{"Town", "York"}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    auto other = t.openAnother();
    // The other workstation changes the phone number and this user the town. The save is refused
    // although the two touch different columns, unlike a balance changed elsewhere, which an
    // update lets stand.
    ASSERT_TRUE(other->selectRaw("UPDATE contacts SET Phone_No = '01134960000' WHERE IDREF = 'ACME01CUSTOMER'").ok());
    type(c, "txtTown", QStringLiteral("Leeds"));
    click(c, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{contacts::changedElsewhereMessage()});
    EXPECT_EQ(lastAsked()->title, QStringLiteral("Invalid Record"));
    EXPECT_EQ(card(), c);
    EXPECT_EQ(boxText(c, "txtTown"), QStringLiteral("Leeds"));
    // Nothing of the refused save is stored: the town is still York, and the other workstation's
    // phone number is intact.
    EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Town")).toString(), QStringLiteral("York"));
    EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Phone_No")).toString(), QStringLiteral("01134960000"));

    // Opened again, it shows the other workstation's save and takes this one's.
    c = openFromList(list(), QStringLiteral("ACME01"));
    EXPECT_EQ(boxText(c, "txtTelephone"), QStringLiteral("01134960000"));
    type(c, "txtTown", QStringLiteral("Leeds"));
    click(c, "finishCbt");
    EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Town")).toString(), QStringLiteral("Leeds"));
}

TEST_F(ContactCardTest, DeleteAsksThenRemovesOnlyTheKindShown)
{
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"), {{"Account_Name", "ACME TRADING"}});
    contact(QStringLiteral("ACME01"), QStringLiteral("Supplier"), {{"Account_Name", "ACME SUPPLIES"}});
    ContactListWindow* l = openList(QStringLiteral("Supplier"));
    ContactCard* c = openFromList(l, QStringLiteral("ACME01"));
    // The answer has to be scripted before the click, because the question is raised and answered
    // while click() is running.
    ui.answer(ui::Answer::No);
    click(c, "deleteCbt");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Are you sure you wish to remove this entry\nThis is permanent and non-recoverable")});
    EXPECT_EQ(lastAsked()->title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(lastAsked()->buttons, ui::Buttons::YesNo);
    EXPECT_EQ(lastAsked()->icon, ui::Icon::None);
    EXPECT_EQ(contactsOf(QStringLiteral("ACME01")), 2);
    EXPECT_EQ(card(), c);

    ui.clear();
    ui.answer(ui::Answer::Yes);
    click(c, "deleteCbt");
    // Message 0 is the question and message 1 the outcome. value(1) gives an empty string if the
    // second message is missing, so the comparison fails without reading past the end.
    EXPECT_EQ(ui.messages().value(1), QStringLiteral("This entry has been deleted"));
    EXPECT_EQ(lastAsked()->icon, ui::Icon::Information);
    // A row that doesn't exist reads as a null variant. Asking for IDREF itself tells a missing
    // row from an empty column, and the customer with the same number must still have one.
    EXPECT_TRUE(column(QStringLiteral("ACME01SUPPLIER"), QStringLiteral("IDREF")).isNull());
    EXPECT_FALSE(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("IDREF")).isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card(), nullptr);
    EXPECT_TRUE(listed(l).isEmpty());
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Supplier"));
    // The cached contacts have to drop the supplier too, or the windows that read the cache would
    // go on offering it. The status is part of the test because customer ACME01 remains.
    for (const ContactRow& row : cache.contactList)
        EXPECT_FALSE(row.accountNo == QLatin1String("ACME01") && row.status == QLatin1String("Supplier"));
}

TEST_F(ContactCardTest, DeletingAContactAlreadyGoneSaysSo)
{
    contact(QStringLiteral("ACME01"));
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    // The row disappears between opening the card and confirming the delete, so the user is asked
    // as usual and learns only afterwards that nothing was there.
    ASSERT_TRUE(t.openAnother()->selectRaw("DELETE FROM contacts").ok());
    ui.answer(ui::Answer::Yes);
    click(c, "deleteCbt");
    EXPECT_EQ(ui.messages().value(1), QStringLiteral("Account cannot be found"));
    EXPECT_EQ(ui.messages().size(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The card closes here, whereas an update of a missing contact keeps it open: after a delete
    // there is no typed work to save. The cached entry goes as well, although this card didn't
    // remove the row.
    EXPECT_EQ(card(), nullptr);
    for (const ContactRow& row : cache.contactList)
        EXPECT_NE(row.accountNo, QStringLiteral("ACME01"));
}

TEST_F(ContactCardTest, ACustomerCardListsItsInvoicesAndGetInvoiceChecksTheBox)
{
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"));
    contact(QStringLiteral("ACME01"), QStringLiteral("Supplier"));
    // The new table numbers these invoices 1 and 2, and the checks below count on that. Order
    // numbers 31 and 32 differ from them, so a mix-up between invoice and order would show.
    rows.insert(QStringLiteral("invoice"), {{"Customer_No", "ACME01"}, {"Sales_Order_No", 31}});
    rows.insert(QStringLiteral("invoice"), {{"Customer_No", "ACME01"}, {"Sales_Order_No", 32}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    QComboBox* invoices = combo(c, "cmbInvoices");
    ASSERT_EQ(invoices->count(), 2);
    EXPECT_EQ(invoices->currentText(), QStringLiteral("1"));

    // From here on, requests to go to another window are recorded in nav.asked, so Get Invoice can
    // be tested without an invoice window.
    recordCrossings();
    invoices->setEditText(QStringLiteral(" 2 "));
    click(c, "cbtInvoice");
    // Invoice 77 isn't among the customer's, so no order is known for it and 0 is passed. The
    // request still goes out, and the typed " 2 " before it was trimmed and matched to order 32.
    invoices->setEditText(QStringLiteral("77"));
    click(c, "cbtInvoice");
    EXPECT_EQ(nav.asked, (QStringList{"invoice 2 of order 32", "invoice 77 of order 0"}));
    invoices->setEditText(QStringLiteral("abc"));
    click(c, "cbtInvoice");
    invoices->setEditText(QString());
    click(c, "cbtInvoice");
    EXPECT_EQ(ui.messages(), (QStringList{"Invoice is not numeric", "No invoice selected"}));
    EXPECT_EQ(lastAsked()->title, QStringLiteral("Invalid selected"));
    // Still two requests: the text that isn't a number and the empty box each end in a message and
    // go no further.
    EXPECT_EQ(nav.asked.size(), 2);

    // The supplier of the same number has no invoices: invoices are a customer's.
    c = openFromList(openList(QStringLiteral("Supplier")), QStringLiteral("ACME01"));
    EXPECT_EQ(combo(c, "cmbInvoices")->count(), 0);
}

TEST_F(ContactCardTest, TheInvoiceButtonOpensTheInvoiceWindowOnTheInvoice)
{
    // The real invoice window is registered here and no crossings are recorded, so the click runs
    // the whole way from the card to the window.
    registerInvoiceWindows(ctx);
    contact(QStringLiteral("ACME01"));
    const qint64 order = rows.insert(QStringLiteral("sales_order"), {{"Customer_No", "ACME01"}, {"Sales_Person", "ANN"}});
    const qint64 invoice = rows.insert(QStringLiteral("invoice"),
                                       {{"Customer_No", "ACME01"}, {"Sales_Order_No", order}, {"Status", "Complete"}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    // Nothing is chosen first: with one invoice the box already shows it. The card has to supply
    // the order number as well, which the window is asked for below.
    click(c, "cbtInvoice");
    EXPECT_TRUE(ui.messages().isEmpty());
    auto* w = windows.find<InvoiceWindow>(kInvoiceWindowName);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->currentInvoiceNum(), invoice);
    EXPECT_EQ(w->currentOrderNum(), order);
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtInvoiceNo"))->text(), QString::number(invoice));
}

// Paid on the customer's invoice dates the account and credits its balance while the card is open,
// whether the invoice was reached through the card's own Get Invoice or in the invoice window
// alone. The card's user types a note and leaves the payment boxes alone: the Update goes ahead,
// stores the note and keeps what Paid wrote.
struct PaidCase {
    // This becomes the end of the test's name, so it may hold only letters, digits and
    // underscores, and must differ from the others in its suite.
    const char* name;
    bool throughTheCard;
};
class PaidWhileTheCardIsOpen : public ContactCardTest, public ::testing::WithParamInterface<PaidCase> {};

TEST_P(PaidWhileTheCardIsOpen, UpdateStoresTheNoteAndKeepsThePayment)
{
    registerInvoiceWindows(ctx);
    // Ticking Paid moves money, which calls for the Invoices right.
    ctx.session.heldRights |= int(Right::Invoices);
    // The account starts owing 129.25, the amount that Paid is to credit: -129.25 + 129.25 = 0.00,
    // the balance expected at the end.
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
            {{"Balance", "-129.25"}, {"Last_Payment", QDateTime(QDate(2024, 6, 5), QTime(0, 0))}});
    InvoiceRows invoices{rows};
    const auto sale = invoices.sale(QStringLiteral("ACME01"), QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    // The card must be opened before the payment, so that it holds the old balance and date when
    // Update is pressed. The assertion after it confirms that the old date is on show.
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    ASSERT_EQ(boxText(c, "txtDateLastPayment"), QStringLiteral("05/06/2024"));

    if (GetParam().throughTheCard) {
        click(c, "cbtInvoice");
    } else {
        auto* w = qobject_cast<InvoiceWindow*>(windows.open(kInvoiceWindowName));
        ASSERT_NE(w, nullptr);
        w->showInvoice(sale.invoiceNo, sale.orderNo);
    }
    // Both ways lead to the same window, so it is looked up again here and the rest of the test is
    // shared. The invoice number is asserted before Paid is clicked, so the payment can't land on
    // another invoice.
    auto* w = windows.find<InvoiceWindow>(kInvoiceWindowName);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->currentInvoiceNum(), sale.invoiceNo);
    auto* paid = child<QCheckBox>(w, "chkPaid");
    QTest::mouseClick(paid, Qt::LeftButton);
    ASSERT_TRUE(paid->isChecked()) << ui.messages().join('|').toStdString();
    // Paid has now changed the customer's row behind the card. Without this check the test could
    // pass with no change to keep.
    ASSERT_EQ(sqlvalue::toDate(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Last_Payment"))),
              QDate::currentDate());

    QTest::keyClicks(child<QPlainTextEdit>(c, "txtAccountNotes"), QStringLiteral("Pays by cheque"));
    type(c, "txtTown", QStringLiteral("Leeds"));
    click(c, "finishCbt");
    // No refusal is expected even though the row changed, because the user touched neither the
    // balance nor the payment date. Their new values must survive the save, as the last two checks
    // show.
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Notes")).toString(), QStringLiteral("Pays by cheque"));
    EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Town")).toString(), QStringLiteral("Leeds"));
    EXPECT_EQ(sqlvalue::toDate(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Last_Payment"))),
              QDate::currentDate());
    EXPECT_EQ(Money::fromVariant(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Balance"))).toString2(),
              QStringLiteral("0.00"));
}

// The lambda puts the case's own name in place of an index, so a failing run says which way of
// reaching the invoice went wrong.
INSTANTIATE_TEST_SUITE_P(ContactCardTest, PaidWhileTheCardIsOpen,
                         ::testing::Values(PaidCase{"ThroughTheCardsGetInvoice", true},
                                           PaidCase{"InTheInvoiceWindow", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sales order saves the customer's notes typed on its Customer Details tab while the
// customer's card is open. The card shows them, and its Update goes ahead and keeps them, unless
// its user had typed notes of their own on the card: those would be written over the order's,
// so that Update is refused.
struct OrderNotesCase {
    const char* name;
    const char* typedOnTheCard;  // nullptr for none
};
class CardBesideTheSalesOrder : public ContactCardTest, public ::testing::WithParamInterface<OrderNotesCase> {};

TEST_P(CardBesideTheSalesOrder, UpdateGoesAheadUnlessItsOwnNotesWereTyped)
{
    // In this test c is the case and card a local variable that hides the fixture's card(), which
    // is why this->card() is written further down.
    const OrderNotesCase& c = GetParam();
    customerForAnOrder();
    ContactCard* card = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    ASSERT_NE(card, nullptr);
    // The card's notes are typed before the order saves its own, so the two edits start from the
    // same "Pays late" and cross.
    if (c.typedOnTheCard)
        child<QPlainTextEdit>(card, "txtAccountNotes")->setPlainText(QString::fromLatin1(c.typedOnTheCard));

    QWidget* order = newOrderForTheCustomer();
    ASSERT_NE(order, nullptr);
    child<QPlainTextEdit>(order, "txtCustNotes")->setPlainText(QStringLiteral("Pays by card"));
    ui.clear();
    click(order, "cbtSave");
    ASSERT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    ASSERT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Notes")).toString(), QStringLiteral("Pays by card"));

    ui.clear();
    // The town is typed in both cases. It gives Update something to write and shows afterwards
    // whether the save went through or was dropped as a whole.
    type(card, "txtTown", QStringLiteral("Leeds"));
    click(card, "finishCbt");
    if (c.typedOnTheCard) {
        EXPECT_EQ(ui.messages(), QStringList{contacts::changedElsewhereMessage()});
        EXPECT_EQ(this->card(), card);
        EXPECT_EQ(child<QPlainTextEdit>(card, "txtAccountNotes")->toPlainText(), QString::fromLatin1(c.typedOnTheCard));
        // A null town shows that the refusal covers the entire card: a harmless box isn't stored
        // on its own when the notes clash.
        EXPECT_TRUE(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Town")).isNull());
    } else {
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
        EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Town")).toString(), QStringLiteral("Leeds"));
    }
    // The order's notes remain in both cases, once because the card took them over and once
    // because the card was refused.
    EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Notes")).toString(), QStringLiteral("Pays by card"));
}

INSTANTIATE_TEST_SUITE_P(ContactCardTest, CardBesideTheSalesOrder,
                         ::testing::Values(OrderNotesCase{"NotesLeftAlone", nullptr},
                                           OrderNotesCase{"NotesTypedOnTheCard", "Ring first"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sales order's customer notes are the account's notes, which the customer's card saves too.
// The card saves notes after the order window read them: on another workstation, whose work this
// one never hears of, or on this one after the order's user had typed notes of their own, the
// order's Save of typed notes would write over the card's, and is refused whole. The same
// workstation's card saving notes the order's user left alone renews the order's box, and the
// order then saves what its user types over them.
struct NotesSavedOnTheCardCase {
    const char* name;
    // When false, the card is opened on a second workstation with a context and cache of its own
    // over the same test database.
    bool cardOnThisWorkstation;
    bool typedBeforeTheCardSaved;  // in the order's customer-notes box
    bool typedAfterTheCardSaved;
    // The order is refused when its user typed notes and the box wasn't renewed from the card's
    // save before they did. Notes left alone don't cause a refusal.
    bool refused;
};
class NotesSavedOnTheCard : public ContactCardTest, public ::testing::WithParamInterface<NotesSavedOnTheCardCase> {
protected:
    // The customer's card as its list opens it, on the workstation of `on`.
    static ContactCard* openCardOn(AppContext& on, const QString& number)
    {
        // The context is passed in so that the same steps work on either workstation, and windows
        // are looked up there and not in the fixture's own.
        openContactList(on, QStringLiteral("Customer"));
        auto* l = on.windows->find<ContactListWindow>(kContactListName);
        // A missing list and a number that isn't listed both give -1, which is reported once and
        // returned as null for the caller's assertion.
        const int row = l ? rowOf(l, number) : -1;
        EXPECT_GE(row, 0) << number.toStdString() << " not listed";
        if (row < 0)
            return nullptr;
        doubleClickRow(l, row);
        return on.windows->find<ContactCard>(kContactCardName);
    }
    QVariant orderNotes()
    {
        // These are the order's own notes from its sales_order row, not the customer's notes. The
        // row is the one whose number is current in ctx.pick.
        return rows.valueOf(QStringLiteral("sales_order"), QStringLiteral("Sales_Order_No"), ctx.pick.currentSONum,
                            QStringLiteral("Notes"));
    }
};

TEST_P(NotesSavedOnTheCard, TheOrdersSaveWritesNoNotesOverThem)
{
    const NotesSavedOnTheCardCase& c = GetParam();
    const QString typed = QStringLiteral("Pays by card");
    customerForAnOrder();
    ASSERT_TRUE(cache.getContacts());

    QWidget* order = newOrderForTheCustomer();
    ASSERT_NE(order, nullptr);
    auto* notes = child<QPlainTextEdit>(order, "txtCustNotes");
    if (c.typedBeforeTheCardSaved)
        notes->setPlainText(typed);

    // The second workstation is built just for the cases that need it, and held in an optional so
    // that it stays alive to the end of the test. It is given what the card needs: the contact
    // windows, the Customer right and the tax codes.
    std::optional<WorkstationWindows> other;
    if (!c.cardOnThisWorkstation)
        other.emplace(t, QStringLiteral("BEN"), [](AppContext& theirs, LookupCache& theirCache) {
            registerContactWindows(theirs);
            theirs.session.heldRights = int(Right::Customer);
            theirCache.getTaxCodes();
        });
    ContactCard* card = openCardOn(other ? other->ctx() : ctx, QStringLiteral("ACME01"));
    ASSERT_NE(card, nullptr);
    child<QPlainTextEdit>(card, "txtAccountNotes")->setPlainText(QStringLiteral("Ring first"));
    ui.clear();
    click(card, "finishCbt");
    ASSERT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    ASSERT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Notes")).toString(), QStringLiteral("Ring first"));

    // Three outcomes are possible for the order's box. Text the user typed is left alone; an
    // untouched box on the same workstation takes over "Ring first"; with the card elsewhere it
    // still shows "Pays late", since that change isn't heard here.
    const bool renewed = c.cardOnThisWorkstation && !c.typedBeforeTheCardSaved;
    EXPECT_EQ(notes->toPlainText(),
              c.typedBeforeTheCardSaved ? typed : renewed ? QStringLiteral("Ring first") : QStringLiteral("Pays late"));
    if (c.typedAfterTheCardSaved)
        notes->setPlainText(typed);
    // The order's own notes are remembered before saving and new ones typed, so that a refusal can
    // be shown to leave the order unwritten as well as the customer.
    const QVariant orderNotesBefore = orderNotes();
    child<QPlainTextEdit>(order, "txtNotes")->setPlainText(QStringLiteral("Leave at the side door"));
    ui.clear();
    click(order, "cbtSave");
    if (c.refused) {
        EXPECT_EQ(ui.messages(), QStringList{contacts::changedElsewhereMessage()});
        EXPECT_EQ(ui.lastMessage()->title, QStringLiteral("Invalid Entry"));
        EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Notes")).toString(), QStringLiteral("Ring first"));
        EXPECT_EQ(orderNotes(), orderNotesBefore);
        // The typed text stays in the box after the refusal, so the user doesn't have to write it
        // again.
        EXPECT_EQ(notes->toPlainText(), typed);
    } else {
        // With nothing typed in either step, the customer's notes must remain "Ring first". In the
        // case left alone with the card elsewhere, the box still holds the old "Pays late", and
        // saving the order must not write that back.
        const bool typedHere = c.typedBeforeTheCardSaved || c.typedAfterTheCardSaved;
        EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
        EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Notes")).toString(),
                  typedHere ? typed : QStringLiteral("Ring first"));
        EXPECT_EQ(orderNotes().toString(), QStringLiteral("Leave at the side door"));
    }
}

// Taking the first case through: the card on the other workstation stores "Ring first", the order
// still shows "Pays late", and its user types "Pays by card" over that stale text, so the save is
// refused. In the third case the box was renewed first, and the same typing is accepted.
INSTANTIATE_TEST_SUITE_P(
    ContactCardTest, NotesSavedOnTheCard,
    ::testing::Values(NotesSavedOnTheCardCase{"OnAnotherWorkstationThenTypedInTheOrder", false, false, true, true},
                      NotesSavedOnTheCardCase{"OnAnotherWorkstationAndLeftAloneInTheOrder", false, false, false, false},
                      NotesSavedOnTheCardCase{"OnThisWorkstationThenTypedInTheOrder", true, false, true, false},
                      NotesSavedOnTheCardCase{"OnThisWorkstationAfterTheOrdersUserTyped", true, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A change of contacts elsewhere has the open order read its customer's notes again only where the
// change may have touched that customer: its own account named, or contacts changed without their
// accounts named (an import). A change of any other customer reads nothing.
struct NotesFollowedCase {
    const char* name;
    const char* notice;   // as another workstation's change is heard
    bool readAgain;
};
class OrderNotesFollowed : public ContactCardTest, public ::testing::WithParamInterface<NotesFollowedCase> {};

TEST_P(OrderNotesFollowed, OnlyAChangeThatMayTouchTheOrdersCustomerReadsItsNotes)
{
    const NotesFollowedCase& c = GetParam();
    customerForAnOrder();
    ASSERT_TRUE(cache.getContacts());
    QWidget* order = newOrderForTheCustomer();
    ASSERT_NE(order, nullptr);
    // ZED01 is added after the order is made, because newOrderForTheCustomer() expects a single
    // customer in its list.
    contact(QStringLiteral("ZED01"), QStringLiteral("Customer"), {{"Notes", "Cash only"}});
    ASSERT_TRUE(t.db().execRaw(QStringLiteral("UPDATE contacts SET Notes = 'Ring first'")).ok());

    // The notice is handed in directly and the statements run meanwhile are collected. The test
    // can therefore see whether the notes were read, and not just whether the box changed.
    const QVector<StatementSeen> seen =
        t.db().statementsRun([&] { t.db().notices().heard(QString::fromUtf8(c.notice)); });
    const bool read = std::any_of(seen.begin(), seen.end(), [](const StatementSeen& s) {
        // The statement is recognised by its key, so this text has to follow the key used where
        // the order reads its customer's notes.
        return s.key == QLatin1String("SelContactCmd/customer notes");
    });
    // The UPDATE above has no WHERE and changed ACME01 too, so a box still reading "Pays late"
    // proves that the notes weren't fetched.
    EXPECT_EQ(read, c.readAgain);
    EXPECT_EQ(child<QPlainTextEdit>(order, "txtCustNotes")->toPlainText(),
              c.readAgain ? QStringLiteral("Ring first") : QStringLiteral("Pays late"));
}

// The third case names ZED01 alone, so the order stays as it is. The last names no account, and
// since ACME01 may be among those changed, the order has to read again.
INSTANTIATE_TEST_SUITE_P(
    ContactCardTest, OrderNotesFollowed,
    ::testing::Values(NotesFollowedCase{"TheOrdersCustomerNamed", R"({"c":["Customer"],"a":["ACME01"]})", true},
                      NotesFollowedCase{"NamedAmongOthers", R"({"c":["Customer"],"a":["AAA9","ACME01","ZED01"]})", true},
                      NotesFollowedCase{"AnotherCustomerNamed", R"({"c":["Customer"],"a":["ZED01"]})", false},
                      NotesFollowedCase{"NoAccountsNamed", R"({"c":["Customer"],"all":true})", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A payment date typed on the card over the one Paid wrote since the card was opened would put an
// older payment back: the save is refused and Paid's date stays.
TEST_F(ContactCardTest, APaymentDateTypedOverOnePaidWroteIsRefused)
{
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
            {{"Last_Payment", QDateTime(QDate(2024, 6, 5), QTime(0, 0))}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    auto other = t.openAnother();
    ASSERT_TRUE(other->selectRaw("UPDATE contacts SET Last_Payment = '2026-03-20 00:00:00' "
                                 "WHERE IDREF = 'ACME01CUSTOMER'").ok());
    // The date is chosen on the card's calendar.
    click(c, "cbtPayment");
    // Selecting a date in code doesn't send clicked(), which Qt emits for a mouse click, so the
    // signal is emitted by hand after the date is set.
    auto* cal = child<QCalendarWidget>(c, "PaymentCal");
    cal->setSelectedDate(QDate(2026, 3, 1));
    emit cal->clicked(QDate(2026, 3, 1));
    ASSERT_EQ(boxText(c, "txtDateLastPayment"), QStringLiteral("01/03/2026"));
    click(c, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{contacts::changedElsewhereMessage()});
    EXPECT_EQ(card(), c);
    // The 20 March written from elsewhere remains. Storing the card's 1 March would have moved the
    // last payment back by nineteen days.
    EXPECT_EQ(sqlvalue::toDate(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Last_Payment"))),
              QDate(2026, 3, 20));
}

TEST_F(ContactCardTest, ACardOfTheSalesOrderMakesACustomerAndHandsItToTheOrder)
{
    // The sales order's New Customer is pressed by a user of the sales orders.
    ctx.session.heldRights |= int(Right::Sales);
    // A supplier list is open when the sales order asks for its card. The card must still come up
    // as a customer's, which shows that its kind comes from the request and not from the list in
    // view.
    ContactListWindow* l = openList(QStringLiteral("Supplier"));
    navigator.openNewCustomerCard();
    ContactCard* c = card();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(c->salesAdd());
    EXPECT_EQ(boxText(c, "txtContactType"), QStringLiteral("Customer"));
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Customer"));
    type(c, "txtAccountName", QStringLiteral("New Shop"));
    type(c, "txtAccountNumber", QStringLiteral("NEWSHOP"));
    click(c, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{"This Customer has been successfully entered into database"});
    EXPECT_FALSE(column(QStringLiteral("NEWSHOPCUSTOMER"), QStringLiteral("IDREF")).isNull());
    // The supplier list was not touched.
    EXPECT_TRUE(listed(l).isEmpty());

    // The order is handed the new customer's account number.
    recordCrossings();
    // The second card is made with crossings recorded, so the handover can be read from nav.asked.
    // card() is called afresh at each step because the first card was closed by its save.
    navigator.openNewCustomerCard();
    type(card(), "txtAccountName", QStringLiteral("Second Shop"));
    type(card(), "txtAccountNumber", QStringLiteral("SHOP2"));
    click(card(), "finishCbt");
    EXPECT_EQ(nav.asked, QStringList{QStringLiteral("customer SHOP2")});

    // A card opened from a list afterwards is the list's again.
    click(l, "newCbt");
    // The mark that a card belongs to the sales order must not carry over. If it did, a supplier
    // made from the list would be handed to the order as a customer.
    EXPECT_FALSE(card()->salesAdd());
    EXPECT_EQ(boxText(card(), "txtContactType"), QStringLiteral("Supplier"));
}

TEST_F(ContactCardTest, TheCalendarSetsTheLastPayment)
{
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
                 {{"Last_Payment", QDateTime(QDate(1900, 1, 1), QTime(0, 0))}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    auto* cal = child<QCalendarWidget>(c, "PaymentCal");
    EXPECT_FALSE(cal->isVisible());
    // The button works as a switch: this click opens the calendar on the date in the box, and the
    // next closes it with the box unchanged.
    click(c, "cbtPayment");
    EXPECT_TRUE(cal->isVisible());
    EXPECT_EQ(cal->selectedDate(), QDate(1900, 1, 1));
    click(c, "cbtPayment");
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(boxText(c, "txtDateLastPayment"), QStringLiteral("01/01/1900"));

    box(c, "txtDateLastPayment")->clear();
    click(c, "cbtPayment");
    // An empty box gives the calendar no date to start from, so it opens on today. Closing it
    // without a choice must leave the box empty, and not fill in the day that was merely
    // highlighted.
    EXPECT_EQ(cal->selectedDate(), QDate::currentDate());
    // A click on a frame closes it unchanged.
    QTest::mouseClick(child<QWidget>(c, "Frame2"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(boxText(c, "txtDateLastPayment"), QString());

    click(c, "cbtPayment");
    // Three days ago differs from the calendar's starting day, so a stored date of today would
    // show that the choice had been missed.
    const QDate day = QDate::currentDate().addDays(-3);
    cal->setSelectedDate(day);
    emit cal->clicked(day);
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(boxText(c, "txtDateLastPayment"), day.toString(QStringLiteral("dd/MM/yyyy")));
    click(c, "finishCbt");
    // The box holds text as dd/MM/yyyy, so the stored value is turned back into a date before
    // comparing, which tests the whole way through the save.
    EXPECT_EQ(sqlvalue::toDate(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Last_Payment"))), day);
}

// ---------------------------------------------------------------- who types a balance

struct BalanceTyper {
    const char* name;
    // The rights are bits of Right joined with |, and this value replaces the session's rights as
    // a whole.
    int rights;
    bool admin;
    // The expected result: true for the Invoices right or for an administrator. Either is enough
    // by itself.
    bool mayType;
};

class BalanceTypedBy : public ContactCardTest, public ::testing::WithParamInterface<BalanceTyper> {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it prepares the session. Rights and the
        // administrator mark are then assigned, not added, so no right held by default can blur a
        // case.
        ContactCardTest::SetUp();
        ctx.session.currentUser = QStringLiteral("KUNDE");
        ctx.session.heldRights = GetParam().rights;
        ctx.session.adminUser = GetParam().admin;
    }
    QString storedBalance(const QString& idref) { return Money::fromVariant(column(idref, QStringLiteral("Balance"))).toString2(); }
};

// A balance typed on the card moves money as Paid does: the box is open only to a user with the
// Invoices right or an administrator, and the rule refuses anybody else whatever the box let through.
TEST_P(BalanceTypedBy, AnExistingCardWritesItOnlyForThoseWhoMayMoveMoney)
{
    const BalanceTyper& p = GetParam();
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"), {{"Balance", "-1997.77"}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(boxText(c, "txtOutstandingBalance"), inLocale("-1,997.77"));
    EXPECT_EQ(box(c, "txtOutstandingBalance")->isReadOnly(), !p.mayType);
    keptPictures::keep(c, QStringLiteral("contact-card-balance-%1").arg(QLatin1String(p.name)));

    // For a user who may not type a balance the box is read-only, so this typing leaves no trace.
    // The town still has to be saved without a message: lacking the right closes one box, not the
    // card.
    type(c, "txtOutstandingBalance", inLocale("0.00"));
    type(c, "txtTown", QStringLiteral("Leeds"));
    click(c, "finishCbt");
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    EXPECT_EQ(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Town")).toString(), QStringLiteral("Leeds"));
    EXPECT_EQ(storedBalance(QStringLiteral("ACME01CUSTOMER")), p.mayType ? "0.00" : "-1997.77");

    // The rule itself, as any road that reaches it with a typed balance.
    const auto loaded = contacts::loadContact(t.db(), QStringLiteral("ACME01CUSTOMER"));
    // Loading can succeed and yet find no contact, so both layers are checked before **loaded
    // reaches through them.
    ASSERT_TRUE(loaded.ok() && loaded->has_value());
    contacts::CardInput typed;
    typed.type = QStringLiteral("Customer");
    typed.accountNo = QStringLiteral("ACME01");
    typed.accountName = QStringLiteral("ACME01");
    typed.town = QStringLiteral("Leeds");
    typed.balance = inLocale("5.00");
    // The contact was loaded a moment ago, so nothing can count as changed elsewhere, and the
    // result depends on the right alone. The balance flag marks that box as typed by the user.
    const auto r = contacts::updateContact(t.db(), ctx.session, Right::Customer, typed, **loaded, {.balance = true});
    if (p.mayType) {
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        EXPECT_EQ(storedBalance(QStringLiteral("ACME01CUSTOMER")), "5.00");
    } else {
        ASSERT_FALSE(r.ok());
        // The Refused kind tells a rule's refusal from a database failure, which would also make
        // the result not ok.
        EXPECT_EQ(r.error().kind, DbError::Kind::Refused);
        EXPECT_EQ(r.error().description, contacts::kBalanceNeedsTheInvoicesRight);
        EXPECT_TRUE(r.error().description.contains(QLatin1String("Invoices right")));
        EXPECT_EQ(storedBalance(QStringLiteral("ACME01CUSTOMER")), "-1997.77");
    }
}

// On a new card the box shows 0.00, closed to those who may not type a balance, and 0 is stored;
// an opening balance is theirs only who may move money.
TEST_P(BalanceTypedBy, ANewCardOpensAtZeroAndAnOpeningBalanceIsForThoseWhoMay)
{
    const BalanceTyper& p = GetParam();
    ContactCard* c = newCard(QStringLiteral("Customer"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(boxText(c, "txtOutstandingBalance"), inLocale("0.00"));
    EXPECT_EQ(box(c, "txtOutstandingBalance")->isReadOnly(), !p.mayType);
    type(c, "txtAccountName", QStringLiteral("blue river"));
    type(c, "txtAccountNumber", QStringLiteral("BLUERI"));
    // Where the box is closed the 250.00 doesn't get in, and the card saves the 0.00 it opened
    // with. The contact is therefore entered in every case, and just the stored balance differs.
    type(c, "txtOutstandingBalance", inLocale("250.00"));
    click(c, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This Customer has been successfully entered into database")});
    EXPECT_EQ(storedBalance(QStringLiteral("BLUERICUSTOMER")), p.mayType ? "250.00" : "0.00");

    contacts::CardInput opening;
    opening.type = QStringLiteral("Customer");
    opening.accountNo = QStringLiteral("GREEN");
    opening.accountName = QStringLiteral("GREEN FIELDS");
    opening.balance = inLocale("100.00");
    // Here the rule is given the 100.00 without a card in between. For a user who may not move
    // money it refuses the whole contact rather than adding it at zero, so the count of GREEN
    // stays 0.
    const auto r = contacts::addContact(t.db(), ctx.session, Right::Customer, opening);
    EXPECT_EQ(r.ok(), p.mayType);
    if (!r.ok()) {
        EXPECT_EQ(r.error().description, contacts::kBalanceNeedsTheInvoicesRight);
    }
    EXPECT_EQ(contactsOf(QStringLiteral("GREEN")), p.mayType ? 1 : 0);
}

// The Sales right is paired with Customer to show that it doesn't open the balance. The
// administrator has no Invoices right, so that case passes on the administrator mark alone.
INSTANTIATE_TEST_SUITE_P(
    Rights, BalanceTypedBy,
    ::testing::Values(BalanceTyper{"CustomersOnly", int(Right::Customer), false, false},
                      BalanceTyper{"CustomersAndSales", int(Right::Customer) | int(Right::Sales), false, false},
                      BalanceTyper{"CustomersAndInvoices", int(Right::Customer) | int(Right::Invoices), false, true},
                      BalanceTyper{"AdministratorWithCustomersOnly", int(Right::Customer), true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The Invoices right taken away on another workstation while the card is open: the typed balance
// is refused with the rule's message, the card stays open with what was typed, nothing is written.
TEST_F(ContactCardTest, ABalanceTypedAfterTheInvoicesRightWasTakenAwayIsRefused)
{
    // The session needs a stored user whose rights another workstation can change. The row starts
    // with the rights the session holds, and its id is put into the session so that the two belong
    // together.
    auto id = t->selectRaw(QStringLiteral("INSERT INTO users (User_Name, Password, Initials, admin, toolbar_value) "
                                          "VALUES ('ANN', 'x', 'AN', 'FALSE', ?) RETURNING id"),
                           {ctx.session.heldRights});
    ASSERT_TRUE(id.ok() && !id->isEmpty());
    ctx.session.userId = id->rows[0][0].toLongLong();
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"), {{"Balance", "-1997.77"}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    // The box is open because the right was still held when the card was opened. It stays open
    // afterwards, so the refusal has to come from the save.
    ASSERT_FALSE(box(c, "txtOutstandingBalance")->isReadOnly());
    type(c, "txtOutstandingBalance", inLocale("0.00"));

    auto other = t.openAnother();
    // The Customer right is kept and Invoices left out, so the save can fail over the balance but
    // not over access to customers. The session in memory isn't changed: the refusal below shows
    // that the stored rights are what count.
    ASSERT_TRUE(other->selectRaw(QStringLiteral("UPDATE users SET toolbar_value = ? WHERE id = ?"),
                                 {int(Right::Customer) | int(Right::Supplier), ctx.session.userId})
                    .ok());
    click(c, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{contacts::kBalanceNeedsTheInvoicesRight});
    EXPECT_EQ(card(), c);
    EXPECT_EQ(boxText(c, "txtOutstandingBalance"), inLocale("0.00"));
    EXPECT_EQ(Money::fromVariant(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Balance"))).toString2(),
              QStringLiteral("-1997.77"));
}

// A balance an earlier version left beyond the range of amounts is replaced by one typed within it.
TEST_F(ContactCardTest, ABalanceTypedWithinTheRangeReplacesOneLeftBeyondIt)
{
    // The stored amount lies outside the range that the program accepts. Loading it and comparing
    // it with the typed value must not fail for that reason, or the balance could not be corrected
    // from the card.
    contact(QStringLiteral("ACME01"), QStringLiteral("Customer"), {{"Balance", "-119999999999.98"}});
    ContactCard* c = openFromList(openList(QStringLiteral("Customer")), QStringLiteral("ACME01"));
    ASSERT_NE(c, nullptr);
    type(c, "txtOutstandingBalance", inLocale("-100.00"));
    ui.clear();
    click(c, "finishCbt");
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('\n').toStdString();
    // The card has closed, which together with the absence of messages shows a normal save. The
    // value -100.00 below then confirms that the old amount was replaced and not added to.
    EXPECT_EQ(card(), nullptr);
    EXPECT_EQ(Money::fromVariant(column(QStringLiteral("ACME01CUSTOMER"), QStringLiteral("Balance"))).toString2(),
              QStringLiteral("-100.00"));
}

}  // namespace

