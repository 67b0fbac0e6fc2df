/*
 * Turns the data of a despatch note into a banded report, one builder for sales and one for
 * returns. Both place fixed texts at set rectangles (left, top, width, height) and bind the detail
 * fields to the columns of the note's rows by name, so a renamed column must be renamed here too.
 * The order or return particulars are printed only when the data says that the order or return was
 * found. The builders read no database and no clock: what they print comes from their arguments.
 */
#include "fulfilment/windows/DespatchNotes.h"

#include "report/Barcode.h"

namespace {

// Day and month are padded to two digits, so the fifth of March starts with 05/03. Both notes use
// it.
const QString kDate = QStringLiteral("dd/MM/yyyy");

QFont tahomaBold() { return report::font(QStringLiteral("Tahoma"), 8.25, true); }

// A caption and its value side by side; both left out when the value is empty.
void labelled(report::Band& b, const QRect& caption, const QRect& value, const QString& text, const QString& v)
{
    if (v.isEmpty())
        return;
    b.text(caption, text);
    b.text(value, v);
}

// The lines have fixed places 210 apart, so an empty street or county leaves a gap and nothing
// moves up. Only telephone and fax are tested for being empty, because their captions are part of
// the text and would otherwise print alone. Post code and country share a line: the first ends at
// 7350 + 1470 = 8820, just before the second at 8835.
void companyBlock(report::Band& b, const despatch::DespatchNoteData& d)
{
    const QFont bold = tahomaBold();
    b.text({7350, 735, 3150, 210}, d.companyName).font(bold);
    b.text({7350, 945, 3135, 210}, d.street1).font(bold);
    b.text({7350, 1155, 3120, 210}, d.street2).font(bold);
    b.text({7350, 1365, 3105, 210}, d.town);
    b.text({7350, 1575, 3120, 210}, d.county).font(bold);
    b.text({7350, 1785, 1470, 210}, d.postCode);
    b.text({8835, 1785, 1605, 210}, d.country).font(bold);
    if (!d.tel.isEmpty())
        b.text({7350, 1995, 3105, 210}, QStringLiteral("Telephone: ") + d.tel).font(bold);
    if (!d.fax.isEmpty())
        b.text({7350, 2205, 3105, 210}, QStringLiteral("Facsimile: ") + d.fax).font(bold);
}

}  // namespace

report::Report saleDespatchNote(const despatch::DespatchNoteData& d)
{
    report::Report r;
    r.title = QStringLiteral("Sales Order");
    r.orientation = QPageLayout::Portrait;
    r.rows = d.rows;

    report::Band& head = r.reportHeader;
    head.height = 4680;
    head.image({0, 360, 3975, 1635}, d.logo);
    head.text({7365, 360, 3135, 390}, QStringLiteral("Despatch Note"))
        .font(report::font(QStringLiteral("Courier New"), 14.25, true, true));
    companyBlock(head, d);
    // Without an order the head keeps its height and shows just the logo, the title and the
    // company block.
    if (d.orderFound) {
        head.text({1170, 2625, 5670, 1830}, d.deliveryAddress).grow();
        // This is the one pair dropped when its value is empty; the captions below it print
        // regardless and keep their places.
        labelled(head, {7395, 2985, 1005, 270}, {8640, 2985, 1515, 285}, QStringLiteral("Cust Ref No:"), d.refNo);
        head.text({7395, 3285, 990, 285}, QStringLiteral("Order No:"));
        head.text({8640, 3285, 1530, 285}, QString::number(d.orderNo));
        head.text({7395, 3585, 990, 285}, QStringLiteral("Order Date:"));
        // An order without a valid date keeps its caption beside an empty value.
        head.text({8640, 3585, 1530, 285}, d.orderDate.isValid() ? d.orderDate.toString(kDate) : QString());
        head.text({7395, 3885, 1215, 285}, QStringLiteral("Customer No:"));
        head.text({8640, 3885, 1530, 285}, d.customerNo);
        head.text({7395, 4170, 1200, 300}, QStringLiteral("Sales Person:"));
        head.text({8640, 4170, 1530, 285}, d.salesPerson);
    }

    // The captions stand apart from the detail fields they head, so moving a column means changing
    // both: "Barcode No:" at 1170 heads the field at 1185, for example.
    report::Band& page = r.pageHeader;
    page.height = 660;
    page.line(0, 150, 10575, 150);
    page.text({210, 300, 900, 240}, QStringLiteral("Location:"));
    page.text({1170, 300, 1400, 240}, QStringLiteral("Barcode No:"));
    page.text({2685, 300, 1500, 240}, QStringLiteral("Serial No.:"));
    page.text({4305, 300, 600, 240}, QStringLiteral("Qty:"));
    page.text({4920, 300, 1500, 240}, QStringLiteral("Description:"));
    page.line(60, 645, 10620, 645);

    report::Band& row = r.detail;
    row.height = 645;
    row.box({45, 135, 195, 210});
    row.field({300, 120, 840, 255}, QStringLiteral("Location")).clip();
    row.field({1185, 120, 1485, 240}, QStringLiteral("Barcode_No")).clip();
    row.field({2730, 120, 1560, 255}, QStringLiteral("Serial_No")).clip();
    row.field({4380, 120, 465, 255}, QStringLiteral("Quantity"));
    // Manufacturer and model both stand under the "Description:" caption. The first ends at 4920 +
    // 1935 = 6855, which leaves a small gap before 6960.
    row.field({4920, 120, 1935, 240}, QStringLiteral("Manufacturer")).clip();
    row.field({6960, 120, 2850, 240}, QStringLiteral("Model_Name")).clip();
    // The unit's barcode in bars under its row, for the scanner at the receiving end; a barcode
    // Code 39 cannot hold is read from the row's text alone, and the note still prints.
    row.barcodeValue({60, 390, 3360, 210}, [](const report::Context& c) {
           const QString b = c.text(QStringLiteral("Barcode_No")).trimmed();
           return report::code39Holds(b) ? b : QString();
       }).humanReadable(false);
    // Shares the second line with the bars, which end at 60 + 3360 = 3420, well left of 4920. Its
    // bottom, 405 + 240 = 645, is exactly the band's height, so a longer specification has to grow
    // the row.
    row.field({4920, 405, 5640, 240}, QStringLiteral("Specification")).grow();

    report::Band& foot = r.pageFooter;
    foot.height = 690;
    foot.line(0, 0, 10485, 0);
    // The blank after the colon is added only when notes follow it.
    foot.text({0, 30, 7410, 660},
              d.notes.isEmpty() ? QStringLiteral("OFFICE USE:") : QStringLiteral("OFFICE USE: ") + d.notes);
    return r;
}

// The day is passed in by the caller, so the same data and day give the same note. Its rows carry
// neither the serial number nor the bars of the sale's note.
report::Report returnDespatchNote(const despatch::DespatchNoteData& d, const QDate& today)
{
    report::Report r;
    r.title = QStringLiteral("Sales Order");
    r.orientation = QPageLayout::Landscape;
    r.rows = d.rows;

    report::Band& head = r.reportHeader;
    head.height = 4020;
    head.text({0, 315, 5775, 375}, QStringLiteral("D E S P A T C H  N O T E"))
        .font(report::font(QStringLiteral("Courier New"), 18, true));
    head.image({6720, 330, 3855, 1710}, d.logo);
    if (d.returnFound) {
        head.text({45, 795, 1005, 270}, QStringLiteral("Return No:"));
        head.text({1290, 795, 1515, 285}, QString::number(d.returnNo));
        head.text({30, 1260, 1260, 285}, QStringLiteral("Despatch Date:"));
        head.text({1305, 1260, 1530, 285}, today.toString(kDate));
        head.text({45, 1635, 1215, 285}, QStringLiteral("Customer No:"));
        head.text({1320, 1635, 1530, 285}, d.returnCustomerNo);
        // The box ends at 2025 + 1995 = 4020, the full height of the head, so raising its top or
        // height means raising the band's height as well.
        head.text({30, 2025, 6255, 1995}, d.accountName).font(report::font(QStringLiteral("Tahoma"), 14.25, true)).grow();
    }

    report::Band& page = r.pageHeader;
    page.height = 3105;
    page.line(15, 75, 10545, 75);
    page.text({255, 225, 900, 240}, QStringLiteral("Location:"));
    page.text({1215, 225, 1500, 240}, QStringLiteral("Barcode No:"));
    page.text({2820, 225, 800, 240}, QStringLiteral("Qty:"));
    page.text({3690, 225, 1500, 240}, QStringLiteral("Description:"));
    page.line(0, 480, 10560, 480);

    report::Band& row = r.detail;
    row.height = 765;
    row.box({45, 135, 195, 210});
    row.field({345, 120, 855, 255}, QStringLiteral("Location")).clip();
    row.field({1185, 120, 1560, 240}, QStringLiteral("Barcode_No")).clip();
    row.field({2820, 120, 825, 255}, QStringLiteral("Quantity"));
    row.field({3675, 120, 1440, 240}, QStringLiteral("Manufacturer")).clip();
    row.field({5145, 120, 1530, 240}, QStringLiteral("Model_Name")).clip();
    row.field({3690, 345, 5400, 240}, QStringLiteral("Specification")).grow();

    r.pageFooter.height = 60;
    r.pageFooter.line(0, 0, 10650, 0);

    // The report footer comes once, after the last row, unlike the page footer above it. It is
    // filled whether or not the return was found.
    report::Band& end = r.reportFooter;
    end.height = 2955;
    end.text({0, 0, 7410, 690}, QStringLiteral("OFFICE USE:"));
    // The address is joined into one text, one line per entry, so that a single box can grow with
    // it. The box ends at 795 + 2160 = 2955, the height of the band.
    end.text({1155, 795, 5670, 2160}, d.addressLines.join(QLatin1Char('\n'))).grow();
    return r;
}
