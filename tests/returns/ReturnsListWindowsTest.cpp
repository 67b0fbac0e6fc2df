/*
 * Drives the returns list, the returned-unit window and the return record through their own
 * widgets, and checks both what the user is shown and what the tables hold afterwards. A test
 * seeds rows with the fixture's helpers, opens a window, presses buttons by object name, then
 * reads the outcome from the grid's model or by SQL. Answers to questions have to be queued on ui
 * before the click that raises them, because the click runs the whole action before it returns.
 * The navigator set in the fixture only notes requests for a return record or an item look-up,
 * while a returned unit still opens for real.
 */
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "returns/windows/ReturnedUnitWindow.h"
#include "returns/windows/ReturnsListWindow.h"
#include "support/AppFixture.h"
#include "support/Child.h"
#include "ui/RowSetModel.h"
#include "support/HeardDocuments.h"
#include "support/LocaleText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// The program's navigator, except that the return record window and the item look-up record
// what the returns windows ask of them.
class ReturnsNavigator : public AppNavigator {
public:
    using AppNavigator::AppNavigator;
    // One entry for each request, in order of arrival. Tests compare the whole list, so a request
    // too many fails them as well.
    QStringList asked;

    // None of these overrides calls its base, so nothing opens. A test that needs the return
    // record itself has to open it through windows.
    void openReturnRecord(qint64 returnNo) override { asked << QStringLiteral("record %1").arg(returnNo); }
    void openNewReturn() override { asked << QStringLiteral("new return"); }
    // The right handed over is dropped, so these tests cannot tell which one a window passed.
    void lookUpItem(const QString& code, Right) override { asked << QStringLiteral("look up ") + code; }
};

class ReturnsListWindows : public AppFixture {
protected:
    // ctx is inherited and therefore already built when nav is constructed from it.
    ReturnsNavigator nav{ctx};
    // The stock line that soldUnit books its units on, filled in by SetUp.
    qint64 line = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        // From here on, a request made through ctx.navigator reaches nav. A test may point it back
        // at the fixture's own navigator to have the real behaviour.
        ctx.navigator = &nav;
        registerReturnWindows(ctx);
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
        ctx.session.heldRights = int(Right::Returns);
        // newReturn books its returns to C1, so the contact is there before a test adds one.
        rows.contact("C1");
        line = rows.stockLine();
    }
    void TearDown() override
    {
        windows.unloadAll();
        // An object released with deleteLater goes only when its DeferredDelete event is
        // delivered. The events are sent by hand here, while nav, which the windows may still
        // refer to, exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Gives the Return_No of the new row. Without a priority, a null QVariant is bound and the
    // column is left NULL.
    qint64 newReturn(const char* status = "Pending", const QVariant& priority = {})
    {
        return rows.insert("return_s", {{"Status", status}, {"Customer_No", "C1"}, {"Priority", priority}});
    }
    // Writes both rows a returned unit has: the sold one among the released units and the one
    // recorded on the return. The costs start at "0", so an action that checks them passes unless
    // the test says otherwise.
    void soldUnit(qint64 ret, const QString& barcode, const QVariantMap& returned = {})
    {
        rows.releasedUnit(line, {{"Barcode_No", barcode}, {"Status", "Sold"}, {"Return_No", ret}});
        QVariantMap v{{"Return_No", ret}, {"Barcode_No", barcode}, {"Quantity", 1}, {"Cost_Of_Time", "0"},
                      {"Cost_Of_Parts", "0"}};
        // Inserting under an existing key replaces its value, so passing Cost_Of_Time as
        // QVariant() turns the default "0" into NULL.
        for (auto it = returned.begin(); it != returned.end(); ++it)
            v.insert(it.key(), it.value());
        rows.insert("returned_items", v);
    }
    // First column of the first row. A failed query or an empty result gives the text "<no row>",
    // which is not null, so a check with isNull() cannot pass merely because the row is missing.
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        auto r = t->selectRaw(sql, params);
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant(QStringLiteral("<no row>"));
    }

    // A grid is handed over once it shows what its window was reading.
    template <class T = QWidget>
    T* child(QWidget* in, const char* name)
    {
        // The leading :: picks the shared helper; without it the call would find this member again
        // and recurse without end.
        return ::child<T>(in, name);
    }
    // The click is handled before this returns, so afterwards the window may already be closed.
    // Tests then ask windows.isLoaded instead of using their pointer.
    void click(QWidget* in, const char* name) { QTest::mouseClick(child<QPushButton>(in, name), Qt::LeftButton); }

    // The list window, once it shows what it was reading.
    ReturnsListWindow* openList()
    {
        auto* list = qobject_cast<ReturnsListWindow*>(windows.open(kReturnsListName));
        untilListed(list);
        return list;
    }
    DataGrid* grid(QWidget* list) { return child<DataGrid>(list, "returnsListGrd"); }
    // The return numbers in the order the grid shows them, taken from its model and not from the
    // table, so a list that was not refreshed is noticed.
    QList<qint64> listed(QWidget* list)
    {
        QList<qint64> out;
        RowSetModel* m = grid(list)->rows();
        for (int i = 0; i < m->rowCount(); ++i)
            out << m->value(i, QStringLiteral("Return_No")).toLongLong();
        return out;
    }
    ReturnedUnitWindow* openUnit(qint64 ret, const QString& barcode)
    {
        nav.openReturnedUnit(ret, barcode);
        return windows.find<ReturnedUnitWindow>(kReturnedUnitName);
    }
};

// ---------------------------------------------------------------- the list

TEST_F(ReturnsListWindows, TheListShowsThePendingReturnsAndEachTabItsOwn)
{
    const qint64 a = newReturn();
    const qint64 done = newReturn("Complete");
    auto* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), "Returns");
    EXPECT_EQ(listed(list), QList<qint64>{a});
    EXPECT_EQ(grid(list)->rows()->headers().value(8), "Priority");

    child<QTabBar>(list, "returnsTab")->setCurrentIndex(1);
    EXPECT_EQ(listed(list), QList<qint64>{done});
    // Changed behind the window's back, with both returns now Pending: the Complete tab in front
    // has nothing left to show once RefreshList reads again.
    t->selectRaw("UPDATE return_s SET Status = 'Pending'");
    list->RefreshList();
    EXPECT_EQ(grid(list)->rows()->rowCount(), 0);
    EXPECT_EQ(grid(list)->rows()->columnCount(), 0) << "no header without returns";
}

TEST_F(ReturnsListWindows, PriorityReturnsAreRedAcrossTheRow)
{
    // The three values pin the comparison: spaces around TRUE are ignored, but its case counts, so
    // the third return stays plain. The rows come in the order of creation, which is what ties
    // rows 0, 1 and 2 to these lines.
    newReturn("Pending", "TRUE");
    newReturn("Pending", " TRUE ");
    newReturn("Pending", "true");
    auto* list = openList();
    RowSetModel* m = grid(list)->rows();
    ASSERT_EQ(m->rowCount(), 3);
    // The first column and Priority itself stand for the whole row.
    for (int col : {0, 8}) {
        EXPECT_EQ(m->data(m->index(0, col), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
        EXPECT_EQ(m->data(m->index(1, col), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
        // No background at all is given, as opposed to a white one, so the grid's own colours
        // apply.
        EXPECT_FALSE(m->data(m->index(2, col), Qt::BackgroundRole).isValid());
    }
    EXPECT_EQ(m->data(m->index(0, 3), Qt::ForegroundRole).value<QColor>(),
              QApplication::palette().color(QPalette::HighlightedText));
}

TEST_F(ReturnsListWindows, ADoubleClickOpensTheReturnAndAReturnGoneIsSaid)
{
    const qint64 a = newReturn();
    const qint64 b = newReturn();
    auto* list = openList();
    list->openRow(0);
    EXPECT_EQ(nav.asked, QStringList{QStringLiteral("record %1").arg(a)});

    // The list still shows b in row 1 after this. Opening that row has to notice the missing
    // record, say so, send no request to the navigator and read the list again, leaving only a.
    t->selectRaw("DELETE FROM return_s WHERE Return_No = ?", {b});
    list->openRow(1);
    EXPECT_EQ(ui.messages(), QStringList{"There is an error with this record. It does not seem to exist!"});
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Record");
    EXPECT_EQ(nav.asked.size(), 1);
    EXPECT_EQ(listed(list), QList<qint64>{a});
}

TEST_F(ReturnsListWindows, NewReturnOpensTheReturnRecordOnANewReturn)
{
    auto* list = openList();
    click(list, "cbtNewReturn");
    EXPECT_EQ(nav.asked, QStringList{"new return"});
}

TEST_F(ReturnsListWindows, OnlyAnAdministratorSeesDelete)
{
    ctx.session.adminUser = false;
    auto* list = openList();
    // isVisible() is also false for a button whose window is hidden. The administrator's half
    // below rules that out, as the same window opened the same way does show it.
    EXPECT_FALSE(child<QPushButton>(list, "cbtDelete")->isVisible());
    // Unloading makes the next openList build a new window, so the changed session is tested on
    // opening and not under an open window.
    windows.unloadAll();
    ctx.session.adminUser = true;
    EXPECT_TRUE(child<QPushButton>(openList(), "cbtDelete")->isVisible());
}

TEST_F(ReturnsListWindows, DeleteAsksThenDeletesOrSaysWhyNot)
{
    const qint64 a = newReturn();
    const qint64 credited = newReturn();
    // A credit raised against the return is what blocks its deletion.
    rows.insert("credits", {{"Return_No", credited}, {"Status", "Complete"}});
    auto* list = openList();
    grid(list)->selectRowIndex(0);
    ui.answer(ui::Answer::Yes);
    click(list, "cbtDelete");
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("Do you wish to delete Return No %1?\r\nThis action cannot be undone").arg(a));
    EXPECT_EQ(ui.asked[0].title, "Confirm Delete");
    EXPECT_EQ(listed(list), QList<qint64>{credited});

    // The first return is gone and the list was read again, so row 0 is now the credited one. The
    // refusal comes only after the user has confirmed, and the row stays.
    grid(list)->selectRowIndex(0);
    ui.answer(ui::Answer::Yes);
    click(list, "cbtDelete");
    EXPECT_EQ(ui.lastMessage()->text, QStringLiteral("Return No %1 has a credit note and cannot be deleted.").arg(credited));
    EXPECT_EQ(listed(list), QList<qint64>{credited});
}

// ---------------------------------------------------------------- the returned unit

struct ButtonsCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters and
    // digits.
    const char* name;
    const char* returnStatus;
    // Null stands for a unit with nothing recorded yet.
    QVariant unitStatus;
    // Covers Save and the four outcome buttons together; Open is expected in every case.
    bool shown;
    // Repair has its own flag because a repaired unit loses only that button, while a restocked
    // one loses all four.
    bool repair, others;  // enabled
};

class UnitButtons : public ReturnsListWindows, public ::testing::WithParamInterface<ButtonsCase> {};

TEST_P(UnitButtons, FollowTheReturnAndWhatIsRecorded)
{
    const ButtonsCase& c = GetParam();
    const qint64 ret = newReturn(c.returnStatus);
    soldUnit(ret, "U1", {{"Status", c.unitStatus}});
    auto* w = openUnit(ret, "U1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Returned Item");
    EXPECT_TRUE(child<QLineEdit>(w, "txtCustnum")->isReadOnly());
    for (const char* name : {"cmdUpdate", "cbtRestock", "cbtRepair", "cbtReturnCustomer", "cbtSupplier"})
        EXPECT_EQ(child<QPushButton>(w, name)->isVisible(), c.shown) << name;
    EXPECT_TRUE(child<QPushButton>(w, "cbtOpen")->isVisible());
    // Whether a button is enabled does not depend on its being shown: on a Complete return the
    // outcome buttons are hidden, yet still expected to be enabled.
    EXPECT_EQ(child<QPushButton>(w, "cbtRepair")->isEnabled(), c.repair);
    for (const char* name : {"cbtRestock", "cbtReturnCustomer", "cbtSupplier"})
        EXPECT_EQ(child<QPushButton>(w, name)->isEnabled(), c.others) << name;
}

INSTANTIATE_TEST_SUITE_P(Returns, UnitButtons,
                         ::testing::Values(ButtonsCase{"Booked", "Pending", QVariant(), true, true, true},
                                           ButtonsCase{"Repaired", "Pending", "Repaired", true, false, true},
                                           ButtonsCase{"Restocked", "Pending", "Restocked", true, false, false},
                                           ButtonsCase{"CompleteReturn", "Complete", QVariant(), false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReturnsListWindows, ACostThatIsNoNumberIsSaidAndNothingIsSaved)
{
    const qint64 ret = newReturn();
    soldUnit(ret, "U1");
    auto* w = openUnit(ret, "U1");
    child<QLineEdit>(w, "txtWarranty")->setText("3 MONTHS");
    // An empty cost counts as no number. The warranty typed beside it shows that the refusal stops
    // the whole save, not just the one field.
    child<QLineEdit>(w, "txtCostofParts")->setText("");
    click(w, "cmdUpdate");
    EXPECT_EQ(ui.messages(), QStringList{"Cost of parts in numeric"});
    EXPECT_EQ(ui.lastMessage()->title, "Info");
    EXPECT_TRUE(value("SELECT Warranty FROM returned_items").isNull());

    child<QLineEdit>(w, "txtCostofParts")->setText(inLocale("12.5"));
    // The warranty is not typed again: the refused save left the fields as they were, and this
    // press writes them.
    click(w, "cmdUpdate");
    EXPECT_EQ(value("SELECT Warranty FROM returned_items").toString(), "3 MONTHS");
    EXPECT_TRUE(w->isVisible()) << "Save keeps the window open";
}

TEST_F(ReturnsListWindows, RestockAsksThenPutsTheUnitInStockAndClosesTheWindow)
{
    const qint64 ret = newReturn();
    soldUnit(ret, "U1");
    auto* list = openList();
    auto* w = openUnit(ret, "U1");
    // Listens only from here, so the one notice expected below can come only from the restock and
    // not from the seeding above.
    HeardDocuments heard(t.db());
    ui.answer(ui::Answer::Yes);
    click(w, "cbtRestock");
    EXPECT_EQ(ui.asked[0].text, "This item will be returned into Stock.\r\nDo you wish to continue?");
    EXPECT_EQ(ui.asked[0].title, "Confirm Restock");
    EXPECT_EQ(value("SELECT Status FROM stock_items WHERE Barcode_No = 'U1'").toString(), "In Stock");
    // The return's record hears of it from the work that restocked the unit.
    EXPECT_EQ(heard.of(ChangeNotices::Document::Return), QList<QList<qint64>>{{ret}});
    EXPECT_FALSE(windows.isLoaded(kReturnedUnitName));
    // Restocking its unit does not complete the return, which stays on the Pending tab.
    EXPECT_EQ(listed(list), QList<qint64>{ret});
}

// The return record open beside the returned-unit window: a unit restocked there has the record
// list its units again, its sort forgotten, while the notes being typed in it stay as typed.
TEST_F(ReturnsListWindows, ARestockHasTheOpenRecordListItsUnitsAgainAndKeepsItsTyping)
{
    const qint64 ret = newReturn();
    soldUnit(ret, "U1");
    soldUnit(ret, "U2");
    // Opened through windows because nav only notes a request for the return record; showReturn
    // then loads it.
    auto* record = qobject_cast<ReturnDetailsWindow*>(windows.open(kReturnRecordName));
    ASSERT_NE(record, nullptr);
    record->showReturn(ret);
    auto* notes = child<QPlainTextEdit>(record, "txtNotes");
    notes->clear();
    QTest::keyClicks(notes, QStringLiteral("CALL BACK"));
    RowSetModel* units = child<DataGrid>(record, "ItemsGrd")->rows();
    const int barcode = units->columnIndex(QStringLiteral("Barcode_No"));
    // The first click sorts upwards and the second downwards, which puts U2 above U1. That differs
    // from the order of loading, so a reload can be told from a kept sort.
    units->headerClicked(barcode);
    units->headerClicked(barcode);
    ASSERT_EQ(units->value(0, barcode).toString(), "U2");

    auto* w = openUnit(ret, "U1");
    ui.answer(ui::Answer::Yes);
    click(w, "cbtRestock");
    // Column -1 means unsorted.
    EXPECT_EQ(units->sortState().column, -1);
    EXPECT_EQ(units->value(0, barcode).toString(), "U1");
    EXPECT_EQ(notes->toPlainText(), "CALL BACK");
    EXPECT_TRUE(value("SELECT Notes FROM return_s").isNull()) << "the notes are not saved by it";
}

// Save writes the record's own header: its units stay as the user sorted them.
TEST_F(ReturnsListWindows, SavingTheRecordKeepsTheSortOfItsUnits)
{
    const qint64 ret = newReturn();
    soldUnit(ret, "U1");
    soldUnit(ret, "U2");
    auto* record = qobject_cast<ReturnDetailsWindow*>(windows.open(kReturnRecordName));
    ASSERT_NE(record, nullptr);
    record->showReturn(ret);
    RowSetModel* units = child<DataGrid>(record, "ItemsGrd")->rows();
    const int barcode = units->columnIndex(QStringLiteral("Barcode_No"));
    units->headerClicked(barcode);
    units->headerClicked(barcode);
    // Save has to write this while leaving the units alone; the restock test above expects the
    // opposite on both counts.
    child<QPlainTextEdit>(record, "txtNotes")->setPlainText("CALL BACK");
    click(record, "cbtSave");
    EXPECT_EQ(value("SELECT Notes FROM return_s").toString(), "CALL BACK");
    EXPECT_EQ(units->sortState().column, barcode);
    EXPECT_EQ(units->value(0, barcode).toString(), "U2");
}

// A unit as booking leaves it, without costs: Repair and Restock puts it back, then says the log
// was not saved.
TEST_F(ReturnsListWindows, AUnitWithoutCostsIsRestockedAndTheCostsAreSaid)
{
    const qint64 ret = newReturn();
    soldUnit(ret, "U1", {{"Cost_Of_Time", QVariant()}, {"Cost_Of_Parts", QVariant()}});
    auto* w = openUnit(ret, "U1");
    child<QLineEdit>(w, "txtLenofTime")->setText("2H");
    ui.answer(ui::Answer::Yes);
    click(w, "cbtRestock");
    // messages() holds the question as well as the notice after it, so this also checks their
    // order.
    EXPECT_EQ(ui.messages(), (QStringList{"This item will be returned into Stock.\r\nDo you wish to continue?",
                                          "Cost of time is numeric"}));
    EXPECT_EQ(value("SELECT Status FROM stock_items WHERE Barcode_No = 'U1'").toString(), "In Stock");
    EXPECT_EQ(value("SELECT Status FROM returned_items WHERE Barcode_No = 'U1'").toString(), "Restocked");
    // The unit and its recorded status are written, but the 2H typed above is not: the bad cost
    // stops only the repair log, and the window still closes.
    EXPECT_TRUE(value("SELECT Length_Of_Time FROM returned_items").isNull());
    EXPECT_FALSE(windows.isLoaded(kReturnedUnitName));
}

TEST_F(ReturnsListWindows, DespatchToCustomerAsksForANoteAndALocation)
{
    const qint64 ret = newReturn();
    soldUnit(ret, "U1");
    auto* w = openUnit(ret, "U1");
    // Two prompts follow one click, first the question and then the location, so both replies are
    // queued beforehand.
    ui.answer(ui::Answer::Yes).answerInput(QStringLiteral("BAY 4"));
    click(w, "cbtReturnCustomer");
    EXPECT_EQ(ui.asked[0].text, "This item will be sent back to the customer.\r\nDo you wish to raise a Despatch note?");
    EXPECT_EQ(ui.asked[1].text, "Please set a Location for this item to await Despatch");
    EXPECT_EQ(value("SELECT COUNT(*) FROM despatch WHERE Return_No = ? AND Status = 'Pending'", {ret}).toLongLong(), 1);
    // The unit stays sold while it waits, so its new location is on the released row and not in
    // stock.
    EXPECT_EQ(value("SELECT Location FROM released_items WHERE Barcode_No = 'U1'").toString(), "BAY 4");
    EXPECT_FALSE(windows.isLoaded(kReturnedUnitName));
}

TEST_F(ReturnsListWindows, UnitRepairedSaysSoAndARefusalLeavesTheWindowOpen)
{
    const qint64 ret = newReturn();
    soldUnit(ret, "U1");
    // Inserted directly because soldUnit would also add a released row. GONE is recorded on the
    // return but is neither sold nor in stock, which is what the refusal is about.
    rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", "GONE"}, {"Cost_Of_Time", "0"},
                                   {"Cost_Of_Parts", "0"}});
    auto* w = openUnit(ret, "GONE");
    click(w, "cbtRepair");
    EXPECT_EQ(ui.messages(), QStringList{"Item was not found in either Database!"});
    EXPECT_TRUE(windows.isLoaded(kReturnedUnitName));

    w = openUnit(ret, "U1");
    click(w, "cbtRepair");
    EXPECT_EQ(ui.lastMessage()->text, "This Unit has been set as Repaired.");
    EXPECT_EQ(value("SELECT Condition FROM released_items WHERE Barcode_No = 'U1'").toString(), "SECOND USER");
    EXPECT_FALSE(windows.isLoaded(kReturnedUnitName));
}

// A unit returned without a barcode: the program's look-up asks for the code, as it does for
// every window that calls it with none.
TEST_F(ReturnsListWindows, OpenItemOnAUnitWithoutABarcodeHasTheLookUpAskForTheCode)
{
    const qint64 ret = newReturn();
    soldUnit(ret, "");
    auto* w = openUnit(ret, "");
    ASSERT_NE(w, nullptr);
    // nav would merely note the look-up; the fixture's own navigator carries it out and so reaches
    // the prompt.
    ctx.navigator = &navigator;
    // No value stands for the user cancelling the prompt, which must end the look-up without a
    // message.
    ui.answerInput(std::nullopt);
    click(w, "cbtOpen");
    // Stops the test here if nothing was asked, since last() needs a list that is not empty.
    ASSERT_EQ(ui.count("input"), 1);
    EXPECT_EQ(ui.asked.last().text, "Scan the Unit's Barcode or Type in the Serial Number");
    EXPECT_EQ(ui.asked.last().title, "Lookup Item");
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(ReturnsListWindows, OpenItemLooksTheBarcodeUp)
{
    const qint64 ret = newReturn();
    soldUnit(ret, "U1");
    click(openUnit(ret, "U1"), "cbtOpen");
    EXPECT_EQ(nav.asked, QStringList{"look up U1"});
    EXPECT_TRUE(windows.isLoaded(kReturnedUnitName));
}

}  // namespace
