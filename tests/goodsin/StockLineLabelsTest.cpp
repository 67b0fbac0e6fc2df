// Print Barcode of the stock-line window: the line saved first when it is new, the template and
// the serial-number question, the template kept in the line, and the sheet of labels it prints.
#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/StockLineWindow.h"
#include "labels/rules/LabelTemplates.h"
#include "labels/windows/LabelDesigner.h"
#include "support/AppFixture.h"
#include "support/KeptPictures.h"
#include "support/PdfText.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The tests compare the window's messages with this text by equality, line breaks included, so a
// change of wording in the window has to be made here too.
const QString kQuestion = QStringLiteral("Do you wish to use Serial No for Barcode printout?\r\n\r\n"
                                         "Clicking 'No' will use the Batch Code for Barcode printout.");

// Each test stores a line, opens it, picks a template, scripts the answers on ui and only then
// calls print(), because the click runs the whole print before it returns. What happened is read
// back afterwards from three places: the messages on ui, the PDF files it collected, and the
// line's row in stock_batch.
class StockLineLabels : public AppFixture {
protected:
    // Set by openLine, or by the new-line test itself. It goes stale once windows.unloadAll has
    // run and must be set again before the next use.
    StockLineWindow* w = nullptr;

    // The base class comes first, since ctx, rows, cache and windows are used right after it.
    // Tests that need an administrator set adminUser themselves.
    void SetUp() override
    {
        AppFixture::SetUp();
        registerGoodsInWindows(ctx);
        rows.category("CABLES");
        // Read after the category row is inserted, so that the cached list holds CABLES when a
        // window fills its boxes.
        cache.getStockCategories();
        ctx.session.currentUser = QStringLiteral("TESTER");
        ctx.session.bookingInRight = true;
        ctx.session.heldRights = int(Right::BookingIn);
        // "Shelf" is a whole template, 3 × 8 labels of a line's stock code and barcode; "Small"
        // has lost its label size.
        labels::LabelTemplate shelf;
        shelf.name = QStringLiteral("Shelf");
        // The tests look the size up again under this same built-in name, and beyondTheSheet
        // quotes it in the message it expects.
        shelf.size = labels::builtInSizes()[0].name;
        shelf.barcodeSize = QStringLiteral("32");
        shelf.fields = {{QStringLiteral("Stock Code"), 120, 60}, {QStringLiteral("Barcode"), 120, 600}};
        labels::SizeSettings size;
        // The sheet test crops by these measures in twips, 1440 to the inch: 5.0 mm is about
        // 283.5, 12.0 mm about 680, 33.9 mm about 1922 and 63.5 mm exactly 3600. Changing one here
        // means changing the numbers there.
        size.borderX = labels::mmToBorderText(5.0);
        size.borderY = labels::mmToBorderText(12.0);
        size.height = labels::mmToLengthText(33.9);
        size.width = labels::mmToLengthText(63.5);
        size.across = QStringLiteral("3");
        size.down = QStringLiteral("8");
        // The template is saved under a session of its own with administrator rights, so the
        // session the window under test sees keeps the plain booking-in rights.
        Session boss;
        boss.adminUser = true;
        EXPECT_TRUE(labels::LabelTemplateStore(t.db()).save(boss, shelf, size).ok());
        // Written as a bare setting row, past the template store: the combo box can offer the
        // name, while a print finds no size behind it.
        rows.setting("Template", "Small");
    }
    // The windows are unloaded first and their deferred deletions are then delivered by hand,
    // because no event loop runs here to do it. Without that a window could outlive the test that
    // opened it.
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns the new line's Batch_Code, the key for openLine and lineValue and also the number
    // printed as barcode when the serial question is answered No.
    qint64 storedLine(const char* serial)
    {
        return rows.stockLine({{"Multi_Item", "TRUE"}, {"Stock_Code", "LAT-E6410"}, {"Serial_No", serial}});
    }
    void openLine(qint64 code)
    {
        w = windows.window<StockLineWindow>(kStockLineWindowName);
        w->openExistingLine(code);
        windows.open(kStockLineWindowName);
    }
    // A name that is not listed gives index -1 and fails here with the name in the output. The
    // ASSERT leaves only this helper, not the test that called it.
    void chooseTemplate(const QString& name)
    {
        auto* c = w->findChild<QComboBox*>("cboTemplate");
        const int i = c->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        c->setCurrentIndex(i);
    }
    void print() { QTest::mouseClick(w->findChild<QPushButton*>("cbtPrint"), Qt::LeftButton); }
    QVariant lineValue(qint64 code, const char* column) { return rows.valueOf("stock_batch", "Batch_Code", code, column); }
};

// ---------------------------------------------------------------- each step and what it says

struct PrintCase {
    const char* name;
    const char* templateName;   // "" for none chosen
    // Scripted in every case, also where the print stops before the question is asked.
    ui::Answer serialAnswer;
    const char* serialBox;
    bool printerChosen;
    QStringList says;           // after the serial question, when it is asked
    const char* lastTitle;
    // Empty where the print stopped before the template was written to the line.
    const char* storedTemplate; // the line's Template afterwards
    int printerDialogs;
};

class PrintSteps : public StockLineLabels, public ::testing::WithParamInterface<PrintCase> {};

// The cases pin the order of the steps. An empty serial box leaves the stored Template empty
// although Shelf was chosen, while Small is stored although its size is then not found: the
// template is kept after the serial check and before the size is looked up.
TEST_P(PrintSteps, StopWhereTheySayAndKeepTheTemplateOnceAsked)
{
    const PrintCase& c = GetParam();
    const qint64 code = storedLine("SN12345");
    openLine(code);
    // The box is overwritten after opening, so it can differ from the stored SN12345. The case
    // with an empty box is refused, which shows that the print goes by the box and not by the row.
    w->findChild<QLineEdit*>("txtInterface")->setText(QLatin1String(c.serialBox));
    if (*c.templateName)
        chooseTemplate(QLatin1String(c.templateName));
    // The printer's answer is scripted even where the dialog must not come up; the count of print
    // dialogs below tells whether it was reached.
    ui.answer(c.serialAnswer).answerPrint(c.printerChosen);
    print();

    EXPECT_EQ(ui.messages(), c.says);
    // Stops the test when nothing was said, since the next line reads through the pointer.
    ASSERT_NE(ui.lastMessage(), nullptr);
    EXPECT_EQ(ui.lastMessage()->title, QLatin1String(c.lastTitle));
    // With no template chosen the question is never asked and the loop checks nothing; the other
    // three cases check its title, buttons and icon.
    for (const ScriptedUi::Asked& a : ui.asked)
        if (a.text == kQuestion) {
            EXPECT_EQ(a.title, QStringLiteral("Select Barcode"));
            EXPECT_EQ(a.buttons, ui::Buttons::YesNoDefaultNo);
            EXPECT_EQ(a.icon, ui::Icon::Information);
        }
    EXPECT_EQ(ui.count(QStringLiteral("print")), c.printerDialogs);
    EXPECT_TRUE(ui.pdfFiles.isEmpty());
    EXPECT_EQ(lineValue(code, "Template").toString(), QLatin1String(c.storedTemplate));
    // Every one of these early stops has to leave the busy state again.
    EXPECT_FALSE(ui.busy());
}

INSTANTIATE_TEST_SUITE_P(
    StockLineLabels, PrintSteps,
    ::testing::Values(
        PrintCase{"NoTemplateChosen", "", ui::Answer::Yes, "SN12345", true,
                  {"Please select a Label Template"}, "Print Template", "", 0},
        PrintCase{"SerialAskedForButTheBoxIsEmpty", "Shelf", ui::Answer::Yes, "", true,
                  {kQuestion, "Please populate Serial No first"}, "Serial No empty", "", 0},
        PrintCase{"ATemplateWithoutItsSize", "Small", ui::Answer::No, "", true,
                  {kQuestion, "Label Template not found!"}, "Invalid Template", "Small", 0},
        PrintCase{"PrinterDialogCancelled", "Shelf", ui::Answer::No, "", false, {kQuestion}, "Select Barcode",
                  "Shelf", 1}),
    [](const ::testing::TestParamInfo<PrintCase>& i) { return std::string(i.param.name); });

TEST_F(StockLineLabels, AKeptTemplateIsChosenAgainAtTheNextOpening)
{
    const qint64 code = storedLine("");
    openLine(code);
    chooseTemplate(QStringLiteral("Shelf"));
    print();  // No, then the printer dialog cancelled
    // The first window is really destroyed before the line is opened again. Otherwise the combo
    // box could still show Shelf from the earlier choice, and the test would not prove that it
    // came from the stored row.
    windows.unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    openLine(code);
    EXPECT_EQ(w->findChild<QComboBox*>("cboTemplate")->currentText(), QStringLiteral("Shelf"));
}

// The template this window kept by printing is its own doing, not another workstation's save: the
// window's next update goes ahead.
TEST_F(StockLineLabels, AnUpdateAfterPrintingFromTheSameWindowGoesAhead)
{
    // An administrator gets no login prompt at the Unlock and Update clicks.
    ctx.session.adminUser = true;
    const qint64 code = storedLine("");
    openLine(code);
    chooseTemplate(QStringLiteral("Shelf"));
    print();  // No, then the printer dialog cancelled
    // Makes sure that printing did write to the row; without that write the update below would
    // have nothing to be mistaken about.
    ASSERT_EQ(lineValue(code, "Template").toString(), QStringLiteral("Shelf"));
    auto* update = w->findChild<QPushButton*>("cbtUpdate");
    // The first click on this button unlocks the boxes and the second one, after the edit, saves
    // them.
    QTest::mouseClick(update, Qt::LeftButton);
    w->findChild<QLineEdit*>("txtLocation")->setText(QStringLiteral("BIN 4"));
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(ui.lastMessage()->text, QStringLiteral("Update successful"));
    EXPECT_EQ(lineValue(code, "Location").toString(), QStringLiteral("BIN 4"));
}

// A serial number Code 39 has no bars for (digits of another script) is said before the printer
// is asked for: no sheet of labels is spent with a blank barcode.
TEST_F(StockLineLabels, ABarcodeCode39CannotHoldIsRefusedBeforeThePrinterIsAskedFor)
{
    const qint64 code = storedLine("١٢٣");
    openLine(code);
    chooseTemplate(QStringLiteral("Shelf"));
    // Yes makes the serial number the barcode. The printer is scripted to accept, so a missing
    // print dialog comes from the refusal and not from a cancel.
    ui.answer(ui::Answer::Yes).answerPrint(true);
    print();
    EXPECT_EQ(ui.count(QStringLiteral("print")), 0);
    EXPECT_TRUE(ui.pdfFiles.isEmpty());
    // The question and the refusal, two in all; the ASSERT also guards the index used in the next
    // check, which fixes only the beginning of the refusal.
    ASSERT_EQ(ui.messages().size(), 2) << ui.messages().join('|').toStdString();
    EXPECT_TRUE(ui.messages()[1].startsWith(QString::fromUtf8("\"١٢٣\" cannot be printed as a Code 39 barcode: ")))
        << ui.messages()[1].toStdString();
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
}

// ---------------------------------------------------------------- counts the sheet cannot place

// What the sheet's arithmetic can place: every label within 32,767 twips of the first, across
// and down, and no more than 32,767 labels.
QString beyondTheSheet(const QString& across, const QString& down)
{
    // The counts go in as the stored texts, not as parsed numbers, so 4294967299 is expected in
    // full. The limit of 32,767 twips divided by 1440 and multiplied by 25.4 gives the 578 mm.
    return QStringLiteral("A sheet of %1 × %2 labels cannot be printed: every label must lie within 32,767 twips "
                          "(578 mm) of the first label, across and down, and a sheet holds at most 32,767 labels. "
                          "Please save the label size '%3' again in the Label Designer with fewer labels.")
        .arg(across, down, labels::builtInSizes()[0].name);
}

// A size as stored, whichever version of the program stored its texts.
struct StoredSize {
    const char* name;
    // Kept as text so that a count beyond 32 bits can be stored: 4294967299 is 2^32 + 3, which cut
    // to 32 bits would pass for a harmless 3.
    const char* across;
    const char* down;
    const char* width;   // "" for the label's own 63.5 mm
    const char* height;  // "" for 33.9 mm
    // True expects one PDF, false expects the refusal and no printer dialog. The 9 × 18 case sits
    // just inside the limit and the tenth column and nineteenth row just outside; 200 × 200 makes
    // 40,000 labels, over the 32,767.
    bool prints;
};

// GoogleTest finds this by the parameter's type and shows the case name in its output instead of
// the raw bytes of the struct, which hold pointers.
void PrintTo(const StoredSize& c, std::ostream* os) { *os << c.name; }

class StoredCounts : public StockLineLabels, public ::testing::WithParamInterface<StoredSize> {
protected:
    // Starts from the template and size that SetUp saved and changes only the counts, plus width
    // or height where the case gives one. It is saved under the same names, so it must run before
    // the line is printed.
    void storeSize(const StoredSize& c)
    {
        labels::LabelTemplate shelf = labels::LabelTemplateStore(t.db()).load(QStringLiteral("Shelf"))->value();
        labels::SizeSettings size = *labels::LabelTemplateStore(t.db()).loadSize(shelf.size);
        size.across = QLatin1String(c.across);
        size.down = QLatin1String(c.down);
        if (*c.width)
            size.width = QLatin1String(c.width);
        if (*c.height)
            size.height = QLatin1String(c.height);
        Session boss;
        boss.adminUser = true;
        ASSERT_TRUE(labels::LabelTemplateStore(t.db()).save(boss, shelf, size).ok());
    }
};

TEST_P(StoredCounts, AreRefusedBeforeThePrinterIsAskedForOrPrintTheSheet)
{
    const StoredSize& c = GetParam();
    storeSize(c);
    const qint64 code = storedLine("SN12345");
    openLine(code);
    chooseTemplate(QStringLiteral("Shelf"));
    ui.answer(ui::Answer::No).answerPrint(true);
    print();

    // Holds for both outcomes: the template is kept on the line even when the sheet is then
    // refused.
    EXPECT_EQ(lineValue(code, "Template").toString(), QStringLiteral("Shelf"));
    if (c.prints) {
        EXPECT_EQ(ui.messages(), QStringList{kQuestion});
        EXPECT_EQ(ui.pdfFiles.size(), 1);
        return;
    }
    EXPECT_EQ(ui.messages(), (QStringList{kQuestion, beyondTheSheet(QLatin1String(c.across), QLatin1String(c.down))}));
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(ui.count(QStringLiteral("print")), 0);
    EXPECT_TRUE(ui.pdfFiles.isEmpty());
    EXPECT_FALSE(ui.busy());
}

// A label of the size is 3600 twips wide with 142 between columns (3742 a column) and 1922 high:
// the ninth column starts 29,936 twips from the first, the tenth 33,678; the eighteenth row
// 32,674 twips down, the nineteenth 34,596.
INSTANTIATE_TEST_SUITE_P(
    StockLineLabels, StoredCounts,
    ::testing::Values(StoredSize{"NinetyNineThousandEachWay", "99999", "99999", "", "", false},
                      StoredSize{"ATenthColumn", "10", "8", "", "", false},
                      StoredSize{"ANineteenthRow", "3", "19", "", "", false},
                      StoredSize{"ThreeAcrossAndFourBillion", "4294967299", "8", "", "", false},
                      StoredSize{"MoreTinyLabelsThanASheetHolds", "200", "200", "0.6", "57.0", false},
                      StoredSize{"NineColumnsOfEighteenRows", "9", "18", "", "", true}),
    [](const ::testing::TestParamInfo<StoredSize>& i) { return std::string(i.param.name); });

// The whole road: the designer stores the boxes' counts as typed, and the stock line's print
// of a template of that size refuses them.
TEST_F(StockLineLabels, CountsTheDesignerSavedAsTypedAreRefusedByTheStockLinesPrint)
{
    // Set for the designer, whose Save stores the template under this session.
    ctx.session.adminUser = true;
    {
        // The inner block destroys the designer before the stock line is opened, so the print can
        // only work from what was stored.
        LabelDesigner d(ctx);
        d.show();
        d.loadTemplate(QStringLiteral("Shelf"));
        for (const char* box : {"txtAcross", "txtDown"}) {
            auto* e = d.findChild<QLineEdit*>(box);
            // Emptied first, as the typed digits would otherwise join the count already there.
            // Typing key by key sends the text through whatever the box does with a user's input.
            e->clear();
            QTest::keyClicks(e, QStringLiteral("99999"));
        }
        d.findChild<QPushButton*>("cbtSave")->click();
    }
    const labels::SizeSettings stored = *labels::LabelTemplateStore(t.db()).loadSize(labels::builtInSizes()[0].name);
    EXPECT_EQ(stored.across, QStringLiteral("99999"));
    EXPECT_EQ(stored.down, QStringLiteral("99999"));

    const qint64 code = storedLine("SN12345");
    openLine(code);
    chooseTemplate(QStringLiteral("Shelf"));
    // Drops what the designer said, so the list compared below holds only the messages of the
    // print.
    ui.clear();
    ui.answer(ui::Answer::No).answerPrint(true);
    print();
    EXPECT_EQ(ui.messages(), (QStringList{kQuestion, beyondTheSheet("99999", "99999")}));
    EXPECT_EQ(ui.count(QStringLiteral("print")), 0);
    EXPECT_TRUE(ui.pdfFiles.isEmpty());
}

// ---------------------------------------------------------------- a new line

TEST_F(StockLineLabels, ANewLineIsSavedFirstAndOnlyOnce)
{
    rows.insert("purchase_order", {{"PO_No", 31}, {"Supplier_No", "SUP31"}});
    rows.insert("purchase_order_items", {{"PO_No", 31}, {"Category", "CABLES"}, {"Manufacturer", "BELKIN"},
                                         {"Model_No", "H2"}, {"Unit_Price", "4.5"}, {"Specification", "2M"},
                                         {"Quantity", 25}});
    // The order list is cached after the order is inserted and before the window opens; findText
    // needs 31 among the choices.
    cache.getPONums();
    w = windows.window<StockLineWindow>(kStockLineWindowName);
    w->openNewLine(false);
    windows.open(kStockLineWindowName);
    auto* po = w->findChild<QComboBox*>("cboPONo");
    po->setCurrentIndex(po->findText("31"));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand to make the window fill the line from the order.
    emit po->activated(po->currentIndex());
    w->findChild<QLineEdit*>("txtLocation")->setText("BIN 2");
    auto* quantity = w->findChild<QLineEdit*>("txtAddQty");
    // Overwrites the quantity taken from the order, to show that a refused save stops the print
    // and stores no row.
    quantity->setText("0");
    print();
    EXPECT_EQ(ui.messages(), QStringList{"Cannot add zero quantity"});
    EXPECT_EQ(ui.lastMessage()->title, QStringLiteral("Entry Error"));
    EXPECT_EQ(rows.count("stock_batch"), 0);

    quantity->setText("25");
    ui.clear();
    // This time the save goes through and the print then stops for want of a template. The line
    // stays saved, and its new Batch_Code is read from the box.
    print();
    EXPECT_EQ(ui.messages(), QStringList{"Please select a Label Template"});
    const QString saved = w->findChild<QLineEdit*>("txtBatchCode")->text();
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(lineValue(saved.toLongLong(), "Model_Name").toString(), QStringLiteral("H2"));
    EXPECT_EQ(lineValue(saved.toLongLong(), "Quantity_available").toLongLong(), 25);

    // Add to Stock goes on with the line Print saved: no second line.
    ui.clear();
    // No ends the entry after the Add click. The row count of 1 shows that the click found the
    // line already saved.
    ui.answer(ui::Answer::No);
    QTest::mouseClick(w->findChild<QPushButton*>("cbtAdd"), Qt::LeftButton);
    EXPECT_EQ(ui.messages(), QStringList{"Do you wish to continue adding Stock?"});
    EXPECT_EQ(rows.count("stock_batch"), 1);
}

// ---------------------------------------------------------------- the printed sheet

struct SheetCase {
    const char* name;
    ui::Answer serialAnswer;
    // True when the barcode must hold SN12345, false when it must hold the Batch_Code.
    bool serialExpected;
};

class PrintedSheet : public StockLineLabels, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(PrintedSheet, EveryLabelCarriesTheChosenBarcode)
{
    const qint64 code = storedLine("SN12345");
    openLine(code);
    chooseTemplate(QStringLiteral("Shelf"));
    ui.answer(GetParam().serialAnswer).answerPrint(true);
    print();
    EXPECT_EQ(ui.messages(), QStringList{kQuestion});
    ASSERT_EQ(ui.pdfFiles.size(), 1);
    const QString pdf = ui.pdfFiles[0];
    // 3 across by 8 down makes 24 labels, each with the stock code once.
    EXPECT_EQ(pdfText(pdf).count(QStringLiteral("LAT-E6410")), 24);

    const QString png = pdfPagePng(pdf, 1, folder.filePath(QStringLiteral("sheet")), 300);
    const QImage page(png);
    ASSERT_FALSE(page.isNull());
    const QString expected =
        QStringLiteral("CODE-39:") + (GetParam().serialExpected ? QStringLiteral("SN12345") : QString::number(code));
    // Each label is read on its own: zbarimg names a symbol it finds twice in one picture once.
    const double pxPerTwip = 300.0 / 1440.0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c) {
            // The left edge is 284 + c × 3742 twips and the top 680 + r × 1922. At 300 dpi the
            // last label, r 7 and c 2, starts at 7768 and 14134 twips, which is pixel 1618 and
            // 2944, and measures 750 by 400 pixels.
            const QRect label(int((284 + c * (3600 + 142)) * pxPerTwip), int((680 + r * 1922) * pxPerTwip),
                              int(3600 * pxPerTwip), int(1922 * pxPerTwip));
            const QString cell = folder.filePath(QStringLiteral("label_%1_%2.png").arg(r).arg(c));
            ASSERT_TRUE(page.copy(label).save(cell));
            EXPECT_EQ(decodedBarcodes(cell), QStringList{expected}) << r << "," << c;
        }
    keptPictures::keep(page, QStringLiteral("stock-line-labels"));
}

INSTANTIATE_TEST_SUITE_P(StockLineLabels, PrintedSheet,
                         ::testing::Values(SheetCase{"SerialNumber", ui::Answer::Yes, true},
                                           SheetCase{"BatchCode", ui::Answer::No, false}),
                         [](const ::testing::TestParamInfo<SheetCase>& i) { return std::string(i.param.name); });

}  // namespace
