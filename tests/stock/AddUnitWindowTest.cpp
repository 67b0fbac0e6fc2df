// The "Add Model" window as the user works it: Add with its checks, its barcode question and the
// new unit's card; Multi Add with its quantity; and the unit list's Add Item opening it.
#include "StockUiTest.h"

#include "stock/windows/AddUnitWindow.h"
#include "support/LocaleText.h"

#include <QPlainTextEdit>

namespace {

// Drives the add-unit window through its own boxes and buttons, with each question answered from a
// script, then checks the messages shown, the rows in stock_items and whether the window is still
// loaded. The fixture stores one stock line and opens the window on it; the parametrised suites
// derive from the fixture and run one scenario over a table of cases. A refusal must leave both
// the table and the window as they were, while a success closes the window.
class AddUnitWindowTest : public StockUiTest {
protected:
    // Key of the stored line, the Batch_Code its units are counted under; 0 until SetUp has
    // inserted it.
    qint64 line = 0;
    // Valid only while the window is loaded: once addClosed() has returned true, or the window is
    // unloaded, this pointer must not be used.
    AddUnitWindow* add = nullptr;

    // The line is inserted before the labels are set because lblBatch carries its number. Labels
    // also come before any typing, since setBatchLabels empties the typed boxes.
    void SetUp() override
    {
        StockUiTest::SetUp();
        useCategories({"LAPTOP"});
        cache.gradeList = QStringList{"A", "B"};
        cache.conditionList = QStringList{"GOOD", "FAULTY"};
        asBookingIn();
        line = rows.stockLine({{"Model_Name", "X200"}, {"Manufacturer", "ACME"}, {"PO_No", 5}});
        add = windows.window<AddUnitWindow>(kAddUnitWindowName);
        add->setBatchLabels({.lblManufacturer = "ACME",
                             .lblModelName = "X200",
                             .lblSpec = "I5",
                             .lblCategory = "LAPTOP",
                             .lblBatch = QString::number(line),
                             .lblSupplier = "SUPP01",
                             .lblPONo = "5",
                             .lblEngineer = "TESTER",
                             .lblCost = inLocale("100.00"),
                             .lblSales = inLocale("150.00")});
        windows.open(kAddUnitWindowName);
    }

    // The two line edits get real key events, which add to what a box already holds, so an empty
    // argument leaves the box as it was and a second call would append. The combo boxes have their
    // text replaced instead.
    void fill(const QString& serial, const QString& location, const QString& condition, const QString& grade)
    {
        QTest::keyClicks(child<QLineEdit>(add, "txtSerialNo"), serial);
        QTest::keyClicks(child<QLineEdit>(add, "txtLocation"), location);
        child<QComboBox>(add, "cboCondition")->setEditText(condition);
        child<QComboBox>(add, "cboGrade")->setEditText(grade);
    }
    qint64 unitsOfLine(qint64 code)
    {
        return t->selectRaw("SELECT count(*) FROM stock_items WHERE Batch_Code = ?", {code})->rows[0][0].toLongLong();
    }
    // Carries out pending deferred deletions first, so a window merely scheduled for deletion no
    // longer counts as open.
    bool addClosed()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return windows.find(kAddUnitWindowName) == nullptr;
    }
};

// One set of box contents and the single message expected for it. The name becomes part of the
// test's name, so it must be unique within the suite and free of blanks.
struct CheckCase {
    const char* name;
    const char *serial, *location, *condition, *grade;
    const char* message;
};

class AddWindowChecks : public AddUnitWindowTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(AddWindowChecks, TheFirstEmptyBoxIsNamedAndNothingIsWritten)
{
    const CheckCase& c = GetParam();
    fill(c.serial, c.location, c.condition, c.grade);
    click(add, "cbtAdd");
    // Comparing the whole list proves that checking stops at the first empty box: a second message
    // would fail the case.
    EXPECT_EQ(ui.messages(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(ui.lastMessage()->title, "Orvanta");
    // No question was asked, so the boxes are checked before the barcode is requested.
    EXPECT_EQ(ui.count("input"), 0);
    EXPECT_EQ(unitsOfLine(line), 0);
    EXPECT_FALSE(addClosed());
}

// The first case leaves two boxes empty and expects only the serial to be named; the second shows
// that a serial of three blanks counts as empty.
INSTANTIATE_TEST_SUITE_P(Boxes, AddWindowChecks,
                         ::testing::Values(CheckCase{"SerialAndLocation", "", "", "GOOD", "A", "Serial No cannot be empty!"},
                                           CheckCase{"SerialOfBlanks", "   ", "S1", "GOOD", "A", "Serial No cannot be empty!"},
                                           CheckCase{"Location", "SN", "", "GOOD", "A", "Location cannot be empty!"},
                                           CheckCase{"Condition", "SN", "S1", "", "A", "Condition cannot be empty!"},
                                           CheckCase{"Grade", "SN", "S1", "GOOD", "", "Grade cannot be empty!"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddUnitWindowTest, AddWritesTheUnitTellsItsBarcodeAndOpensItsCard)
{
    fill("sn-77", "shelf 3", "GOOD", "A");
    ui.answerInput(QString());  // no barcode scanned: made from the line and the row
    click(add, "cbtAdd");
    ASSERT_EQ(ui.count("input"), 1);
    EXPECT_EQ(ui.asked.first().text, "Please scan the barcode here:\r\n(Leave blank to Auto Generate a Barcode");
    EXPECT_EQ(ui.asked.first().title, "Info");
    auto r = t->selectRaw("SELECT id, Barcode_No, Serial_No FROM stock_items WHERE Batch_Code = ?", {line});
    ASSERT_EQ(r->size(), 1);
    const QString barcode = QString::number(line) + "-" + QString::number(r->rows[0][0].toLongLong(), 16).toUpper();
    EXPECT_EQ(r->rows[0][1].toString(), barcode);
    EXPECT_EQ(r->rows[0][2].toString(), "SN-77");
    EXPECT_EQ(ui.messages(), QStringList{"Unit has been successfully entered into database\r\nThe barcode number is: "
                                         + barcode});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Information);
    // Exactly one recount, for the line that received the unit.
    EXPECT_EQ(recounted, QVector<qint64>{line});
    ASSERT_NE(unitCard(), nullptr);
    EXPECT_EQ(boxText(unitCard(), "barcodeTxt"), barcode);
    EXPECT_EQ(boxText(unitCard(), "serialTxt"), "SN-77");
    EXPECT_TRUE(addClosed());
}

// The typed " dup " collides with the stored "DUP", so neither outer blanks nor letter case make a
// serial different. The one unit counted at the end is the seeded one.
TEST_F(AddUnitWindowTest, ASerialOfTheLineInStockIsRefusedBeforeTheBarcodeIsAsked)
{
    rows.unit(line, {{"Serial_No", "DUP"}});
    fill(" dup ", "S1", "GOOD", "A");
    click(add, "cbtAdd");
    EXPECT_EQ(ui.messages(), QStringList{"This item's serial number and type is already booked into the system!\r\n"
                                         "Please check the unique serial number."});
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
    EXPECT_EQ(ui.count("input"), 0);
    EXPECT_EQ(unitsOfLine(line), 1);
}

// The barcode is held by a different line from the one being added to, so the check reaches across
// lines, and the message names the holder.
TEST_F(AddUnitWindowTest, AScannedBarcodeInStockIsRefusedNamingItsLine)
{
    const qint64 other = rows.stockLine();
    rows.unit(other, {{"Barcode_No", "HELD"}});
    fill("SN-1", "S1", "GOOD", "A");
    ui.answerInput(QStringLiteral("HELD"));
    click(add, "cbtAdd");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("The barcode HELD is already in stock on line %1.").arg(other)});
    EXPECT_EQ(unitsOfLine(line), 0);
    EXPECT_FALSE(addClosed());
}

TEST_F(AddUnitWindowTest, MultiAddAsksTheQuantityAndBooksThatManyUnits)
{
    // The serial stays empty on purpose: Multi Add accepts that, whereas Add refuses it.
    fill("", "bay 9", "GOOD", "A");
    ui.answerInput(QStringLiteral("3"));
    click(add, "cbtMultiAdd");
    ASSERT_EQ(ui.count("input"), 1);
    EXPECT_EQ(ui.asked.first().text,
              "Enter Quantity of same model. Serial numbers and Barcodes can be amended later for these items");
    EXPECT_EQ(ui.asked.first().title, "Multiple Entry");
    EXPECT_EQ(ui.messages(), QStringList{});
    EXPECT_EQ(unitsOfLine(line), 3);
    EXPECT_EQ(ui.progress.first(), (QPair<int, int>{1, 3}));
    // The last report is 0 of 0, after a first one of 1 of 3.
    EXPECT_EQ(ui.progress.last(), (QPair<int, int>{0, 0}));
    // Three units booked, yet the line is recounted once, not once per unit.
    EXPECT_EQ(recounted, QVector<qint64>{line});
    EXPECT_TRUE(addClosed());
}

// An answer of nullopt is a cancelled question, which differs from a blank text given as an
// answer.
struct QuantityAnswer {
    const char* name;
    std::optional<QString> answer;
    const char* message;  // "" for none
};

class MultiAddAnswers : public AddUnitWindowTest, public ::testing::WithParamInterface<QuantityAnswer> {};

TEST_P(MultiAddAnswers, NothingIsBookedWithoutAQuantity)
{
    fill("", "bay 9", "GOOD", "A");
    ui.answerInput(GetParam().answer);
    click(add, "cbtMultiAdd");
    // Joining an empty list gives "", so cases with no message and cases with one share this
    // comparison.
    EXPECT_EQ(ui.messages().join('|'), QString::fromUtf8(GetParam().message));
    EXPECT_EQ(unitsOfLine(line), 0);
    EXPECT_FALSE(addClosed());
}

// Cancel, zero and a negative number end silently, while text and excessive numbers are reported.
// 40000 already overflows although it would fit a 32-bit integer; 99999999999 would not fit even
// that.
INSTANTIATE_TEST_SUITE_P(
    Answers, MultiAddAnswers,
    ::testing::Values(QuantityAnswer{"Cancel", std::nullopt, ""}, QuantityAnswer{"Zero", "0", ""},
                      QuantityAnswer{"Negative", "-4", ""},
                      QuantityAnswer{"Text", "lots", "Error in frmAnotherModel.cbtMultiAdd : 13 : Type mismatch"},
                      QuantityAnswer{"TooMany", "40000", "Error in frmAnotherModel.cbtMultiAdd : 6 : Overflow"},
                      QuantityAnswer{"BeyondTheCountColumn", "99999999999",
                                     "Error in frmAnotherModel.cbtMultiAdd : 6 : Overflow"}),
    [](const auto& info) { return std::string(info.param.name); });

// All boxes start empty and one is filled after each refusal, so every click uncovers the next
// check. Messages accumulate, hence last() after the first comparison.
TEST_F(AddUnitWindowTest, MultiAddChecksLocationGradeAndConditionInThatOrder)
{
    fill("", "", "", "");
    click(add, "cbtMultiAdd");
    EXPECT_EQ(ui.messages(), QStringList{"Please enter a Location for these Items"});
    QTest::keyClicks(child<QLineEdit>(add, "txtLocation"), "X");
    click(add, "cbtMultiAdd");
    EXPECT_EQ(ui.messages().last(), "Please select a Grade for these Items");
    child<QComboBox>(add, "cboGrade")->setEditText("A");
    click(add, "cbtMultiAdd");
    EXPECT_EQ(ui.messages().last(), "Please select a Condition for these Items");
    EXPECT_EQ(ui.count("input"), 0);
}

TEST_F(AddUnitWindowTest, AWindowOpenedAgainKeepsNothingOfTheLastOpening)
{
    fill("SN-1", "S1", "GOOD", "A");
    // Only lblBatch is given, so the other labels fall back to their defaults: the manufacturer
    // "ACME" from SetUp must vanish along with the typed serial.
    add->setBatchLabels({.lblBatch = "99"});
    EXPECT_EQ(boxText(add, "txtSerialNo"), "");
    EXPECT_EQ(add->batchLabels().lblManufacturer, "");
    EXPECT_EQ(add->batchLabels().lblBatch, "99");
}

TEST_F(AddUnitWindowTest, TheUnitListsAddItemOpensItOnTheLine)
{
    ctx.navigator = &navigator;
    // SetUp's window has to be really gone first; otherwise the lookup after the click could find
    // that one instead of a window opened by the list.
    windows.unload(add);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto l = stock::loadLine(t.db(), line);
    auto* list = windows.window<UnitListWindow>(kUnitListName);
    ASSERT_TRUE(list->openLine(**l, Right::Stock).ok());
    windows.open(kUnitListName);
    click(list, "cbtAddItem");
    auto* opened = windows.find<AddUnitWindow>(kAddUnitWindowName);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->batchLabels().lblBatch, QString::number(line));
    EXPECT_EQ(opened->batchLabels().lblModelName, "X200");
    // SetUp never sets this label, so its value can only come from opening through the list.
    EXPECT_EQ(opened->batchLabels().lblstatus, "In Stock");
}

}  // namespace
