// The stock browser inside the program: opened from the main window, recounting lines with the
// stock counters, printing the stock list and offering the main window's "Add to Sales Order".
#include "StockUiTest.h"

#include "shell/windows/MainWindow.h"
#include "shell/windows/ShellWindows.h"
#include "sales/windows/SalesWindows.h"
#include "support/StandInDesktop.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>

namespace {

// Fixture that puts the stock windows inside a real main window with the real counters behind
// them. Its two categories are set before the main window is asked for and its stock menu filled,
// so the menu has a known order: DESKTOP is entry 0 and LAPTOP entry 1.
class StockInProgram : public StockUiTest {
protected:
    // A guarded pointer: it turns null if the window is destroyed elsewhere, and the delete in
    // TearDown then does nothing.
    QPointer<MainWindow> main;
    QTemporaryDir folder;

    void SetUp() override
    {
        StockUiTest::SetUp();
        ctx.navigator = &navigator;  // the program's own
        registerStockWindows(ctx);   // with the real counters
        // QTemporaryDir gives its path without a closing slash, so one is added here.
        ctx.paths.roaming = folder.path() + QStringLiteral("/");
        registerShellWindows(ctx);
        useCategories({"DESKTOP", "LAPTOP"});
        main = windows.window<MainWindow>(QStringLiteral("MainMenuFrm"));
        main->resize(1200, 800);
        main->show();
        main->PopulateStockMenu();
    }
    void TearDown() override
    {
        // The base class is torn down while the main window still exists; the window goes last.
        StockUiTest::TearDown();
        delete main.data();
    }
    // Reads the stored row of the line, not what a window shows, so a test can tell a saved
    // counter from a displayed one.
    QVariant counter(qint64 line, const char* column) { return rows.valueOf("stock_batch", "Batch_Code", line, column); }
};

TEST_F(StockInProgram, TheStockMenuOpensTheStockWindowOnItsCategory)
{
    const qint64 laptop = rows.stockLine({{"Quantity_available", 1}});
    // The contrast: this line has stock too, so it would appear in the grid if the menu's category
    // were ignored.
    rows.stockLine({{"Category", "DESKTOP"}, {"Quantity_available", 1}});
    asSales();
    // The number in the name counts from 0, so 1 is the second category, LAPTOP.
    main->findChild<QAction*>("stockCategoryMnu_1")->trigger();
    auto* w = windows.find<StockMainWindow>(kStockWindowName);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->selectedCategory(), "LAPTOP");
    EXPECT_EQ(codes(grid(w, "batchGrid")), QList<qint64>{laptop});
    // The stock window sits in an MDI frame. The frame's position is the one measured in the main
    // window's area, so that is what gets checked.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->pos(), QPoint(0, 0));
}

TEST_F(StockInProgram, OpeningALineRecountsItFirst)
{
    const qint64 line = rows.stockLine({{"Quantity_available", 5}});  // stale
    // Of the three units the plain one counts as available, the FAULTY one as faulty, and the
    // INTERNAL one as neither. The stored 5 must therefore become 1 available and 1 faulty.
    rows.unit(line);
    rows.unit(line, {{"Condition", "FAULTY"}});
    rows.unit(line, {{"Location", "INTERNAL"}});
    asAdmin();
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    UnitListWindow* list = openLine(w, line);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    EXPECT_EQ(boxText(list, "txtQuantityavailable"), "1");
    EXPECT_EQ(boxText(list, "txtFaulty"), "1");
    // The boxes could be right while the row is still stale, so the stored counters are checked as
    // well.
    EXPECT_EQ(counter(line, "Quantity_available").toLongLong(), 1);
    EXPECT_EQ(counter(line, "Faulty").toLongLong(), 1);
}

TEST_F(StockInProgram, RemoveAllLeavesTheLineCountedAtNothing)
{
    const qint64 line = rows.stockLine({{"Quantity_available", 2}});
    rows.unit(line);
    rows.unit(line);
    asAdmin();
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    UnitListWindow* list = openLine(w, line);
    ASSERT_NE(list, nullptr);
    // Both answers are queued before the click, because the questions come up while the click is
    // being handled.
    ui.answer(ui::Answer::Yes).answer(ui::Answer::No);
    click(list, "cbtRemove");
    EXPECT_EQ(ui.messages().last(), "Successfully deleted");
    EXPECT_EQ(rows.count("stock_items"), 0);
    // The units are deleted but the line's own row stays: it can still be read, with nothing
    // available and its status closed.
    EXPECT_EQ(counter(line, "Quantity_available").toLongLong(), 0);
    EXPECT_EQ(counter(line, "Status").toString(), "Complete");
}

TEST_F(StockInProgram, PrintListWritesTheCategoryShownOrEveryCategoryWithShowAll)
{
    // The two made-up manufacturers are markers: finding one in the file's text shows that its
    // category was printed.
    rows.stockLine({{"Manufacturer", "LAPMAKER"}, {"Multi_Item", "TRUE"}, {"Quantity_available", 4}});
    rows.stockLine({{"Manufacturer", "DESKMAKER"}, {"Category", "DESKTOP"}, {"Multi_Item", "TRUE"},
                    {"Quantity_available", 4}});
    asSales();
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    // Prints once and returns the file's text. The path is queued before the click that asks for
    // it. A file that can't be opened gives an empty string, which would pass a "does not contain"
    // check, so each printout is also checked for a text it must contain.
    auto fileText = [&](const QString& name) {
        const QString path = folder.filePath(name);
        ui.answerFile(path);
        click(w, "cbtPrintList");
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString category = fileText("one.csv");
    EXPECT_TRUE(category.contains("LAPMAKER"));
    EXPECT_FALSE(category.contains("DESKMAKER"));
    EXPECT_EQ(ui.count("save"), 1);

    // The LAPTOP tab stays selected; ticking the box is the only change between the two printouts.
    click(w, "chkShowAll");
    const QString all = fileText("all.csv");
    EXPECT_TRUE(all.contains("LAPMAKER"));
    EXPECT_TRUE(all.contains("DESKMAKER"));
}

TEST_F(StockInProgram, AddToSalesOrderWithoutAnOpenOrderSaysSo)
{
    // The fixture registers just the stock and shell windows, so the sales windows are added here,
    // before the stock window opens.
    registerSalesWindows(ctx);
    const qint64 line = rows.stockLine({{"Quantity_available", 1}});
    const qint64 unit = rows.unit(line, {{"Barcode_No", "U1"}});
    asAdmin();
    ctx.pick.singleItemMode = true;
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    UnitListWindow* list = openLine(w, line);
    ASSERT_NE(list, nullptr);
    DataGrid* g = grid(list, "ItemListGrd");
    g->selectRowIndex(0);
    clickRow(g, 0, Qt::RightButton);
    auto* popup = child<QMenu>(list, QStringLiteral("mnuAddStock"));
    EXPECT_TRUE(popup->isVisible());
    child<QAction>(popup, QStringLiteral("mnuAdd"))->trigger();
    // Triggering an action from code does not close its menu, so the popup is hidden by hand.
    popup->hide();
    EXPECT_EQ(ui.messages(), QStringList{"There is no open Pending sales order to add stock to."});
    // The refusal must also leave the unit as it was, not merely show the message.
    EXPECT_EQ(rows.valueOf("stock_items", "id", unit, "Allocated").toString(), "FALSE");
}

TEST_F(StockInProgram, ClosingTheUnitCardBringsBackTheUnitListItWasOpenedFrom)
{
    const qint64 line = rows.stockLine({{"Quantity_available", 1}});
    rows.unit(line, {{"Barcode_No", "U1"}});
    asAdmin();
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    UnitListWindow* list = openLine(w, line);
    ASSERT_NE(list, nullptr);
    doubleClickRow(grid(list, "ItemListGrd"), 0);
    UnitCard* card = unitCard();
    ASSERT_NE(card, nullptr);
    QMdiArea* area = main->mdiArea();
    // The card has to be the current window first; otherwise the check after closing it would
    // prove nothing about the list being brought back.
    ASSERT_EQ(area->currentSubWindow(), card->parentWidget());

    click(card, "cancelCbt");
    EXPECT_FALSE(windows.isLoaded(kUnitCardName));
    EXPECT_EQ(area->currentSubWindow(), list->parentWidget());
    // The user's next click lands on the list, not on a tab of the stock window behind it.
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), list->parentWidget());
}

// ---- the list handed to a slow desktop, through the program's own dialogs

// The desktop takes six seconds over the list: to name its program for CSV files, or for that
// program to end in failure. The window goes on taking events meanwhile; a failure is told with
// the list's own message however late it comes, and a program still running is never told.
struct SlowDesktopCase {
    const char* name;
    double lookUpSeconds;   // xdg-mime, naming a program
    double handlerSeconds;  // xdg-open, before it ends
    int handlerExit;        // StandInDesktop::kKeepsRunning: it runs on
    const char* slow;       // the stand-in that takes the time
    bool told;
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const SlowDesktopCase& c, std::ostream* os) { *os << c.name; }

// StockInProgram is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PrintListToASlowDesktop : public StockInProgram, public ::testing::WithParamInterface<SlowDesktopCase> {};

TEST_P(PrintListToASlowDesktop, GoesOnAndTellsOnlyAFailureHoweverLateItComes)
{
    const SlowDesktopCase& c = GetParam();
    rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 4}});
    asSales();
    StockMainWindow* w = openStock();
    clickTab(w, "LAPTOP");
    StandInDesktop desktop(folder.path());
    desktop.xdgMime(true, c.lookUpSeconds, QStringLiteral("text/csv"));
    desktop.program(QStringLiteral("xdg-open"), c.handlerSeconds, c.handlerExit);
    RealUiServices services;
    DialogUser user;
    const QString path = folder.filePath(QStringLiteral("list.csv"));
    user.answerFile(path);

    click(w, "cbtPrintList");
    // Checked before waiting for the desktop: the file is complete on disk when the click returns,
    // however long the desktop then takes.
    EXPECT_TRUE(QFile::exists(path));
    const QString handler = QStringLiteral("xdg-open");
    waitForTheDesktop(desktop);
    EXPECT_TRUE(desktop.hasStarted(handler));
    // A late failure is expected among the notices, and nothing may turn up in the other list of
    // dialogs.
    EXPECT_TRUE(user.seen.isEmpty()) << user.seen.join('|').toStdString();
    EXPECT_EQ(user.noticed, c.told ? QStringList{"Report Viewing program could not be found. Please open manually."}
                                   : QStringList{});
    EXPECT_EQ(desktop.handed(handler), QStringList{path});
    expectTheWindowWentOn(user, desktop, QLatin1String(c.slow));
}

// In the first case the lookup is immediate and the handler ends after 6 seconds with a nonzero
// exit, so the user is told. In the second the lookup takes the 6 seconds and the handler keeps
// running, so nothing is said.
INSTANTIATE_TEST_SUITE_P(
    StockInProgram, PrintListToASlowDesktop,
    ::testing::Values(SlowDesktopCase{"ItsProgramEndsInFailureAfterSixSeconds", 0, 6, 4, "xdg-open", true},
                      SlowDesktopCase{"ItNamesItsProgramAfterSixSeconds", 6, 0, StandInDesktop::kKeepsRunning,
                                      "xdg-mime", false}),
    [](const ::testing::TestParamInfo<SlowDesktopCase>& i) { return std::string(i.param.name); });

}  // namespace
