/*
 * Lays out a pro-forma invoice as a report: the item lines become a row set, and the bands are
 * filled with texts at fixed rectangles of left, top, width and height. The helpers each draw one
 * block into the band they are given, and the last function creates the bands, sets their heights
 * and calls them. The detail band picks its values from the row set by column name, so both sides
 * have to use the same names. The totals arrive as finished text and nothing is calculated here.
 */
#include "sales/windows/ProFormaReport.h"

using sales::ProForma;

namespace {

QFont tahoma(double points, bool bold = true) { return report::font(QStringLiteral("Tahoma"), points, bold); }
QFont arial(double points) { return report::font(QStringLiteral("Arial"), points, true); }

RowSet lineRows(const ProForma& p)
{
    RowSet rows;
    // The values appended below have to follow this order, since a row carries no names of its
    // own: Serial_No is fifth in both. The detail fields look their values up by these names.
    rows.columns = QStringList{"Barcode_No", "Quantity", "Manufacturer", "Model_Name", "Serial_No", "Sales_Price",
                               "Specification"};
    for (const auto& l : p.lines)
        rows.rows.append({l.barcode, l.quantity, l.manufacturer, l.model, l.serial, l.price, l.specification});
    return rows;
}

void companyBlock(report::Band& b, const sales::CompanyLines& c)
{
    // The entries refer to the company's own optional texts instead of copying them. Town and post
    // code are the two set in Arial.
    const struct {
        const std::optional<QString>& text;
        QRect at;
        bool arial;
    } lines[] = {
        {c.name, {7350, 645, 3195, 210}, false},     {c.street1, {7350, 855, 3180, 210}, false},
        {c.street2, {7350, 1065, 3165, 210}, false}, {c.town, {7350, 1275, 3150, 210}, true},
        {c.county, {7350, 1485, 3165, 210}, false},  {c.postCode, {7350, 1695, 1515, 210}, true},
        {c.country, {8820, 1695, 1680, 210}, false}, {c.tel, {7350, 1905, 3150, 210}, false},
        {c.fax, {7350, 2115, 3150, 210}, false},
    };
    // A line without text is left out, but the others keep their places, so a missing second
    // street leaves a gap rather than moving the town up.
    for (const auto& l : lines)
        if (l.text)
            b.text(l.at, *l.text).font(l.arial ? arial(8.25) : tahoma(8.25));
}

void customerBlock(report::Band& b, const sales::CustomerLines& c)
{
    const QString* lines[] = {&c.attention, &c.name, &c.street, &c.street1, &c.town, &c.county, &c.postCode, &c.country};
    // Eight lines at a pitch of 285 start here: the last begins at 2280 + 7 * 285 = 4275 and ends
    // at 4560, inside the header height of 4830. An empty line still takes its place, and one more
    // line would end at 4845, past the band.
    int top = 2280;
    for (const QString* text : lines) {
        b.text({1140, top, 5700, 285}, *text).font(tahoma(9.75)).clip();
        top += 285;
    }
}

void numbersBlock(report::Band& b, const ProForma& p)
{
    const std::tuple<const char*, int, const QString&> rows[] = {
        {"Order Date:", 3150, p.orderDate}, {"Order No:", 3570, p.orderNo}, {"Customer No:", 3960, p.customerNo}};
    for (const auto& [caption, top, value] : rows) {
        b.text({7380, top, 1185, 285}, QLatin1String(caption)).font(tahoma(8.25));
        b.text({8625, top, 1530, 285}, value).font(tahoma(8.25));
    }
}

void footer(report::Band& b, const ProForma& p)
{
    b.line(30, 60, 10530, 60);
    b.text({9315, 90, 1095, 225}, p.currency).font(tahoma(8.25));
    b.text({0, 315, 2250, 240}, QStringLiteral("Office Use:")).font(tahoma(8.25));
    // Clipped because the notes box ends at 585 + 765 = 1350, exactly where the payment type
    // starts.
    b.text({0, 585, 6885, 765}, p.notes).font(tahoma(8.25)).clip();
    b.text({0, 1350, 6870, 255}, p.paymentType).font(tahoma(8.25)).clip();
    struct Total {
        const char* caption;
        int top;
        const QString& value;
    };
    const Total totals[] = {{"Net:", 375, p.net}, {"Carriage:", 735, p.carriage}, {"Tax:", 1080, p.tax}};
    for (const Total& t : totals) {
        b.text({7785, t.top, 1350, 240}, QLatin1String(t.caption)).font(tahoma(8.25));
        b.text({9285, t.top, 1170, 240}, t.value).font(tahoma(8.25, false)).align(Qt::AlignRight);
    }
    // The surcharge row is drawn when there is one; the gross below keeps its place either way.
    if (p.surcharge) {
        b.text({7785, 1425, 1410, 240}, QStringLiteral("Surcharge:")).font(tahoma(8.25));
        b.text({9285, 1425, 1170, 255}, *p.surcharge).font(tahoma(8.25, false)).align(Qt::AlignRight);
    }
    b.text({7770, 1785, 1410, 240}, QStringLiteral("Gross:")).font(tahoma(8.25));
    b.text({9285, 1785, 1170, 240}, p.gross).font(tahoma(8.25, false)).align(Qt::AlignRight);
    b.text({15, 2280, 10200, 705}, p.company.invoiceDisclaimer).font(tahoma(8.25)).clip();
}

}  // namespace

report::Report proFormaReport(const ProForma& p)
{
    report::Report r;
    r.title = QStringLiteral("Proforma Invoice");
    r.margins = QMargins(560, 560, 560, 560);
    r.rows = lineRows(p);

    r.reportHeader.height = 4830;
    r.reportHeader.image({0, 285, 3975, 1748}, p.company.logo);
    r.reportHeader.text({7350, 285, 3015, 390}, QStringLiteral("Proforma Invoice"))
        .font(report::font(QStringLiteral("Courier New"), 14.25, true, true));
    companyBlock(r.reportHeader, p.company);
    customerBlock(r.reportHeader, p.customer);
    numbersBlock(r.reportHeader, p);

    r.pageHeader.height = 390;
    const std::pair<const char*, QRect> captions[] = {{"Barcode No:", {0, 90, 1290, 240}},
                                                      {"Qty:", {1650, 90, 570, 240}},
                                                      {"Description:", {2505, 90, 3360, 240}},
                                                      {"Unit Price:", {8925, 90, 1290, 240}}};
    for (const auto& [caption, at] : captions)
        r.pageHeader.text(at, QLatin1String(caption)).font(tahoma(9.75));
    r.pageHeader.line(0, 345, 10500, 345);

    r.detail.height = 720;
    // The fields below name no font, so this one applies to them.
    r.detail.defaultFont = tahoma(8.25, false);
    r.detail.field({0, 165, 1575, 240}, QStringLiteral("Barcode_No")).clip();
    r.detail.field({1635, 150, 705, 240}, QStringLiteral("Quantity")).clip();
    r.detail.field({2445, 150, 1440, 240}, QStringLiteral("Manufacturer")).clip();
    r.detail.field({3975, 150, 1440, 240}, QStringLiteral("Model_Name")).clip();
    r.detail.field({5655, 150, 2850, 210}, QStringLiteral("Serial_No")).clip();
    r.detail.field({8940, 150, 1440, 240}, QStringLiteral("Sales_Price")).align(Qt::AlignRight);
    // Starts at 390, where the fields above end (150 + 240), and may grow, so a long specification
    // is not cut off as the clipped fields are.
    r.detail.field({2445, 390, 6240, 285}, QStringLiteral("Specification")).grow();

    // Matches the lowest text of the footer, the disclaimer, which ends at 2280 + 705 = 2985.
    r.pageFooter.height = 2985;
    footer(r.pageFooter, p);
    return r;
}
