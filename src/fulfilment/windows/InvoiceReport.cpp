/*
 * Lays out a printed invoice as a banded report. The invoice's lines become the row set behind the
 * detail band, and helpers fill the report header and page footer from the remaining values. No
 * amount is calculated here: net, carriage, VAT, surcharge and total are printed as they arrive.
 * Places are fixed, so a value left out leaves a gap and nothing moves up.
 */
#include "fulfilment/windows/InvoiceReport.h"

using invoices::PrintedInvoice;

namespace {

QFont tahoma(double points, bool bold = false) { return report::font(QStringLiteral("Tahoma"), points, bold); }
QFont arial(double points, bool bold = false) { return report::font(QStringLiteral("Arial"), points, bold); }

// The values are appended by position and must follow the order of the column names, while the
// detail fields look them up by name. Swapping two columns in one list alone would print, say, the
// price as the quantity.
RowSet lineRows(const PrintedInvoice& p)
{
    RowSet rows;
    rows.columns = QStringList{"Barcode_No", "Manufacturer", "Model_Name", "Serial_No", "Quantity", "Sales_Price",
                               "Specification"};
    for (const auto& l : p.lines)
        rows.rows.append({l.barcode, l.manufacturer, l.model, l.serial, l.quantity, l.price, l.specification});
    return rows;
}

// Each line is optional: one without a value is skipped and the others keep their places. The
// table holds references into the invoice, so it must not outlive the call. The flag picks Arial
// for the town and post code and Tahoma for the rest.
void companyBlock(report::Band& b, const PrintedInvoice& p)
{
    struct Line {
        const std::optional<QString>& text;
        QRect at;
        bool arial;
    };
    const Line lines[] = {
        {p.name, {6765, 645, 3150, 210}, false},     {p.street1, {6765, 855, 3135, 210}, false},
        {p.street2, {6765, 1065, 3120, 210}, false}, {p.town, {6765, 1275, 3105, 210}, true},
        {p.county, {6765, 1485, 3120, 210}, false},  {p.postCode, {6765, 1695, 1470, 210}, true},
        {p.country, {8250, 1695, 1605, 210}, false}, {p.tel, {6765, 1905, 3105, 210}, false},
        {p.fax, {6765, 2115, 3105, 210}, false},
    };
    for (const Line& l : lines)
        if (l.text)
            b.text(l.at, *l.text).font(l.arial ? arial(8.25, true) : tahoma(8.25, true));
}

// Unlike the company's lines these are plain strings and are placed even when empty. Each box
// starts where the one above ends: 2235 + 315 = 2550, then 2550 + 285 = 2835, and so on down to
// the country.
void customerBlock(report::Band& b, const PrintedInvoice& p)
{
    const std::pair<const QString&, QRect> lines[] = {
        {p.attention, {1125, 2235, 5115, 315}},       {p.customerName, {1125, 2550, 5085, 285}},
        {p.street, {1125, 2835, 5085, 285}},          {p.street1Customer, {1125, 3120, 5085, 285}},
        {p.townCustomer, {1125, 3405, 5085, 285}},    {p.countyCustomer, {1125, 3690, 5085, 285}},
        {p.postCodeCustomer, {1140, 3975, 5085, 285}}, {p.countryCustomer, {1140, 4260, 5085, 285}},
    };
    for (const auto& [text, at] : lines)
        b.text(at, text).font(tahoma(9.75, true));
}

void numbersBlock(report::Band& b, const PrintedInvoice& p)
{
    // Each row gives the caption, its place, the value, its place and whether the caption is in
    // Arial. The flag affects the caption alone; the values are in plain Tahoma.
    const std::tuple<const char*, QRect, const QString&, QRect, bool> rows[] = {
        {"Invoice Number", {6780, 3045, 1965, 285}, p.invoiceNo, {8925, 3075, 1530, 285}, false},
        {"Invoice Date", {6780, 3435, 1215, 285}, p.invoiceDate, {8940, 3450, 1530, 285}, false},
        {"Account Number", {6780, 3810, 2010, 285}, p.accountNo, {8940, 3825, 1530, 285}, false},
        {"Customer Reference", {6780, 4185, 2100, 285}, p.customerReference, {8955, 4215, 1515, 285}, true},
        {"Delivery Reference", {6780, 4590, 2115, 270}, p.deliveryReference, {8970, 4590, 1515, 285}, true},
    };
    for (const auto& [caption, captionAt, value, valueAt, arialCaption] : rows) {
        b.text(captionAt, QLatin1String(caption)).font(arialCaption ? arial(8.25, true) : tahoma(8.25, true));
        b.text(valueAt, value).font(tahoma(8.25));
    }
}

void footer(report::Band& b, const PrintedInvoice& p)
{
    b.line(0, 60, 10755, 60);
    // The note and the disclaimer are clipped because they are stacked: the note ends at 165 + 540
    // = 705, and the disclaimer starts at 765.
    b.text({0, 165, 7965, 540}, p.officeNote).font(tahoma(8.25, true)).clip();
    b.text({9585, 225, 1095, 225}, p.currency).font(tahoma(8.25, true));
    b.text({0, 765, 7965, 1395}, p.disclaimer).font(tahoma(8.25, true)).clip();
    struct Total {
        const char* caption;
        int top;
        const QString& value;
    };
    // The tops step by 345 (510, 855, 1200), and the optional surcharge takes the next step, 1200
    // + 345 = 1545.
    const Total totals[] = {{"Net:", 510, p.net}, {"Carriage:", 855, p.carriage}, {"VAT:", 1200, p.vat}};
    for (const Total& t : totals) {
        b.text({8550, t.top, 900, 240}, QLatin1String(t.caption)).font(tahoma(8.25, true));
        b.text({9555, t.top, 1170, 240}, t.value).font(tahoma(8.25)).align(Qt::AlignRight);
    }
    // Without a surcharge its place stays blank, and the total below does not move.
    if (p.surcharge) {
        b.text({8550, 1545, 900, 240}, QStringLiteral("Surcharge:")).font(tahoma(8.25, true));
        b.text({9555, 1560, 1170, 255}, *p.surcharge).font(tahoma(8.25)).align(Qt::AlignRight);
    }
    b.text({8535, 1905, 900, 240}, QStringLiteral("Total")).font(tahoma(8.25, true));
    b.text({9555, 1920, 1170, 240}, p.total).font(tahoma(8.25)).align(Qt::AlignRight);
}

}  // namespace

// The company, customer and number blocks go into the report header, which comes once; the column
// captions and the totals sit in the page header and footer, which belong to every page.
report::Report invoiceReport(const PrintedInvoice& p)
{
    report::Report r;
    r.title = QStringLiteral("Invoice");
    r.margins = QMargins(560, 560, 560, 560);
    r.rows = lineRows(p);

    r.reportHeader.height = 5145;
    r.reportHeader.image({0, 225, 3975, 1680}, p.logo);
    r.reportHeader.text({6780, 225, 3180, 390}, QStringLiteral("Invoice"))
        .font(report::font(QStringLiteral("Courier New"), 14.25, true, true));
    companyBlock(r.reportHeader, p);
    customerBlock(r.reportHeader, p);
    numbersBlock(r.reportHeader, p);

    r.pageHeader.height = 420;
    // "Description:" heads three fields of the detail band: manufacturer, model and serial number.
    // The last ends at 5445 + 2235 = 7680, before "Quantity:" at 7755.
    const std::pair<const char*, QRect> captions[] = {{"Barcode No:", {0, 90, 1290, 240}},
                                                      {"Description:", {1920, 90, 3945, 240}},
                                                      {"Quantity:", {7755, 90, 1080, 240}},
                                                      {"Unit Price:", {8925, 90, 1290, 240}}};
    for (const auto& [caption, at] : captions)
        r.pageHeader.text(at, QLatin1String(caption)).font(tahoma(9.75, true));
    r.pageHeader.line(0, 345, 10755, 345);

    r.detail.height = 720;
    // Every field below also names this font itself, so a change of typeface or size has to be
    // made in both places.
    r.detail.defaultFont = tahoma(8.25);
    r.detail.field({0, 165, 1440, 240}, QStringLiteral("Barcode_No")).font(tahoma(8.25)).clip();
    r.detail.field({1950, 165, 1440, 240}, QStringLiteral("Manufacturer")).font(tahoma(8.25)).clip();
    r.detail.field({3735, 150, 1560, 240}, QStringLiteral("Model_Name")).font(tahoma(8.25)).clip();
    r.detail.field({5445, 150, 2235, 240}, QStringLiteral("Serial_No")).font(tahoma(8.25)).clip();
    r.detail.field({7905, 135, 780, 255}, QStringLiteral("Quantity")).font(tahoma(8.25));
    r.detail.field({8925, 120, 1440, 240}, QStringLiteral("Sales_Price")).font(tahoma(8.25)).align(Qt::AlignRight);
    // The specification takes a second line under the manufacturer. It ends at 390 + 285 = 675
    // within the band's 720, and grows when the text needs more.
    r.detail.field({1950, 390, 6735, 285}, QStringLiteral("Specification")).font(tahoma(8.25)).grow();

    r.pageFooter.height = 2895;
    footer(r.pageFooter, p);
    return r;
}
