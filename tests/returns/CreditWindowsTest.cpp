// The credit list and the credit note window as a user works them.
#include "returns/windows/CreditListWindow.h"
#include "returns/windows/CreditNoteWindow.h"
#include "returns/windows/NewCreditWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "stock/windows/StockWindows.h"
#include "support/AppFixture.h"
#include "support/KeptPictures.h"
#include "ui/RowSetModel.h"
#include "support/LocaleText.h"
#include "support/Child.h"
#include "support/ListRead.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// A navigator whose crossings to the other subsystems' windows are recorded.
class RecordingNavigator : public AppNavigator {
public:
    using AppNavigator::AppNavigator;
    // Both overrides stop at the recording and do not call the base, so New opens no entry window
    // and Print starts no printing. Calls that are not overridden, such as openCreditNote, keep
    // the base behaviour and open their window.
    int newCredits = 0;
    QList<std::pair<qint64, bool>> prints;
    void openNewCredit() override { ++newCredits; }
    void printCreditNote(QWidget*, qint64 creditNo, bool withItems) override { prints.append({creditNo, withItems}); }
};

// Shared ground for the window tests. The amounts expected further down rest on what SetUp stores:
// T1 at 17.5 per cent turns a net of 100 into a gross of 117.50, and C1 starts from a balance of
// -200.00.
class CreditWindows : public AppFixture {
protected:
    RecordingNavigator recording{ctx};

    void SetUp() override
    {
        AppFixture::SetUp();
        // Set after the base SetUp and before a window is opened, so that whatever the windows ask
        // of ctx.navigator reaches the recorder.
        ctx.navigator = &recording;
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.heldRights = int(Right::Credits);
        rows.setting("Tax_Code", "T0", "0");
        rows.setting("Tax_Code", "T1", "17.5");
        // Comes after the two Tax_Code settings are stored, so that both rates are there to be
        // read.
        ASSERT_TRUE(cache.getTaxCodes().ok());
        registerReturnWindows(ctx);
        rows.contact("C1", "Customer", {{"Balance", "-200.00"}});
    }
    void TearDown() override
    {
        // The windows go while the recorder and ctx still exist. A widget released through
        // deleteLater is destroyed only when its event is delivered, and the test runs no event
        // loop of its own, so the next line delivers those events by hand.
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
    static QString box(QWidget* w, const char* name) { return child<QLineEdit>(w, name)->text(); }

    // The note names no Return_No, which makes it a miscellaneous one. Its amounts agree with T1:
    // 17.5 of tax on 100, 117.5 in all, and no carriage. The number answered is the Credit_No that
    // the other helpers take.
    qint64 misc(const char* status = "Pending", const char* currency = "USD")
    {
        return rows.insert("credits", {{"Status", status}, {"Customer_No", "C1"}, {"Net", "100"}, {"Tax", "17.5"},
                                       {"Gross", "117.5"}, {"Currency", currency}, {"Tax_Code", "T1"},
                                       {"Description", "GOODWILL"}, {"Credit_Date", QDateTime(QDate(2026, 3, 2), {})}});
    }
    CreditListWindow* list() { return qobject_cast<CreditListWindow*>(windows.open(kCreditListName)); }
    // Opens the note through the navigator, as the list would, then looks the window up by name.
    // The answer is null when no such window is loaded, which is why tests assert it before using
    // it.
    CreditNoteWindow* note(qint64 n)
    {
        recording.openCreditNote(n);
        return windows.find<CreditNoteWindow>(kCreditNoteName);
    }
    QString stored(qint64 n, const char* column)
    {
        return rows.valueOf("credits", "Credit_No", n, column).toString();
    }
    // Goes through Money so that the comparison does not depend on how the amount was written: 100
    // and 100.00 both read as "100.00".
    QString storedMoney(qint64 n, const char* column)
    {
        return Money::fromVariant(rows.valueOf("credits", "Credit_No", n, column)).toString2();
    }
    void save(QWidget* w, const QString& name)
    {
        keptPictures::keep(w, QStringLiteral("credits-") + name);
    }
};

TEST_F(CreditWindows, TheListShowsEachTabsNotesAndNewGoesToTheEntry)
{
    const qint64 a = misc(), b = misc("Complete"), c = misc();
    CreditListWindow* w = list();
    ASSERT_NE(w, nullptr);
    auto* grid = child<DataGrid>(w, "creditsListGrd");
    // Waits for the listing to finish before reading the rows, since a count taken earlier could
    // belong to the tab shown before. Column 0 holds the credit number.
    auto numbers = [&] {
        untilListed(grid);
        QList<qint64> out;
        for (int r = 0; r < grid->rows()->rowCount(); ++r)
            out << grid->rows()->value(r, 0).toLongLong();
        return out;
    };
    EXPECT_EQ(w->windowTitle(), "Credits");
    // The first tab lists the pending notes in the order they were written and leaves out b, which
    // is complete; the second tab below shows b alone.
    EXPECT_EQ(numbers(), QList<qint64>({a, c}));
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 4)).toString(), inLocale("100.00"));
    save(w, "list");
    child<QTabBar>(w, "TabStrip1")->setCurrentIndex(1);
    EXPECT_EQ(numbers(), QList<qint64>({b}));
    child<QTabBar>(w, "TabStrip1")->setCurrentIndex(2);
    untilListed(grid);
    EXPECT_EQ(grid->rows()->columnCount(), 0);  // no notes, no header
    w->openRow(0);                              // nothing to open
    EXPECT_FALSE(windows.isLoaded(kCreditNoteName));

    click(w, "cbtNew");
    EXPECT_EQ(recording.newCredits, 1);
    // Still the three notes written at the start: pressing New has not stored an empty one.
    EXPECT_EQ(rows.count("credits"), 3);  // the entry writes the note when it is added
}

TEST_F(CreditWindows, AddingAMiscellaneousNoteBringsTheListBackToPendingWithTheNewNote)
{
    const qint64 complete = misc("Complete");
    CreditListWindow* w = list();
    ASSERT_NE(w, nullptr);
    auto* tabs = child<QTabBar>(w, "TabStrip1");
    // The list is moved off the Pending tab first; otherwise the check that it ends on tab 0 would
    // pass without anything having switched it.
    tabs->setCurrentIndex(1);
    // The qualified name bypasses the recorder's override, which only counts, so the real entry
    // window opens.
    recording.AppNavigator::openNewCredit();
    auto* entry = windows.find<NewCreditWindow>(kNewCreditName);
    ASSERT_NE(entry, nullptr);
    child<QComboBox>(entry, "cboCust")->setEditText("C1");
    child<QLineEdit>(entry, "txtAmount")->setText("40");
    child<QLineEdit>(entry, "txtDescrip")->setText("Late delivery");
    click(entry, "cbtAdd");

    EXPECT_EQ(tabs->currentIndex(), 0);
    auto* grid = child<DataGrid>(w, "creditsListGrd");
    // The earlier note is complete, so the Pending tab has exactly one row, the note just added.
    ASSERT_EQ(grid->rows()->rowCount(), 1);
    const qint64 added = grid->rows()->value(0, 0).toLongLong();
    EXPECT_NE(added, complete);
    EXPECT_EQ(stored(added, "Status"), "Pending");
    EXPECT_EQ(stored(added, "Description"), "Late delivery");
}

TEST_F(CreditWindows, OpeningAMiscellaneousNoteShowsItsDescriptionItsOwnCurrencyAndWritesNothing)
{
    const qint64 n = misc("Complete", "USD");
    // Leaves the note at odds with itself on purpose: net 50 and code T0 beside the old tax of
    // 17.5 and gross of 117.5. Opening must show the stored values as they stand and not work them
    // out again or write them back.
    t->selectRaw("UPDATE credits SET Tax_Code = 'T0', Net = 50 WHERE Credit_No = ?", {n});
    CreditNoteWindow* w = note(n);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Credit Details");
    EXPECT_EQ(box(w, "txtCreditNo"), QString::number(n));
    EXPECT_EQ(box(w, "txtReturnNo"), "0");
    EXPECT_EQ(box(w, "txtCustomerName"), "C1 LTD");
    EXPECT_EQ(box(w, "txtCreditDate"), "02/03/2026");
    EXPECT_EQ(box(w, "txtNet"), inLocale("50.00"));
    EXPECT_EQ(box(w, "txtCarriage"), inLocale("0.00"));
    EXPECT_EQ(child<QComboBox>(w, "cboCurrency")->currentText(), "USD");
    // The box shows the rate of the code, 0 for T0, and not the code itself.
    EXPECT_EQ(child<QComboBox>(w, "cboTax")->currentText(), "0");
    EXPECT_FALSE(child<DataGrid>(w, "ItemsGrd")->isVisible());
    EXPECT_TRUE(child<QPlainTextEdit>(w, "txtDescrip")->isVisible());
    EXPECT_EQ(child<QPlainTextEdit>(w, "txtDescrip")->toPlainText(), "GOODWILL");
    EXPECT_FALSE(child<QPlainTextEdit>(w, "txtFault")->isVisible());
    save(w, "misc");
    EXPECT_EQ(stored(n, "Currency"), "USD");
    EXPECT_EQ(stored(n, "Tax_Code"), "T0");
    EXPECT_EQ(storedMoney(n, "Net"), "50.00");

    // A completed note takes no change: each is refused and the stored values stay.
    auto* currency = child<QComboBox>(w, "cboCurrency");
    // Setting the index in code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is emitted by hand. Index 2 is EUR.
    currency->setCurrentIndex(2);
    emit currency->activated(2);
    click(w, "cbtRecalculate");
    // One refusal for the currency and one for Recalculate, in the same words.
    EXPECT_EQ(ui.messages(), QStringList(2, "This Credit Note is not Pending, so it cannot be changed."));
    // The refused choice is also taken back on screen, so the box again agrees with the stored
    // USD.
    EXPECT_EQ(currency->currentText(), "USD");
    EXPECT_EQ(stored(n, "Currency"), "USD");
    EXPECT_EQ(storedMoney(n, "Net"), "50.00");
}

TEST_F(CreditWindows, APendingNoteTakesItsChoicesAndRecalculatesWithCarriage)
{
    const qint64 n = misc();
    CreditNoteWindow* w = note(n);
    ASSERT_NE(w, nullptr);
    auto* currency = child<QComboBox>(w, "cboCurrency");
    currency->setCurrentIndex(2);
    emit currency->activated(2);
    EXPECT_EQ(stored(n, "Currency"), "EUR");

    child<QLineEdit>(w, "txtNet")->setText("100");
    child<QLineEdit>(w, "txtCarriage")->setText("10");
    click(w, "cbtRecalculate");
    // Recalculate taxes net and carriage apart and adds the two: 17.50 on 100 and 1.75 on 10 make
    // 19.25, and 100 + 10 + 19.25 gives the gross of 129.25.
    EXPECT_EQ(box(w, "txtTax"), inLocale("19.25"));
    EXPECT_EQ(box(w, "txtGross"), inLocale("129.25"));
    EXPECT_EQ(storedMoney(n, "Carriage_Tax"), "1.75");
    EXPECT_EQ(storedMoney(n, "Gross"), "129.25");

    // Enter in the net box taxes the net alone and leaves the carriage as it stands.
    child<QLineEdit>(w, "txtNet")->setText("200");
    QTest::keyClick(child<QLineEdit>(w, "txtNet"), Qt::Key_Return);
    // 17.5 per cent of 200 is 35.00 and the gross is 200 + 35. The carriage of 10.00 and its tax
    // of 1.75 keep their own columns and enter neither figure.
    EXPECT_EQ(box(w, "txtTax"), inLocale("35.00"));
    EXPECT_EQ(box(w, "txtGross"), inLocale("235.00"));
    EXPECT_EQ(box(w, "txtCarriage"), inLocale("10.00"));
    EXPECT_EQ(storedMoney(n, "Net"), "200.00");
    EXPECT_EQ(storedMoney(n, "Gross"), "235.00");
    EXPECT_EQ(storedMoney(n, "Carriage_Net"), "10.00");
    EXPECT_EQ(storedMoney(n, "Carriage_Tax"), "1.75");

    auto* descrip = child<QPlainTextEdit>(w, "txtDescrip");
    descrip->setPlainText("RETURNED SHORT");
    // Return in the description box stores the text; the exact match on the next line shows that
    // no line break is added to it.
    QTest::keyClick(descrip, Qt::Key_Return);
    EXPECT_EQ(stored(n, "Description"), "RETURNED SHORT");
    EXPECT_TRUE(ui.messages().isEmpty());
}

// The net box and the Recalculate button on a note with item lines worth 60.00, carriage typed 10.
struct NetEntryCase {
    const char* name;
    // Decides which net counts: Enter takes the total of the item lines whatever was typed, and
    // Recalculate takes the typed figure.
    bool enter;  // Enter in the net box, else Recalculate
    const char* typed;
    const char *net, *tax, *gross, *carriageTax;
};

class NetOfANoteWithItems : public CreditWindows, public ::testing::WithParamInterface<NetEntryCase> {};

TEST_P(NetOfANoteWithItems, FollowsTheBoxOrTheButton)
{
    const NetEntryCase& c = GetParam();
    const qint64 n = misc();
    // The stored carriage differs from the 10 typed later, so Carriage_Tax shows afterwards
    // whether the typed carriage was used: 0.70 is the tax on the old 4, and 1.75 the tax on 10.
    t->selectRaw("UPDATE credits SET Carriage_Net = 4, Carriage_Tax = 0.70 WHERE Credit_No = ?", {n});
    rows.insert("credit_items", {{"credit_no", n}, {"barcode_no", "U1"}, {"manufacturer", "DELL"},
                                 {"sales_price", "30"}, {"quantity", 2}, {"value", "60"}});
    CreditNoteWindow* w = note(n);
    ASSERT_NE(w, nullptr);
    child<QLineEdit>(w, "txtNet")->setText(inLocale(c.typed));
    child<QLineEdit>(w, "txtCarriage")->setText(inLocale("10"));
    if (c.enter)
        QTest::keyClick(child<QLineEdit>(w, "txtNet"), Qt::Key_Return);
    else
        click(w, "cbtRecalculate");
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(box(w, "txtNet"), inLocale(c.net));
    EXPECT_EQ(box(w, "txtTax"), inLocale(c.tax));
    EXPECT_EQ(box(w, "txtGross"), inLocale(c.gross));
    EXPECT_EQ(storedMoney(n, "Net"), c.net);
    EXPECT_EQ(storedMoney(n, "Tax"), c.tax);
    EXPECT_EQ(storedMoney(n, "Gross"), c.gross);
    EXPECT_EQ(storedMoney(n, "Carriage_Tax"), c.carriageTax);
}

// With Enter the items' 60.00 is taxed at 17.5 per cent: 10.50, and 70.50 in all, without the
// carriage. With Recalculate the typed 100 and the carriage of 10 give 19.25 of tax and 129.25 in
// all.
INSTANTIATE_TEST_SUITE_P(
    Entries, NetOfANoteWithItems,
    ::testing::Values(NetEntryCase{"EnterTakesTheItemsNet", true, "100", "60.00", "10.50", "70.50", "0.70"},
                      NetEntryCase{"EnterOnAnEmptyBoxTakesTheItemsNet", true, "", "60.00", "10.50", "70.50", "0.70"},
                      NetEntryCase{"RecalculateTakesTheTypedNet", false, "100", "100.00", "19.25", "129.25", "1.75"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RecalcCase {
    const char* name;
    const char *net, *carriage;
    // An empty message means that the button does nothing and says nothing; the title is then not
    // checked.
    const char* message;
    const char* title;
};

class RecalculateRefuses : public CreditWindows, public ::testing::WithParamInterface<RecalcCase> {};

TEST_P(RecalculateRefuses, WithTheStepsMessage)
{
    const qint64 n = misc();
    CreditNoteWindow* w = note(n);
    child<QLineEdit>(w, "txtNet")->setText(GetParam().net);
    child<QLineEdit>(w, "txtCarriage")->setText(GetParam().carriage);
    click(w, "cbtRecalculate");
    EXPECT_EQ(ui.messages(), GetParam().message[0] ? QStringList{GetParam().message} : QStringList());
    if (GetParam().message[0]) {
        EXPECT_EQ(ui.lastMessage()->title, GetParam().title);
    }
    // The gross written by misc() is still there, so neither a refusal nor an empty net has stored
    // anything.
    EXPECT_EQ(storedMoney(n, "Gross"), "117.50");
}

// The two long nets meet different checks. The one of 21 digits is refused for its length, while
// the one of 20 digits passes that check and is refused for its range, under another title.
INSTANTIATE_TEST_SUITE_P(
    Boxes, RecalculateRefuses,
    ::testing::Values(RecalcCase{"EmptyNetDoesNothing", "", "1", "", ""},
                      RecalcCase{"NotNumeric", "12AB", "0", "Net amount is not numeric", "Net Amount"},
                      RecalcCase{"TooLong", "123456789012345678901", "0", "Net is too large", "Net Amount"},
                      RecalcCase{"NetBeyondTheRange", "12345678901234567890", "0", "Net amount is too large",
                                 "Net amount too high"},
                      RecalcCase{"Carriage", "100", "TEN", "Carriage amount is too large", "Carriage amount too high"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreditWindows, CompleteCreditsTheCustomerOnceAndShowsTheCompleteTab)
{
    const qint64 n = misc();
    // The list is opened before the note so that its move to the Complete tab can be seen below.
    CreditListWindow* l = list();
    CreditNoteWindow* w = note(n);
    ASSERT_NE(w, nullptr);
    click(w, "cbtComplete");
    EXPECT_EQ(ui.messages(), QStringList{"This Credit Note is now complete and can be Uploaded to Accounting.\r\n"
                                         "All Stock Items for this Credit will now be returned to Stock"});
    EXPECT_EQ(ui.lastMessage()->title, "Credit Note");
    EXPECT_EQ(stored(n, "Status"), "Complete");
    auto bal = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = 'C1'");
    // The gross is added to the balance: -200.00 + 117.50 = -82.50.
    EXPECT_EQ(Money::fromVariant(bal->rows[0][0]).toString2(), "-82.50");
    EXPECT_EQ(child<QTabBar>(l, "TabStrip1")->currentIndex(), 1);
    // The note window closes itself on success, but its deletion is only posted; it has to be
    // delivered before isLoaded is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows.isLoaded(kCreditNoteName));

    ui.clear();
    // The window is gone by now, so this opens a new one on the same note, already complete. A
    // refused completion leaves that window open, unlike the successful one above.
    w = note(n);
    click(w, "cbtComplete");
    EXPECT_EQ(ui.messages(), QStringList{"This Credit Note has already been Completed!"});
    EXPECT_TRUE(windows.isLoaded(kCreditNoteName));
}

TEST_F(CreditWindows, DeleteAsksAndTakesOnlyAPendingNote)
{
    const qint64 done = misc("Complete");
    CreditNoteWindow* w = note(done);
    ui.answer(ui::Answer::Yes);
    click(w, "cbtDelete");
    // The question comes before the status check, so even a note that cannot be deleted is asked
    // about first and refused after the Yes.
    EXPECT_EQ(ui.messages(), QStringList({"Are you sure you wish to delete this credit note?\r\nThis action cannot be "
                                          "reversed",
                                          "This Credit Note is not Pending, so it cannot be changed."}));
    EXPECT_EQ(rows.count("credits"), 1);

    const qint64 n = misc();
    w = note(n);
    // Clears the messages of the refused deletion, and no Yes is given before the next click, so
    // the question there is answered No and both notes remain.
    ui.clear();
    click(w, "cbtDelete");  // answered No
    EXPECT_EQ(rows.count("credits"), 2);
    ui.answer(ui::Answer::Yes);
    click(w, "cbtDelete");
    EXPECT_EQ(rows.count("credits"), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows.isLoaded(kCreditNoteName));
}

TEST_F(CreditWindows, ANoteFromAReturnListsItsUnitsPrintsWithThemAndPutsThemBackFromThePopup)
{
    const qint64 line = rows.stockLine();
    const qint64 ret = rows.insert("return_s", {{"Status", "Complete"}, {"Engineer", "BOB"}});
    const qint64 n = rows.insert("credits", {{"Status", "Complete"}, {"Return_No", ret}, {"Customer_No", "C1"}});
    // A unit on a credited return needs three rows to be put back from the note: its released row,
    // which holds the sold unit, its row on the return, and the credit line that the grid lists.
    for (const char* barcode : {"U1", "U2"}) {
        rows.releasedUnit(line, {{"Barcode_No", barcode}, {"Return_No", ret}});
        rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", barcode}, {"Quantity", 1}});
        rows.insert("credit_items", {{"credit_no", n}, {"barcode_no", barcode}, {"manufacturer", "DELL"},
                                     {"sales_price", "150"}, {"quantity", 1}, {"value", "150"}});
    }
    CreditNoteWindow* w = note(n);
    ASSERT_NE(w, nullptr);
    auto* grid = child<DataGrid>(w, "ItemsGrd");
    EXPECT_TRUE(grid->isVisible());
    EXPECT_FALSE(child<QPlainTextEdit>(w, "txtDescrip")->isVisible());
    EXPECT_EQ(box(w, "txtEngineer"), "BOB");
    EXPECT_EQ(grid->rows()->rowCount(), 2);
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 4)).toString(), inLocale("150.00"));
    save(w, "items");

    click(w, "cbtPrint");
    // The flag is true because this note lists units; a miscellaneous note passes false.
    EXPECT_EQ(recording.prints, (QList<std::pair<qint64, bool>>{{n, true}}));

    auto* popup = child<QMenu>(w, "mnuCreditsPop");
    auto* toStock = popup->findChild<QAction*>("mnuReturnStock");
    auto* asFaulty = popup->findChild<QAction*>("mnuFaultyStock");
    ASSERT_TRUE(toStock && asFaulty);
    EXPECT_EQ(toStock->text(), "Return to Stock");
    EXPECT_EQ(asFaulty->text(), "Return as Faulty");
    // Row 1 is U2, since the rows follow the order in which the credit lines were written. The
    // menu action works on the selected row, so the selection has to come before the trigger.
    grid->selectRowIndex(1);
    asFaulty->trigger();
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(ui.statusText(), "U2 returned to stock as faulty");
    auto back = t->selectRaw("SELECT Barcode_No, Condition, Status FROM stock_items");
    // Only U2 has moved into stock; U1 is still among the released units until the last step.
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->text(0, "Condition"), "FAULTY");
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Faulty").toLongLong(), 1);
    // The credit's units stay listed; the same unit again is no longer among the sold ones.
    EXPECT_EQ(grid->rows()->rowCount(), 2);
    grid->selectRowIndex(1);
    toStock->trigger();
    EXPECT_EQ(ui.messages(), QStringList{"Item could not be found in Sold Items database"});
    grid->selectRowIndex(0);
    toStock->trigger();
    // U1, put back by the plain action, is the one unit available. U2 went back as faulty and is
    // not counted here.
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Quantity_available").toLongLong(), 1);
}

// Return to Stock of a unit whose return found a fault (its booking marked it FAULTY) puts it in
// stock as faulty, where its line counts it; the window says so rather than "returned to stock".
struct FaultyBackCase {
    const char* name;
    // The order line checks that the counters move by the quantity of the row, 2, and not by one
    // for each barcode.
    bool orderLine;  // an order line of 2 from a multi-item line, else a unit
};

class FaultyReturnedToStock : public CreditWindows, public ::testing::WithParamInterface<FaultyBackCase> {};

TEST_P(FaultyReturnedToStock, IsSaidToGoToStockAsFaulty)
{
    const bool orderLine = GetParam().orderLine;
    const qint64 line = rows.stockLine({{"Multi_Item", orderLine ? "TRUE" : "FALSE"}});
    const qint64 ret = rows.insert("return_s", {{"Status", "Complete"}});
    const qint64 n = rows.insert("credits", {{"Status", "Complete"}, {"Return_No", ret}, {"Customer_No", "C1"}});
    rows.releasedUnit(line, {{"Barcode_No", "U1"}, {"Return_No", ret}, {"Condition", "FAULTY"},
                             {"Multi_Item", orderLine ? "TRUE" : "FALSE"}, {"Quantity", orderLine ? 2 : 1}});
    // The fault is recorded on the row of this very return, and the released row is already
    // FAULTY, so the condition belongs to the unit being credited.
    rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", "U1"}, {"Quantity", orderLine ? 2 : 1},
                                   {"Fault_Report", "NO POWER"}});
    rows.insert("credit_items", {{"credit_no", n}, {"barcode_no", "U1"}, {"quantity", orderLine ? 2 : 1}});
    CreditNoteWindow* w = note(n);
    ASSERT_NE(w, nullptr);
    child<DataGrid>(w, "ItemsGrd")->selectRowIndex(0);
    // This is the plain Return to Stock and not Return as Faulty, so the faulty result comes from
    // the stored rows and not from the user's choice. The status text therefore gives the reason
    // as well.
    child<QMenu>(w, "mnuCreditsPop")->findChild<QAction*>("mnuReturnStock")->trigger();
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(ui.statusText(), "U1 returned to stock as faulty: its condition is FAULTY");
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Faulty").toLongLong(), orderLine ? 2 : 1);
    EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", line, "Quantity_available").toLongLong(), 0);
}

INSTANTIATE_TEST_SUITE_P(Credited, FaultyReturnedToStock,
                         ::testing::Values(FaultyBackCase{"AUnit", false}, FaultyBackCase{"PartOfAnOrderLine", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A credited unit back in stock opens on its card from the note's items, where even an
// administrator neither releases it nor changes its prices.
TEST_F(CreditWindows, ACreditedUnitOpensOnItsCardWithoutReleaseAndWithThePricesShut)
{
    // Raises the user above the plain Credits right, so that the hidden button and the disabled
    // price boxes below cannot be put down to a missing right.
    ctx.session.adminUser = true;
    registerStockWindows(ctx);
    const qint64 line = rows.stockLine();
    const qint64 n = rows.insert("credits", {{"Status", "Complete"}, {"Customer_No", "C1"}});
    // The unit is written as a stock row, not a released one, because the card that opens is that
    // of a unit in stock.
    rows.unit(line, {{"Barcode_No", "U1"}});
    rows.insert("credit_items", {{"credit_no", n}, {"barcode_no", "U1"}, {"manufacturer", "DELL"},
                                 {"sales_price", "150"}, {"quantity", 1}, {"value", "150"}});
    CreditNoteWindow* w = note(n);
    ASSERT_NE(w, nullptr);
    auto* grid = child<DataGrid>(w, "ItemsGrd");
    ASSERT_EQ(grid->rows()->rowCount(), 1);
    const QRect r = grid->visualRect(grid->rows()->index(0, 1));
    // Mouse events go to the viewport, where an item view receives them, and r is in the
    // viewport's coordinates. The single click selects the row before the double click opens it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QWidget* card = windows.find(kUnitCardName);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(child<QLineEdit>(card, "barcodeTxt")->text(), "U1");
    // isVisibleTo asks whether the button would show whenever the card does, so the answer does
    // not depend on the card itself being on screen.
    EXPECT_FALSE(child<QPushButton>(card, "cbtRelease")->isVisibleTo(card));
    EXPECT_FALSE(child<QLineEdit>(card, "costTxt")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(card, "sellTxt")->isEnabled());
}

TEST_F(CreditWindows, AMiscellaneousNotePrintsWithoutItems)
{
    const qint64 n = misc();
    click(note(n), "cbtPrint");
    EXPECT_EQ(recording.prints, (QList<std::pair<qint64, bool>>{{n, false}}));
}


// The currency box shows the currency the note is printed in: its own, else its sales order's,
// offered beside the fixed list when that lacks it; opening writes nothing.
struct ShownCurrency {
    const char* name;
    QVariant own, order;  // the note's Currency, its order's
    bool hasOrder;        // the note names a sales order that is there
    const char* shown;
    // Entries in the box while the note is shown: 3 for the fixed list, 4 when a currency outside
    // it has been added.
    int entries;
};

class CreditNoteCurrency : public CreditWindows, public ::testing::WithParamInterface<ShownCurrency> {};

TEST_P(CreditNoteCurrency, IsTheOneTheNoteIsPrintedIn)
{
    const ShownCurrency& c = GetParam();
    const qint64 n = misc();
    QVariantMap note{{"Currency", c.own}};
    // The order is written only when the case has one; otherwise the note names no sales order and
    // the box has nothing to fall back on but its default.
    if (c.hasOrder)
        note.insert("Sales_Order_No", rows.insert("sales_order", {{"Customer_No", "C1"}, {"Currency", c.order}}));
    rows.update("credits", "Credit_No", n, note);
    // The local map named note hides the helper of the same name, hence the this->.
    CreditNoteWindow* w = this->note(n);
    ASSERT_NE(w, nullptr);
    auto* currency = child<QComboBox>(w, "cboCurrency");
    EXPECT_EQ(currency->currentText(), c.shown);
    EXPECT_EQ(currency->count(), c.entries);
    const QVariant stored = rows.valueOf("credits", "Credit_No", n, "Currency");
    // Null is compared apart from the text, because a null and an empty string both read as "". A
    // note without a currency must still have none after the box has shown one for it.
    EXPECT_EQ(stored.isNull(), c.own.isNull());
    EXPECT_EQ(stored.toString(), c.own.toString());

    // The next note opened offers the fixed list again.
    this->note(misc());
    // The pointer was taken from the window opened first, so these checks rely on the second note
    // being loaded into that same window. After the francs case the count must fall from 4 back to
    // 3.
    EXPECT_EQ(currency->count(), 3);
    EXPECT_EQ(currency->currentText(), "USD");
}

// The note's own currency wins, then the order's, then GBP when neither has one. Euros are already
// in the fixed list and leave it at 3 entries; francs are not and make it 4.
INSTANTIATE_TEST_SUITE_P(
    Notes, CreditNoteCurrency,
    ::testing::Values(ShownCurrency{"NoneOfItsOwnTheOrdersEuros", QVariant(), QStringLiteral("EUR"), true, "EUR", 3},
                      ShownCurrency{"NoneOfItsOwnTheOrdersFrancs", QVariant(), QStringLiteral("CHF"), true, "CHF", 4},
                      ShownCurrency{"ItsOwnBeforeTheOrders", QStringLiteral("USD"), QStringLiteral("EUR"), true, "USD",
                                    3},
                      ShownCurrency{"NoneAnywhere", QVariant(), QVariant(), false, "GBP", 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
