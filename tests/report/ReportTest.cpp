/*
 * Tests report and label printing by building small documents in code, rendering them to PDF and
 * reading back text, word positions and barcodes. Expected amounts are added up in whole pence and
 * formatted separately, so an error in the report's own sums cannot hide in the expected values.
 * Layout positions are in twips, 20 to a point, while positions read back from a PDF are in
 * points. Tables of GroupCase and Code39Case drive the parameterised tests, and Code39Case serves
 * both single barcodes and whole label sheets. Printing is tested through ScriptedUi, whose
 * scripted answer decides between a cancelled print and a PDF file to inspect.
 */
#include "report/Barcode.h"
#include "report/Labels.h"
#include "report/Output.h"
#include "report/Report.h"
#include "support/LocaleText.h"
#include "support/PdfText.h"
#include "support/ScriptedUi.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Amounts in pence, so the expected sums are worked out without the Money type.
QString pounds(qint64 pence)
{
    // Whole pounds get the UK thousands comma and pence are padded to two digits: 559125 gives
    // 5,591.25 and 105 gives 1.05. The amount must not be negative, because the remainder would
    // carry a minus sign of its own.
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    return QStringLiteral("%1.%2").arg(uk.toString(pence / 100)).arg(pence % 100, 2, 10, QLatin1Char('0'));
}
// The amount as the report prints it: as a totals box shows it in the user's locale.
QString printed(qint64 pence) { return inLocale(pounds(pence)); }

QByteArray logoPng()
{
    QImage logo(400, 160, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setBrush(QColor(30, 70, 140));
    p.drawEllipse(10, 10, 140, 140);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 40, QFont::Bold));
    p.drawText(QRect(160, 0, 240, 160), Qt::AlignVCenter, QStringLiteral("LOGO"));
    // The painter has to let go of the image before it is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return bytes;
}

// A stock-value list: customers' lines grouped by customer, a total per customer, a grand
// total, and the page number at the foot of every page.
report::Report customerLines(const RowSet& rows, bool newPagePerGroup)
{
    // The amount column runs from 7000 to 9000 twips. The group and grand totals are 9000 wide and
    // right-aligned, so they end on the same edge as the amounts above them. Move one and the
    // others have to follow.
    report::Report r;
    r.title = QStringLiteral("Customer Lines");
    r.rows = rows;
    r.reportHeader.height = 2000;
    r.reportHeader.image({0, 0, 3975, 1600}, logoPng());
    r.reportHeader.text({6000, 200, 4000, 400}, QStringLiteral("Customer Lines"))
        .font(report::font(QStringLiteral("Courier New"), 14.25, true, true));
    r.reportHeader.text({6000, 700, 4000, 240}, QStringLiteral("Brackwell Trading Ltd"));
    r.pageHeader.height = 500;
    r.pageHeader.text({0, 100, 3000, 240}, QStringLiteral("Item:"));
    r.pageHeader.text({7000, 100, 2000, 240}, QStringLiteral("Amount:")).align(Qt::AlignRight);
    r.pageHeader.line(0, 420, 10500, 420);
    report::Group& g = r.groupBy(QStringLiteral("Customer"));
    g.newPage = newPagePerGroup;
    g.header.height = 400;
    g.header.field({0, 100, 6000, 240}, QStringLiteral("Customer"));
    g.footer.height = 500;
    g.footer.line(6000, 40, 9000, 40);
    // The total is worked out when the footer is printed, from the context of the group being
    // closed. The test looks for this exact wording, so a change here needs the same change in the
    // expected footers.
    g.footer.value({0, 100, 9000, 240}, [](const report::Context& c) {
        return QStringLiteral("Total for %1: %2").arg(c.text(QStringLiteral("Customer")),
                                                        c.groupSum(QStringLiteral("Amount"))->toGrouped());
    }).align(Qt::AlignRight);
    // 300 twips is 15 points a line, which with the other band heights decides how many lines fit
    // on a page. Changing a height can change the page counts expected in the GroupCase table.
    r.detail.height = 300;
    r.detail.box({0, 60, 180, 180});
    r.detail.field({300, 40, 5000, 240}, QStringLiteral("Item")).font(report::font(QStringLiteral("Tahoma"), 8.25));
    r.detail.field({7000, 40, 2000, 240}, QStringLiteral("Amount")).money().align(Qt::AlignRight);
    r.reportFooter.height = 400;
    // This uses the sum over the whole report, where the group footer uses groupSum. It is printed
    // even when there are no rows, and the NoRows case expects 0.00.
    r.reportFooter.value({0, 100, 9000, 240}, [](const report::Context& c) {
        return QStringLiteral("Grand total: %1").arg(c.sum(QStringLiteral("Amount"))->toGrouped());
    }).align(Qt::AlignRight);
    r.pageFooter.height = 400;
    r.pageFooter.line(0, 0, 10500, 0);
    r.pageFooter.value({0, 100, 10500, 240}, report::pageOfPages).align(Qt::AlignHCenter);
    return r;
}

// One layout to print: the customers in printing order, and the number of pages they must fill.
struct GroupCase {
    const char* name;
    QVector<QPair<QString, int>> customers;  // each customer and how many lines it has
    bool newPagePerGroup;
    // When newPagePerGroup is set this must equal the number of customers, because the test then
    // looks for customer p on page p.
    int pages;
};

// GoogleTest builds a new fixture for each case, so the cases can share one file name without
// meeting each other's PDF.
class BandedReport : public ::testing::TestWithParam<GroupCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(BandedReport, PrintsEveryBandWhereItBelongs)
{
    const GroupCase& tc = GetParam();
    RowSet rows;
    rows.columns = {QStringLiteral("Customer"), QStringLiteral("Item"), QStringLiteral("Amount")};
    QStringList footers;
    qint64 grand = 0;
    // Counts lines across all customers and does not restart with a new one, so item numbers and
    // amounts are unique in the whole report.
    int n = 0;
    for (const auto& [customer, lines] : tc.customers) {
        qint64 total = 0;
        for (int i = 0; i < lines; ++i, ++n) {
            // The amount follows from the item number, which lets the check further down work it
            // out again without keeping a list. Three lines give 1.25, 2.25 and 3.25, a total of
            // 6.75.
            const qint64 pence = 100 * (n + 1) + 25;  // 1.25, 2.25, ...
            rows.rows.append({customer, QStringLiteral("Item %1").arg(n + 1), pounds(pence)});
            total += pence;
        }
        grand += total;
        footers << QStringLiteral("Total for %1: %2").arg(customer, printed(total));
    }

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const report::Outcome out = report::renderPdf(customerLines(rows, tc.newPagePerGroup), pdf);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.pages, tc.pages);
    const QStringList pages = pdfPages(pdf);
    // Stops the test on a wrong page count, since the checks below index pages and customers by
    // page number.
    ASSERT_EQ(pages.size(), tc.pages);

    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Amount:")));  // the page header
        // Page one must already show the full count, as in "Page 1 of 3", so the number of pages
        // has to be known before the first footer is drawn.
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(tc.pages)));
        // The report header once, the grand total once at the end.
        EXPECT_EQ(pages[p].contains(QStringLiteral("Brackwell Trading Ltd")), p == 0);
        // With a single page both conditions hold at once, so that page must carry the report
        // header and the grand total together.
        EXPECT_EQ(pages[p].contains(QStringLiteral("Grand total:")), p == pages.size() - 1);
    }
    const QString all = pages.join(QLatin1Char('\n'));
    for (const QString& footer : footers)
        EXPECT_EQ(all.count(footer), 1) << footer.toStdString();
    // For 40, 35 and 30 lines the totals are 830.00, 2,038.75 and 2,722.50, which add up to
    // 5,591.25. The larger sums also exercise the thousands separator.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Grand total: %1").arg(printed(grand))));
    // Every line once, in order, each with its amount.
    int at = 0;
    for (int i = 0; i < n; ++i) {
        // The white space required after the number keeps "Item 1" from matching "Item 10", and
        // the line break after the amount rules out extra digits. The amount is escaped because a
        // decimal point would otherwise match any character.
        const QRegularExpression line(
            QStringLiteral("Item %1\\s+%2\\n").arg(i + 1).arg(QRegularExpression::escape(printed(100 * (i + 1) + 25))));
        const QRegularExpressionMatch m = line.match(all, at);
        ASSERT_TRUE(m.hasMatch()) << "line " << i + 1;
        // The next search starts where this line ended, so an item printed ahead of its
        // predecessor is not found and the test fails.
        at = int(m.capturedEnd());
    }
    // Each page must name its own customer. The first group shares page one with the report
    // header, so a page break before the first group would give four pages and fail.
    if (tc.newPagePerGroup) {
        for (int p = 0; p < pages.size(); ++p)
            EXPECT_TRUE(pages[p].contains(tc.customers[p].first));
    }
}

// The prefix makes the suite Layouts/BandedReport, which keeps it apart from the plain TESTs named
// BandedReport below that do not use the fixture. NoRows still expects one complete page, with
// headers, page number and grand total.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BandedReport,
    ::testing::Values(GroupCase{"OneGroupOnePage", {{QStringLiteral("Acme"), 3}}, false, 1},
                      GroupCase{"GroupsRunOverPages",
                                {{QStringLiteral("Acme"), 40}, {QStringLiteral("Borders"), 35},
                                 {QStringLiteral("Castle"), 30}},
                                false, 3},
                      GroupCase{"EachGroupOnANewPage",
                                {{QStringLiteral("Acme"), 2}, {QStringLiteral("Borders"), 2},
                                 {QStringLiteral("Castle"), 2}},
                                true, 3},
                      GroupCase{"NoRows", {}, false, 1}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST(BandedReport, GrowingTextPushesTheRestOfTheBandDown)
{
    // The specification is far too long for one line of a 2500 twip column, which is 125 points
    // wide, so it must wrap well past the designed band height of 600.
    RowSet rows;
    rows.columns = {QStringLiteral("Model"), QStringLiteral("Specification")};
    const QString spec = QStringLiteral("Quad core processor, sixteen gigabytes of memory, one terabyte solid state "
                                        "drive, fifteen inch screen, backlit keyboard, three year warranty");
    rows.rows.append({QStringLiteral("Alpha"), spec});
    rows.rows.append({QStringLiteral("Beta"), QStringLiteral("Short")});
    report::Report r;
    r.rows = rows;
    r.detail.height = 600;
    r.detail.field({0, 0, 2000, 240}, QStringLiteral("Model"));
    r.detail.field({0, 300, 2500, 240}, QStringLiteral("Specification")).grow();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grow.pdf"));
    ASSERT_TRUE(report::renderPdf(r, pdf).ok);
    // Collapsing white space joins the wrapped lines into one run of words. The last words of the
    // first row must come directly before "Beta", which fails if the second row is drawn over the
    // grown text.
    const QString text = pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("three year warranty Beta Short"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Alpha Quad core")));
}

// The top of each word of the first page, in points, as `pdftotext -bbox` places it.
QHash<QString, double> wordTops(const QString& pdf)
{
    // Only page one is read, and the result goes to standard output. If the tool cannot be started
    // the output is empty and so is the table, which callers must check for.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                          QStringLiteral("-")});
    p.waitForFinished(-1);
    QHash<QString, double> tops;
    static const QRegularExpression word(QStringLiteral(R"re(<word xMin="[^"]+" yMin="([^"]+)"[^>]*>([^<]+)</word>)re"));
    for (auto m = word.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
        const auto w = m.next();
        // A word that occurs more than once keeps only its last position, so look up words that
        // are unique on the page.
        tops.insert(w.captured(2), w.captured(1).toDouble());
    }
    return tops;
}

TEST(BandedReport, GrowingTextMovesWhatLiesBelowItAndLeavesWhatStandsBesideIt)
{
    // The growing field covers 0 to 2500 twips across. UNDER and BELOWLINE lie in that column and
    // must move, while BESIDE starts at 3000 and must stay, although it is designed at the same
    // height as UNDER.
    report::Report r;
    r.rows.columns = {QStringLiteral("Fault")};
    r.rows.rows.append({QStringLiteral("first screen flickers when the lid is moved and the keyboard misses keys "
                                       "after an hour of use so the unit was sent back lastword")});
    r.detail.height = 1000;
    r.detail.field({0, 0, 2500, 240}, QStringLiteral("Fault")).grow();
    r.detail.text({3000, 300, 2000, 240}, QStringLiteral("BESIDE"));
    r.detail.text({0, 300, 2500, 240}, QStringLiteral("UNDER"));
    r.detail.line(0, 600, 2500, 600);
    r.detail.text({0, 700, 2500, 240}, QStringLiteral("BELOWLINE"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("push.pdf"));
    ASSERT_TRUE(report::renderPdf(r, pdf).ok);
    const QHash<QString, double> top = wordTops(pdf);
    // Looking up a missing word in a const QHash gives 0.0, so the words are checked first to keep
    // the comparisons below meaningful.
    for (const char* w : {"screen", "lastword", "UNDER", "BESIDE", "BELOWLINE"})
        ASSERT_TRUE(top.contains(QLatin1String(w))) << w;
    // UNDER must start more than 6 points below the top of the last wrapped line.
    EXPECT_GT(top[QStringLiteral("UNDER")], top[QStringLiteral("lastword")] + 6);
    // "screen" stands for the top of the field, so it has to fall on the first wrapped line.
    EXPECT_NEAR(top[QStringLiteral("BESIDE")] - top[QStringLiteral("screen")], 15.0, 0.5);  // 300 twips
    // Moved by the same distance, through the rule between them: the designed gap stays.
    EXPECT_NEAR(top[QStringLiteral("BELOWLINE")] - top[QStringLiteral("UNDER")], 20.0, 0.5);
}

// Code 39 labels drawn with libzint read back by a barcode reader.
TEST(LabelSheet, BarcodesReadBackFromThePrintedSheet)
{
    // Three across and two down make six labels, one fewer than the rows supplied below.
    report::LabelSheet sheet;
    sheet.across = 3;
    sheet.down = 2;
    sheet.left = 600;
    sheet.top = 900;
    sheet.width = 3600;
    sheet.height = 2160;
    sheet.label.barcode({150, 150, 3300, 1000}, QStringLiteral("Barcode"))
        .font(report::font(QStringLiteral("Arial"), 10));
    sheet.label.field({150, 1300, 3300, 280}, QStringLiteral("Model")).font(report::font(QStringLiteral("Arial"), 10));
    sheet.rows.columns = {QStringLiteral("Barcode"), QStringLiteral("Model")};
    QStringList expected;
    for (int i = 0; i < 7; ++i) {  // one more than the sheet holds
        // Hexadecimal digits come out in small letters and are raised to capitals, as the reader
        // returns them. The codes run from 09044D2 to 09044D8, and the last is not expected on the
        // sheet.
        const QString code = QStringLiteral("0904%1").arg(0x4D2 + i, 0, 16).toUpper();
        sheet.rows.rows.append({code, QStringLiteral("Model %1").arg(i + 1)});
        if (i < 6)
            expected << QStringLiteral("CODE-39:") + code;
    }
    // List comparison depends on order, so the expected codes are put into sorted order.
    expected.sort();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    const report::Outcome out = report::renderPdf(sheet, pdf);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    // The seventh row does not start a second sheet; it is left out, as the check for "Model 7"
    // confirms.
    EXPECT_EQ(out.pages, 1);
    const QString png = pdfPagePng(pdf, 1, dir.filePath(QStringLiteral("labels")));
    ASSERT_FALSE(png.isEmpty());
    EXPECT_EQ(decodedBarcodes(png), expected);
    const QString text = pdfText(pdf);
    // The readable text under the bars includes the asterisks that Code 39 uses as start and stop
    // characters.
    EXPECT_TRUE(text.contains(QStringLiteral("*09044D2*")));
    EXPECT_TRUE(text.contains(QStringLiteral("Model 6")));
    EXPECT_FALSE(text.contains(QStringLiteral("Model 7")));
}

TEST(ReportOutput, AnUnwritablePdfPathIsAnErrorWithTheReason)
{
    report::Report r;
    r.detail.height = 300;
    r.detail.text({0, 0, 2000, 240}, QStringLiteral("Nothing"));
    // The folder itself is missing, so opening the file fails whatever rights the user has on
    // existing folders.
    const QString path = QStringLiteral("/nonexistent-folder/report.pdf");
    const report::Outcome out = report::renderPdf(r, path);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.error.contains(path)) << out.error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

// A text Code 39 is asked to print: drawn when its capitals are the same characters one for one
// and Code 39 holds them, else refused with the same message, never drawn as another value.
struct Code39Case {
    // Becomes part of the test name, so it must be unique within its table and hold only letters
    // and digits or underscores.
    const char* name;
    const char* data;  // UTF-8
    bool drawn;
};

class Code39Text : public ::testing::TestWithParam<Code39Case> {};

TEST_P(Code39Text, IsDrawnOrRefusedAsItsCapitalsAllow)
{
    const QString data = QString::fromUtf8(GetParam().data);
    QImage image(800, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // An empty string means the bars were drawn; otherwise it is the reason for refusing.
    const QString why = report::drawCode39(painter, QRectF(0, 0, 800, 200), data);
    painter.end();
    // The check a document makes before it draws says what the bars say.
    EXPECT_EQ(report::code39Refusal(data), why);
    // Bars run from top to bottom, so one row of pixels through the middle of the 200 pixel image
    // crosses them. No dark pixel there means no bars.
    int dark = 0;
    for (int x = 0; x < image.width(); ++x)
        dark += qGray(image.pixel(x, 100)) < 128 ? 1 : 0;
    if (GetParam().drawn) {
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        EXPECT_GT(dark, 0) << "bars across the middle";
        return;
    }
    // The message quotes the text as it was given, not its capitals, so the user can recognise it.
    EXPECT_TRUE(why.startsWith(QStringLiteral("\"%1\" cannot be printed as a Code 39 barcode: ").arg(data)))
        << why.toStdString();
    EXPECT_EQ(dark, 0) << "nothing is drawn";
}

// Length alone does not settle it: the sharp s and the ligature grow when capitalised, but the
// dotless i stays one character and would give the same bars as "id7". The last two rows are
// digits to Unicode, and QChar::isDigit accepts them, but Code 39 holds only 0 to 9.
INSTANTIATE_TEST_SUITE_P(
    Labels, Code39Text,
    ::testing::Values(Code39Case{"Capitals", "AB-12", true}, Code39Case{"SmallLettersPrintAsCapitals", "ab-12 $/+%.", true},
                      Code39Case{"Cyrillic", "Ж1", false},
                      Code39Case{"SharpS", "straße1", false},    // capitals STRASSE1
                      Code39Case{"Ligature", "ﬁx9", false},      // capitals FIX9
                      Code39Case{"DotlessI", "ıd7", false},      // capitals ID7, as of "id7"
                      Code39Case{"LatinSmallWithCapital", "é1", false},
                      Code39Case{"ArabicIndicDigits", "١٢٣", false},
                      Code39Case{"FullWidthDigits", "１２３", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A sheet of labels one of whose barcodes Code 39 cannot hold is refused whole: no file is
// written and no printer asked for, rather than a sheet of labels spent with a blank barcode.
class SheetCode39CannotHold : public ::testing::TestWithParam<Code39Case> {};

TEST_P(SheetCode39CannotHold, IsRefusedBeforeAnythingIsWrittenOrPrinted)
{
    const QString bad = QString::fromUtf8(GetParam().data);
    report::LabelSheet sheet;
    sheet.across = 2;
    sheet.width = 4000;
    sheet.height = 2000;
    sheet.label.barcode({100, 100, 3000, 1000}, QStringLiteral("Barcode"));
    sheet.rows.columns = {QStringLiteral("Barcode")};
    // The good barcode comes first, so the refusal has to come from looking at the rows beyond the
    // first label before any output starts.
    sheet.rows.rows = {{QStringLiteral("AB-12")}, {bad}};
    EXPECT_TRUE(sheet.refusal().startsWith(QStringLiteral("\"%1\" cannot be printed as a Code 39 barcode: ").arg(bad)))
        << sheet.refusal().toStdString();

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bad.pdf"));
    const report::Outcome written = report::renderPdf(sheet, pdf);
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error, sheet.refusal());
    EXPECT_FALSE(QFile::exists(pdf));

    ScriptedUi::Scope scope;
    // The dialog would be accepted if it were shown, so the missing output below is due to the
    // refusal and not to a cancelled print.
    scope.ui().answerPrint(true);
    const report::Outcome printed = report::print(nullptr, sheet);
    EXPECT_FALSE(printed.ok);
    // A refusal is reported apart from a cancelled print, so the caller can tell that there is an
    // error to show.
    EXPECT_FALSE(printed.cancelled);
    EXPECT_EQ(printed.error, sheet.refusal());
    EXPECT_EQ(scope.ui().count(QStringLiteral("print")), 0) << "the printer dialog was shown";
    EXPECT_TRUE(scope.ui().pdfFiles.isEmpty());
}

// The drawn flag is not read by this test; each entry here must be a text that Code 39 refuses.
INSTANTIATE_TEST_SUITE_P(ReportOutput, SheetCode39CannotHold,
                         ::testing::Values(Code39Case{"Hash", "AB#12", false},
                                           Code39Case{"ArabicIndicDigits", "١٢٣", false},
                                           Code39Case{"FullWidthDigits", "１２３", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Windows print through the UI services; the scripted ones write PDF files.
TEST(ReportOutput, PrintGoesThroughTheUiServices)
{
    ScriptedUi::Scope scope;
    ScriptedUi& ui = scope.ui();
    report::Report r;
    r.title = QStringLiteral("Despatch");
    r.reportHeader.height = 300;
    r.reportHeader.text({0, 0, 3000, 240}, QStringLiteral("Printed through the seam"));

    // No answer has been scripted yet, and the print then ends as cancelled: not ok, and without a
    // file.
    const report::Outcome cancelled = report::print(nullptr, r);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(ui.pdfFiles.isEmpty());

    ui.answerPrint(true);
    const report::Outcome printed = report::print(nullptr, r);
    ASSERT_TRUE(printed.ok) << printed.error.toStdString();
    // Must hold before last() is called, which needs a list that is not empty. It also shows that
    // the cancelled attempt left nothing behind.
    ASSERT_EQ(ui.pdfFiles.size(), 1) ;
    EXPECT_TRUE(pdfText(ui.pdfFiles.last()).contains(QStringLiteral("Printed through the seam")));
}

}  // namespace
