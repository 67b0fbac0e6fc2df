// The despatch notes as printed: the text of the PDF and one page as a picture.
#include "DespatchFixture.h"
#include "fulfilment/rules/DespatchNoteData.h"
#include "fulfilment/windows/DespatchItemsWindow.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "support/ListRead.h"
#include "fulfilment/windows/DespatchNotes.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "report/Output.h"
#include "support/AppFixture.h"
#include "support/KeptPictures.h"
#include "support/PdfText.h"
#include "ui/RowSetModel.h"

#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Starting point of the note tests: one customer, one order and one pending despatch still without
// units, so a test adds the units its note should list or leave out. The parameterised classes
// further down derive from it and share the same setup.
class DespatchNotes : public AppFixture {
protected:
    // Built together with the test object, so the tax code is looked up and listed before SetUp
    // runs. That works because t comes from the base class, and bases are constructed before
    // members.
    DespatchFixture f{t.db()};
    qint64 line = 0;
    qint64 order = 0;
    qint64 despatchNo = 0;

    // Each row needs the key of the one before it: the order names the customer, and the despatch
    // names the order. A new row has to be added in the same sequence.
    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session = DespatchFixture::user("ANNA");
        registerDespatchWindows(ctx);
        // The sale's note prints these details in its header. No fax number is given, which is
        // what the check for an absent "Facsimile:" caption relies on.
        f.rows().insert("company_details", {{"Name", "Brackwell Trading"}, {"Street_1", "2 Mill Lane"},
                                            {"Town", "Northby"}, {"Post_Code", "NB1 2AA"}, {"Tel", "01234 567890"}});
        f.customer("C001");
        line = f.rows().stockLine();
        order = f.order("C001");
        despatchNo = f.despatchOf(order, "C001");
    }
    // Renders into the test's own folder and hands back the path even when rendering failed:
    // EXPECT_TRUE records the failure and carries on, since an ASSERT cannot stand in a function
    // that returns a value. Two notes in one test need different names.
    QString pdf(const report::Report& r, const QString& name)
    {
        const QString path = folder.filePath(name);
        const report::Outcome o = report::renderPdf(r, path);
        EXPECT_TRUE(o.ok) << o.error.toStdString();
        return path;
    }
    // Reads the note's data for the fixture's order; the two return numbers stay 0 for a sale. The
    // result wraps an optional, hence the double star: the first opens the result, the second the
    // optional. If either is empty, the failure is recorded and blank data returned, so nothing
    // empty is dereferenced.
    despatch::DespatchNoteData data(bool isReturn, const QString& status, qint64 returnNo = 0, qint64 returnDespatch = 0)
    {
        auto d = despatch::despatchNoteData(t.db(), isReturn, status, order, returnNo, returnDespatch);
        EXPECT_TRUE(d.ok() && d->has_value());
        return d.ok() && d->has_value() ? **d : despatch::DespatchNoteData{};
    }
};

// Shows that the note gathers units by order rather than by despatch or picking: U1 is picked on
// the first despatch, U2 unpicked on a second one, and both are expected. A unit already marked as
// despatched is left out.
TEST_F(DespatchNotes, ASalesNoteListsTheOrdersUnitsNotYetDespatchedWithItsHeader)
{
    f.unitOn(line, order, despatchNo, "U1", true, {{"Serial_No", "SN-77"}});
    const qint64 other = f.despatchOf(order, "C001");
    f.unitOn(line, order, other, "U2", false);
    f.unitOn(line, order, despatchNo, "GONE", true, {{"Despatch_Status", "TRUE"}});
    // The fixture's order has no reference, so one is set here to make the "Cust Ref No:" line
    // appear.
    t->selectRaw("UPDATE sales_order SET Ref_No = 'PO-9' WHERE Sales_Order_No = ?", {order});

    const QString path = pdf(saleDespatchNote(data(false, "Pending")), "sale.pdf");
    const QString text = pdfText(path);
    // The expected date is the fixture's order date, 1 March 2026, printed day first. "Fragile"
    // comes from the order's notes, and the two address lines are looked for separately because
    // the stored address has a line break between them.
    for (const char* s : {"Despatch Note", "Brackwell Trading", "Telephone: 01234 567890", "Cust Ref No:", "PO-9",
                          "Order No:", "01/03/2026", "Customer No:", "C001", "SALLY", "1 High Street", "Towncaster",
                          "Location:", "Serial No.:", "U1", "SN-77", "U2", "DELL", "LATITUDE", "OFFICE USE: Fragile"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s;
    EXPECT_FALSE(text.contains(QLatin1String("GONE")));
    EXPECT_FALSE(text.contains(QLatin1String("Facsimile:")));
    // Extracted text cannot show that the bars were drawn, so the page is turned into a picture
    // and the bars are read back from it.
    const QString png = pdfPagePng(path, 1, folder.filePath("sale"));
    EXPECT_TRUE(decodedBarcodes(png).contains("CODE-39:U1"));
    keptPictures::keepFile(png, QStringLiteral("despatch-note"));
}

// A unit whose barcode Code 39 cannot hold (digits of another script, a letter whose capital is
// two) gets no bars under its row; the note prints, with the bars of every other unit.
struct OddBarcode {
    // Becomes part of the test's name and of the kept picture's name, so it must consist of
    // letters, digits or underscores and be unique in the suite.
    const char* name;
    const char* barcode;  // UTF-8
};

// Adds the parameter through WithParamInterface because DespatchNotes is already a test class;
// TestWithParam would bring in a second Test base.
class BarcodeWithoutBars : public DespatchNotes, public ::testing::WithParamInterface<OddBarcode> {};

// U1 is the ordinary unit beside the odd one. The decoded list is compared as a whole, so bars
// with a wrong or shortened code for the odd unit would fail the test just as missing bars for U1
// would.
TEST_P(BarcodeWithoutBars, GetsNoBarsAndTheNotePrints)
{
    const QString odd = QString::fromUtf8(GetParam().barcode);
    f.unitOn(line, order, despatchNo, "U1", true);
    f.unitOn(line, order, despatchNo, odd, true);
    const QString path = pdf(saleDespatchNote(data(false, "Pending")), "odd.pdf");
    const QString png = pdfPagePng(path, 1, folder.filePath("odd"));
    EXPECT_EQ(decodedBarcodes(png), QStringList{"CODE-39:U1"});
    keptPictures::keepFile(png, QStringLiteral("despatch-note-%1").arg(QLatin1String(GetParam().name)));
}

// The first two count as digits in Unicode, yet Code 39 holds only 0 to 9, so a general digit test
// would let them through. Put in capitals, "straße1" becomes "STRASSE1", eight characters for
// seven, and would no longer be the unit's barcode.
INSTANTIATE_TEST_SUITE_P(DespatchNotes, BarcodeWithoutBars,
                         ::testing::Values(OddBarcode{"ArabicIndicDigits", "١٢٣"},
                                           OddBarcode{"FullWidthDigits", "１２３"}, OddBarcode{"SharpS", "straße1"}),
                         [](const ::testing::TestParamInfo<OddBarcode>& i) { return std::string(i.param.name); });

// The two gaps are treated differently: without a reference its caption goes as well, while
// without notes the "OFFICE USE:" caption stays and just the text after it is missing. The
// reference needs no clearing, as the fixture never sets one.
TEST_F(DespatchNotes, AnOrderWithoutReferenceOrNotesPrintsNeither)
{
    t->selectRaw("UPDATE sales_order SET Notes = NULL WHERE Sales_Order_No = ?", {order});
    f.unitOn(line, order, despatchNo, "U1", true);
    const QString text = pdfText(pdf(saleDespatchNote(data(false, "Pending")), "plain.pdf"));
    EXPECT_FALSE(text.contains(QLatin1String("Cust Ref No:")));
    EXPECT_TRUE(text.contains(QLatin1String("OFFICE USE:")));
    EXPECT_FALSE(text.contains(QLatin1String("Fragile")));
}

TEST_F(DespatchNotes, ManyUnitsRepeatTheCaptionsAndTheFooterOnEveryPage)
{
    for (int i = 0; i < 40; ++i)
        f.unitOn(line, order, despatchNo, QStringLiteral("U%1").arg(i), true);
    const QStringList pages = pdfPages(pdf(saleDespatchNote(data(false, "Pending")), "long.pdf"));
    // Must stop the test here: on a single page the loop below would pass without proving that
    // anything is repeated.
    ASSERT_GE(pages.size(), 2);
    for (const QString& p : pages) {
        EXPECT_TRUE(p.contains(QLatin1String("Barcode No:")));
        EXPECT_TRUE(p.contains(QLatin1String("OFFICE USE: Fragile")));
    }
}

// The despatch row names no customer, and the fixture's order belongs to C001, so C009 on the note
// has to come through the return. The apostrophe and ampersand in the account name must reach the
// page unchanged.
TEST_F(DespatchNotes, AReturnNoteNamesTheCustomerOnceWithTheAddressAtTheEnd)
{
    f.rows().insert("contacts", {{"IDREF", "C009CUSTOMER"}, {"Account_No", "C009"}, {"Account_Name", "O'Neill & Sons"},
                                 {"Status", "Customer"}, {"Street", "5 Quay Road"}, {"Post_Code", "QY5 5QQ"}});
    const qint64 ret = f.rows().insert("return_s", {{"Customer_No", "C009"}, {"Status", "Pending"}});
    const qint64 back = f.rows().insert("despatch", {{"Return_No", ret}, {"Return", "TRUE"}, {"Status", "Pending"}});
    f.rows().insert("returned_items", {{"Return_No", ret}, {"Barcode_No", "R1"}, {"Manufacturer", "HP"},
                                       {"Model_Name", "ELITEBOOK"}, {"Quantity", 1}, {"Despatch_No", back}});
    // Restocked: it stays here and is not on the note.
    f.rows().insert("returned_items", {{"Return_No", ret}, {"Barcode_No", "R2"}, {"Model_Name", "PROBOOK"},
                                       {"Status", "Restocked"}});

    // The despatch date printed is the one passed in, 4 March 2026, and not a date read from the
    // database, where this despatch has none.
    const QString text =
        pdfText(pdf(returnDespatchNote(data(true, "Pending", ret, back), QDate(2026, 3, 4)), "return.pdf"));
    for (const char* s : {"D E S P A T C H", "N O T E", "Return No:", "Despatch Date:", "04/03/2026", "C009",
                          "O'Neill & Sons", "5 Quay Road", "QY5 5QQ", "R1", "ELITEBOOK", "OFFICE USE:"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s;
    EXPECT_FALSE(text.contains(QLatin1String("PROBOOK")));
}

TEST_F(DespatchNotes, PrintoutOfAPendingSaleGoesToThePrinterChosen)
{
    f.unitOn(line, order, despatchNo, "U1", true);
    // The fixture's despatch is the only one in the database, so row 0 is certain to be it once
    // the list has been filled.
    auto* list = qobject_cast<DespatchListWindow*>(windows.open(kDespatchListName));
    untilListed(list);
    ASSERT_NE(list, nullptr);
    list->openRow(0);
    auto* items = windows.find<DespatchItemsWindow>(kDespatchItemsName);
    ASSERT_NE(items, nullptr);

    // No answer has been queued for the printer dialog, which the scripted user interface treats
    // as cancelled. Answers are used up while the click is handled, so they have to be queued
    // before it.
    QTest::mouseClick(items->findChild<QPushButton*>("cbtPrint"), Qt::LeftButton);
    EXPECT_EQ(ui.count("print"), 1);
    EXPECT_TRUE(ui.pdfFiles.isEmpty()) << "a cancelled printer dialog prints nothing";
    EXPECT_TRUE(ui.messages().isEmpty());

    ui.answerPrint(true);
    QTest::mouseClick(items->findChild<QPushButton*>("cbtPrint"), Qt::LeftButton);
    ASSERT_EQ(ui.pdfFiles.size(), 1);
    EXPECT_TRUE(pdfText(ui.pdfFiles[0]).contains(QLatin1String("Despatch Note")));
}

// ---- the note in its report window

struct NoteWindowCase {
    const char* name;
    bool isReturn;
    // Also tells the two layouts apart, since the return's heading is printed with spaces between
    // its letters.
    const char* title;       // what the note's text starts with
    bool printedAtOnce;      // a sale's note goes to the printer as it is shown
    bool landscape;
};

class DespatchNoteWindow : public DespatchNotes, public ::testing::WithParamInterface<NoteWindowCase> {
protected:
    // The despatch items window of the case's despatch, opened from the list as the user does.
    DespatchItemsWindow* openItems()
    {
        // Starts as the fixture's sale; for a return it is replaced by a new despatch, and the
        // sale's despatch stays in the list beside it.
        qint64 number = despatchNo;
        if (GetParam().isReturn) {
            const qint64 ret = f.rows().insert("return_s", {{"Customer_No", "C001"}, {"Status", "Pending"}});
            number = f.rows().insert("despatch", {{"Return_No", ret}, {"Return", "TRUE"}, {"Customer_No", "C001"},
                                                  {"Status", "Pending"}});
            f.rows().insert("returned_items", {{"Return_No", ret}, {"Barcode_No", "R1"}, {"Manufacturer", "HP"},
                                               {"Model_Name", "ELITEBOOK"}, {"Quantity", 1}, {"Despatch_No", number}});
        } else {
            f.unitOn(line, order, despatchNo, "U1", true);
        }
        auto* list = qobject_cast<DespatchListWindow*>(windows.open(kDespatchListName));
        untilListed(list);
        // Recorded with EXPECT and followed by a plain return, because ASSERT needs a function
        // returning void. The tests therefore check the pointer they get.
        EXPECT_NE(list, nullptr);
        if (!list)
            return nullptr;
        DataGrid* grid = list->findChild<DataGrid*>("DespatchListGrd");
        // Looks the row up by despatch number, since a return shares the list with the fixture's
        // sale and its position is not fixed. If no row matches, nothing is opened and the result
        // is null.
        for (int r = 0; grid && r < grid->rows()->rowCount(); ++r)
            if (grid->rows()->value(r, "Despatch_No").toLongLong() == number)
                list->openRow(r);
        return windows.find<DespatchItemsWindow>(kDespatchItemsName);
    }
    void printout(DespatchItemsWindow* items)
    {
        QTest::mouseClick(items->findChild<QPushButton*>("cbtPrint"), Qt::LeftButton);
    }
};

// The printer dialog comes first: cancelled, no note is shown and nothing is printed.
TEST_P(DespatchNoteWindow, ACancelledPrinterDialogShowsNothingAndPrintsNothing)
{
    DespatchItemsWindow* items = openItems();
    ASSERT_NE(items, nullptr);
    printout(items);
    EXPECT_EQ(ui.count("print"), 1);
    EXPECT_EQ(ui.count("report"), 0);
    EXPECT_TRUE(ui.pdfFiles.isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
}

// Confirmed, the note opens maximised in a report window that stays open; a sale's note is
// printed at once, a return's is left for the user to print from the window.
TEST_P(DespatchNoteWindow, TheNoteIsShownMaximisedAfterThePrinterIsChosen)
{
    const NoteWindowCase& c = GetParam();
    DespatchItemsWindow* items = openItems();
    ASSERT_NE(items, nullptr);
    ui.answerPrint(true);
    printout(items);
    ASSERT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
    ASSERT_EQ(ui.reports.size(), 1);
    const ScriptedUi::ShownReport& shown = ui.reports[0];
    // Hides the fixture's order number within this test; here it is the sequence in which the user
    // was asked.
    QStringList order;
    for (const auto& a : ui.asked)
        order << a.kind;
    EXPECT_EQ(order, QStringList({"print", "report"}));
    EXPECT_EQ(shown.state, ui::ReportState::Maximised);
    ASSERT_TRUE(shown.window);
    EXPECT_TRUE(shown.window->isVisible());
    EXPECT_FALSE(shown.window->isModal());
    EXPECT_TRUE(shown.window->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(pdfText(shown.pdf).contains(QLatin1String(c.title))) << pdfText(shown.pdf).toStdString();
    // The picture serves to compare the page's width with its height, which the text of the PDF
    // does not tell.
    const QImage page(pdfPagePng(shown.pdf, 1, folder.filePath(c.name), 30));
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width() > page.height(), c.landscape);

    // A file name is noted for the return as well, because the printer was chosen there too.
    // Whether anything was printed shows in the file itself, which exists for the sale alone.
    ASSERT_EQ(ui.pdfFiles.size(), 1);
    EXPECT_EQ(QFileInfo::exists(ui.pdfFiles[0]), c.printedAtOnce);
    if (c.printedAtOnce) {
        EXPECT_TRUE(pdfText(ui.pdfFiles[0]).contains(QLatin1String(c.title)));
    }

    keptPictures::keep(shown.window, QStringLiteral("despatch-note-window-%1").arg(QLatin1String(c.name)));
}

// The next Printout closes the note shown before.
TEST_P(DespatchNoteWindow, TheNextPrintoutClosesTheNoteShownBefore)
{
    DespatchItemsWindow* items = openItems();
    ASSERT_NE(items, nullptr);
    // One answer for each of the two printouts; with a single one, the second would count as
    // cancelled and show no new note.
    ui.answerPrint(true).answerPrint(true);
    printout(items);
    ASSERT_EQ(ui.reports.size(), 1);
    // Becomes null by itself if the window is deleted, so the check below accepts a first note
    // that was destroyed as well as one merely hidden.
    const QPointer<QWidget> first = ui.reports[0].window;
    printout(items);
    ASSERT_EQ(ui.reports.size(), 2);
    EXPECT_TRUE(!first || !first->isVisible());
    ASSERT_TRUE(ui.reports[1].window);
    EXPECT_TRUE(ui.reports[1].window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Despatches, DespatchNoteWindow,
                         ::testing::Values(NoteWindowCase{"Sale", false, "Despatch Note", true, false},
                                           NoteWindowCase{"Return", true, "D E S P A T C H", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The despatch has no units here. The message appears without the printer dialog, so the units are
// checked before the user is asked for a printer.
TEST_F(DespatchNotes, PrintoutWithoutUnitsSaysSo)
{
    auto* list = qobject_cast<DespatchListWindow*>(windows.open(kDespatchListName));
    untilListed(list);
    ASSERT_NE(list, nullptr);
    list->openRow(0);
    auto* items = windows.find<DespatchItemsWindow>(kDespatchItemsName);
    ASSERT_NE(items, nullptr);
    QTest::mouseClick(items->findChild<QPushButton*>("cbtPrint"), Qt::LeftButton);
    EXPECT_TRUE(ui.saw("Cannot find items!"));
    EXPECT_EQ(ui.count("print"), 0);
}

}  // namespace
