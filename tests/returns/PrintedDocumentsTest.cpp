// The printed credit notes and return details, as the navigator prints them: the text of the PDF
// the printer received, and the first page as a picture.
#include "core/Money.h"
#include "returns/ReturnRows.h"
#include "returns/windows/CreditNoteWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "support/AppFixture.h"
#include "support/KeptPictures.h"
#include "support/LocaleText.h"
#include "support/PdfText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

QByteArray redLogo()
{
    QImage logo(300, 120, QImage::Format_RGB32);
    logo.fill(QColor(220, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return bytes;
}

// How many pixels of the picture are plainly red: the logo is the only red on the page.
int redPixels(const QString& png)
{
    const QImage page(png);
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
        }
    return red;
}

// The text of the pages with the fonts' ligatures ("ﬁ") spelt out.
QStringList pagesOf(const QString& pdf)
{
    QStringList pages = pdfPages(pdf);
    for (QString& p : pages)
        p = p.normalized(QString::NormalizationForm_KC);
    return pages;
}
QString textOf(const QString& pdf) { return pagesOf(pdf).join(QLatin1Char('\f')); }

void keepPicture(const QString& png, const QString& name) { keptPictures::keepFile(png, name); }

// A customer with an address whose second street line is empty, the order the goods came from,
// their return and its credit note: two units, 100.00 x 1 and 50.00 x 2, credited with 10.00
// carriage at 17.5 %.
class PrintedDocuments : public AppFixture {
protected:
    qint64 order = 0;
    qint64 ret = 0;
    qint64 creditNo = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        const QByteArray logo = redLogo();
        rows.insert("company_details", {{"Name", "Brackwell Trading"}, {"Logo", logo}, {"Logo_Size", logo.size()}});
        rows.contact("C001", "Customer",
                     {{"Contact_Name", " Sally Smith "}, {"Account_Name", "Northby Supplies"},
                      {"Street", "1 High Street"}, {"Street_1", QVariant()}, {"Town", "Towncaster"},
                      {"County", "Westshire"}, {"Country", "United Kingdom"}, {"Post_Code", "TC1 1AA"}});
        order = rows.insert("sales_order", {{"Customer_No", "C001"}, {"Sales_Person", "SALLY"}, {"Currency", "GBP"},
                                            {"Status", "In Despatch"}});
        ret = rows.insert("return_s", {{"Customer_No", "C001"}, {"Sales_Order_No", order}, {"RMA_No", 77},
                                       {"Status", "Complete"}, {"Notes", "Both units came back in their boxes"},
                                       {"Return_Date", QDateTime(QDate(2026, 3, 4), QTime(10, 30))}});
        rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", "R-100"}, {"Manufacturer", "DELL"},
                                       {"Model_Name", "LATITUDE"}, {"Specification", "i5, 8GB, 256GB SSD"},
                                       {"Fault_Report", "Screen flickers"}, {"Sales_Price", "100"}, {"Quantity", 1}});
        rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", "R-50"}, {"Manufacturer", "HP"},
                                       {"Model_Name", "ELITEBOOK"}, {"Specification", "i3, 4GB"},
                                       {"Fault_Report", "Keyboard misses keys"}, {"Sales_Price", "50"},
                                       {"Quantity", 2}});
        creditNo = rows.insert("credits", {{"Return_No", ret}, {"RMA_No", 77}, {"Status", "Complete"},
                                           {"Credit_Date", QDate(2026, 3, 5)}, {"Customer_No", "C001"},
                                           {"Sales_Person", "TOM"}, {"Sales_Order_No", order}, {"Tax_Code", "T1"},
                                           {"Net", "200"}, {"Tax", "35"}, {"Carriage_Net", "10"},
                                           {"Carriage_Tax", "1.75"}, {"Gross", "246.75"}, {"Currency", "EUR"},
                                           {"Description", "LATITUDE\t100\r\nELITEBOOK\t50\r\n"}});
        creditItem("R-100", "DELL", "LATITUDE", "100", 1, "100");
        creditItem("R-50", "HP", "ELITEBOOK", "50", 2, "100");
    }
    void creditItem(const QString& barcode, const QString& maker, const QString& model, const QString& price,
                    int quantity, const QString& value)
    {
        rows.insert("credit_items", {{"credit_no", creditNo}, {"barcode_no", barcode}, {"manufacturer", maker},
                                     {"model_name", model}, {"unit_price", "0"}, {"sales_price", price},
                                     {"quantity", quantity}, {"value", value}});
    }
    // Prints with the printer dialog confirmed; the PDF the printer received.
    QString printed(const std::function<void()>& print)
    {
        ui.answerPrint(true);
        print();
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
        EXPECT_EQ(ui.pdfFiles.size(), 1);
        return ui.pdfFiles.value(0);
    }
    QString creditNote(bool withItems)
    {
        return printed([&] { navigator.printCreditNote(nullptr, creditNo, withItems); });
    }
    QString returnDetails()
    {
        return printed([&] { navigator.printReturnDetails(nullptr, ret); });
    }
};

// Each part as an English document shows it; its amounts are printed as the totals boxes show them
// in the user's locale.
void expectAll(const QString& text, const std::vector<const char*>& parts)
{
    for (const char* s : parts)
        EXPECT_TRUE(text.contains(amountsInLocale(QString::fromUtf8(s)))) << "missing: " << s << "\n" << text.toStdString();
}

// ---- the credit notes

struct CreditNoteCase {
    const char* name;
    bool withItems;
    std::vector<const char*> shows;
    std::vector<const char*> hides;
};

class WhatACreditNotePrints : public PrintedDocuments, public ::testing::WithParamInterface<CreditNoteCase> {};

TEST_P(WhatACreditNotePrints, ItsNumbersCustomerLinesAndTotalsToThePenny)
{
    const CreditNoteCase& c = GetParam();
    const QString pdf = creditNote(c.withItems);
    const QStringList pages = pagesOf(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString text = pages[0];
    expectAll(text, {"05/03/2026", "C001", "Sally Smith", "Northby Supplies", "1 High Street", "Towncaster",
                     "Westshire", "United Kingdom", "TC1 1AA", "Goods Total", "200.00", "VAT Total", "36.75",
                     "246.75"});
    // The carriage at its net on a line of its own; the VAT total is all the VAT given back, on the
    // goods (35.00) and on the carriage (1.75).
    EXPECT_TRUE(text.contains(inLocalePattern(QStringLiteral("Goods Total\\s+200\\.00\\s+Carriage\\s+10\\.00\\s+"
                                                             "VAT Total\\s+36\\.75"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Credit Note Number\\s+%1\\b").arg(creditNo))));
    expectAll(text, c.shows);
    for (const char* s : c.hides)
        EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << "shown: " << s;
    // The empty second street line keeps its place between the street and the town.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto at = [&](const char* s) {
        return int(std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(QLatin1String(s)); })
                   - lines.begin());
    };
    EXPECT_GT(at("Towncaster") - at("1 High Street"), 1);

    const QString png = pdfPagePng(pdf, 1, folder.filePath(QStringLiteral("page")), 60);
    EXPECT_GT(redPixels(png), 500) << "the stored logo is printed";
    keepPicture(png, QStringLiteral("credit-note-%1").arg(QLatin1String(c.name)));
}

INSTANTIATE_TEST_SUITE_P(
    CreditNotes, WhatACreditNotePrints,
    ::testing::Values(
        CreditNoteCase{"WithoutItemLines",
                       false,
                       {"Credit Note Date", "Account Number", "LATITUDE", "ELITEBOOK", "Credit Note Total:", "EUR"},
                       {"R-100", "Barcode No:", "TOM"}},
        CreditNoteCase{"WithItemLines",
                       true,
                       {"C R E D I T", "Credit Date", "RMA No:", "77", "Customer No:", "Sales Person:", "SALLY",
                        "Barcode No:", "Description:", "Quantity", "Unit Price", "Value", "R-100", "DELL", "LATITUDE",
                        "R-50", "HP", "ELITEBOOK", "50.00", "100.00", "Credit Note Total", "GBP"},
                       {"TOM", "EUR"}}),
    [](const auto& info) { return std::string(info.param.name); });

// From the credit note window, in the layout its Print chooses: Recalculate stores in the tax the
// VAT on the goods and the carriage together, beside the carriage's own, and the note prints the
// carriage at its net and that VAT once; Enter in the net box takes the carriage out of the gross
// (its column keeps it), and the note prints no carriage.
struct WindowTotalsCase {
    const char* name;
    bool withItems;
    const char* afterRecalculate;
    const char* afterEnter;
};

class TheCreditWindowsTotals : public PrintedDocuments, public ::testing::WithParamInterface<WindowTotalsCase> {};

TEST_P(TheCreditWindowsTotals, PrintTheCarriageTheGrossHoldsAtItsNetAndTheVatOnce)
{
    const WindowTotalsCase& c = GetParam();
    // The user of the credit notes, as the credit list's right lets in.
    ctx.session.heldRights = int(Right::Credits);
    rows.setting("Tax_Code", "T1", "17.5");
    ASSERT_TRUE(cache.getTaxCodes().ok());
    registerReturnWindows(ctx);
    t->selectRaw("UPDATE credits SET Status = 'Pending' WHERE Credit_No = ?", {creditNo});
    if (!c.withItems)
        t->selectRaw("DELETE FROM credit_items WHERE Credit_No = ?", {creditNo});
    navigator.openCreditNote(creditNo);
    auto* w = windows.find<CreditNoteWindow>(kCreditNoteName);
    ASSERT_NE(w, nullptr);
    auto* net = w->findChild<QLineEdit*>(QStringLiteral("txtNet"));
    auto* print = w->findChild<QPushButton*>(QStringLiteral("cbtPrint"));
    ASSERT_TRUE(net && print);
    auto printedText = [&] {
        ui.pdfFiles.clear();
        const QString pdf = printed([&] { QTest::mouseClick(print, Qt::LeftButton); });
        return textOf(pdf).simplified();
    };

    net->setText(inLocale("100"));
    w->findChild<QLineEdit*>(QStringLiteral("txtCarriage"))->setText(inLocale("10"));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cbtRecalculate")), Qt::LeftButton);
    EXPECT_EQ(Money::fromVariant(rows.valueOf("credits", "Credit_No", creditNo, "Tax")).toString2(), "19.25");
    EXPECT_EQ(Money::fromVariant(rows.valueOf("credits", "Credit_No", creditNo, "Carriage_Tax")).toString2(), "1.75");
    const QString recalculated = printedText();
    EXPECT_TRUE(recalculated.contains(amountsInLocale(QLatin1String(c.afterRecalculate)))) << recalculated.toStdString();

    QTest::keyClick(net, Qt::Key_Return);
    EXPECT_EQ(Money::fromVariant(rows.valueOf("credits", "Credit_No", creditNo, "Carriage_Net")).toString2(), "10.00");
    const QString after = printedText();
    EXPECT_TRUE(after.contains(amountsInLocale(QLatin1String(c.afterEnter)))) << after.toStdString();
    EXPECT_FALSE(after.contains(QLatin1String("Carriage")));
    windows.unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TheCreditWindowsTotals,
    ::testing::Values(
        // Enter takes the item lines' 200.00 in place of the typed net.
        WindowTotalsCase{"WithItemLines", true,
                         "Goods Total 100.00 Carriage 10.00 VAT Total 19.25 Credit Note Total 129.25",
                         "Goods Total 200.00 VAT Total 35.00 Credit Note Total 235.00"},
        WindowTotalsCase{"WithoutItemLines", false,
                         "Goods Total 100.00 Carriage 10.00 VAT Total 19.25 Credit Note Total: - 129.25",
                         "Goods Total 100.00 VAT Total 17.50 Credit Note Total: - 117.50"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the note a return's Credit prints

// A sale at 20 % VAT with 10.00 carriage at the same rate and a pending return of it: each test
// sells its units and books them onto the return as the return window does, then credits the
// return from that window.
class ACreditedReturn : public PrintedDocuments {
protected:
    ReturnRows r{rows};
    qint64 saleReturn = 0;

    void SetUp() override
    {
        PrintedDocuments::SetUp();
        rows.setting("Tax_Code", "T20", "20");
        ASSERT_TRUE(cache.getTaxCodes().ok());
        registerReturnWindows(ctx);
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
        rows.contact("C002", "Customer", {{"Account_Name", "Eastgate Cafe"}, {"Balance", "-611.99"}});
        const ReturnRows::Sale sale = r.sale("C002", {{"Tax_Code", "T20"}, {"Carriage_Net", "10"}});
        saleReturn = r.pendingReturn({{"Customer_No", "C002"}, {"Sales_Order_No", sale.order},
                                      {"Despatch_No", sale.despatch}, {"RMA_No", 88}});
    }
    // A unit (or a multi-item order line) sold and billed on the sale and booked onto the return.
    void returned(const ReturnRows::Sale& sale, const QString& barcode, const QString& model, const QString& price,
                  int quantity)
    {
        r.sold(sale, barcode, {{"Model_Name", model}, {"Manufacturer", "NETLINK"}, {"Sales_Price", price},
                               {"Quantity", quantity}, {"Multi_Item", quantity > 1 ? "TRUE" : "FALSE"}});
        r.billed(sale, barcode, price, quantity);
        rows.insert("returned_items", {{"Return_No", saleReturn}, {"Barcode_No", barcode}, {"Manufacturer", "NETLINK"},
                                       {"Model_Name", model}, {"Customer_No", "C002"}, {"Sales_Price", price},
                                       {"Quantity", quantity}, {"Fault_Report", ""}});
    }
    ReturnRows::Sale saleOfTheReturn()
    {
        ReturnRows::Sale s;
        s.order = rows.valueOf("return_s", "Return_No", saleReturn, "Sales_Order_No").toLongLong();
        s.despatch = rows.valueOf("return_s", "Return_No", saleReturn, "Despatch_No").toLongLong();
        return s;
    }
    // Credit pressed on the return window, the carriage typed when there is one and the printer
    // chosen; the text of the note it printed, on one line, its first page kept as `picture`.
    QString creditedFromTheReturnWindow(const char* carriage, const QString& picture)
    {
        navigator.openReturnRecord(saleReturn);
        QWidget* w = windows.find(kReturnRecordName);
        EXPECT_NE(w, nullptr);
        if (!w)
            return {};
        if (carriage)
            ui.answer(ui::Answer::Yes).answerInput(inLocale(carriage));
        else
            ui.answer(ui::Answer::No);
        ui.answerPrint(true);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cbtCredit")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Do you wish to credit Carriage?")});
        EXPECT_EQ(ui.pdfFiles.size(), 1);
        const QString pdf = ui.pdfFiles.value(0);
        keepPicture(pdfPagePng(pdf, 1, folder.filePath(picture), 60), picture);
        return textOf(pdf).simplified();
    }
    qint64 theCredit()
    {
        auto c = t->selectRaw("SELECT Credit_No FROM credits WHERE Return_No = ?", {saleReturn});
        return c && !c->isEmpty() ? c->value(0, "Credit_No").toLongLong() : 0;
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PrintedDocuments::TearDown();
    }
};

// Each credited line states what it gives back: a line of 2 cables their quantity, the unit's
// price and the line's value, so the lines add up to the goods total.
TEST_F(ACreditedReturn, PrintsALineOfSeveralUnitsWithItsQuantityAndValue)
{
    const ReturnRows::Sale sale = saleOfTheReturn();
    returned(sale, QStringLiteral("SW-1"), QStringLiteral("SWITCH-8"), QStringLiteral("19.99"), 1);
    returned(sale, QStringLiteral("HD-1"), QStringLiteral("HDMI-2M"), QStringLiteral("4.99"), 2);
    const QString text = creditedFromTheReturnWindow(nullptr, QStringLiteral("credit-note-of-a-return"));
    EXPECT_TRUE(text.contains(inLocalePattern(QStringLiteral("SWITCH-8 1 19\\.99 19\\.99\\b")))) << text.toStdString();
    EXPECT_TRUE(text.contains(inLocalePattern(QStringLiteral("HDMI-2M 2 4\\.99 9\\.98\\b")))) << text.toStdString();
    EXPECT_TRUE(text.contains(amountsInLocale(QStringLiteral("Goods Total 29.97 VAT Total 5.99 Credit Note Total 35.96"))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Carriage")));
}

// The return's Credit stores the VAT on the goods and the VAT on the carriage apart; the note
// states the carriage at its net and all the VAT it gives back, on the note the Credit prints and
// in the layout without item lines.
TEST_F(ACreditedReturn, PrintsTheCarriageAtItsNetAndTheVatOnGoodsAndCarriageTogether)
{
    returned(saleOfTheReturn(), QStringLiteral("LAP-1"), QStringLiteral("ELITEBOOK"), QStringLiteral("499.99"), 1);
    const QString text = creditedFromTheReturnWindow("10", QStringLiteral("credit-note-of-a-return-with-carriage"));
    const qint64 credit = theCredit();
    ASSERT_GT(credit, 0);
    auto stored = [&](const char* column) {
        return Money::fromVariant(rows.valueOf("credits", "Credit_No", credit, column)).toString2();
    };
    EXPECT_EQ(stored("Tax"), "100.00");
    EXPECT_EQ(stored("Carriage_Tax"), "2.00");
    EXPECT_EQ(stored("Gross"), "611.99");
    EXPECT_TRUE(text.contains(inLocalePattern(
        QStringLiteral("Goods Total 499\\.99 Carriage 10\\.00 VAT Total 102\\.00 Credit Note Total:?( -)? 611\\.99"))))
        << text.toStdString();

    ui.clear();
    ui.pdfFiles.clear();
    creditNo = credit;
    const QString other = textOf(creditNote(false)).simplified();
    EXPECT_TRUE(other.contains(
        amountsInLocale(QStringLiteral("Goods Total 499.99 Carriage 10.00 VAT Total 102.00 Credit Note Total: - 611.99"))))
        << other.toStdString();
}

TEST_F(PrintedDocuments, TheDescriptionPrintsOneLinePerReturnedModelWithItsPrice)
{
    const QString text = textOf(creditNote(false)).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("LATITUDE 100 ELITEBOOK 50"))) << text.toStdString();
}

// Without its sales order, a note with item lines still prints its own customer, sales person,
// numbers and totals rather than a nameless note.
TEST_F(PrintedDocuments, AnItemisedNoteWhoseOrderIsGoneNamesTheCreditsOwnCustomer)
{
    t->selectRaw("DELETE FROM sales_order WHERE Sales_Order_No = ?", {order});
    const QString text = textOf(creditNote(true));
    expectAll(text, {"C001", "Northby Supplies", "TOM", "EUR", "246.75", "R-100", "77"});
}

TEST_F(PrintedDocuments, ACustomerWithoutAContactRowPrintsTheNoteWithAnEmptyAddress)
{
    t->selectRaw("DELETE FROM contacts");
    const QString text = textOf(creditNote(false));
    expectAll(text, {"C001", "246.75", "LATITUDE"});
    EXPECT_FALSE(text.contains(QLatin1String("Northby")));
}

TEST_F(PrintedDocuments, ManyItemLinesRepeatTheHeadingsAndTheWholeNotesTotalsOnEveryPage)
{
    for (int i = 0; i < 40; ++i)
        creditItem(QStringLiteral("X-%1").arg(i), "ACER", "ASPIRE", "1.5", 1, "1.5");
    const QStringList pages = pagesOf(creditNote(true));
    ASSERT_GE(pages.size(), 2);
    for (const QString& p : pages) {
        expectAll(p, {"Barcode No:", "Unit Price", "Goods Total", "200.00", "246.75"});
    }
    EXPECT_TRUE(pages[0].contains(QLatin1String("Credit Note Number")));
    EXPECT_FALSE(pages[1].contains(QLatin1String("Credit Note Number")));
    EXPECT_TRUE(pages.last().contains(QLatin1String("X-39")));
}

// ---- the credit note's report window

struct CreditWindowCase {
    const char* name;
    bool withItems;
    ui::ReportState state;
};

class ACreditNotePrintedFromItsWindow : public PrintedDocuments, public ::testing::WithParamInterface<CreditWindowCase> {};

// Print in the credit note window asks for the printer, then shows the note in a report window
// that stays open (maximised for a note with item lines) and prints it at once. A second print
// shows the note afresh in a window of its own.
TEST_P(ACreditNotePrintedFromItsWindow, IsShownAndPrintedAtOnce)
{
    const CreditWindowCase& c = GetParam();
    rows.setting("Tax_Code", "T1", "17.5");
    ASSERT_TRUE(cache.getTaxCodes().ok());
    registerReturnWindows(ctx);
    if (!c.withItems)
        t->selectRaw("DELETE FROM credit_items WHERE Credit_No = ?", {creditNo});
    navigator.openCreditNote(creditNo);
    auto* w = windows.find<CreditNoteWindow>(kCreditNoteName);
    ASSERT_NE(w, nullptr);
    auto* print = w->findChild<QPushButton*>(QStringLiteral("cbtPrint"));
    ASSERT_NE(print, nullptr);

    ui.answerPrint(true).answerPrint(true);
    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
    QStringList order;
    for (const auto& a : ui.asked)
        order << a.kind;
    EXPECT_EQ(order, QStringList({"print", "report"}));
    ASSERT_EQ(ui.reports.size(), 1);
    const ScriptedUi::ShownReport& shown = ui.reports[0];
    EXPECT_EQ(shown.title, QStringLiteral("Credit Note"));
    EXPECT_EQ(shown.state, c.state);
    const QPointer<QWidget> first = shown.window;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->windowState().testFlag(Qt::WindowMaximized), c.state == ui::ReportState::Maximised);
    const QRegularExpression number(QStringLiteral("Credit Note Number\\s+%1\\b").arg(creditNo));
    EXPECT_TRUE(textOf(shown.pdf).contains(number)) << textOf(shown.pdf).toStdString();
    ASSERT_EQ(ui.pdfFiles.size(), 1);
    EXPECT_TRUE(textOf(ui.pdfFiles[0]).contains(number));
    keptPictures::keep(first, QStringLiteral("credit-note-window-%1").arg(QLatin1String(c.name)));

    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_EQ(ui.reports.size(), 2);
    EXPECT_EQ(ui.pdfFiles.size(), 2);
    EXPECT_TRUE(first && first->isVisible());
    EXPECT_TRUE(ui.reports[1].window && ui.reports[1].window->isVisible());
    windows.unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ACreditNotePrintedFromItsWindow,
                         ::testing::Values(CreditWindowCase{"WithItemLines", true, ui::ReportState::Maximised},
                                           CreditWindowCase{"Miscellaneous", false, ui::ReportState::Normal}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what stops a print

struct DocumentCase {
    const char* name;
    std::function<void(ui::Navigator&, qint64 creditNo, qint64 returnNo)> print;
};

class EveryPrintedDocument : public PrintedDocuments, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(EveryPrintedDocument, ARecordThatIsNotThereSaysSoAndAsksForNoPrinter)
{
    ui.answerPrint(true);
    GetParam().print(navigator, creditNo + 100, ret + 100);
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("There is an error with this record. It does not seem to exist!")});
    EXPECT_EQ(ui.lastMessage()->title, QStringLiteral("Invalid Record"));
    EXPECT_EQ(ui.count(QStringLiteral("print")), 0);
    EXPECT_TRUE(ui.pdfFiles.isEmpty());
}

TEST_P(EveryPrintedDocument, ACancelledPrinterChoicePrintsNothingAndSaysNothing)
{
    GetParam().print(navigator, creditNo, ret);
    EXPECT_EQ(ui.count(QStringLiteral("print")), 1);
    EXPECT_TRUE(ui.pdfFiles.isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(ui.count(QStringLiteral("report")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, EveryPrintedDocument,
    ::testing::Values(
        DocumentCase{"CreditNote", [](ui::Navigator& n, qint64 credit, qint64) { n.printCreditNote(nullptr, credit, false); }},
        DocumentCase{"ItemisedCreditNote",
                     [](ui::Navigator& n, qint64 credit, qint64) { n.printCreditNote(nullptr, credit, true); }},
        DocumentCase{"ReturnDetails", [](ui::Navigator& n, qint64, qint64 ret) { n.printReturnDetails(nullptr, ret); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the return details

// Print in the return window asks for the printer, then shows the return in a maximised report
// window and prints it there and then. The window stays open, and a second print opens one of
// its own beside it.
TEST_F(PrintedDocuments, ReturnDetailsPrintedFromTheReturnWindowAreShownMaximisedAndPrintedAtOnce)
{
    registerReturnWindows(ctx);
    navigator.openReturnRecord(ret);
    QWidget* w = windows.find(kReturnRecordName);
    ASSERT_NE(w, nullptr);
    auto* print = w->findChild<QPushButton*>(QStringLiteral("cmdPrint"));
    ASSERT_NE(print, nullptr);

    ui.answerPrint(true).answerPrint(true);
    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_TRUE(ui.messages().isEmpty()) << ui.messages().join(" | ").toStdString();
    QStringList order;
    for (const auto& a : ui.asked)
        order << a.kind;
    EXPECT_EQ(order, QStringList({"print", "report"}));
    ASSERT_EQ(ui.reports.size(), 1);
    EXPECT_EQ(ui.reports[0].title, QStringLiteral("Return Details Report"));
    EXPECT_EQ(ui.reports[0].state, ui::ReportState::Maximised);
    const QPointer<QWidget> first = ui.reports[0].window;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_TRUE(first->windowState().testFlag(Qt::WindowMaximized));
    const QRegularExpression header(QStringLiteral("\\b%1\\s+C001").arg(ret));
    EXPECT_TRUE(textOf(ui.reports[0].pdf).contains(header)) << textOf(ui.reports[0].pdf).toStdString();
    ASSERT_EQ(ui.pdfFiles.size(), 1);
    EXPECT_TRUE(textOf(ui.pdfFiles[0]).contains(header));
    EXPECT_TRUE(textOf(ui.pdfFiles[0]).contains(QLatin1String("Keyboard misses keys")));
    keptPictures::keep(first, QStringLiteral("return-details-window"));

    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_EQ(ui.reports.size(), 2);
    EXPECT_EQ(ui.pdfFiles.size(), 2);
    EXPECT_TRUE(first && first->isVisible());
    EXPECT_TRUE(ui.reports[1].window && ui.reports[1].window->isVisible());
    windows.unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PrintedDocuments, ReturnDetailsPrintTheReturnAndEveryUnitWithItsFault)
{
    const QString pdf = returnDetails();
    const QString text = textOf(pdf);
    expectAll(text, {"Return Details Report", "Return No", "Customer No", "Date of Return", "Return Notes", "C001",
                     "04/03/2026", "Both units came back in their boxes", "Barcode_No", "Manufacturer", "Model Name",
                     "Specification", "R-100", "DELL", "LATITUDE", "i5, 8GB, 256GB SSD", "Screen flickers", "R-50",
                     "HP", "ELITEBOOK", "i3, 4GB", "Keyboard misses keys"});
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b%1\\s+C001").arg(ret))));
    EXPECT_LT(text.indexOf(QLatin1String("R-100")), text.indexOf(QLatin1String("R-50")));
    keepPicture(pdfPagePng(pdf, 1, folder.filePath(QStringLiteral("return")), 60), QStringLiteral("return-details"));
}

struct NotesCase {
    const char* name;
    QVariant notes;
    bool notAvailable;
};

class ReturnNotes : public PrintedDocuments, public ::testing::WithParamInterface<NotesCase> {};

// A return without units prints its header alone.
TEST_P(ReturnNotes, PrintNotAvailableOnlyWhenTheReturnHasNone)
{
    ret = rows.insert("return_s", {{"Customer_No", "C002"}, {"Status", "Pending"}, {"Notes", GetParam().notes}});
    const QStringList pages = pagesOf(returnDetails());
    ASSERT_EQ(pages.size(), 1);
    expectAll(pages[0], {"Return Details Report", "C002", "Barcode_No"});
    EXPECT_EQ(pages[0].contains(QLatin1String("Not Available")), GetParam().notAvailable);
    EXPECT_FALSE(pages[0].contains(QLatin1String("R-100")));
}

INSTANTIATE_TEST_SUITE_P(Returns, ReturnNotes,
                         ::testing::Values(NotesCase{"NoNotes", QVariant(), true},
                                           NotesCase{"EmptyNotes", QString(""), false},
                                           NotesCase{"Notes", QString("Left at reception"), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintedDocuments, LongFaultReportsRunOverPagesWithTheReturnAtTheHeadOfEach)
{
    const QString fault = QStringLiteral("The unit switches itself off after ten minutes, the fan runs at full "
                                         "speed all the time and the battery no longer charges beyond half; ");
    for (int i = 0; i < 20; ++i)
        rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", QStringLiteral("L-%1").arg(i)},
                                       {"Model_Name", "PROBOOK"}, {"Fault_Report", fault + QStringLiteral("end%1").arg(i)}});
    const QString pdf = returnDetails();
    const QStringList pages = pagesOf(pdf);
    ASSERT_GE(pages.size(), 2);
    keepPicture(pdfPagePng(pdf, 1, folder.filePath(QStringLiteral("long")), 60), QStringLiteral("return-details-long"));
    for (const QString& p : pages)
        expectAll(p, {"Return Details Report", "04/03/2026", "Barcode_No", "Model Name"});
    const QString all = pages.join(QLatin1Char('\n'));
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("end%1").arg(i))) << i;
}

}  // namespace
