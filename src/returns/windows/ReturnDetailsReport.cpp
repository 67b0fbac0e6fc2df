/*
 * Lays out the printout of one return. returnDetailsReport() copies the units into the report's
 * rows, pageHeader() places the return's own values as fixed text, and unitBand() describes the
 * band for a unit by field names. Those names are the link between the two halves: a field in
 * unitBand() has to be spelled as in r.rows.columns.
 */
#include "returns/windows/ReturnDetailsReport.h"

namespace {

QFont arial(double points = 8.25, bool bold = false, bool underline = false)
{
    return report::font(QStringLiteral("Arial"), points, bold, underline);
}

void pageHeader(report::Band& b, const returns::PrintedReturn& ret)
{
    b.height = 2520;
    b.defaultFont = arial();
    b.text({540, 240, 4545, 570}, QStringLiteral("Return Details Report")).font(arial(20.25, true, true));
    // Each value sits directly under its caption: a caption at 900 with height 270 puts the value
    // at 1170. The entries refer to the strings of ret without copying them.
    const std::tuple<const char*, QRect, const QString&, QRect> head[] = {
        {"Return No", {555, 900, 1125, 270}, ret.returnNo, {555, 1170, 1140, 270}},
        {"Customer No", {1890, 900, 1125, 270}, ret.customerNo, {1875, 1170, 1710, 270}},
        {"Date of Return", {3765, 900, 1230, 270}, ret.returnDate, {3750, 1170, 1170, 270}},
    };
    for (const auto& [caption, captionAt, value, valueAt] : head) {
        b.text(captionAt, QLatin1String(caption)).font(arial(8.25, true));
        // Held to its box, unlike the notes below, which may grow.
        b.text(valueAt, value).clip();
    }
    b.text({5340, 900, 2430, 270}, QStringLiteral("Return Notes")).font(arial(8.25, true));
    // The notes have the room down to the rule; longer notes push the rule and the headings down.
    b.text({5340, 1170, 4650, 960}, ret.notes).grow();
    b.line(555, 2160, 9615, 2160);
    // Each heading starts 30 units left of its field in unitBand(), 540 against 570 and 2220
    // against 2250, so the two have to be moved together.
    const std::pair<const char*, QRect> columns[] = {{"Barcode_No", {540, 2250, 1125, 240}},
                                                     {"Manufacturer", {2220, 2250, 1125, 240}},
                                                     {"Model Name", {4245, 2250, 1125, 240}},
                                                     {"Specification", {6225, 2265, 1125, 240}}};
    for (const auto& [caption, at] : columns)
        b.text(at, QLatin1String(caption)).font(arial(8.25, true));
    b.line(540, 2505, 9600, 2505);
}

void unitBand(report::Band& b)
{
    b.height = 930;
    b.defaultFont = arial();
    b.field({570, 0, 1650, 285}, QStringLiteral("Barcode_No")).grow();
    b.field({2250, 0, 1905, 300}, QStringLiteral("Manufacturer")).grow();
    b.field({4275, 0, 1830, 300}, QStringLiteral("Model_Name")).grow();
    b.field({6255, 0, 3840, 285}, QStringLiteral("Specification")).grow();
    // The fault report runs across the full width below the other fields. Ungrown it ends at 810,
    // just above the rule at 825.
    b.field({585, 300, 9540, 510}, QStringLiteral("Fault_Report")).grow();
    b.line(585, 825, 9650, 825);
}

}  // namespace

report::Report returnDetailsReport(const returns::PrintedReturn& ret)
{
    report::Report r;
    r.title = QStringLiteral("Return Details Report");
    r.orientation = QPageLayout::Portrait;
    r.margins = QMargins(567, 567, 567, 567);
    // The values appended below follow this order; a column added or moved here has to be added or
    // moved there too.
    r.rows.columns = QStringList{QStringLiteral("Barcode_No"), QStringLiteral("Manufacturer"),
                                 QStringLiteral("Model_Name"), QStringLiteral("Specification"),
                                 QStringLiteral("Fault_Report")};
    for (const returns::PrintedReturnedUnit& u : ret.units)
        r.rows.rows.append({u.barcode, u.manufacturer, u.model, u.specification, u.faultReport});
    pageHeader(r.pageHeader, ret);
    unitBand(r.detail);
    return r;
}
