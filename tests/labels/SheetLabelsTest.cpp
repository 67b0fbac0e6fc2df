/*
 * Checks the path from a stored template and label size to a sheet of labels, first as the layout
 * stockLineSheet works out and then as the PDF stockLineLabelsPdf writes. Each test fills its own
 * TestDatabase, either through LabelTemplateStore or with raw settings rows, and then asks for the
 * sheet by template name and stock line. Requests that can't be met must come back as a Refused
 * error with a message. The PDF is checked by turning its page into a picture and decoding the
 * barcode of each label.
 */
#include "labels/rules/LabelTemplates.h"
#include "labels/rules/SheetLabels.h"
#include "labels/rules/SheetNumbers.h"
#include "labels/windows/SheetPrint.h"
#include "support/PdfText.h"
#include "support/KeptPictures.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace labels;

namespace {

// A 3 × 8 sheet of a stock line's labels: its maker, its stock code and its barcode.
qint64 lineWithTemplate(Database& db)
{
    const qint64 line = Rows(db).stockLine({{"Stock_Code", "LAT-E6410"}, {"Serial_No", "SN12345"}});
    LabelTemplate t;
    t.name = QStringLiteral("Shelf");
    t.size = builtInSizes()[0].name;
    t.barcodeSize = QStringLiteral("32");
    // The order matters: texts and barcode flags of the sheet come back in this order, so the
    // barcode is entry 2 in the tests below.
    t.fields = {{QStringLiteral("Manufacturer"), 120, 60}, {QStringLiteral("Stock Code"), 1800, 60},
                {QStringLiteral("Barcode"), 120, 600}};
    SizeSettings s;
    s.borderX = mmToBorderText(5.0);
    s.borderY = mmToBorderText(12.0);
    s.height = mmToLengthText(33.9);
    s.width = mmToLengthText(63.5);
    s.across = QStringLiteral("3");
    s.down = QStringLiteral("8");
    Session boss;
    boss.adminUser = true;
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and so
    // can't be used in a function that returns the line number.
    EXPECT_TRUE(LabelTemplateStore(db).save(boss, t, s).ok());
    return line;
}

}  // namespace

TEST(SheetLabels, TheLayoutCarriesTheSizeAndTheLinesTexts)
{
    TestDatabase t;
    const qint64 line = lineWithTemplate(t.db());
    auto s = stockLineSheet(t.db(), QStringLiteral("Shelf"), line, false);
    ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    EXPECT_EQ(s->across, 3);
    EXPECT_EQ(s->down, 8);
    EXPECT_EQ(s->borderX, 284);   // 283.50, the half to the even neighbour
    EXPECT_EQ(s->width, 3600);    // 3600.5
    EXPECT_EQ(s->height, 1922);
    // With the last argument false the barcode carries the stock line's own number; the call with
    // true further down gets the serial number in the same place.
    EXPECT_EQ(s->texts, (QStringList{"DELL", "LAT-E6410", QString::number(line)}));
    // One flag per text, in step with texts: only the third field is drawn as a barcode.
    EXPECT_EQ(s->barcode, (QVector<bool>{false, false, true}));
    EXPECT_EQ(stockLineSheet(t.db(), QStringLiteral("Shelf"), line, true)->texts[2], QStringLiteral("SN12345"));
}

// One request with a single piece missing. Template, size and stock line are all stored properly,
// so the refusal can only come from the name or number asked for.
struct Missing {
    const char* label;
    QString templateName;
    // Asks for the number 100 above that of the line just made.
    bool unknownLine;
    QString says;
};

class MissingPieces : public ::testing::TestWithParam<Missing> {};

TEST_P(MissingPieces, AreSaidNotPrintedBlank)
{
    TestDatabase t;
    const qint64 line = lineWithTemplate(t.db());
    auto s = stockLineSheet(t.db(), GetParam().templateName, GetParam().unknownLine ? line + 100 : line, false);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, DbError::Kind::Refused);
    EXPECT_TRUE(s.error().description.contains(GetParam().says)) << s.error().description.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    SheetLabels, MissingPieces,
    ::testing::Values(Missing{"UnknownTemplate", QStringLiteral("Bin"), false, QStringLiteral("Label Template not found!")},
                      Missing{"UnknownStockLine", QStringLiteral("Shelf"), true, QStringLiteral("was not found")}),
    [](const ::testing::TestParamInfo<Missing>& i) { return std::string(i.param.label); });

TEST(SheetLabels, EveryBarcodeOfAPrintedSheetReadsBack)
{
    TestDatabase t;
    const qint64 line = lineWithTemplate(t.db());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    auto done = stockLineLabelsPdf(t.db(), QStringLiteral("Shelf"), line, true, pdf);
    ASSERT_TRUE(done.ok) << done.error.toStdString();
    EXPECT_EQ(done.pages, 1);
    // The stock code is printed once on each of the 3 × 8 = 24 labels, so a label left out or
    // drawn twice changes the count.
    EXPECT_EQ(pdfText(pdf).count(QStringLiteral("LAT-E6410")), 24);
    const QString png = pdfPagePng(pdf, 1, dir.filePath(QStringLiteral("sheet")), 300);
    ASSERT_FALSE(png.isEmpty());
    // zbarimg reports a symbol found twice in one picture once: each label is read on its own.
    const QImage page(png);
    ASSERT_FALSE(page.isNull());
    // A twip is 1/1440 inch and the page is rendered at 300 dots per inch, so one twip is about
    // 0.208 pixels.
    const double pxPerTwip = 300.0 / 1440.0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c) {
            // Columns repeat every 3600 + 142 twips, the label and the gap beside it; rows follow
            // each other without a gap. The second label of the first row starts at 284 + 3742 =
            // 4026 twips, which is pixel 838. These figures repeat the layout by hand, so a change
            // to the size in lineWithTemplate must be made here too.
            const QRect label(int((284 + c * (3600 + 142)) * pxPerTwip), int((680 + r * 1922) * pxPerTwip),
                              int(3600 * pxPerTwip), int(1922 * pxPerTwip));
            const QString cell = dir.filePath(QStringLiteral("label_%1_%2.png").arg(r).arg(c));
            ASSERT_TRUE(page.copy(label).save(cell));
            EXPECT_EQ(decodedBarcodes(cell), QStringList{QStringLiteral("CODE-39:SN12345")}) << r << "," << c;
        }
    keptPictures::keep(page, QStringLiteral("label-sheet"));
}

// ---- figures stored beyond what a sheet reaches, whichever version of the program stored them

namespace {

// Figures as the settings table holds them, as text. They are written there directly, so they
// don't pass through LabelTemplateStore::save.
struct StoredPlace {
    const char* name;
    const char* across;
    const char* borderX;
    const char* width;
    const char* barcodeX;
    bool prints;
};
// googletest finds this by argument lookup, so it must stay in the namespace of StoredPlace;
// without it a failing case is shown as raw bytes.
void PrintTo(const StoredPlace& c, std::ostream* os) { *os << c.name; }

class PlacesBeyondTheSheet : public ::testing::TestWithParam<StoredPlace> {};

}  // namespace

TEST_P(PlacesBeyondTheSheet, AreRefusedBeforeAnythingIsDrawn)
{
    const StoredPlace& c = GetParam();
    TestDatabase t;
    Rows rows(t.db());
    const qint64 line = rows.stockLine();
    const QString size = builtInSizes()[0].name;
    rows.setting("Template", "Shelf");
    rows.setting("LabelSize", "Shelf", size);
    rows.setting("LabelField", "Shelf", "Barcode");
    rows.setting("Shelf", "BarcodeX", QLatin1String(c.barcodeX));
    rows.setting("Shelf", "BarcodeY", "600");
    rows.setting(size, "BorderX", QLatin1String(c.borderX));
    rows.setting(size, "BorderY", "680.40");
    rows.setting(size, "Height", "1922.1");
    rows.setting(size, "Width", QLatin1String(c.width));
    rows.setting(size, "Across", QLatin1String(c.across));
    rows.setting(size, "Down", "8");

    auto s = stockLineSheet(t.db(), QStringLiteral("Shelf"), line, false);
    if (c.prints) {
        ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
        // Down is fixed at 8, so three across must give 24 labels.
        EXPECT_EQ(s->across * s->down, 8 * QString::fromLatin1(c.across).toInt());
        return;
    }
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, DbError::Kind::Refused);
    EXPECT_EQ(s.error().description,
              QStringLiteral("The label size '%1' or the template 'Shelf' places labels beyond the 32,767 twips "
                             "(578 mm) a sheet reaches: please save the template again in the Label Designer.")
                  .arg(size));
}

// 32767 is the last offset that prints and 32768 the first refused. The first case also shows that
// the offset is not added to the width: 32767 + 3600 lies past the limit and still prints. The
// eleven-digit figure doesn't fit a 32-bit integer, so it must be refused and not wrap round to a
// small place on the sheet.
INSTANTIATE_TEST_SUITE_P(
    SheetLabels, PlacesBeyondTheSheet,
    ::testing::Values(StoredPlace{"AllWithin", "3", "32767.00", "3600.5", "120", true},
                      StoredPlace{"ALeftOffsetBeyond", "3", "32768.00", "3600.5", "120", false},
                      StoredPlace{"OneLabelAcrossWiderThanTheReach", "1", "283.50", "40000.0", "120", false},
                      StoredPlace{"ABarcodePlacedElevenDigitsIn", "3", "283.50", "3600.5", "99999999999", false}),
    [](const ::testing::TestParamInfo<StoredPlace>& i) { return std::string(i.param.name); });

// The numbers' own rule holds to one sheet whichever window asks.
TEST(SheetLabels, NumbersForNoLabelsOrMoreThanASheetHoldsAreRefusedAndNoneIsMade)
{
    TestDatabase t;
    // The cast gives the list a single type, which a braced list in a range-for needs. The last
    // count is one more than the limit, its nearest refused neighbour.
    for (const int count : {0, -24, int(kMostSheetLabels) + 1}) {
        auto numbers = newSheetNumbers(t.db(), count, QDate(2024, 4, 9));
        ASSERT_FALSE(numbers.ok()) << count;
        EXPECT_EQ(numbers.error().kind, DbError::Kind::Refused) << count;
    }
    // Counted after all three refusals, so a row left behind by any of them fails the test.
    EXPECT_EQ(Rows(t.db()).count("barcode"), 0);
}
