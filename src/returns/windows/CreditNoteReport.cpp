/*
 * Lays out a credit note for printing in two forms: one prints the note's description as a block
 * of text, the other a row for each credited line. Both fill a report's bands (report header, page
 * header, detail, page footer) at fixed positions and share the helpers for the address and for
 * captioned values. The figures arrive ready as text and are printed as they are; the only thing
 * worked out here is how far the totals move down when there is carriage.
 */
#include "returns/windows/CreditNoteReport.h"

using credit::PrintedCreditNote;

namespace {

QFont tahoma(bool bold = false) { return report::font(QStringLiteral("Tahoma"), 8.25, bold); }
QFont arial(bool bold = false) { return report::font(QStringLiteral("Arial"), 8.25, bold); }

// The customer's contact and address, one line under the other; an empty line keeps its place.
void addressBlock(report::Band& b, const credit::PrintedAddress& a, int left, int top, int width)
{
    // The order here is the order on paper. Eight lines at a step of 255 take 2040, so a header
    // band must leave that much below the block's top; another line needs a taller band.
    const QString lines[] = {a.contactName, a.accountName, a.street,  a.street1,
                             a.town,        a.county,      a.country, a.postCode};
    for (const QString& line : lines) {
        b.text({left, top, width, 255}, line).clip();
        top += 255;
    }
}

// One caption with its value, each in a box of its own, so the two need not line up exactly.
struct Captioned {
    const char* caption;
    QRect captionAt;
    // A reference, not a copy: the text has to outlive the row, so these are built within the call
    // that prints them and not kept.
    const QString& value;
    QRect valueAt;
};

// Values are clipped to their boxes and captions are not, so a long value cannot run into its
// neighbours. The alignment applies to the values only; the totals pass right alignment to line up
// their figures.
void captioned(report::Band& b, std::initializer_list<Captioned> rows, const QFont& captionFont, const QFont& valueFont,
               Qt::Alignment valueAlign = Qt::AlignLeft)
{
    for (const Captioned& r : rows) {
        b.text(r.captionAt, QLatin1String(r.caption)).font(captionFont);
        b.text(r.valueAt, r.value).font(valueFont).align(valueAlign).clip();
    }
}

}  // namespace

report::Report creditNoteReport(const PrintedCreditNote& n, const QByteArray& logo)
{
    report::Report r;
    r.title = QStringLiteral("Credit Note");
    r.margins = QMargins(560, 560, 560, 560);
    // One band for the note's description, which lists what was credited.
    r.rows.columns = QStringList{QStringLiteral("Description")};
    // The replacement works on a copy, since the note is const and replace changes the string in
    // place. One row is added even for an empty description.
    r.rows.rows.append({QString(n.description).replace(QLatin1String("\r\n"), QLatin1String("\n"))});

    report::Band& head = r.reportHeader;
    // The address starts at 2385 and ends at 4425, so it just fits in this height.
    head.height = 4575;
    head.defaultFont = tahoma();
    head.text({0, 270, 2295, 390}, QStringLiteral("Credit Note"))
        .font(report::font(QStringLiteral("Courier New"), 14.25, true, true));
    head.image({6735, 240, 3975, 1710}, logo);
    captioned(head,
              {{"Credit Note Number", {45, 1035, 1725, 300}, n.creditNo, {2610, 1050, 1860, 285}},
               {"Credit Note Date", {45, 1395, 1650, 270}, n.creditDate, {2595, 1380, 1875, 315}},
               {"Account Number", {45, 1740, 2115, 285}, n.customerNo, {2610, 1740, 1845, 285}}},
              tahoma(true), tahoma());
    addressBlock(head, n.address, 1170, 2385, 5325);

    r.pageHeader.height = 90;
    r.pageHeader.line(0, 90, 10740, 90);

    r.detail.height = 720;
    r.detail.defaultFont = tahoma();
    // Grows instead of clipping, so a long description is printed in full.
    r.detail.field({75, 75, 10665, 285}, QStringLiteral("Description")).grow();

    report::Band& foot = r.pageFooter;
    foot.height = 2835;
    foot.defaultFont = tahoma();
    foot.line(30, 60, 10710, 60);
    foot.text({9600, 795, 1095, 225}, n.currency).font(tahoma(true)).align(Qt::AlignRight);
    // A carriage line goes under the goods and moves the lines below it down one.
    const int down = n.carriage ? 345 : 0;
    captioned(foot, {{"Goods Total", {7290, 1080, 1740, 240}, n.net, {9570, 1080, 1140, 255}}}, tahoma(true), tahoma(),
              Qt::AlignRight);
    if (n.carriage)
        captioned(foot, {{"Carriage", {7290, 1425, 1740, 240}, *n.carriage, {9570, 1440, 1140, 240}}}, tahoma(true),
                  tahoma(), Qt::AlignRight);
    // Without carriage the VAT caption is at 1425 and the total at 1785; with it they move to 1770
    // and 2130, leaving 1425 to the carriage line. The lowest box then ends at 2385, inside the
    // footer's 2835.
    captioned(foot,
              {{"VAT Total", {7290, 1425 + down, 1740, 240}, n.tax, {9570, 1440 + down, 1140, 240}},
               {"Credit Note Total:", {7305, 1785 + down, 1755, 240}, n.gross, {9570, 1800 + down, 1140, 240}}},
              tahoma(true), tahoma(), Qt::AlignRight);
    // The minus sign is a text of its own, ending at 9570 where the total's box begins, and it
    // takes the same shift so that it stays beside the total.
    foot.text({9330, 1800 + down, 240, 255}, QStringLiteral("-")).font(tahoma(true));
    return r;
}

// Differs from the plain form in printing the credited lines, the RMA number and the sales person;
// the description is not printed.
report::Report itemisedCreditNoteReport(const PrintedCreditNote& n, const QByteArray& logo)
{
    report::Report r;
    r.title = QStringLiteral("Credit Note");
    r.margins = QMargins(560, 560, 560, 560);
    // These names tie the data to the detail band: each field below looks up its column by name,
    // and the values appended for a line must follow this order. Sales_Price is filled with the
    // line's unit price.
    r.rows.columns = QStringList{QStringLiteral("Barcode_No"),    QStringLiteral("Manufacturer"),
                                 QStringLiteral("Model_Name"),    QStringLiteral("Specification"),
                                 QStringLiteral("Quantity"),      QStringLiteral("Sales_Price"),
                                 QStringLiteral("Value")};
    for (const credit::PrintedCreditLine& l : n.lines)
        r.rows.rows.append({l.barcode, l.manufacturer, l.model, l.specification, l.quantity, l.unitPrice, l.value});

    report::Band& head = r.reportHeader;
    // Here the address runs from 2835 to 4875, hence the taller band.
    head.height = 4920;
    head.defaultFont = arial(true);
    head.text({30, 285, 5760, 510}, QStringLiteral("C R E D I T  N O T E"))
        .font(report::font(QStringLiteral("Courier New"), 18, true));
    head.image({6780, 285, 3975, 1710}, logo);
    captioned(head,
              {{"Credit Note Number", {60, 855, 2190, 300}, n.creditNo, {2550, 855, 1545, 285}},
               {"Credit Date", {60, 1215, 2190, 285}, n.creditDate, {2550, 1200, 1545, 300}},
               {"RMA No:", {60, 1545, 2190, 285}, n.rmaNo, {2550, 1545, 1530, 285}},
               {"Customer No:", {60, 1890, 2175, 285}, n.customerNo, {2550, 1875, 1530, 285}},
               {"Sales Person:", {60, 2220, 2175, 285}, n.salesPerson, {2550, 2220, 1530, 285}}},
              arial(true), arial(true));
    addressBlock(head, n.address, 1140, 2835, 5085);

    // The column captions stand in the page header, apart from the rows, so their left edges have
    // to be kept in step by hand with the fields of the detail band.
    report::Band& page = r.pageHeader;
    page.height = 405;
    page.defaultFont = arial(true);
    page.text({15, 90, 1290, 240}, QStringLiteral("Barcode No:"));
    page.text({1935, 90, 2625, 240}, QStringLiteral("Description:"));
    page.text({6210, 105, 810, 195}, QStringLiteral("Quantity"));
    page.text({7950, 90, 1140, 240}, QStringLiteral("Unit Price"));
    page.text({9645, 90, 885, 240}, QStringLiteral("Value"));
    page.line(0, 345, 10755, 345);

    report::Band& row = r.detail;
    row.height = 660;
    row.defaultFont = arial();
    row.field({0, 90, 1440, 240}, QStringLiteral("Barcode_No")).clip();
    row.field({1950, 90, 1620, 240}, QStringLiteral("Manufacturer")).clip();
    row.field({3735, 75, 1935, 240}, QStringLiteral("Model_Name")).clip();
    // Sits on a second line under manufacturer and model and is the one field of the row that
    // grows, so a long specification is not cut off.
    row.field({1950, 315, 6345, 285}, QStringLiteral("Specification")).grow();
    row.field({6240, 60, 810, 240}, QStringLiteral("Quantity"));
    row.field({7950, 75, 1140, 240}, QStringLiteral("Sales_Price")).align(Qt::AlignRight);
    row.field({9630, 90, 1140, 240}, QStringLiteral("Value")).align(Qt::AlignRight);

    report::Band& foot = r.pageFooter;
    foot.height = 2235;
    foot.defaultFont = arial(true);
    foot.line(30, 0, 10740, 0);
    foot.text({9630, 180, 1095, 225}, n.currency).align(Qt::AlignRight);
    // The same shift as in the plain form: with carriage, VAT moves from 825 to 1170 and the total
    // from 1185 to 1530.
    const int down = n.carriage ? 345 : 0;
    captioned(foot, {{"Goods Total", {7620, 480, 1710, 240}, n.net, {9615, 480, 1140, 255}}}, arial(true), arial(true),
              Qt::AlignRight);
    if (n.carriage)
        captioned(foot, {{"Carriage", {7605, 825, 1740, 240}, *n.carriage, {9615, 840, 1140, 240}}}, arial(true),
                  arial(true), Qt::AlignRight);
    captioned(foot,
              {{"VAT Total", {7605, 825 + down, 1740, 240}, n.tax, {9615, 840 + down, 1140, 240}},
               {"Credit Note Total", {7605, 1185 + down, 1725, 240}, n.gross, {9615, 1200 + down, 1140, 240}}},
              arial(true), arial(true), Qt::AlignRight);
    return r;
}
