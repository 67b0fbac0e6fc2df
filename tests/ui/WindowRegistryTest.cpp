/*
 * Checks a registry that creates named windows on demand, places them in an MDI area, closes them
 * and brings back the window each was opened from; the closing tests cover the grid and its row
 * model. The registry tests run against a real QMdiArea, with factories that count what they
 * create, and read the front window from the area itself. Windows can be told to refuse closing,
 * which shows what the registry does when an unload fails.
 */
#include "ui/RowSetModel.h"
#include "support/LocaleText.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "ui/WindowRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A window that may refuse to close, as a window with unsaved work does.
class Refusing : public QWidget {
public:
    bool refuse = false;
    // Ignoring the event makes close() return false. A QMdiSubWindow passes its own close on to
    // the widget inside, so a refusal also stops the frame from closing.
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

// The callbacks capture this, so an instance must stay where it was built and not be copied. The
// area is declared before the registry and therefore outlives it.
struct Registry {
    QMdiArea area;
    WindowRegistry reg;
    int created = 0;
    Registry()
    {
        // addSubWindow() wraps the widget in a QMdiSubWindow, which becomes its parent; the tests
        // reach the frame through parentWidget().
        reg.setHost([this](QWidget* w) { area.addSubWindow(w); });
        for (const char* name : {"stockMainFrm", "SalesOrderFrm", "frmOptions", "stockSearchfrm"})
            reg.registerWindow(QString::fromLatin1(name), [this] {
                // One counter serves all four names, so it gives the total number of windows
                // created.
                ++created;
                return new Refusing;
            });
    }
};

}  // namespace

TEST(WindowRegistry, OneInstancePerWindowCreatedOnFirstUse)
{
    Registry r;
    EXPECT_FALSE(r.reg.isLoaded("stockMainFrm"));
    QWidget* a = r.reg.window("stockMainFrm");
    QWidget* b = r.reg.window("stockMainFrm");
    EXPECT_EQ(a, b);
    EXPECT_EQ(r.created, 1);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
    // A name that was never registered gives null.
    EXPECT_EQ(r.reg.window("NoSuchFrm"), nullptr);
}

TEST(WindowRegistry, UnloadAllClosesInLoadOrderAndKeepsARefusingWindow)
{
    Registry r;
    // Loaded in a different order from the registration above, so the list below can only match if
    // it follows loading.
    r.reg.window("frmOptions");
    auto* sales = static_cast<Refusing*>(r.reg.window("SalesOrderFrm"));
    r.reg.window("stockMainFrm");
    EXPECT_EQ(r.reg.loadedNames(), (QStringList{"frmOptions", "SalesOrderFrm", "stockMainFrm"}));
    sales->refuse = true;
    // The refusing window is second of three: the third is still closed, and the result is false
    // because one remains.
    EXPECT_FALSE(r.reg.unloadAll());
    EXPECT_EQ(r.reg.loadedNames(), QStringList{"SalesOrderFrm"});
    sales->refuse = false;
    EXPECT_TRUE(r.reg.unloadAll());
    EXPECT_TRUE(r.reg.loadedNames().isEmpty());
    // A closed window comes back as a new instance.
    r.reg.window("stockMainFrm");
    // Three windows from the first round plus the one created anew make four.
    EXPECT_EQ(r.created, 4);
}

TEST(WindowRegistry, UnloadFormMatchesTheNameExactly)
{
    Registry r;
    r.reg.window("stockSearchfrm");
    // Differs from the registered name only in the capital F, and must leave the window loaded.
    r.reg.unloadForm("stockSearchFrm");
    EXPECT_TRUE(r.reg.isLoaded("stockSearchfrm"));
    r.reg.unloadForm("stockSearchfrm");
    EXPECT_FALSE(r.reg.isLoaded("stockSearchfrm"));
}

TEST(WindowRegistry, AccessCheckDecidesWhereTheWindowIsOpened)
{
    Registry r;
    QStringList asked;
    r.reg.setAccessCheck([&](const QString& name) {
        asked << name;
        return name != QLatin1String("frmOptions");
    });
    // The check runs before anything is created: a refused name gives null and stays unloaded.
    EXPECT_EQ(r.reg.open("frmOptions"), nullptr);
    EXPECT_NE(r.reg.open("stockMainFrm"), nullptr);
    EXPECT_EQ(asked, (QStringList{"frmOptions", "stockMainFrm"}));
    EXPECT_FALSE(r.reg.isLoaded("frmOptions"));
}

// The child windows in an area on screen. Left to itself the area brings the first-created child
// forward when the one in front closes; the tests open the opener later than that.
struct Openers : Registry {
    Openers()
    {
        area.resize(900, 700);
        area.show();
    }
    // Returns the widget inside the frame, so it can be compared with the pointers the registry
    // hands out. currentSubWindow() also answers when the application does not have the focus,
    // where activeSubWindow() may give null.
    QWidget* inFront() const
    {
        QMdiSubWindow* sub = area.currentSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    // The user clicks a window to bring it forward.
    void bringForward(QWidget* w) { area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget())); }
};

struct CloseWay {
    const char* name;
    std::function<void(WindowRegistry&, QWidget*)> close;
    // Found by GoogleTest through argument-dependent lookup, so a failure prints the case's name
    // instead of raw bytes.
    friend void PrintTo(const CloseWay& c, std::ostream* os) { *os << c.name; }
};

class ClosingInFront : public ::testing::TestWithParam<CloseWay> {};

TEST_P(ClosingInFront, BringsTheOpenerBack)
{
    Openers r;
    // As the first-created child, this is the one the area would pick by itself. Ending on the
    // stock window instead shows that the opener was restored.
    r.reg.open("SalesOrderFrm");
    QWidget* stock = r.reg.open("stockMainFrm");
    auto* options = static_cast<Refusing*>(r.reg.open("frmOptions"));
    ASSERT_EQ(r.inFront(), options);

    // A window that refuses to close stays in front.
    options->refuse = true;
    GetParam().close(r.reg, options);
    EXPECT_EQ(r.inFront(), options);

    options->refuse = false;
    GetParam().close(r.reg, options);
    // Deferred deletions are normally carried out by a running event loop, which the test lacks;
    // this carries them out before the state is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(r.reg.isLoaded("frmOptions"));
    EXPECT_EQ(r.inFront(), stock);
}

// The three ways enter at different points: the registry by widget, the frame without the
// registry, and the registry by name. The last ignores its widget, so it fits only a test that
// closes frmOptions.
INSTANTIATE_TEST_SUITE_P(
    WindowRegistry, ClosingInFront,
    ::testing::Values(CloseWay{"Unload", [](WindowRegistry& reg, QWidget* w) { reg.unload(w); }},
                      CloseWay{"FrameCloseBox", [](WindowRegistry&, QWidget* w) { w->parentWidget()->close(); }},
                      CloseWay{"UnloadForm", [](WindowRegistry& reg, QWidget*) { reg.unloadForm("frmOptions"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowRegistry, OpeningAgainFromAnotherWindowMakesThatTheOpener)
{
    Openers r;
    r.reg.open("stockMainFrm");
    QWidget* sales = r.reg.open("SalesOrderFrm");
    r.reg.open("stockSearchfrm");
    r.reg.open("frmOptions");
    r.bringForward(sales);
    // The window is already loaded, with the search window as its opener; opening it from the
    // sales window must replace that.
    r.reg.open("frmOptions");
    // Brought forward again while in front, it keeps its opener.
    r.reg.open("frmOptions");
    r.reg.unloadForm("frmOptions");
    EXPECT_EQ(r.inFront(), sales);
}

TEST(WindowRegistry, AWindowClosedBehindAnotherLeavesTheFrontAlone)
{
    Openers r;
    QWidget* sales = r.reg.open("SalesOrderFrm");
    r.reg.open("stockMainFrm");
    r.reg.open("frmOptions");
    r.bringForward(sales);
    // Its opener is the stock window, but the sales window is in front by now, so closing must not
    // raise the stock window.
    r.reg.unloadForm("frmOptions");
    EXPECT_EQ(r.inFront(), sales);
}

TEST(WindowRegistry, AnOpenerClosedOrHiddenMeanwhileIsNotBroughtBack)
{
    Openers r;
    QWidget* stock = r.reg.open("stockMainFrm");
    QWidget* sales = r.reg.open("SalesOrderFrm");
    r.reg.open("frmOptions");
    // The opener goes first, so closing the options window afterwards must cope with an opener
    // that is no longer there.
    r.reg.unload(sales);
    r.reg.unloadForm("frmOptions");
    EXPECT_FALSE(r.reg.isLoaded("SalesOrderFrm"));
    EXPECT_TRUE(r.reg.isLoaded("stockMainFrm"));

    r.bringForward(stock);
    r.reg.open("frmOptions");
    // The frame is hidden, not just the widget, since the frame is what the area would activate.
    // Closing the options window must not show it again.
    stock->parentWidget()->hide();
    r.reg.unloadForm("frmOptions");
    EXPECT_TRUE(stock->parentWidget()->isHidden());
}

TEST(RowSetModel, KeepsItsCopyAndFormatsMoney)
{
    RowSetModel m;
    RowSet rs;
    rs.columns = {"Batch_Code", "Sales_Price"};
    // Stored as numbers, 2 sorts before 10; compared as text, "10" would come first. The text
    // "abc" in the money column is no amount and is shown unchanged.
    rs.rows = {{qint64(10), QStringLiteral("1234.5")}, {qint64(2), QStringLiteral("abc")}};
    m.setRows(rs);
    m.setMoneyColumns({1});
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), inLocale("1,234.50"));  // as a totals box shows it
    EXPECT_EQ(m.data(m.index(1, 1)).toString(), QStringLiteral("abc"));
    rs.rows.clear();  // the source changing later does not touch the grid
    EXPECT_EQ(m.rowCount(), 2);
    // The first click sorts ascending and marks the header with ">", the second turns the order
    // round and marks it with "<".
    m.headerClicked(0);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("> Batch_Code"));
    EXPECT_EQ(m.value(0, 0).toLongLong(), 2);
    m.headerClicked(0);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("< Batch_Code"));
    EXPECT_EQ(m.value(0, 0).toLongLong(), 10);
}

TEST(DataGrid, HiddenColumnStaysHiddenAfterResizing)
{
    DataGrid g;
    g.resize(600, 300);
    RowSet rs;
    rs.columns = {"A", "B", "C"};
    rs.rows = {{1, 2, 3}};
    g.rows()->setRows(rs);
    g.sizeColumns(0, 0, 0, 0, 3);
    EXPECT_TRUE(g.isColumnHidden(2));
    g.resize(900, 300);
    // Sizing again with the same arguments after the grid has grown must not bring the hidden
    // column back.
    g.sizeColumns(0, 0, 0, 0, 3);
    EXPECT_TRUE(g.isColumnHidden(2));
    EXPECT_FALSE(g.isColumnHidden(0));
}

TEST(RowSetModel, DatesReadTheSameOnBothEngines)
{
    TestDatabase t;
    Rows rows(t.db());
    const qint64 line = rows.stockLine();
    // One value with a time and one without go into the same column; the display must keep the
    // time for the first and show none for the second.
    rows.unit(line, {{"Entry_Date", QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9))}});
    rows.unit(line, {{"Entry_Date", QDate(2026, 3, 5)}});
    auto r = t->selectRaw("SELECT Entry_Date FROM stock_items ORDER BY id");
    ASSERT_TRUE(r.ok());
    // The engine must hand back a real date-time, not text, because the day-first display is made
    // from the value.
    EXPECT_EQ(r->rows[0][0].typeId(), QMetaType::QDateTime);
    RowSetModel m;
    m.setRows(*r);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("04/03/2026 14:05:09"));
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), QStringLiteral("05/03/2026"));
}
