/*
 * Turns a printed order into a report of four bands: a report header with the company, supplier
 * and order details, a page header with the column headings, a detail band for one line, and a
 * page footer with payment and totals. Only the detail band reads the report's rows, by column
 * name, so the names set in linesOf and those used in detail must match. The other bands get the
 * order's values as fixed text when the report is built. Positions are in twips, 1440 to the inch,
 * from the band's top left corner.
 */
#include "purchasing/windows/PurchaseOrderReport.h"

namespace {

// The width the horizontal rules run across, about 7.4 inches. The right-hand boxes end just
// inside it, such as the line totals at 9645 + 1020 = 10665.
constexpr int kWidth = 10680;

QFont plain(double points = 8.25) { return report::font(QStringLiteral("Arial"), points); }

RowSet linesOf(const purchasing::PrintedOrder& o)
{
    RowSet rows;
    rows.columns = QStringList{QStringLiteral("Quantity"),   QStringLiteral("Stock_Code"),
                               QStringLiteral("Manufacturer"), QStringLiteral("Model_No"),
                               QStringLiteral("Unit_Price"), QStringLiteral("Total_Price"),
                               QStringLiteral("Specification")};
    // The values stand in the order of the column names above; a value added to one list alone
    // would put the rest under the wrong names.
    for (const purchasing::PrintedLine& l : o.lines)
        rows.rows.append({l.quantity, l.stockCode, l.manufacturer, l.model, l.unitPrice, l.total, l.specification});
    return rows;
}

void reportHeader(report::Band& b, const purchasing::PrintedOrder& o, const QByteArray& logo)
{
    b.height = 5805;
    b.image({0, 285, 3975, 1710}, logo);
    b.text({6780, 300, 3840, 330}, QStringLiteral("Purchase Order")).font(report::font(QStringLiteral("Arial"), 14, true));
    const QList<QPair<int, QString>> company{{690, o.name},     {1095, o.street1}, {1290, o.street2},
                                             {1500, o.town},    {1710, o.county},  {1920, o.postCode},
                                             {2130, o.country}, {2355, o.tel},     {2580, o.fax},
                                             {2790, o.email}};
    // Each entry keeps its place: an empty one prints nothing, and what stands below it does not
    // move up.
    for (const auto& [top, text] : company)
        b.text({6780, top, 3840, 210}, text).font(plain());

    b.text({1050, 3015, 3435, 285}, QStringLiteral("Supplier Address:"));
    b.text({1050, 3285, 5130, 345}, o.supplierName).font(report::font(QStringLiteral("Arial"), 9.75, true));
    const QList<QPair<int, QString>> supplier{{3630, o.supplierStreet},   {3885, o.supplierStreet1},
                                              {4140, o.supplierTown},     {4395, o.supplierCounty},
                                              {4665, o.supplierPostCode}, {4935, o.supplierCountry}};
    for (const auto& [top, text] : supplier)
        b.text({1050, top, 5130, 255}, text).font(plain());
    b.text({1050, 5160, 2610, 285}, o.supplierTel).font(plain());
    b.text({3675, 5145, 2535, 270}, o.supplierFax).font(plain());

    const QList<std::tuple<int, QString, QString>> order{
        {4260, QStringLiteral("PURCHASE ORDER NO:"), o.orderNo}, {4545, QStringLiteral("ORDERED BY:"), o.buyer},
        {4800, QStringLiteral("ORDER DATE:"), o.poDate},         {5070, QStringLiteral("AUTHORISED BY:"), QString()},
        {5355, QStringLiteral("DELIVERY DATE:"), o.deliveryDate}};
    for (const auto& [top, caption, value] : order) {
        // The caption starts 30 twips below the top of its value box. The frame is drawn for an
        // empty value too, so AUTHORISED BY gets an empty box.
        b.text({6600, top + 30, 1905, 255}, caption).font(report::font(QStringLiteral("Arial"), 7.5, true));
        b.text({8520, top, 2055, 285}, value).frame().font(plain());
    }
    b.line(0, 5790, kWidth, 5790);
}

void pageHeader(report::Band& b)
{
    b.height = 435;
    b.text({0, 60, 615, 240}, QStringLiteral("Qty:"));
    b.text({675, 75, 1290, 240}, QStringLiteral("Stock Code:"));
    b.text({2205, 75, 5385, 255}, QStringLiteral("Description"));
    b.text({8505, 75, 885, 240}, QStringLiteral("Cost:"));
    b.text({9645, 75, 1005, 240}, QStringLiteral("Total:"));
    b.line(0, 420, kWidth, 420);
}

void detail(report::Band& b)
{
    b.height = 735;
    // Set before the fields are added, since each item takes the band's default font at the moment
    // it is added.
    b.defaultFont = plain();
    b.field({0, 105, 615, 240}, QStringLiteral("Quantity"));
    b.field({675, 105, 1440, 240}, QStringLiteral("Stock_Code")).clip();
    b.field({2175, 105, 1440, 240}, QStringLiteral("Manufacturer")).clip();
    b.field({3720, 105, 1440, 240}, QStringLiteral("Model_No")).clip();
    b.field({8520, 105, 945, 240}, QStringLiteral("Unit_Price")).align(Qt::AlignRight);
    b.field({9645, 105, 1020, 240}, QStringLiteral("Total_Price")).align(Qt::AlignRight);
    // A long specification wraps and makes the band taller: a text 600 high in this box of 330
    // adds 270, so the line takes 1005 instead of 735.
    b.field({2175, 390, 6345, 330}, QStringLiteral("Specification")).grow();
}

void pageFooter(report::Band& b, const purchasing::PrintedOrder& o)
{
    b.height = 2760;
    b.line(0, 0, kWidth, 0);
    b.text({9585, 60, 1005, 210}, o.currency).align(Qt::AlignRight);
    b.text({0, 150, 1965, 255}, QStringLiteral("PAYMENT METHOD:"));
    b.text({2100, 135, 4710, 300}, o.paymentMethod).frame().font(plain());
    b.text({0, 585, 1980, 255}, QStringLiteral("PAYMENT TERMS:"));
    b.text({2100, 570, 4710, 285}, o.paymentTerms).frame().font(plain());
    // These are the order's own totals, not sums over the page, so each page shows the same
    // figures. The surcharge takes its caption from the order, and an empty caption and amount
    // leave that row blank.
    const QList<std::tuple<int, QString, QString>> totals{{330, QStringLiteral("CARRIAGE:"), o.carriage},
                                                          {645, QStringLiteral("SUBTOTAL:"), o.subTotal},
                                                          {975, QStringLiteral("VAT:"), o.vat},
                                                          {1350, o.surchargeCaption, o.surchargeAmount},
                                                          {1680, QStringLiteral("GRAND TOTAL:"), o.gross}};
    for (const auto& [top, caption, value] : totals) {
        b.text({7890, top, 1560, 240}, caption);
        b.text({9585, top, 1080, 255}, value).align(Qt::AlignRight);
    }
    b.text({15, 2070, 9660, 690}, o.disclaimer).grow().font(plain(7));
}

}  // namespace

report::Report purchaseOrderReport(const purchasing::PrintedOrder& order, const QByteArray& logo)
{
    report::Report r;
    r.title = QStringLiteral("Purchase Order");
    r.rows = linesOf(order);
    reportHeader(r.reportHeader, order, logo);
    pageHeader(r.pageHeader);
    detail(r.detail);
    pageFooter(r.pageFooter, order);
    return r;
}
