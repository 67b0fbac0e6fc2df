/*
 * Drives the label designer and the report builder as a user would, by filling boxes, ticking
 * columns and clicking buttons, then checks the stored settings, the printed sheet, the CSV file
 * and what the user was told. Answers to questions, file names and printing are scripted
 * beforehand, so they must be set before the click that needs them. Designer tests follow a layout
 * through saving, printing and loading. Report tests go from table to columns to conditions to
 * Generate, and on to the program that opens the file. Several groups repeat this under German,
 * French and English locales, because the boxes and the file show numbers and dates in the user's
 * form.
 */
#include "core/Money.h"
#include "labels/rules/LabelTemplates.h"
#include "labels/windows/LabelDesigner.h"
#include "labels/windows/LabelWindows.h"
#include "labels/windows/ReportBuilder.h"
#include "support/AppFixture.h"
#include "support/KeptPictures.h"
#include "support/LocaleText.h"
#include "support/PdfText.h"
#include "support/StandInDesktop.h"
#include "support/KeyBoxWays.h"
#include "support/TypedKeys.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace labels;

namespace {

// Shared base of the window tests here. The parameterized fixtures below derive from it and add
// their own cases.
class LabelWindows : public AppFixture {
protected:
    void keepPicture(QWidget* w, const char* name)
    {
        keptPictures::keep(w, QString::fromLatin1(name));
    }
    // A template of one field saved from a designer of its own.
    void saveTemplate(const QString& name, const QString& field)
    {
        // The name goes straight into the template box, so save needs no scripted answer. The
        // caller must have made the session an administrator's, or nothing is stored. The template
        // has the first size, which lets a test tell it from the unsaved layout below.
        LabelDesigner d(ctx);
        d.chooseSize(0);
        d.addField(field);
        d.findChild<QComboBox*>("cboTemplate")->setEditText(name);
        d.save();
    }
    // A designer on screen and active, with a layout of its own the user has not saved: the second
    // size and a Stock Code field.
    void showUnsavedLayout(LabelDesigner& d)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so callers check
        // HasFatalFailure afterwards. The waits matter because keys and focus need a window that
        // is on screen and active.
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.chooseSize(1);
        d.addField(QStringLiteral("Stock Code"));
    }
};

}  // namespace

// Follows one layout all the way: built in one designer, saved, printed as a test sheet, and
// loaded into a second designer that shares nothing with the first but the database.
TEST_F(LabelWindows, ADesignedTemplateIsSavedPrintedAndLoadedAgain)
{
    ctx.session.adminUser = true;
    LabelDesigner d(ctx);
    d.show();
    d.chooseSize(0);
    EXPECT_EQ(d.findChild<QLineEdit*>("txtLabelW")->text(), inLocale("63.5"));
    EXPECT_EQ(d.findChild<QLineEdit*>("txtAcross")->text(), QStringLiteral("3"));
    d.addField(QStringLiteral("Manufacturer"));
    d.addField(QStringLiteral("Manufacturer"));  // once only
    d.addField(QStringLiteral("Barcode"));
    // Fields are numbered in the order they were added. Had the second Manufacturer been taken,
    // index 1 would be that one and Barcode would not move.
    d.moveField(0, 150, 90);
    d.moveField(1, 150, 600);
    // The size itself gives 3 across. Two down makes a sheet of 6 labels, the count the barcode
    // checks below expect.
    d.findChild<QLineEdit*>("txtDown")->setText(QStringLiteral("2"));
    // The template box is still empty, so Save asks for a name. The answer has to be waiting
    // before the click.
    ui.answerInput(QStringLiteral("Shelf"));
    d.findChild<QPushButton*>("cbtSave")->click();
    keepPicture(&d, "label-designer");

    auto saved = LabelTemplateStore(t.db()).load(QStringLiteral("Shelf"));
    ASSERT_TRUE(saved->has_value());
    ASSERT_EQ((*saved)->fields.size(), 2);
    EXPECT_EQ((*saved)->fields[1].caption, QStringLiteral("Barcode"));
    EXPECT_EQ((*saved)->fields[1].y, 600);
    EXPECT_EQ(LabelTemplateStore(t.db()).loadSize(builtInSizes()[0].name)->down, QStringLiteral("2"));

    // The designer's own sheet: a fresh number on each of the 3 × 2 labels.
    ui.answerPrint(true);
    // Printing makes one barcode row per label, 3 × 2 = 6. Decoding the printed page then shows
    // that six different numbers really reached the paper.
    d.findChild<QPushButton*>("cbtTestPrint")->click();
    ASSERT_EQ(ui.pdfFiles.size(), 1);
    EXPECT_EQ(rows.count("barcode"), 6);
    const QString png = pdfPagePng(ui.pdfFiles[0], 1, folder.filePath(QStringLiteral("designer")), 300);
    EXPECT_EQ(decodedBarcodes(png).size(), 6);  // six different numbers

    LabelDesigner again(ctx);
    again.loadTemplate(QStringLiteral("shelf"));
    EXPECT_EQ(again.fieldCaptions(), (QStringList{"Manufacturer", "Barcode"}));
    EXPECT_EQ(again.findChild<QLineEdit*>("txtDown")->text(), QStringLiteral("2"));  // stored, not the default
    // Positions are stored in twips and shown at 15 twips to the pixel, so 150 and 600 put the box
    // at 10 and 40.
    EXPECT_EQ(again.findChild<QLineEdit*>("txtText1")->pos(), QPoint(150 / 15, 600 / 15));
}

// ---- the millimetre boxes in the user's locale

namespace {

// The case tables below keep pointers to these three, so they must live as long as the tests do.
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);

QLineEdit* boxOf(const LabelDesigner& d, const char* name) { return d.findChild<QLineEdit*>(name); }

struct MmLocale {
    const char* name;
    const QLocale* locale;
};
// Without this, gtest would describe a case in its messages by the raw bytes of the struct.
void PrintTo(const MmLocale& c, std::ostream* os) { *os << c.name; }

// LabelWindows is already a gtest fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class LabelDesignerInLocale : public LabelWindows, public ::testing::WithParamInterface<MmLocale> {
protected:
    // A template saved on an English workstation with a 2.5 mm left and a 1.5 mm top offset.
    SizeSettings saveEnglishTemplate()
    {
        // The English locale ends with this function, so the test can then open the same template
        // under the locale of its own case.
        LocaleScope english(kEnglish);
        ctx.session.adminUser = true;
        LabelDesigner d(ctx);
        d.chooseSize(0);
        d.addField(QStringLiteral("Manufacturer"));
        boxOf(d, "txtLeftBorder")->setText(QStringLiteral("2.5"));
        boxOf(d, "txtTopBorder")->setText(QStringLiteral("1.5"));
        ui.answerInput(QStringLiteral("Shelf"));
        d.findChild<QPushButton*>("cbtSave")->click();
        return *LabelTemplateStore(t.db()).loadSize(builtInSizes()[0].name);
    }
};

}  // namespace

// The boxes show the stored millimetres in the user's form, and a template saved again without
// typing keeps every figure it had.
TEST_P(LabelDesignerInLocale, ATemplateSavedWithoutTypingKeepsItsStoredFigures)
{
    const SizeSettings before = saveEnglishTemplate();
    // 2.5 mm × 56.7 = 141.75. This pins the starting figure, so the comparison at the end can't
    // succeed on two equally wrong values.
    ASSERT_EQ(before.borderX, QStringLiteral("141.75"));

    LocaleScope user(*GetParam().locale);
    LabelDesigner d(ctx);
    d.loadTemplate(QStringLiteral("Shelf"));
    EXPECT_EQ(boxOf(d, "txtLeftBorder")->text(), inLocale("2.5"));
    EXPECT_EQ(boxOf(d, "txtTopBorder")->text(), inLocale("1.5"));
    EXPECT_EQ(boxOf(d, "txtLabelW")->text(), inLocale("63.5"));
    EXPECT_EQ(boxOf(d, "txtLabelH")->text(), inLocale("33.9"));
    // Saving reads the texts back out of the boxes. A German "2,5" read without its comma would be
    // 25 mm and be stored as 1417.50 in place of 141.75.
    d.findChild<QPushButton*>("cbtSave")->click();

    const SizeSettings after = *LabelTemplateStore(t.db()).loadSize(builtInSizes()[0].name);
    EXPECT_EQ(after.borderX, before.borderX);
    EXPECT_EQ(after.borderY, before.borderY);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
}

INSTANTIATE_TEST_SUITE_P(Locales, LabelDesignerInLocale,
                         ::testing::Values(MmLocale{"German", &kGerman}, MmLocale{"French", &kFrench},
                                           MmLocale{"English", &kEnglish}),
                         [](const auto& info) { return std::string(info.param.name); });

// What is typed follows the user's locale, while what is stored does not, so workstations with
// different locales can share one database.
TEST_F(LabelWindows, MillimetresTypedWithADecimalCommaAreStoredWithAPoint)
{
    LocaleScope german(kGerman);
    ctx.session.adminUser = true;
    LabelDesigner d(ctx);
    d.chooseSize(0);
    d.addField(QStringLiteral("Manufacturer"));
    boxOf(d, "txtLeftBorder")->setText(QStringLiteral("2,5"));
    ui.answerInput(QStringLiteral("Shelf"));
    d.findChild<QPushButton*>("cbtSave")->click();

    const SizeSettings stored = *LabelTemplateStore(t.db()).loadSize(builtInSizes()[0].name);
    EXPECT_EQ(stored.borderX, QStringLiteral("141.75"));  // 2.5 mm
    EXPECT_EQ(stored.width, QStringLiteral("3600.5"));    // the 63,5 the box shows
}

TEST_F(LabelWindows, ForOneItemTheBoxesShowItsTextsAndOnlyAnAdministratorSaves)
{
    LabelDesigner d(ctx);
    d.setItem("DELL", "LATITUDE", "I5, 8GB", "LAT-E6410");
    // The designer is never shown here, so isVisible would be false for any button. isVisibleTo
    // asks whether the button would appear if the window did.
    EXPECT_FALSE(d.findChild<QPushButton*>("cbtSave")->isVisibleTo(&d));
    d.chooseSize(1);
    d.addField(QStringLiteral("Stock Code"));
    d.addField(QStringLiteral("Stock Code"));
    // Adding Stock Code twice gives one field, the same rule as in a designer opened without an
    // item.
    EXPECT_EQ(d.fieldCaptions(), QStringList{"Stock Code"});
    EXPECT_EQ(d.findChild<QLineEdit*>("txtText0")->text(), QStringLiteral("LAT-E6410"));
    d.findChild<QComboBox*>("cboTemplate")->setEditText(QStringLiteral("Shelf"));
    // Called directly, past the hidden button. The refusal to save must hold in save itself and
    // not rest on the button being out of sight.
    d.save();
    EXPECT_EQ(rows.count("settings"), 0);
}

// A template's name is the Type of its position rows: one named like a setting the program
// reads (the card key's above all) would be read as that setting.
struct ReservedName {
    const char* label;
    const char* name;
};

class ReservedTemplateName : public LabelWindows, public ::testing::WithParamInterface<ReservedName> {};

// The name is typed by key into the box, so the test covers what a user can really enter. The
// message must quote it as typed, in the user's own letter case.
TEST_P(ReservedTemplateName, IsRefusedWithAMessageAndWritesNothing)
{
    ctx.session.adminUser = true;
    LabelDesigner d(ctx);
    d.show();
    d.chooseSize(0);
    d.addField(QStringLiteral("Manufacturer"));
    QTest::keyClicks(d.findChild<QComboBox*>("cboTemplate")->lineEdit(), QString::fromLatin1(GetParam().name));
    d.findChild<QPushButton*>("cbtSave")->click();

    ASSERT_EQ(ui.count("message"), 1);
    EXPECT_EQ(ui.lastMessage()->title, QStringLiteral("Template Name"));
    EXPECT_EQ(ui.lastMessage()->text, QStringLiteral("'%1' is a name the program's settings use already. "
                                                     "Please choose another name.")
                                          .arg(QString::fromLatin1(GetParam().name)));
    EXPECT_EQ(rows.count("settings"), 0);
}

// The same card key name appears in capitals, small and mixed letters, because a check that
// matched one spelling would let the others through.
INSTANTIATE_TEST_SUITE_P(
    LabelWindows, ReservedTemplateName,
    ::testing::Values(ReservedName{"CardKeyAsStored", "CARD_KEY"}, ReservedName{"CardKeySmall", "card_key"},
                      ReservedName{"CardKeyMixed", "Card_Key"}, ReservedName{"SurchargeMixed", "Surcharge"},
                      ReservedName{"DefaultPaymentSmall", "default_payment"},
                      ReservedName{"LabelSizeCapitals", "LABELSIZE"}),
    [](const ::testing::TestParamInfo<ReservedName>& i) { return std::string(i.param.label); });

// ---- the designer's Print of counts the sheet cannot place

namespace {

// The first size's label as the designer shows it: 63.5 × 33.9 mm, 3600 × 1922 twips, a column
// 3742 twips on from the last (142 between them). The ninth column starts 29,936 twips from the
// first, the tenth 33,678; the eighteenth row 32,674 twips down, the nineteenth 34,596.
struct DesignerCounts {
    const char* name;
    const char* across;
    const char* down;
    // Typed over the width that the chosen size put in the box. When empty, that width stays.
    const char* width;   // "" for the label's own
    const char* height;
    QString says;        // "" when the sheet prints
    // Rows expected in the barcode table: 0 for a refused sheet, across × down for a printed one.
    int numbers;         // barcode numbers made
};

void PrintTo(const DesignerCounts& c, std::ostream* os) { *os << c.name; }

// The counts are passed as text because the message repeats them just as they were typed.
QString beyondTheSheet(const char* across, const char* down)
{
    return QStringLiteral("A sheet of %1 × %2 labels cannot be printed: every label must lie within 32,767 twips "
                          "(578 mm) of the first label, across and down, and a sheet holds at most 32,767 labels.")
        .arg(QLatin1String(across), QLatin1String(down));
}

// One message serves zero and negative counts, whether one box is wrong or both.
const QString kNoLabels = QStringLiteral("Please enter the number of labels across and down, each 1 or more.");

class DesignerPrintCounts : public LabelWindows, public ::testing::WithParamInterface<DesignerCounts> {
protected:
    // Choosing a size has already filled the box, so it is cleared first. Keys are used and not
    // setText, so the text arrives the way a user's typing does.
    static void type(LabelDesigner& d, const char* box, const char* text)
    {
        auto* e = d.findChild<QLineEdit*>(box);
        e->clear();
        QTest::keyClicks(e, QLatin1String(text));
    }
};

}  // namespace

TEST_P(DesignerPrintCounts, AreRefusedBeforeAnyNumberIsMadeOrPrintTheSheet)
{
    const DesignerCounts& c = GetParam();
    LabelDesigner d(ctx);
    d.show();
    d.chooseSize(0);
    d.addField(QStringLiteral("Barcode"));
    d.findChild<QComboBox*>("cboTemplate")->setEditText(QStringLiteral("Shelf"));
    type(d, "txtAcross", c.across);
    type(d, "txtDown", c.down);
    if (*c.width)
        type(d, "txtLabelW", c.width);
    if (*c.height)
        type(d, "txtLabelH", c.height);
    // Print is answered with yes in the refused cases too. A sheet that slipped past the check
    // would then print and show up in the counts below.
    ui.answerPrint(true);
    d.findChild<QPushButton*>("cbtTestPrint")->click();

    // Numbers are rows in the database and can't be unprinted, so the counts must be checked
    // before the first one is made.
    EXPECT_EQ(rows.count("barcode"), c.numbers);
    if (c.says.isEmpty()) {
        EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
        EXPECT_EQ(ui.pdfFiles.size(), 1);
        return;
    }
    // One message and nothing else: no print question, no file, and the busy state ended, so the
    // user can correct the counts at once.
    ASSERT_EQ(ui.messages(), QStringList{c.says});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_EQ(ui.count(QStringLiteral("print")), 0);
    EXPECT_TRUE(ui.pdfFiles.isEmpty());
    EXPECT_FALSE(ui.busy());
}

// The tenth column would start at 33,678 twips and the nineteenth row at 34,596, both over 32,767,
// while nine by eighteen stays within at 29,936 and 32,674 and makes 9 × 18 = 162 numbers. The
// first case multiplies to 9,999,800,001, more than a 32-bit integer holds, so the check has to
// survive large counts.
INSTANTIATE_TEST_SUITE_P(
    LabelWindows, DesignerPrintCounts,
    ::testing::Values(
        DesignerCounts{"NinetyNineThousandEachWay", "99999", "99999", "", "", beyondTheSheet("99999", "99999"), 0},
        DesignerCounts{"ATenthColumn", "10", "8", "", "", beyondTheSheet("10", "8"), 0},
        DesignerCounts{"ANineteenthRow", "3", "19", "", "", beyondTheSheet("3", "19"), 0},
        // 0 mm wide and 1 mm high: every label within reach, but 40,000 of them.
        DesignerCounts{"MoreTinyLabelsThanASheetHolds", "200", "200", "0", "1", beyondTheSheet("200", "200"), 0},
        DesignerCounts{"NegativeBothWays", "-3", "-8", "", "", kNoLabels, 0},
        DesignerCounts{"NegativeAcross", "-3", "8", "", "", kNoLabels, 0},
        DesignerCounts{"NoneDown", "3", "0", "", "", kNoLabels, 0},
        DesignerCounts{"NineColumnsOfEighteenRows", "9", "18", "", "", QString(), 162}),
    [](const ::testing::TestParamInfo<DesignerCounts>& i) { return std::string(i.param.name); });

TEST_F(LabelWindows, AReportOfInvoicesByTwoConditionsOpensAsCsv)
{
    // The customer number has an apostrophe, which must not end the text inside the query. The
    // company name also has double quotes, which the CSV has to double.
    rows.insert("invoice", {{"Sales_Order_No", 1}, {"Status", "Complete"}, {"Customer_No", "O'NEILL"},
                            {"Invoice_Date", QDateTime(QDate(2015, 4, 10), QTime(0, 0))}, {"Company_Name", "O'Neill, \"Bob\""}});
    rows.insert("invoice", {{"Sales_Order_No", 2}, {"Status", "Pending"}, {"Customer_No", "O'NEILL"},
                            {"Invoice_Date", QDateTime(QDate(2015, 4, 11), QTime(0, 0))}});
    ReportBuilder w(ctx);
    w.show();
    // With no table chosen, run returns without asking or telling the user anything.
    w.run();  // no table yet: nothing
    EXPECT_TRUE(ui.asked.isEmpty());
    w.chooseTable(QStringLiteral("INVOICE"));
    // Choosing the table fills this list, so it has to be read after chooseTable.
    auto* fields = w.findChild<QListWidget*>("lstFields");
    ASSERT_GT(fields->count(), 3);
    for (int i = 0; i < fields->count(); ++i)
        if (fields->item(i)->text() == QLatin1String("Invoice_No") || fields->item(i)->text() == QLatin1String("Company_Name"))
            fields->item(i)->setCheckState(Qt::Checked);
    w.findChild<QComboBox*>("cboField1")->setCurrentText(QStringLiteral("Customer_No"));
    w.findChild<QComboBox*>("cboOperator1")->setCurrentText(QStringLiteral("LIKE"));
    // The small letters find O'NEILL, and the user's * becomes the database's %. The box shows the
    // changed pattern after the run, which is checked below.
    w.findChild<QLineEdit*>("txtCondition1")->setText(QStringLiteral("o'n*"));
    // Adds a second row, whose boxes carry the suffix 2. Both conditions must hold, so Status =
    // Complete leaves out order 2 and the file has one row.
    w.addCondition();
    ASSERT_EQ(w.conditionCount(), 2);
    w.findChild<QComboBox*>("cboField2")->setCurrentText(QStringLiteral("Status"));
    w.findChild<QComboBox*>("cboOperator2")->setCurrentText(QStringLiteral("="));
    w.findChild<QLineEdit*>("txtCondition2")->setText(QStringLiteral("Complete"));
    keepPicture(&w, "report-builder");
    const QString csv = folder.filePath(QStringLiteral("invoices"));  // typed without an extension
    ui.answerFile(csv);
    w.findChild<QPushButton*>("cbtGenerate")->click();
    EXPECT_EQ(w.findChild<QLineEdit*>("txtCondition1")->text(), QStringLiteral("o'n%"));
    ASSERT_EQ(ui.count("save"), 1) << ui.messages().join('|').toStdString();
    for (const ScriptedUi::Asked& a : ui.asked)
        if (a.kind == QLatin1String("save")) {
            EXPECT_TRUE(a.text.startsWith(QLatin1String("Report_INVOICE_"))) << a.text.toStdString();
        }
    QFile f(csv);  // the name as typed
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each field is quoted, a quote inside is written twice, and lines end with CR LF. The
    // apostrophe in O'Neill stays as it is.
    EXPECT_EQ(f.readAll(), QByteArray("\"Invoice_No\",\"Company_Name\"\r\n\"1\",\"O'Neill, \"\"Bob\"\"\"\r\n"));
    // The file keeps the name the user gave, and no second file with an added extension appears.
    EXPECT_FALSE(QFile::exists(csv + QStringLiteral(".csv")));
    EXPECT_EQ(ctx.exportFile, csv);
    EXPECT_EQ(ui.openedUrls, QVector<QUrl>{QUrl::fromLocalFile(csv)});  // no viewer set: the desktop's program
    EXPECT_TRUE(w.isVisible());

    // Another table leaves one row.
    w.chooseTable(QStringLiteral("RETURNS"));
    EXPECT_EQ(w.conditionCount(), 1);
    // The row left over keeps its typed value, while its column box now offers the columns of the
    // new table.
    EXPECT_EQ(w.findChild<QLineEdit*>("txtCondition1")->text(), QStringLiteral("o'n%"));
    EXPECT_GE(w.findChild<QComboBox*>("cboField1")->findText(QStringLiteral("RMA_No")), 0);
}

// ---- values a column cannot hold: the error box, then the window closes, on either engine

struct Misfit {
    const char* label;
    const char* table;
    const char* column;
    const char* op;
    QString value;
};

// Each case gives a condition a value that its column can't be compared with. The run must end in
// the error box before a file name is asked for.
class MisfitCondition : public LabelWindows, public ::testing::WithParamInterface<Misfit> {};

TEST_P(MisfitCondition, ShowsTheErrorBoxAndClosesTheWindow)
{
    // Both tables hold a matching kind of row, so the error comes from the value and not from a
    // report that found nothing.
    rows.insert("contacts", {{"IDREF", "SMITHCUSTOMER"}, {"Account_No", "SMITH"}, {"Account_Name", "SMITH LTD"},
                             {"Status", "Customer"}, {"Credit_Limit", Money::fromInt(500)->toSql()}});
    rows.insert("invoice",
                {{"Sales_Order_No", 1}, {"Status", "Complete"}, {"Customer_No", "SMITH"}, {"Paid", "FALSE"}});
    ReportBuilder w(ctx);
    w.show();
    w.chooseTable(QString::fromLatin1(GetParam().table));
    w.findChild<QListWidget*>("lstFields")->item(0)->setCheckState(Qt::Checked);
    w.findChild<QComboBox*>("cboField1")->setCurrentText(QString::fromLatin1(GetParam().column));
    w.findChild<QComboBox*>("cboOperator1")->setCurrentText(QString::fromLatin1(GetParam().op));
    w.findChild<QLineEdit*>("txtCondition1")->setText(GetParam().value);
    w.findChild<QPushButton*>("cbtGenerate")->click();

    ASSERT_EQ(ui.count("message"), 1) << ui.messages().join('|').toStdString();
    EXPECT_TRUE(ui.lastMessage()->text.startsWith(QLatin1String("Error in ReportBuilderFrm.cbtGenerate : 13 : ")))
        << ui.lastMessage()->text.left(200).toStdString();
    EXPECT_EQ(ui.count("save"), 0);
    EXPECT_FALSE(w.isVisible());
}

// The texts with OR 1=1 would match all rows if they were pasted into the query; taken as values
// they are simply no numbers. 3000000000 is above 2,147,483,647, the largest signed 32-bit
// integer. "yes" is neither TRUE nor FALSE, and the last value is 100,000 characters long.
INSTANTIATE_TEST_SUITE_P(
    LabelWindows, MisfitCondition,
    ::testing::Values(Misfit{"TextAgainstAnAmount", "CONTACTS", "Credit_Limit", ">", QStringLiteral("0 OR 1=1")},
                      Misfit{"TextAgainstAWholeNumber", "INVOICE", "Sales_Order_No", "=", QStringLiteral("1 OR 1=1")},
                      Misfit{"FractionAgainstAWholeNumber", "INVOICE", "Sales_Order_No", "<", QStringLiteral("1.5")},
                      Misfit{"WholeNumberBeyondTheColumn", "INVOICE", "Sales_Order_No", ">",
                             QStringLiteral("3000000000")},
                      Misfit{"FlagNeitherTrueNorFalse", "INVOICE", "Paid", "=", QStringLiteral("yes")},
                      Misfit{"LikeValueLongerThanAnyText", "CONTACTS", "Account_Name", "LIKE", QString(100000, 'x')}),
    [](const ::testing::TestParamInfo<Misfit>& i) { return std::string(i.param.label); });

// A text someone typed into a record is not run as a formula when the report opens in a
// spreadsheet; amounts keep their minus sign.
TEST_F(LabelWindows, AReportWritesAStoredFormulaAsTextAndAmountsAsNumbers)
{
    // Two texts start with characters that a spreadsheet takes for a formula, = and @. The balance
    // starts with a minus sign but is a number.
    rows.insert("contacts", {{"IDREF", "SMITHCUSTOMER"}, {"Account_No", "SMITH"},
                             {"Account_Name", "=HYPERLINK(\"http://example.com\",\"Pay here\")"},
                             {"Street", "@SUM(A1)"}, {"Status", "Customer"}, {"Balance", Money::fromInt(-50)->toSql()}});
    ReportBuilder w(ctx);
    w.chooseTable(QStringLiteral("CONTACTS"));
    auto* fields = w.findChild<QListWidget*>("lstFields");
    for (int i = 0; i < fields->count(); ++i)
        if (QStringList{"Account_Name", "Street", "Balance"}.contains(fields->item(i)->text()))
            fields->item(i)->setCheckState(Qt::Checked);
    w.findChild<QComboBox*>("cboField1")->setCurrentText(QStringLiteral("Account_No"));
    w.findChild<QComboBox*>("cboOperator1")->setCurrentText(QStringLiteral("="));
    w.findChild<QLineEdit*>("txtCondition1")->setText(QStringLiteral("smith"));
    const QString csv = folder.filePath(QStringLiteral("contacts.csv"));
    ui.answerFile(csv);
    w.run();

    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ui.messages().join('|').toStdString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    // The two texts get a leading apostrophe, and the quotes within are doubled. The amount gets
    // none, or it would no longer count as a number. The comparison stops after -50 because the
    // decimals depend on the locale.
    EXPECT_TRUE(lines[1].startsWith("\"'=HYPERLINK(\"\"http://example.com\"\",\"\"Pay here\"\")\",\"'@SUM(A1)\",\"-50"))
        << lines[1].toStdString();
}

// No stock batch was inserted, so the query is valid but finds nothing. The user is told so before
// any file name is asked for.
TEST_F(LabelWindows, NoRowsFoundSaysSoAndWritesNoFile)
{
    ReportBuilder w(ctx);
    w.chooseTable(QStringLiteral("STOCK_BATCH"));
    w.findChild<QListWidget*>("lstFields")->item(0)->setCheckState(Qt::Checked);
    w.findChild<QComboBox*>("cboField1")->setCurrentText(QStringLiteral("Location"));
    w.findChild<QComboBox*>("cboOperator1")->setCurrentText(QStringLiteral("LIKE"));
    w.findChild<QLineEdit*>("txtCondition1")->setText(QStringLiteral("*BAY*"));
    w.run();
    EXPECT_EQ(ui.messages(), QStringList{"No Records were found matching your Criteria"});
    EXPECT_EQ(ui.count("save"), 0);
}

// ---- choosing a table, the links

namespace {

// Qt emits activated when a user picks an entry but not when the program sets the index, so the
// helper emits it itself. It does so even if the entry was current already, which lets a test
// choose the same table twice. A missing box or entry ends the helper, not the calling test.
void chooseInBox(QWidget* w, const char* combo, const QString& entry)
{
    auto* c = w->findChild<QComboBox*>(combo);
    ASSERT_NE(c, nullptr) << combo;
    const int i = c->findText(entry);
    ASSERT_GE(i, 0) << entry.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// The names come in the order of the list, not in the order they were ticked.
QStringList ticked(const ReportBuilder& w)
{
    QStringList out;
    const auto* fields = w.findChild<QListWidget*>("lstFields");
    for (int i = 0; i < fields->count(); ++i)
        if (fields->item(i)->checkState() == Qt::Checked)
            out << fields->item(i)->text();
    return out;
}

// Adds ticks and takes none away. A name the table doesn't have is passed over without an error.
void tick(ReportBuilder& w, const QStringList& columns)
{
    auto* fields = w.findChild<QListWidget*>("lstFields");
    for (int i = 0; i < fields->count(); ++i)
        if (columns.contains(fields->item(i)->text()))
            fields->item(i)->setCheckState(Qt::Checked);
}

// The builder on the invoice table, `columns` ticked and the first condition `field` LIKE `pattern`.
void likeOnInvoices(ReportBuilder& w, const QStringList& columns, const QString& field, const QString& pattern)
{
    // The table has to come first: it fills the column list and the field boxes, and choosing it
    // later would empty the field chosen for the condition.
    chooseInBox(&w, "cboTables", QStringLiteral("INVOICE"));
    tick(w, columns);
    chooseInBox(&w, "cboField1", field);
    chooseInBox(&w, "cboOperator1", QStringLiteral("LIKE"));
    w.findChild<QLineEdit*>("txtCondition1")->setText(pattern);
}

}  // namespace

TEST_F(LabelWindows, ChoosingTheChosenTableAgainKeepsTheTicksAndEmptiesTheRowsColumns)
{
    ReportBuilder w(ctx);
    w.show();
    likeOnInvoices(w, {"Invoice_No", "Paid"}, QStringLiteral("Customer_No"), QStringLiteral("SM*"));
    w.findChild<QPushButton*>("lblMore")->click();
    ASSERT_EQ(w.conditionCount(), 2);
    chooseInBox(&w, "cboField2", QStringLiteral("Status"));
    chooseInBox(&w, "cboOperator2", QStringLiteral("="));
    w.findChild<QLineEdit*>("txtCondition2")->setText(QStringLiteral("Complete"));

    // Choosing the same table refills the field boxes, so both rows lose their column. Ticks,
    // operators, values and the second row stay.
    chooseInBox(&w, "cboTables", QStringLiteral("INVOICE"));
    EXPECT_EQ(ticked(w), (QStringList{"Invoice_No", "Paid"}));
    ASSERT_EQ(w.conditionCount(), 2);
    EXPECT_EQ(w.findChild<QComboBox*>("cboField1")->currentText(), QString());
    EXPECT_EQ(w.findChild<QComboBox*>("cboField2")->currentText(), QString());
    // The box is empty in its choice, not in its entries: the table's columns are there to pick
    // again.
    EXPECT_GE(w.findChild<QComboBox*>("cboField2")->findText(QStringLiteral("Status")), 0);
    EXPECT_EQ(w.findChild<QComboBox*>("cboOperator1")->currentText(), QStringLiteral("LIKE"));
    EXPECT_EQ(w.findChild<QComboBox*>("cboOperator2")->currentText(), QStringLiteral("="));
    EXPECT_EQ(w.findChild<QLineEdit*>("txtCondition1")->text(), QStringLiteral("SM*"));
    EXPECT_EQ(w.findChild<QLineEdit*>("txtCondition2")->text(), QStringLiteral("Complete"));

    // Another table: its own boxes, none ticked, and one row.
    chooseInBox(&w, "cboTables", QStringLiteral("CONTACTS"));
    EXPECT_TRUE(ticked(w).isEmpty());
    EXPECT_EQ(w.conditionCount(), 1);
}

// The ticks belong to one opening of the window: closed and opened again, the same table starts
// with its boxes unticked.
TEST_F(LabelWindows, TheSameTableAfterTheWindowWasClosedStartsUnticked)
{
    // The window is opened through the window registry here and not built on the stack, because
    // the test needs it to be destroyed and made anew.
    registerLabelWindows(ctx);
    auto* w = windows.window<ReportBuilder>(kReportBuilderName);
    ASSERT_NE(w, nullptr);
    windows.open(kReportBuilderName);
    chooseInBox(w, "cboTables", QStringLiteral("INVOICE"));
    tick(*w, {"Invoice_No"});
    QTest::mouseClick(w->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
    // Closing leaves the window to a deferred deletion, which is carried out here. After this line
    // `w` must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows.isLoaded(kReportBuilderName));

    auto* again = qobject_cast<ReportBuilder*>(windows.open(kReportBuilderName));
    ASSERT_NE(again, nullptr);
    chooseInBox(again, "cboTables", QStringLiteral("INVOICE"));
    // Shows that the list was filled again. Without it, the check for no ticks would also pass on
    // an empty list.
    EXPECT_GT(again->findChild<QListWidget*>("lstFields")->count(), 3);
    EXPECT_TRUE(ticked(*again).isEmpty());
    // Unloads the reopened window and carries out its deletion while the test's own objects still
    // exist.
    windows.unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(LabelWindows, TheLinksTakeTheHighlightColourUnderThePointerAndLoseItOnTheFrame)
{
    ReportBuilder w(ctx);
    w.resize(700, 300);
    w.show();
    // The pointer moves below need a window that is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    chooseInBox(&w, "cboTables", QStringLiteral("INVOICE"));
    chooseInBox(&w, "cboField1", QStringLiteral("Status"));
    chooseInBox(&w, "cboOperator1", QStringLiteral("="));
    auto* more = w.findChild<QPushButton*>("lblMore");
    auto* less = w.findChild<QPushButton*>("lblLess");
    more->click();
    QCoreApplication::processEvents();  // the window lays out its new row
    ASSERT_TRUE(less->isVisible());
    const QColor highlight = w.palette().color(QPalette::Highlight);
    const QColor plain = w.palette().color(QPalette::ButtonText);
    // If the style used one colour for both, every comparison below would hold without proving
    // anything.
    ASSERT_NE(highlight, plain);
    auto textColour = [](const QPushButton* link) { return link->palette().color(QPalette::ButtonText); };

    // The links are told apart by the colour of their text. Moving from one to the other shows the
    // highlight following the pointer.
    QTest::mouseMove(more);
    EXPECT_EQ(textColour(more), highlight);
    EXPECT_EQ(textColour(less), plain);
    QTest::mouseMove(less);
    EXPECT_EQ(textColour(less), highlight);

    // A text is put in the status line first, so the test can see that moving over the frame
    // clears it.
    ui.setStatusText(QStringLiteral("Loading Stock Names"));
    auto* frame = w.findChild<QWidget*>("fraCondition");
    // A point in the middle near the lower edge, so the pointer lands on the frame itself and on
    // neither link.
    QTest::mouseMove(frame, QPoint(frame->width() / 2, frame->height() - 4));
    EXPECT_EQ(textColour(more), plain);
    EXPECT_EQ(textColour(less), plain);
    EXPECT_EQ(ui.statusText(), QString());
}

// ---- the report viewer cannot be started: the file stays, the user is told in a notice that names
// it, the window closes

namespace {

// The flags describe separate points of failure: the file's permission, the start of the program,
// the desktop's own opening of a file, and an end in failure after a good start.
struct Unstartable {
    const char* label;
    const char* viewer;  // "" for none set; a name in the test's folder otherwise
    bool executable;
    bool programsStart;
    bool desktopOpens;
    bool handlersFail = false;  // started, then ended in failure: told from the event loop
};

void PrintTo(const Unstartable& c, std::ostream* os) { *os << c.label; }

class ViewerThatCannotStart : public LabelWindows, public ::testing::WithParamInterface<Unstartable> {};

}  // namespace

TEST_P(ViewerThatCannotStart, SaysWhichProgramAndFileAndClosesTheWindow)
{
    const Unstartable& c = GetParam();
    QString viewer;
    if (*c.viewer) {
        // The file exists in each case that names a viewer. What goes wrong is therefore the
        // missing permission or the scripted outcome, not a wrong path.
        viewer = folder.filePath(QString::fromLatin1(c.viewer));
        QFile program(viewer);
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        if (c.executable)
            program.setPermissions(program.permissions() | QFile::ExeOwner);
    }
    ctx.reportViewer = viewer;
    // The scripted services take these outcomes from the case, so no program has to be started for
    // real.
    ui.programsStart = c.programsStart;
    ui.desktopOpens = c.desktopOpens;
    ui.handlersFail = c.handlersFail;
    rows.insert("invoice", {{"Sales_Order_No", 1}, {"Status", "Complete"}, {"Customer_No", "SMITH"}});

    ReportBuilder w(ctx);
    w.show();
    // The pattern * matches any status, so the one invoice is always found and the run gets as far
    // as the viewer.
    likeOnInvoices(w, {"Customer_No"}, QStringLiteral("Status"), QStringLiteral("*"));
    const QString csv = folder.filePath(QStringLiteral("Report_INVOICE.csv"));
    ui.answerFile(csv);
    w.findChild<QPushButton*>("cbtGenerate")->click();
    // A viewer that starts and then fails reports it through the event loop. Right after the click
    // nothing may have been said, or Generate would have held up the window; one round of events
    // then brings the notice.
    if (c.handlersFail) {
        EXPECT_TRUE(ui.notices().isEmpty()) << "Run waited for the viewer";
        QCoreApplication::processEvents();
    }

    // The failure is told in a notice and not in a message box, so nothing waits for an answer.
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    EXPECT_EQ(ui.notices(), QStringList{QStringLiteral("Unable to call '") + viewer + QStringLiteral("' and open '") +
                                        csv + QStringLiteral("'")});
    EXPECT_EQ(ui.lastNotice()->title, QStringLiteral("Orvanta"));
    EXPECT_EQ(ui.lastNotice()->about, csv);
    // The report was complete before the viewer was tried, so the user still has the file whatever
    // became of the program.
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\"Customer_No\"\r\n\"SMITH\"\r\n"));
    EXPECT_FALSE(w.isVisible());
}

// In the second case programs may start, but the file lacks the permission to run. The two cases
// without a viewer go to the desktop, which either can't open the file or starts a program that
// then fails.
INSTANTIATE_TEST_SUITE_P(
    LabelWindows, ViewerThatCannotStart,
    ::testing::Values(Unstartable{"ProgramThatDoesNotStart", "localc", true, false, true},
                      Unstartable{"FileThatIsNoProgram", "notes.txt", false, true, true},
                      Unstartable{"NoViewerAndTheDesktopCannotOpenIt", "", false, true, false},
                      Unstartable{"ViewerThatEndsInFailure", "localc", true, true, true, true},
                      Unstartable{"NoViewerAndTheDesktopsProgramEndsInFailure", "", false, true, true, true}),
    [](const ::testing::TestParamInfo<Unstartable>& i) { return std::string(i.param.label); });

// ---- a viewer that takes its time, with the program's own dialogs

namespace {

// The viewer runs on, or ends in failure only after six seconds. The window goes on taking events
// meanwhile; the failure is told however late it comes, and a viewer still running never is.
struct SlowViewer {
    const char* label;
    int exitCode;  // after six seconds; StandInDesktop::kKeepsRunning: it runs on
};

void PrintTo(const SlowViewer& c, std::ostream* os) { *os << c.label; }

class SlowReportViewer : public LabelWindows, public ::testing::WithParamInterface<SlowViewer> {};

}  // namespace

TEST_P(SlowReportViewer, IsToldOnlyWhenItEndsInFailureHoweverLate)
{
    const bool fails = GetParam().exitCode != StandInDesktop::kKeepsRunning;
    StandInDesktop desktop(folder.path());
    const QString viewer = desktop.program(folder.filePath(QStringLiteral("localc")), 6, GetParam().exitCode);
    ctx.reportViewer = viewer;
    rows.insert("invoice", {{"Sales_Order_No", 1}, {"Status", "Complete"}, {"Customer_No", "SMITH"}});
    ReportBuilder w(ctx);
    w.show();
    likeOnInvoices(w, {"Customer_No"}, QStringLiteral("Status"), QStringLiteral("*"));
    const QString csv = folder.filePath(QStringLiteral("Report_INVOICE.csv"));
    // From here the dialogs are real ones, with DialogUser in the user's place. The file name has
    // to be given before the click, as with the scripted answers.
    RealUiServices services;
    DialogUser user;
    user.answerFile(csv);

    w.findChild<QPushButton*>("cbtGenerate")->click();
    waitForTheDesktop(desktop);
    // `seen` must be empty in both cases. A failure may appear only in `noticed`, and a viewer
    // that runs on appears in neither.
    EXPECT_TRUE(user.seen.isEmpty()) << user.seen.join('|').toStdString();
    EXPECT_EQ(user.noticed, fails ? QStringList{QStringLiteral("Unable to call '") + viewer +
                                                QStringLiteral("' and open '") + csv + QStringLiteral("'")}
                                  : QStringList{});
    // The window closes when the viewer fails and stays open while it runs.
    EXPECT_EQ(w.isVisible(), !fails);
    // The viewer was started once, with the report's path as its one argument.
    EXPECT_EQ(desktop.handed(viewer), QStringList{csv});
    expectTheWindowWentOn(user, desktop, viewer);
}

INSTANTIATE_TEST_SUITE_P(LabelWindows, SlowReportViewer,
                         ::testing::Values(SlowViewer{"EndsInFailureAfterSixSeconds", 1},
                                           SlowViewer{"RunsOn", StandInDesktop::kKeepsRunning}),
                         [](const ::testing::TestParamInfo<SlowViewer>& i) { return std::string(i.param.label); });

// ---- values in the user's form: a German or French user's spreadsheet reads the amounts

namespace {

struct ReportLocale {
    const char* name;
    const QLocale* locale;
    // Written out here and not made with QLocale, so the test pins the text itself. The German
    // form has a two-digit year.
    const char* orderDate;  // 9 April 2015 at 14:05 in the user's short form
};
void PrintTo(const ReportLocale& c, std::ostream* os) { *os << c.name; }

class ReportInLocale : public LabelWindows, public ::testing::WithParamInterface<ReportLocale> {};

}  // namespace

TEST_P(ReportInLocale, AmountsDatesAndRatesAreWrittenAsTheUserReadsThem)
{
    LocaleScope user(*GetParam().locale);
    // The amount is parsed in the C locale, so the stored figure is the same in each case and only
    // the report's form differs.
    rows.insert("sales_order", {{"Customer_No", "SMITH"}, {"Status", "Pending"},
                                {"Order_Date", QDateTime(QDate(2015, 4, 9), QTime(14, 5))},
                                {"Gross", Money::parse(QStringLiteral("1234.5"), QLocale::c())->toSql()},
                                {"Surcharge_Percent", QStringLiteral("2.5")}});
    ReportBuilder w(ctx);
    w.show();
    chooseInBox(&w, "cboTables", QStringLiteral("SALES_ORDER"));
    tick(w, {"Order_Date", "Gross", "Surcharge_Percent"});
    chooseInBox(&w, "cboField1", QStringLiteral("Customer_No"));
    chooseInBox(&w, "cboOperator1", QStringLiteral("="));
    w.findChild<QLineEdit*>("txtCondition1")->setText(QStringLiteral("SMITH"));
    const QString csv = folder.filePath(QStringLiteral("orders.csv"));
    ui.answerFile(csv);
    w.findChild<QPushButton*>("cbtGenerate")->click();

    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ui.messages().join('|').toStdString();
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    // The file was split at the line feed, so the carriage return is still at the end of the line.
    const QString expected = QStringLiteral("\"%1\",\"%2\",\"%3\"\r")
                                 .arg(QLatin1String(GetParam().orderDate), inLocale("1234.50"), inLocale("2.5"));
    EXPECT_EQ(QString::fromUtf8(lines[1]), expected);
    // The amount in the form expected in the file is read back by the program's own number reader
    // as the same sum, so a user can copy it into a box.
    EXPECT_EQ(numbox::read(inLocale("1234.50")), Money::parse(QStringLiteral("1234.5"), QLocale::c()));
}

INSTANTIATE_TEST_SUITE_P(Locales, ReportInLocale,
                         ::testing::Values(ReportLocale{"German", &kGerman, "09.04.15 14:05:00"},
                                           ReportLocale{"French", &kFrench, "09/04/2015 14:05:00"},
                                           ReportLocale{"English", &kEnglish, "09/04/2015 14:05:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- date conditions: a date the report wrote finds its row again

namespace {

// The lines of a report file, each as its fields; the header is the first.
QVector<QStringList> reportLines(const QString& path)
{
    // A file that can't be opened gives no lines, and the caller's check of the size then fails
    // with the messages shown to the user.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QVector<QStringList> out;
    // Takes off the outer quotes and splits at the quotes and comma between fields: "a","b"
    // becomes a and b. Doubled quotes are left doubled, and a field that itself holds such a
    // separator would be split, so it suits plain values like the ones used here.
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << line.mid(1, line.size() - 2).split(QStringLiteral("\",\""));
    return out;
}

class DateCopiedFromTheReport : public LabelWindows, public ::testing::WithParamInterface<ReportLocale> {};

}  // namespace

// The file writes a German date with a two-digit year and a moment with its time of day; each
// date field copied into a condition finds its own row, and only that one.
TEST_P(DateCopiedFromTheReport, FindsItsRowAgain)
{
    // The scope covers both halves of the test: the dates are written and read again under the
    // same locale.
    LocaleScope user(*GetParam().locale);
    rows.insert("sales_order", {{"Customer_No", "SMITH"}, {"Status", "Pending"},
                                {"Order_Date", QDateTime(QDate(2015, 4, 9), QTime(14, 5))}});
    rows.insert("sales_order", {{"Customer_No", "JONES"}, {"Status", "Pending"},
                                {"Order_Date", QDateTime(QDate(2015, 4, 7), QTime(0, 0))}});
    // A century earlier: what a two-digit year must not be taken for.
    rows.insert("sales_order", {{"Customer_No", "BROWN"}, {"Status", "Complete"},
                                {"Order_Date", QDateTime(QDate(1915, 4, 7), QTime(0, 0))}});
    ReportBuilder w(ctx);
    w.show();
    chooseInBox(&w, "cboTables", QStringLiteral("SALES_ORDER"));
    tick(w, {"Order_Date", "Customer_No"});
    chooseInBox(&w, "cboField1", QStringLiteral("Status"));
    chooseInBox(&w, "cboOperator1", QStringLiteral("="));
    // Leaves out the 1915 order, which is Complete. The first report therefore has the header and
    // the two orders of 2015.
    w.findChild<QLineEdit*>("txtCondition1")->setText(QStringLiteral("Pending"));
    const QString all = folder.filePath(QStringLiteral("pending.csv"));
    ui.answerFile(all);
    w.findChild<QPushButton*>("cbtGenerate")->click();
    const QVector<QStringList> pending = reportLines(all);
    ASSERT_EQ(pending.size(), 3) << ui.messages().join('|').toStdString();
    // The report keeps the table's column order, not the order of the ticks, so the date's place
    // is looked up in the header.
    const qsizetype dateAt = pending[0].indexOf(QStringLiteral("Order_Date"));
    ASSERT_GE(dateAt, 0);
    QStringList written;
    for (qsizetype i = 1; i < pending.size(); ++i)
        written << pending[i].value(dateAt);
    EXPECT_TRUE(written.contains(QLatin1String(GetParam().orderDate))) << written.join('|').toStdString();

    for (qsizetype i = 1; i < pending.size(); ++i) {
        const QString date = pending[i].value(dateAt);
        // The date replaces the Status condition and the operator stays "=". All three orders are
        // candidates now, so a German 07.04.15 taken for 1915 would find BROWN in place of JONES.
        chooseInBox(&w, "cboField1", QStringLiteral("Order_Date"));
        w.findChild<QLineEdit*>("txtCondition1")->setText(date);
        const QString again = folder.filePath(QStringLiteral("again.csv"));
        // Removed before each run. If the next run wrote nothing, the file of the one before would
        // otherwise be read in its place.
        QFile::remove(again);
        ui.answerFile(again);
        w.findChild<QPushButton*>("cbtGenerate")->click();
        EXPECT_EQ(reportLines(again), (QVector<QStringList>{pending[0], pending[i]}))
            << date.toStdString() << ": " << ui.messages().join('|').toStdString();
        // A value the column can't take closes the window, and the next round would then work on a
        // closed one.
        ASSERT_TRUE(w.isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, DateCopiedFromTheReport,
                         ::testing::Values(ReportLocale{"German", &kGerman, "09.04.15 14:05:00"},
                                           ReportLocale{"French", &kFrench, "09/04/2015 14:05:00"},
                                           ReportLocale{"English", &kEnglish, "09/04/2015 14:05:00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the order of the checks: what keeps the window open is said before any error box

namespace {

// Describes the second row. The first is the same in both cases and always holds a value that
// doesn't fit its column.
struct LaterRow {
    const char* label;
    const char* column;
    const char* op;
    const char* value;
    const char* message;
};

void PrintTo(const LaterRow& c, std::ostream* os) { *os << c.label; }

class ALaterRowsMessage : public LabelWindows, public ::testing::WithParamInterface<LaterRow> {};

}  // namespace

// Row 1 holds a value its column cannot hold; row 2 is answered with a message first, and the
// window stays open for the user to mend both.
TEST_P(ALaterRowsMessage, ComesBeforeTheErrorBoxOfAnEarlierRow)
{
    rows.insert("invoice", {{"Sales_Order_No", 1}, {"Status", "Complete"}, {"Customer_No", "SMITH"}});
    ReportBuilder w(ctx);
    w.show();
    chooseInBox(&w, "cboTables", QStringLiteral("INVOICE"));
    tick(w, {"Invoice_No"});
    chooseInBox(&w, "cboField1", QStringLiteral("Sales_Order_No"));
    chooseInBox(&w, "cboOperator1", QStringLiteral("="));
    // On its own, "one" against a whole number would bring the error box and close the window.
    w.findChild<QLineEdit*>("txtCondition1")->setText(QStringLiteral("one"));
    w.findChild<QPushButton*>("lblMore")->click();
    ASSERT_EQ(w.conditionCount(), 2);
    chooseInBox(&w, "cboField2", QString::fromLatin1(GetParam().column));
    chooseInBox(&w, "cboOperator2", QString::fromLatin1(GetParam().op));
    w.findChild<QLineEdit*>("txtCondition2")->setText(QString::fromLatin1(GetParam().value));
    w.findChild<QPushButton*>("cbtGenerate")->click();

    // Exactly one message, the one for row 2. So all rows are checked for what the user can mend
    // before any value is converted for the query.
    EXPECT_EQ(ui.messages(), QStringList{QString::fromLatin1(GetParam().message)});
    EXPECT_EQ(ui.count("save"), 0);
    EXPECT_TRUE(w.isVisible());
}

// An empty value and a text that is no date are both things the user can put right, so each gets a
// message that leaves the window open.
INSTANTIATE_TEST_SUITE_P(
    LabelWindows, ALaterRowsMessage,
    ::testing::Values(LaterRow{"EmptyValue", "Status", "=", "",
                               "Empty condition field may return incorrect results.\r\n"
                               "Use * symbol for wildcard characters"},
                      LaterRow{"NotADate", "Invoice_Date", ">", "soon",
                               "'soon' is not a date. Please enter a date for Invoice_Date."}),
    [](const ::testing::TestParamInfo<LaterRow>& i) { return std::string(i.param.label); });

// ---- LIKE: a backslash is a character like any other, on either engine

namespace {

struct Backslash {
    const char* label;
    const char* pattern;
    // In sorted order, because the test sorts what it found before comparing.
    QStringList found;
};

void PrintTo(const Backslash& c, std::ostream* os) { *os << c.label; }

class BackslashInLike : public LabelWindows, public ::testing::WithParamInterface<Backslash> {};

}  // namespace

TEST_P(BackslashInLike, IsAnOrdinaryCharacter)
{
    // The customers come in near pairs, with and without a backslash, so a pattern that lost its
    // backslash or used it as an escape would find the wrong one.
    for (const char* customer : {R"(C:\TEMP)", "C:TEMP", "50%", R"(50\)", R"(50\X)", "A_B", R"(A\_B)"})
        rows.insert("invoice", {{"Status", "Complete"}, {"Customer_No", customer}});
    ReportBuilder w(ctx);
    w.show();
    likeOnInvoices(w, {"Customer_No"}, QStringLiteral("Customer_No"), QString::fromLatin1(GetParam().pattern));
    const QString csv = folder.filePath(QStringLiteral("found.csv"));
    ui.answerFile(csv);
    w.findChild<QPushButton*>("cbtGenerate")->click();

    QStringList found;
    // Drops the header. If no file was written, the list stays empty and the comparison fails with
    // the messages shown.
    for (const QStringList& line : reportLines(csv).mid(1))
        found << line.value(0);
    found.sort();
    EXPECT_EQ(found, GetParam().found) << ui.messages().join('|').toStdString();
    EXPECT_TRUE(w.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    LabelWindows, BackslashInLike,
    ::testing::Values(Backslash{"BeforeALetter", R"(c:\temp)", {R"(C:\TEMP)"}},
                      Backslash{"AtTheEnd", R"(*\)", {R"(50\)"}},
                      Backslash{"BeforeAWildcard", R"(50\*)", {R"(50\)", R"(50\X)"}},
                      Backslash{"BeforeAnyOneCharacter", R"(A\_B)", {R"(A\_B)"}}),
    [](const ::testing::TestParamInfo<Backslash>& i) { return std::string(i.param.label); });

// ---- the template box: letters typed and accepted with Return

namespace {

// Letters typed into the template box, which Qt completes from a template its own capitals take
// for them while the database does not, after an unrelated first template.
struct TypedTemplate {
    const char* name;
    const char* typed;
    const char* shown;   // the letters typed and Qt's completion of them
    const char* listed;  // the template Qt completes them from
};

class TemplateBoxTyped : public LabelWindows, public ::testing::WithParamInterface<TypedTemplate> {};

}  // namespace

// Return keeps the user's layout and the letters shown: no template is loaded over them.
TEST_P(TemplateBoxTyped, ReturnLoadsNoOtherTemplateOverTheLayout)
{
    ctx.session.currentUser = QStringLiteral("TESTER");
    ctx.session.adminUser = true;
    saveTemplate(QStringLiteral("AAA-ADAPTER"), QStringLiteral("Manufacturer"));
    saveTemplate(QString::fromUtf8(GetParam().listed), QStringLiteral("Barcode"));
    // Makes sure the unrelated template is the first entry, so that falling back to the first one
    // would be noticed.
    ASSERT_EQ(LabelTemplateStore(t.db()).templateNames()->value(0), "AAA-ADAPTER");

    LabelDesigner d(ctx);
    showUnsavedLayout(d);
    ASSERT_FALSE(HasFatalFailure());
    auto* box = d.findChild<QComboBox*>("cboTemplate");
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus());
    typeKeys(box, QString::fromUtf8(GetParam().typed));
    const QString shown = QString::fromUtf8(GetParam().shown);
    // Checks that Qt has completed the letters before Return is pressed. Without the completion
    // the case would test nothing.
    ASSERT_EQ(box->currentText(), shown);
    QTest::keyClick(box, Qt::Key_Return);

    EXPECT_EQ(box->currentText(), shown);
    // Both saved templates have another field and the first size, so Stock Code with size index 1
    // shows that neither was loaded.
    EXPECT_EQ(d.fieldCaptions(), QStringList{"Stock Code"});
    EXPECT_EQ(d.findChild<QComboBox*>("cboLabelSize")->currentIndex(), 1);
    keptPictures::keep(&d, QStringLiteral("label-designer-template-typed_%1").arg(QLatin1String(GetParam().name)));
}

// The micro sign U+00B5 and the small mu U+03BC share the capital U+039C, and the long s U+017F
// has the capital S. Qt therefore takes the names for a match, and the text keeps the typed
// letters with the rest added: a long s and D, then -KARTEN.
INSTANTIATE_TEST_SUITE_P(
    Letters, TemplateBoxTyped,
    ::testing::Values(TypedTemplate{"MicroSignAgainstMu", "\u00B5S", "\u00B5SD-KARTEN", "\u039CSD-KARTEN"},
                      TypedTemplate{"SmallMuAgainstMicroSign", "\u03BCS", "\u03BCSD-KARTEN", "\u00B5SD-KARTEN"},
                      TypedTemplate{"LongSAgainstS", "\u017FD", "\u017FD-KARTEN", "SD-KARTEN"}),
    [](const auto& info) { return std::string(info.param.name); });

// The template box's list dropped down only offers the templates: the user's layout stays when it
// closes with Escape, though the letters typed complete to a template's name, and a pick from it
// then loads that template once.
TEST_F(LabelWindows, TheTemplateListDroppedDownLoadsNothingUntilATemplateIsPicked)
{
    ctx.session.currentUser = QStringLiteral("TESTER");
    ctx.session.adminUser = true;
    saveTemplate(QStringLiteral("AAA-ADAPTER"), QStringLiteral("Manufacturer"));
    saveTemplate(QStringLiteral("SHELF"), QStringLiteral("Barcode"));

    LabelDesigner d(ctx);
    showUnsavedLayout(d);
    ASSERT_FALSE(HasFatalFailure());
    auto* box = d.findChild<QComboBox*>("cboTemplate");
    QStringList activated;
    // Records each activation by name, so the test can tell none from one and one from two.
    QObject::connect(box, &QComboBox::activated, box, [&](int i) { activated << box->itemText(i); });
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    // Types "sh", drops the list down and closes it with Escape, without picking anything.
    typeAndEnd(box, Way::ListDroppedThenEscape, QStringLiteral("sh"), QStringLiteral("sh"), nullptr, 0);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(box->currentText(), QStringLiteral("shELF"));  // Qt's completion of the letters
    EXPECT_EQ(activated, QStringList{});
    EXPECT_EQ(d.fieldCaptions(), QStringList{"Stock Code"});
    EXPECT_EQ(d.findChild<QComboBox*>("cboLabelSize")->currentIndex(), 1);

    pickByTheMouse(box, box->findText(QStringLiteral("SHELF")));
    ASSERT_FALSE(HasFatalFailure());
    // One entry means one load. The fields and the size below then come from the saved template in
    // place of the user's layout.
    EXPECT_EQ(activated, QStringList{"SHELF"});
    EXPECT_EQ(box->currentText(), QStringLiteral("SHELF"));
    EXPECT_EQ(d.fieldCaptions(), QStringList{"Barcode"});
    EXPECT_EQ(d.findChild<QComboBox*>("cboLabelSize")->currentIndex(), 0);
}
