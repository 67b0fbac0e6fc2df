// A stock line's two windows, the unit list and the stock-line window, after this workstation's
// own work on the line in another window: the unit list's Add to Sales Order giving an unpriced
// line the price typed at the prompt, the stock window's Print List filling in the line's part
// number, the unit list's Update. The boxes the user left alone show what is stored now, so Update
// goes ahead; a box the user changed, that the work also wrote, is refused as saved elsewhere.
#include "StockUiTest.h"

#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/StockLineWindow.h"
#include "sales/windows/SalesWindows.h"
#include "support/LocaleText.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

namespace {

enum class Work { AddToSalesOrder, PrintList, UnitListUpdate };

struct OwnWorkCase {
    const char* name;
    Work work;
    const char* typedBox;   // a box the user changed before the work; nullptr for none
    const char* typedText;
    bool refused;
};

class OwnWorkOnALine : public StockUiTest {
protected:
    QTemporaryDir folder;
    qint64 line = 0;

    void SetUp() override
    {
        StockUiTest::SetUp();
        ctx.navigator = &navigator;  // the program's own: Add to Sales Order reaches the order window
        registerStockWindows(ctx);
        registerSalesWindows(ctx);
        registerGoodsInWindows(ctx);
        ctx.paths.roaming = folder.path() + QStringLiteral("/");
        useCategories({"LAPTOP"});
        cache.taxCodeList = {{QVariant("T1"), QVariant("20")}};
        cache.defaultTaxCode = "T1";
        rows.setting("Tax_Code", "T1", "20");
        cache.paymentTypeList = {"CASH"};
        cache.currencyList = {"GBP"};
        user(true, false, true);
        // A line without a price or a part number; its first unit has a part number.
        line = rows.stockLine({{"Quantity_available", 2}, {"Sales_Price", QVariant()}, {"Part_Number", QVariant()}});
        rows.unit(line, {{"Barcode_No", "U1"}, {"Sales_Price", "0"}, {"Part_Number", "PN-9"}});
        rows.unit(line, {{"Barcode_No", "U2"}, {"Sales_Price", "0"}, {"Part_Number", "PN-9"}});
    }
    QVariant lineValue(const char* column) { return rows.valueOf("stock_batch", "Batch_Code", line, column); }

    static void type(QWidget* w, const char* name, const QString& text)
    {
        auto* e = child<QLineEdit>(w, QLatin1String(name));
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }

    // The first unit put on a new order from the unit list's popup, priced 30 at the prompt.
    void addToSalesOrder(UnitListWindow* list)
    {
        QWidget* order = windows.open(kSalesOrderName);
        ASSERT_NE(order, nullptr);
        QTest::mouseClick(child<QAbstractButton>(order, QStringLiteral("cbtNewSO")), Qt::LeftButton);
        ASSERT_GT(ctx.pick.currentSONum, 0);
        ctx.pick.singleItemMode = true;
        DataGrid* g = grid(list, QStringLiteral("ItemListGrd"));
        g->selectRowIndex(0);
        ui.answerInput(QStringLiteral("30"));
        child<QAction>(list, QStringLiteral("mnuAdd"))->trigger();
        ASSERT_TRUE(ui.scriptUsedUp()) << ui.messages().join('|').toStdString();
        ASSERT_EQ(Money::fromVariant(lineValue("Sales_Price")), Money::fromInt(30));
    }
    // Print List with its save dialog cancelled.
    void printList(StockMainWindow* stock)
    {
        ui.answerFile(QString());
        click(stock, QStringLiteral("cbtPrintList"));
        ASSERT_EQ(ui.count("save"), 1);
        ASSERT_EQ(lineValue("Part_Number").toString(), "PN-9");
    }
    // The unit list's Update of the line's model name, for the line only.
    void updateOnTheUnitList(UnitListWindow* list)
    {
        type(list, "txtModelName", "ASPIRE");
        ui.answer(ui::Answer::No);
        click(list, QStringLiteral("cbtUpdate"));
        ASSERT_TRUE(ui.scriptUsedUp()) << ui.messages().join('|').toStdString();
        ASSERT_EQ(lineValue("Model_Name").toString(), "ASPIRE");
    }
    StockMainWindow* stock = nullptr;
    UnitListWindow* list = nullptr;
    // The stock window on the laptops, and the line's unit list.
    void openTheLine()
    {
        stock = openStock();
        clickTab(stock, "LAPTOP");
        list = openLine(stock, line);
        ASSERT_NE(list, nullptr);
    }
    void doWork(Work work)
    {
        switch (work) {
        case Work::AddToSalesOrder: addToSalesOrder(list); return;
        case Work::PrintList: printList(stock); return;
        case Work::UnitListUpdate: updateOnTheUnitList(list); return;
        }
    }
};

class UnitListAfterOwnWork : public OwnWorkOnALine, public ::testing::WithParamInterface<OwnWorkCase> {};

TEST_P(UnitListAfterOwnWork, UpdateGoesAheadUnlessATypedBoxWasAlsoWritten)
{
    const OwnWorkCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openTheLine());
    ASSERT_EQ(boxText(list, "txtSalesPrice"), inLocale("0.00"));
    ASSERT_EQ(boxText(list, "txtPartNo"), QString());
    if (c.typedBox)
        type(list, c.typedBox, inLocale(c.typedText));

    doWork(c.work);

    ui.clear();
    type(list, "txtModelName", "ASPIRE");
    ui.answer(ui::Answer::No);
    click(list, QStringLiteral("cbtUpdate"));

    if (c.refused) {
        EXPECT_EQ(ui.messages().last(), stock::lineChangedElsewhereMessage());
        EXPECT_EQ(lineValue("Model_Name").toString(), "LATITUDE");
        EXPECT_EQ(boxText(list, c.typedBox), inLocale(c.typedText));
    } else {
        EXPECT_EQ(ui.messages(), QStringList{"Do you wish to set the changes for all items in this Batch?"});
        EXPECT_EQ(lineValue("Model_Name").toString(), "ASPIRE");
    }
    // What the work wrote stays, and the boxes the user left alone show it.
    EXPECT_EQ(Money::fromVariant(lineValue("Sales_Price")),
              c.work == Work::AddToSalesOrder ? Money::fromInt(30) : Money());
    EXPECT_EQ(lineValue("Part_Number").toString(), c.work == Work::PrintList ? "PN-9" : "");
    if (!c.typedBox) {
        EXPECT_EQ(boxText(list, "txtSalesPrice"), inLocale(c.work == Work::AddToSalesOrder ? "30.00" : "0.00"));
        EXPECT_EQ(boxText(list, "txtPartNo"), c.work == Work::PrintList ? "PN-9" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Work, UnitListAfterOwnWork,
    ::testing::Values(OwnWorkCase{"AddToSalesOrder", Work::AddToSalesOrder, nullptr, nullptr, false},
                      OwnWorkCase{"PrintList", Work::PrintList, nullptr, nullptr, false},
                      OwnWorkCase{"AddToSalesOrderOverATypedPrice", Work::AddToSalesOrder, "txtSalesPrice", "45.00", true},
                      OwnWorkCase{"PrintListOverATypedPartNumber", Work::PrintList, "txtPartNo", "MYPN7", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The stock-line window open on the same line beside the unit list: after the work, the user
// unlocks, types a location and updates.
class StockLineWindowAfterOwnWork : public OwnWorkOnALine, public ::testing::WithParamInterface<OwnWorkCase> {};

TEST_P(StockLineWindowAfterOwnWork, UpdateGoesAheadUnlessATypedBoxWasAlsoWritten)
{
    const OwnWorkCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openTheLine());
    navigator.openStockLine(line, Right::Stock);
    auto* window = windows.find<StockLineWindow>(kStockLineWindowName);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(boxText(window, "txtSellPrice"), inLocale("0.00"));
    auto* update = child<QAbstractButton>(window, QStringLiteral("cbtUpdate"));
    if (c.typedBox) {
        QTest::mouseClick(update, Qt::LeftButton);
        type(window, c.typedBox, inLocale(c.typedText));
    }

    doWork(c.work);

    ui.clear();
    if (!c.typedBox)
        QTest::mouseClick(update, Qt::LeftButton);
    ASSERT_EQ(update->text(), "Update");
    type(window, "txtLocation", "BAY 9");
    QTest::mouseClick(update, Qt::LeftButton);

    if (c.refused) {
        EXPECT_EQ(ui.messages(), QStringList{stock::lineChangedElsewhereMessage()});
        EXPECT_EQ(lineValue("Location").toString(), "SHELF 1");
        EXPECT_EQ(boxText(window, c.typedBox), inLocale(c.typedText));
        EXPECT_EQ(boxText(window, "txtLocation"), "BAY 9");
    } else {
        EXPECT_EQ(ui.messages(), QStringList{"Update successful"});
        EXPECT_EQ(lineValue("Location").toString(), "BAY 9");
    }
    // What the work wrote stays, and the boxes the user left alone show it.
    EXPECT_EQ(Money::fromVariant(lineValue("Sales_Price")),
              c.work == Work::AddToSalesOrder ? Money::fromInt(30) : Money());
    EXPECT_EQ(lineValue("Part_Number").toString(), c.work == Work::PrintList ? "PN-9" : "");
    EXPECT_EQ(lineValue("Model_Name").toString(), c.work == Work::UnitListUpdate ? "ASPIRE" : "LATITUDE");
    if (!c.typedBox) {
        EXPECT_EQ(boxText(window, "txtSellPrice"), inLocale(c.work == Work::AddToSalesOrder ? "30.00" : "0.00"));
        EXPECT_EQ(boxText(window, "txtPartNumber"), c.work == Work::PrintList ? "PN-9" : "");
        EXPECT_EQ(child<QComboBox>(window, QStringLiteral("cboModelName"))->currentText(),
                  c.work == Work::UnitListUpdate ? "ASPIRE" : "LATITUDE");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Work, StockLineWindowAfterOwnWork,
    ::testing::Values(OwnWorkCase{"AddToSalesOrder", Work::AddToSalesOrder, nullptr, nullptr, false},
                      OwnWorkCase{"PrintList", Work::PrintList, nullptr, nullptr, false},
                      OwnWorkCase{"UnitListUpdate", Work::UnitListUpdate, nullptr, nullptr, false},
                      OwnWorkCase{"AddToSalesOrderOverATypedPrice", Work::AddToSalesOrder, "txtSellPrice", "45.00", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
