// Windows as they open inside the main window: what the user sees before touching anything.
#include "ProgramFixture.h"

#include "support/Rows.h"
#include "ui/GridHelpers.h"
#include "ui/RowSetModel.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTest>

namespace {

struct ListCase {
    const char* label;
    const char* window;
    const char* grid;
    const char* table;  // one row in it, so that the list has its columns
    QVariantMap row;
    int col1;
    double frac1;
    int col2;
    double frac2;
    int designWidthTwips;  // 0: the window takes the width its layout asks for
};

class ListOpening : public ProgramFixture, public ::testing::WithParamInterface<ListCase> {};

// A list opened inside the main window shares out the width its grid has on screen, not the
// width of a grid still being built (every value "…" until Refresh).
TEST_P(ListOpening, ColumnsShareTheGridsWidthOnScreen)
{
    const ListCase c = GetParam();
    Rows(db()).insert(QString::fromLatin1(c.table), c.row);
    QWidget* w = windows().open(QString::fromLatin1(c.window));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
    auto* grid = child<DataGrid>(w, c.grid);
    ASSERT_NE(grid, nullptr);
    const int cols = grid->rows()->columnCount();
    ASSERT_GT(cols, 1);
    const double width = grid->viewport()->width() * grid::kTwipsPerPixel;
    QVector<int> rule = grid::sizeColumns(width, cols, c.col1, c.frac1, c.col2, c.frac2, 0);
    grid::keepHeadingsWhole(rule, grid->headingTwips(), width);
    for (int col = 0; col < cols; ++col)
        EXPECT_EQ(grid->columnWidth(col), std::max(8, grid::twipsToPixels(rule[col]))) << "column " << col;
    // The window keeps the width it was designed with, rather than what its layout needs at least.
    if (c.designWidthTwips > 0) {
        EXPECT_NEAR(w->width(), grid::twipsToPixels(c.designWidthTwips), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListOpening,
    ::testing::Values(
        ListCase{"SalesOrders", "SalesOrderFrm", "SalesOrderGrd",
                 "sales_order",
                 {{"Sales_Person", "manager"}, {"Status", "Pending"}, {"Customer_No", "C001"}, {"Gross", 12.5}},
                 0, 0, 0, 0, 0},
        ListCase{"PurchaseOrders", "POMainFrm", "POGrd",
                 "purchase_order",
                 {{"Supplier_No", "S001"}, {"Status", "Pending"}, {"Checked", 0}, {"Gross", 12}, {"Currency", "GBP"}},
                 8, 0.05, 9, 0.10, 11835}),
    [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.label); });

class WindowText : public ProgramFixture {};

// A date and time box shows its whole text, first digit to last second, in the program's font.
TEST_F(WindowText, DateBoxesShowTheirWholeText)
{
    const QString when = QStringLiteral("13/03/2026 07:25:26");
    for (const char* name : {"InvoiceFrm", "DespatchItemsFrm", "despatchDetailsFrm"}) {
        QWidget* w = windows().open(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        w->show();
        QCoreApplication::processEvents();
        auto* box = w->findChild<QLineEdit*>(QLatin1String(name == std::string("InvoiceFrm") ? "txtSODate" : "txtDespatchDate"));
        ASSERT_NE(box, nullptr) << name;
        box->setText(when);
        // Room for the text inside the frame and the box's own margins of two pixels a side.
        const int room = box->contentsRect().width() - box->textMargins().left() - box->textMargins().right() - 4 -
                         2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
        EXPECT_GE(room, box->fontMetrics().horizontalAdvance(when)) << name;
        windows().unloadAll();
    }
}


// Every window draws its text in the program's one font, whichever font the desktop has.
TEST_F(WindowText, EveryWindowTakesTheProgramsFont)
{
    EXPECT_EQ(QApplication::font(), programFont());
    for (const char* name : {"frmNewCredit", "SalesOrderFrm", "POMainFrm", "frmOptions"}) {
        QWidget* w = windows().open(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->font(), programFont()) << name;
        for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_EQ(c->font().family(), programFont().family()) << name << " " << c->objectName().toStdString();
    }
}

}  // namespace
