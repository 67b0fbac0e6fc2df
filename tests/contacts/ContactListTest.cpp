// The contact list driven as a user drives it: one kind at a time, the name filter, sorting and
// opening the card.
#include "ContactUiTest.h"
#include "support/LocaleText.h"

#include <QDateTime>

namespace {

// Three customers and one supplier stand behind the tests here, stored out of number order so that
// a list reading C1, C2, C3 owes its order to sorting and not to insertion.
class ContactListTest : public ContactUiTest {
protected:
    void SetUp() override
    {
        ContactUiTest::SetUp();
        contact(QStringLiteral("C3"), QStringLiteral("Customer"),
                     {{"Account_Name", "ABBEY ROAD"}, {"Balance", "1234.5"}, {"Phone_No", "0113"}});
        // No phone number is given, so a card that moves on from C3 to this contact has to empty
        // its telephone box.
        contact(QStringLiteral("C1"), QStringLiteral("Customer"), {{"Account_Name", "ZEBRA"}, {"Balance", "-20"}});
        // The apostrophe would end a quoted text too early in a query that pasted the name in as
        // it stands.
        contact(QStringLiteral("C2"), QStringLiteral("Customer"), {{"Account_Name", "O'NEIL & SONS"}});
        // Begins with AB like ABBEY ROAD, so a name filter that forgot the kind would list it
        // among the customers.
        contact(QStringLiteral("S1"), QStringLiteral("Supplier"), {{"Account_Name", "ABBOT SUPPLIES"}});
    }

    // Row and column count from zero: cell(g, 2, 7) is the Balance of the third contact shown.
    static QString cell(DataGrid* g, int row, int column)
    {
        return g->rows()->data(g->rows()->index(row, column)).toString();
    }
    // Types the filter key by key, commits it with Return and waits for the list, so that callers
    // can compare rows at once.
    static void filter(ContactListWindow* l, const QString& text)
    {
        QComboBox* c = combo(l, "cboCustomer");
        // One test filters several times in the same window; without clearing, "O'" would be added
        // to the "ab" typed before it.
        c->lineEdit()->clear();
        QTest::keyClicks(c->lineEdit(), text);
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
        untilListed(l);
    }
};

TEST_F(ContactListTest, OpensOnTheWholeKindInNumberOrder)
{
    ContactListWindow* l = openList(QStringLiteral("Customer"));
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Customer"));
    EXPECT_EQ(l->contactType(), QStringLiteral("Customer"));
    // The set-up stored C3 first, so this order is the list's own.
    EXPECT_EQ(listed(l), (QStringList{"C1", "C2", "C3"}));
    DataGrid* g = grid(l);
    EXPECT_EQ(g->rows()->headers(), (QStringList{"Account_No", "Account_Name", "Contact_Name", "Phone_No", "Phone_No_2",
                                                 "Email", "Last_Payment", "Balance"}));
    // isVisibleTo asks whether the header would show if the window did, so the answer does not
    // hang on the window being on screen.
    EXPECT_TRUE(g->horizontalHeader()->isVisibleTo(l));
    EXPECT_EQ(cell(g, 2, 7), inLocale("1,234.50"));  // as a totals box shows an amount
    EXPECT_EQ(cell(g, 0, 7), inLocale("-20.00"));
    // The set-up gives C1 no payment date; the cell then shows 1 January 1900, the date that
    // addContact stores for an empty box.
    EXPECT_EQ(cell(g, 0, 6), QStringLiteral("01/01/1900"));
    // The filter offers the names of the kind, sorted, and starts empty.
    QComboBox* names = combo(l, "cboCustomer");
    // The supplier's name is not offered here. A wrong count ends the test before the entries are
    // read by position.
    ASSERT_EQ(names->count(), 3);
    EXPECT_EQ(names->itemText(0), QStringLiteral("ABBEY ROAD"));
    EXPECT_EQ(names->itemText(2), QStringLiteral("ZEBRA"));
    EXPECT_EQ(names->currentText(), QString());

    // Opening another kind replaces the list.
    ContactListWindow* s = openList(QStringLiteral("Supplier"));
    // A window released through deleteLater lives on until its deferred delete is handled. Sending
    // those events by hand lets the replaced list go before the loaded names are compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows.loadedNames(), QStringList{kContactListName});
    EXPECT_EQ(listed(s), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(combo(s, "cboCustomer")->count(), 1);
}

TEST_F(ContactListTest, AKindWithoutContactsShowsNoHeader)
{
    ContactListWindow* l = openList(QStringLiteral("Prospect"));
    EXPECT_TRUE(listed(l).isEmpty());
    EXPECT_FALSE(grid(l)->horizontalHeader()->isVisibleTo(l));
}

TEST_F(ContactListTest, TheFilterListsNamesBeginningWithWhatIsTyped)
{
    ContactListWindow* l = openList(QStringLiteral("Customer"));
    // Lower case finds ABBEY ROAD, so case does not count; ABBOT SUPPLIES begins alike but is a
    // supplier.
    filter(l, QStringLiteral("ab"));
    EXPECT_EQ(listed(l), QStringList{QStringLiteral("C3")});
    filter(l, QStringLiteral("O'"));
    EXPECT_EQ(listed(l), QStringList{QStringLiteral("C2")});
    // An apostrophe that broke the query would have left an error box here.
    EXPECT_TRUE(ui.messages().isEmpty());
    // Taken as a wildcard, the percent sign would match all three customers; as a plain character
    // it begins none of their names.
    filter(l, QStringLiteral("%"));
    EXPECT_TRUE(listed(l).isEmpty());
    EXPECT_FALSE(grid(l)->horizontalHeader()->isVisibleTo(l));
    // Blanks alone count as no filter and bring the whole kind back.
    filter(l, QStringLiteral("   "));
    EXPECT_EQ(listed(l), (QStringList{"C1", "C2", "C3"}));
    choose(combo(l, "cboCustomer"), QStringLiteral("ZEBRA"));
    EXPECT_EQ(listed(l), QStringList{QStringLiteral("C1")});
}

TEST_F(ContactListTest, AHeaderClickSortsAndARefreshStartsAgainAscending)
{
    ContactListWindow* l = openList(QStringLiteral("Customer"));
    DataGrid* g = grid(l);
    // Emitting the signal stands in for the mouse. Section 1 is Account_Name: ABBEY ROAD, O'NEIL &
    // SONS, ZEBRA gives C3, C2, C1.
    emit g->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(listed(l), (QStringList{"C3", "C2", "C1"}));
    EXPECT_EQ(g->rows()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("> Account_Name"));
    // A second click on the same column turns the order round, which here happens to equal number
    // order.
    emit g->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(listed(l), (QStringList{"C1", "C2", "C3"}));
    // Another column starts ascending: C1 with -20 leads, C3 with 1234.5 comes last. The sort mark
    // leaves Account_Name.
    emit g->horizontalHeader()->sectionClicked(7);
    EXPECT_EQ(listed(l), (QStringList{"C1", "C2", "C3"}));
    EXPECT_EQ(g->rows()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Account_Name"));
    l->RefreshList();
    untilListed(l);
    emit g->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(listed(l), (QStringList{"C3", "C2", "C1"}));
}

TEST_F(ContactListTest, ADoubleClickOpensTheCardOnThatContact)
{
    ContactListWindow* l = openList(QStringLiteral("Customer"));
    ContactCard* c = openFromList(l, QStringLiteral("C2"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(c->isNewContact());
    EXPECT_EQ(combo(c, "cboAccountName")->currentText(), QStringLiteral("O'NEIL & SONS"));
    EXPECT_EQ(boxText(c, "txtAccountNumber"), QStringLiteral("C2"));
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();

    // Opening it on another contact starts every box afresh.
    c = openFromList(l, QStringLiteral("C3"));
    EXPECT_EQ(boxText(c, "txtTelephone"), QStringLiteral("0113"));
    c = openFromList(l, QStringLiteral("C1"));
    // C3's 0113 must not linger for a contact without a number.
    EXPECT_EQ(boxText(c, "txtTelephone"), QString());
    // After three openings the box still offers three names, so refilling it does not pile up
    // entries.
    EXPECT_EQ(combo(c, "cboAccountName")->count(), 3);
}

TEST_F(ContactListTest, AContactDeletedElsewhereCannotBeFound)
{
    ContactListWindow* l = openList(QStringLiteral("Customer"));
    // Deleted through a second connection, so the open list still shows C3 and the double click
    // meets a row that is gone.
    ASSERT_TRUE(t.openAnother()->selectRaw("DELETE FROM contacts WHERE Account_No = 'C3'").ok());
    openFromList(l, QStringLiteral("C3"));
    // The message names the contact by its key, the number followed by the kind in capitals.
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This account cannot be found: C3CUSTOMER")});
    EXPECT_EQ(card(), nullptr);
}

// The same list read again in vain keeps the rows it showed, under the note that says so.
TEST_F(ContactListTest, AFailedRefreshShowsTheErrorBoxAndKeepsTheRowsItShowed)
{
    ContactListWindow* l = openList(QStringLiteral("Customer"));
    const QStringList before = listed(l);
    // Two empty lists would also compare equal at the end, so there must be rows to keep.
    ASSERT_FALSE(before.isEmpty());
    // Without its table the next read fails in the database itself.
    ASSERT_TRUE(t->execRaw(QStringLiteral("DROP TABLE contacts")).ok());
    l->RefreshList();
    untilListed(l);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Error in ContactsFrm.RefreshList : ")))
        << ui.messages()[0].toStdString();
    EXPECT_EQ(listed(l), before);
}

TEST_F(ContactListTest, AContactAddedElsewhereIsOfferedWhenTheListOpens)
{
    ContactListWindow* l = openList(QStringLiteral("Customer"));
    contact(QStringLiteral("C9"), QStringLiteral("Customer"), {{"Account_Name", "NEWCOMER"}});
    // findText gives -1 for a name that is absent. The open list read its names before C9 was
    // stored, and opening it again reads them afresh.
    EXPECT_LT(combo(l, "cboCustomer")->findText(QStringLiteral("NEWCOMER")), 0);
    l = openList(QStringLiteral("Customer"));
    EXPECT_GE(combo(l, "cboCustomer")->findText(QStringLiteral("NEWCOMER")), 0);
    ContactCard* c = openFromList(l, QStringLiteral("C9"));
    EXPECT_EQ(combo(c, "cboAccountName")->currentText(), QStringLiteral("NEWCOMER"));
}

TEST_F(ContactListTest, ASavedContactShowsInTheWholeKindAgain)
{
    ContactListWindow* l = openList(QStringLiteral("Customer"));
    // Only C1 is left in view, so the full list after the save shows that the filter was dropped.
    filter(l, QStringLiteral("ZEB"));
    click(l, "newCbt");
    type(card(), "txtAccountName", QStringLiteral("Aardvark"));
    type(card(), "txtAccountNumber", QStringLiteral("A0"));
    click(card(), "finishCbt");
    // AARDVARK does not begin with ZEB: had the filter stayed, the contact just saved would be
    // hidden from the user.
    EXPECT_EQ(combo(l, "cboCustomer")->currentText(), QString());
    EXPECT_EQ(listed(l), (QStringList{"A0", "C1", "C2", "C3"}));
    EXPECT_GE(combo(l, "cboCustomer")->findText(QStringLiteral("AARDVARK")), 0);
}

}  // namespace
