#include "core/Money.h"
#include "labels/rules/LabelTemplates.h"
#include "labels/windows/LabelDesigner.h"
#include "labels/windows/ReportBuilder.h"
#include "support/AppFixture.h"
#include "support/KeptPictures.h"
#include "support/LocaleText.h"
#include "support/PdfText.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace labels;

namespace {

class LabelWindows : public AppFixture {
protected:
    void keepPicture(QWidget* w, const char* name)
    {
        keptPictures::keep(w, QString::fromLatin1(name));
    }
};

}  // namespace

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
    d.moveField(0, 150, 90);
    d.moveField(1, 150, 600);
    d.findChild<QLineEdit*>("txtDown")->setText(QStringLiteral("2"));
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
    d.findChild<QPushButton*>("cbtTestPrint")->click();
    ASSERT_EQ(ui.pdfFiles.size(), 1);
    EXPECT_EQ(rows.count("barcode"), 6);
    const QString png = pdfPagePng(ui.pdfFiles[0], 1, folder.filePath(QStringLiteral("designer")), 300);
    EXPECT_EQ(decodedBarcodes(png).size(), 6);  // six different numbers

    LabelDesigner again(ctx);
    again.loadTemplate(QStringLiteral("shelf"));
    EXPECT_EQ(again.fieldCaptions(), (QStringList{"Manufacturer", "Barcode"}));
    EXPECT_EQ(again.findChild<QLineEdit*>("txtDown")->text(), QStringLiteral("2"));  // stored, not the default
    EXPECT_EQ(again.findChild<QLineEdit*>("txtText1")->pos(), QPoint(150 / 15, 600 / 15));
}

// ---- the millimetre boxes in the user's locale

namespace {

const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kFrench(QLocale::French, QLocale::France);
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);

QLineEdit* boxOf(const LabelDesigner& d, const char* name) { return d.findChild<QLineEdit*>(name); }

struct MmLocale {
    const char* name;
    const QLocale* locale;
};
void PrintTo(const MmLocale& c, std::ostream* os) { *os << c.name; }

class LabelDesignerInLocale : public LabelWindows, public ::testing::WithParamInterface<MmLocale> {
protected:
    // A template saved on an English workstation with a 2.5 mm left and a 1.5 mm top offset.
    SizeSettings saveEnglishTemplate()
    {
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
    ASSERT_EQ(before.borderX, QStringLiteral("141.75"));

    LocaleScope user(*GetParam().locale);
    LabelDesigner d(ctx);
    d.loadTemplate(QStringLiteral("Shelf"));
    EXPECT_EQ(boxOf(d, "txtLeftBorder")->text(), inLocale("2.5"));
    EXPECT_EQ(boxOf(d, "txtTopBorder")->text(), inLocale("1.5"));
    EXPECT_EQ(boxOf(d, "txtLabelW")->text(), inLocale("63.5"));
    EXPECT_EQ(boxOf(d, "txtLabelH")->text(), inLocale("33.9"));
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
    EXPECT_FALSE(d.findChild<QPushButton*>("cbtSave")->isVisibleTo(&d));
    d.chooseSize(1);
    d.addField(QStringLiteral("Stock Code"));
    d.addField(QStringLiteral("Stock Code"));
    EXPECT_EQ(d.fieldCaptions(), QStringList{"Stock Code"});
    EXPECT_EQ(d.findChild<QLineEdit*>("txtText0")->text(), QStringLiteral("LAT-E6410"));
    d.findChild<QComboBox*>("cboTemplate")->setEditText(QStringLiteral("Shelf"));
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

INSTANTIATE_TEST_SUITE_P(
    LabelWindows, ReservedTemplateName,
    ::testing::Values(ReservedName{"CardKeyAsStored", "CARD_KEY"}, ReservedName{"CardKeySmall", "card_key"},
                      ReservedName{"CardKeyMixed", "Card_Key"}, ReservedName{"SurchargeMixed", "Surcharge"},
                      ReservedName{"DefaultPaymentSmall", "default_payment"},
                      ReservedName{"LabelSizeCapitals", "LABELSIZE"}),
    [](const ::testing::TestParamInfo<ReservedName>& i) { return std::string(i.param.label); });

TEST_F(LabelWindows, AReportOfInvoicesByTwoConditionsOpensAsCsv)
{
    rows.insert("invoice", {{"Sales_Order_No", 1}, {"Status", "Complete"}, {"Customer_No", "O'NEILL"},
                            {"Invoice_Date", QDateTime(QDate(2015, 4, 10), QTime(0, 0))}, {"Company_Name", "O'Neill, \"Bob\""}});
    rows.insert("invoice", {{"Sales_Order_No", 2}, {"Status", "Pending"}, {"Customer_No", "O'NEILL"},
                            {"Invoice_Date", QDateTime(QDate(2015, 4, 11), QTime(0, 0))}});
    ReportBuilder w(ctx);
    w.show();
    w.run();  // no table yet: nothing
    EXPECT_TRUE(ui.asked.isEmpty());
    w.chooseTable(QStringLiteral("INVOICE"));
    auto* fields = w.findChild<QListWidget*>("lstFields");
    ASSERT_GT(fields->count(), 3);
    for (int i = 0; i < fields->count(); ++i)
        if (fields->item(i)->text() == QLatin1String("Invoice_No") || fields->item(i)->text() == QLatin1String("Company_Name"))
            fields->item(i)->setCheckState(Qt::Checked);
    w.findChild<QComboBox*>("cboField1")->setCurrentText(QStringLiteral("Customer_No"));
    w.findChild<QComboBox*>("cboOperator1")->setCurrentText(QStringLiteral("LIKE"));
    w.findChild<QLineEdit*>("txtCondition1")->setText(QStringLiteral("o'n*"));
    w.addCondition();
    ASSERT_EQ(w.conditionCount(), 2);
    w.findChild<QComboBox*>("cboField2")->setCurrentText(QStringLiteral("Status"));
    w.findChild<QComboBox*>("cboOperator2")->setCurrentText(QStringLiteral("="));
    w.findChild<QLineEdit*>("txtCondition2")->setText(QStringLiteral("Complete"));
    keepPicture(&w, "report-builder");
    const QString csv = folder.filePath(QStringLiteral("invoices"));
    ui.answerFile(csv);
    w.findChild<QPushButton*>("cbtGenerate")->click();
    EXPECT_EQ(w.findChild<QLineEdit*>("txtCondition1")->text(), QStringLiteral("o'n%"));
    ASSERT_EQ(ui.count("save"), 1) << ui.messages().join('|').toStdString();
    for (const ScriptedUi::Asked& a : ui.asked)
        if (a.kind == QLatin1String("save")) {
            EXPECT_TRUE(a.text.startsWith(QLatin1String("Report_INVOICE_"))) << a.text.toStdString();
        }
    QFile f(csv + QStringLiteral(".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\"Invoice_No\",\"Company_Name\"\r\n\"1\",\"O'Neill, \"\"Bob\"\"\"\r\n"));
    EXPECT_EQ(ctx.exportFile, csv + QStringLiteral(".csv"));

    // Another table leaves one row.
    w.chooseTable(QStringLiteral("RETURNS"));
    EXPECT_EQ(w.conditionCount(), 1);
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

class MisfitCondition : public LabelWindows, public ::testing::WithParamInterface<Misfit> {};

TEST_P(MisfitCondition, ShowsTheErrorBoxAndClosesTheWindow)
{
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
    EXPECT_TRUE(lines[1].startsWith("\"'=HYPERLINK(\"\"http://example.com\"\",\"\"Pay here\"\")\",\"'@SUM(A1)\",\"-50"))
        << lines[1].toStdString();
}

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
