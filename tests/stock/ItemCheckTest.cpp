// The item look-up as the user meets it: a code of each kind opens the unit card or the stock-line
// window, an unknown one says so, and nothing is written by looking.
#include "StockUiTest.h"

#include "app/Registration.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/StockLineWindow.h"
#include "shell/windows/MainWindow.h"
#include "stock/windows/ItemCheck.h"
#include "support/LocaleText.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace {

class ItemCheck : public StockUiTest {
protected:
    void SetUp() override
    {
        StockUiTest::SetUp();
        // Every window as the program registers them, crossed to by the program's navigator.
        registerAllWindows(ctx);
        ctx.navigator = &navigator;
        useCategories({"LAPTOP", "CABLES"});
        asAdmin();
    }
    void check(const QString& code) { runItemCheck(ctx, nullptr, code, Right::ItemCheck); }
    StockLineWindow* lineWindow() { return windows.find<StockLineWindow>(kStockLineWindowName); }
    QVariant lineValue(qint64 code, const char* column) { return rows.valueOf("stock_batch", "Batch_Code", code, column); }
};

TEST_F(ItemCheck, AUnitBarcodeOpensTheCardOfThatUnit)
{
    const qint64 line = rows.stockLine();
    rows.unit(line, {{"Barcode_No", "57-FF"}, {"Serial_No", "SN-1"}, {"PO_No", 404}});
    check("57-ff");
    UnitCard* card = unitCard();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(boxText(card, "barcodeTxt"), "57-FF");
    EXPECT_EQ(child<QAbstractButton>(card, "cbtRelease")->text(), "Release");
    // A purchase order that is not there leaves the delivery boxes empty, without a word.
    EXPECT_EQ(boxText(card, "dateTxt"), "");
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    EXPECT_EQ(lineWindow(), nullptr);
}

// Scanned with what a paste out of a UTF-8 file or a scanner puts around it, a code opens the card
// of the unit its label names, as every road that writes a barcode trims it.
TEST_F(ItemCheck, ACodeWithMarksAndBlanksAroundItOpensTheCardOfItsUnit)
{
    rows.unit(rows.stockLine(), {{"Barcode_No", "LAP-0001"}, {"Serial_No", "SN-1"}});
    check(QStringLiteral("\uFEFF LAP-0001\u200B"));
    ASSERT_NE(unitCard(), nullptr) << ui.messages().join('|').toStdString();
    EXPECT_EQ(boxText(unitCard(), "barcodeTxt"), "LAP-0001");
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
}

// A unit stored with a byte-order mark in front of its barcode, before the roads trimmed it, is
// found by the code as it came and shown as it is stored, mark and all.
TEST_F(ItemCheck, AUnitStoredWithAMarkIsFoundAndShownAsStored)
{
    rows.unit(rows.stockLine(), {{"Barcode_No", QStringLiteral("\uFEFFLAP-0002")}, {"Serial_No", "SN-2"}});
    check(QStringLiteral("\uFEFFLAP-0002"));
    ASSERT_NE(unitCard(), nullptr) << ui.messages().join('|').toStdString();
    EXPECT_EQ(boxText(unitCard(), "barcodeTxt"), QStringLiteral("\uFEFFLAP-0002"));
}

TEST_F(ItemCheck, AReleasedUnitOpensTheCardToRestock)
{
    rows.releasedUnit(rows.stockLine(), {{"Barcode_No", "OLD-1"}, {"Serial_No", "SER-OLD"}});
    check("SER-OLD");
    ASSERT_NE(unitCard(), nullptr);
    EXPECT_EQ(boxText(unitCard(), "barcodeTxt"), "OLD-1");
    EXPECT_EQ(child<QAbstractButton>(unitCard(), "cbtRelease")->text(), "Restock");
}

TEST_F(ItemCheck, ABatchCodeOpensTheStockLineWindowAndLookingWritesNothing)
{
    const qint64 code = rows.stockLine({{"Category", "CABLES"}, {"Multi_Item", "TRUE"}, {"Direct", "TRUE"},
                                        {"Location", "WAREHOUSE"}, {"Quantity_available", 999999},
                                        {"Stock_Code", "CAB-1"}});
    check(QString::number(code) + ".0");
    StockLineWindow* w = lineWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Stock View");
    EXPECT_EQ(boxText(w, "txtBatchCode"), QString::number(code));
    EXPECT_EQ(child<QComboBox>(w, "cboStockCode")->currentText(), "CAB-1");
    EXPECT_EQ(boxText(w, "txtLocation"), "WAREHOUSE");
    EXPECT_TRUE(child<QCheckBox>(w, "chkDirect")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(w, "txtLocation")->font().bold());
    // The flags keep their stored spelling: showing them wrote nothing back.
    EXPECT_EQ(lineValue(code, "Multi_Item").toString(), "TRUE");
    EXPECT_EQ(lineValue(code, "Direct").toString(), "TRUE");
    EXPECT_EQ(unitCard(), nullptr);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(ItemCheck, ADeletedLineIsFoundByItsStockCode)
{
    const qint64 code = rows.stockLine({{"Stock_Code", "GONE-LINE"}, {"Status", "Deleted"}, {"Multi_Item", "TRUE"}});
    check("GONE-LINE");
    ASSERT_NE(lineWindow(), nullptr);
    EXPECT_EQ(boxText(lineWindow(), "txtBatchCode"), QString::number(code));
}

TEST_F(ItemCheck, ASecondLineShowsNothingOfTheFirst)
{
    const qint64 first = rows.stockLine({{"Stock_Code", "FIRST"}, {"Part_Number", "PN-1"}, {"Serial_No", "LS-1"},
                                         {"Sub_Category", "ULTRA"}, {"Multi_Item", "TRUE"}});
    const qint64 second = rows.stockLine({{"Stock_Code", QVariant()}, {"Part_Number", QVariant()},
                                          {"Serial_No", "LS-2"}, {"Cost_Price", QVariant()}, {"Location", QVariant()},
                                          {"Multi_Item", QVariant()}});
    check("LS-1");
    ASSERT_EQ(boxText(lineWindow(), "txtBatchCode"), QString::number(first));
    check("LS-2");
    StockLineWindow* w = lineWindow();
    EXPECT_EQ(boxText(w, "txtBatchCode"), QString::number(second));
    EXPECT_EQ(child<QComboBox>(w, "cboStockCode")->currentText(), "");
    EXPECT_EQ(child<QComboBox>(w, "cboStockCode")->count(), 0);
    EXPECT_EQ(boxText(w, "txtPartNumber"), "");
    EXPECT_EQ(boxText(w, "txtLocation"), "");
    EXPECT_EQ(boxText(w, "txtCostPrice"), inLocale("0.00"));
    EXPECT_TRUE(lineValue(second, "Multi_Item").isNull());
}

TEST_F(ItemCheck, AnUnknownCodeSaysSoAndLeavesAnOpenCardAsItWas)
{
    rows.unit(rows.stockLine(), {{"Barcode_No", "SHOWN"}});
    check("SHOWN");
    ASSERT_NE(unitCard(), nullptr);
    check("NO-SUCH-THING");
    EXPECT_EQ(ui.messages(), QStringList{"This Item cannot be found either by Barcode or Serial Number"});
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Result");
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(boxText(unitCard(), "barcodeTxt"), "SHOWN");
}

// The main window's Item Check asks for the code; Cancel, an empty answer and "0" do nothing.
struct AnswerCase {
    const char* name;
    std::optional<QString> answer;
    bool opens;
};

class ItemCheckButton : public ItemCheck, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ItemCheckButton, AsksForTheCodeAndLooksItUp)
{
    rows.unit(rows.stockLine(), {{"Barcode_No", "0"}});
    rows.unit(rows.stockLine(), {{"Barcode_No", "SCANNED"}});
    auto* main = windows.window<MainWindow>("MainMenuFrm");
    ASSERT_NE(main, nullptr);
    ui.answerInput(GetParam().answer);
    main->ItemCheck(QString());
    ASSERT_EQ(ui.count("input"), 1);
    EXPECT_EQ(ui.asked.first().text, "Scan the Unit's Barcode or Type in the Serial Number");
    EXPECT_EQ(ui.asked.first().title, "Lookup Item");
    EXPECT_EQ(ui.count("message"), 0);
    EXPECT_EQ(unitCard() != nullptr, GetParam().opens);
    delete main;
}

INSTANTIATE_TEST_SUITE_P(Answers, ItemCheckButton,
                         ::testing::Values(AnswerCase{"Cancel", std::nullopt, false}, AnswerCase{"Empty", "", false},
                                           AnswerCase{"Zero", "0", false}, AnswerCase{"ACode", "SCANNED", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
