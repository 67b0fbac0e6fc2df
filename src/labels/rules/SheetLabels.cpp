/*
 * Turns a label template, its size and one stock line into the geometry and texts of a sheet, or
 * into a refusal carrying the text to show. stockLineSheet reads the template, the stock line and
 * the size in that order and stops at the first that fails. The size's texts become 64-bit
 * numbers, which sheetFit and a range check weigh before they are narrowed to int. Each field's
 * caption is then mapped to a column, whose text is taken from the row already read. No state is
 * kept between calls beyond a fixed caption table.
 */
#include "labels/rules/SheetLabels.h"

#include "core/db/Database.h"

#include <algorithm>
#include <cmath>

namespace labels {

namespace {

// The columns a label can print; a caption names one of them, never a text of its own.
const NamedQuery StockLineFields{
    "StockBatchCheckCmd", "label fields",
    "SELECT Batch_Code, Serial_No, Stock_Code, Manufacturer, Model_Name, Model_Specification "
    "FROM stock_batch WHERE Batch_Code = ? ORDER BY id"};

// Reads row 0 alone, so the caller must have ruled out an empty result first. A null column
// becomes an empty text, so the optional is filled on both paths and the caller may unwrap it
// twice without a check.
Result<std::optional<QString>> stockLineText(const RowSet& line, const QString& column)
{
    const QVariant v = line.value(0, column);
    if (v.isNull())
        return std::optional<QString>(QString());
    return std::optional<QString>(v.toString());
}

DbError refused(const QString& why) { return DbError::make(0, why, DbError::Kind::Refused); }

// steps × pitch lies within the sheet's reach, either way from the first label (steps ≥ 0).
bool withinReach(qint64 steps, qint64 pitch)
{
    // With no steps or no pitch the last label starts where the first does, however large the
    // other figure is.
    if (steps == 0 || pitch == 0)
        return true;
    // Both figures are at least 1 in size here, so one beyond the reach already puts the product
    // beyond it. Ruling these out also keeps the product below about 1.1e9, far from overflowing.
    if (steps > kSheetReach || pitch > kSheetReach || pitch < -kSheetReach)
        return false;
    return std::abs(steps * pitch) <= kSheetReach;
}

// A stored number to the nearest whole number (halves to the even neighbour), as far as 64 bits
// go; text that is no number counts 0, as a missing row does.
qint64 storedWhole(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // NaN would pass through the clamp unchanged, and its conversion to a whole number is
    // undefined.
    if (!ok || std::isnan(d))
        return 0;
    constexpr double most = 9.0e18;  // below the largest qint64, so the conversion is defined
    return qint64(std::nearbyint(std::clamp(d, -most, most)));
}

}  // namespace

SheetFit sheetFit(qint64 across, qint64 down, qint64 width, qint64 height)
{
    // Comes first so that the steps passed to withinReach, count less one, are never negative.
    if (across < 1 || down < 1)
        return SheetFit::NoLabels;
    // Each count is at most the sheet's most labels before they are multiplied.
    if (across > kMostSheetLabels || down > kMostSheetLabels || across * down > kMostSheetLabels)
        return SheetFit::BeyondTheSheet;
    const qint64 widest = 2 * kSheetReach;  // a label wider than this is beyond reach either way
    // Clamping before the gap is added keeps the sum from overflowing. Three columns of width
    // 16000 fit, as 2 × 16142 = 32284; a fourth would start at 48426 and does not.
    const qint64 pitch = std::clamp(width, -widest, widest) + kColumnGap;
    if (!withinReach(across - 1, pitch) || !withinReach(down - 1, std::clamp(height, -widest, widest)))
        return SheetFit::BeyondTheSheet;
    return SheetFit::Fits;
}

QString beyondTheSheetMessage(qint64 across, qint64 down)
{
    return QStringLiteral("A sheet of %1 × %2 labels cannot be printed: every label must lie within 32,767 twips "
                          "(578 mm) of the first label, across and down, and a sheet holds at most 32,767 labels.")
        .arg(across)
        .arg(down);
}

QString templateNotFoundMessage() { return QStringLiteral("Label Template not found!"); }
QString templateNotFoundTitle() { return QStringLiteral("Invalid Template"); }

QString columnForCaption(const QString& caption, bool serialForBarcode)
{
    if (caption == barcodeCaption())
        return serialForBarcode ? QStringLiteral("Serial_No") : QStringLiteral("Batch_Code");
    static const QHash<QString, QString> columns = {{QStringLiteral("Serial No"), QStringLiteral("Serial_No")},
                                                   {QStringLiteral("Stock Code"), QStringLiteral("Stock_Code")},
                                                   {QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer")},
                                                   {QStringLiteral("Model Name"), QStringLiteral("Model_Name")},
                                                   {QStringLiteral("Specification"), QStringLiteral("Model_Specification")}};
    // An unknown caption yields an empty string, which stockLineSheet answers with a refusal. The
    // match is exact, letter case included.
    return columns.value(caption);
}

Result<SheetLayout> stockLineSheet(Database& db, const QString& templateName, qint64 batchCode, bool serialForBarcode)
{
    LabelTemplateStore store(db);
    auto t = store.load(templateName);
    if (!t)
        return t.error();
    // Two layers are tested apart: the Result holds a database error, the optional inside it a
    // template without a size.
    if (!t->has_value())
        return refused(templateNotFoundMessage());
    const LabelTemplate& tpl = **t;
    if (tpl.fields.isEmpty())
        return refused(QStringLiteral("The label template '%1' has no fields.").arg(templateName));
    auto line = db.select(StockLineFields, {batchCode});
    if (!line)
        return line.error();
    if (line->isEmpty())
        return refused(QStringLiteral("Stock line %1 was not found.").arg(batchCode));
    auto size = store.loadSize(tpl.size);
    if (!size)
        return size.error();

    // Stored by any version of the program, in any form: weighed in 64 bits before the sheet's
    // whole numbers take them.
    const qint64 across = storedWhole(size->across), down = storedWhole(size->down);
    const qint64 width = storedWhole(size->width), height = storedWhole(size->height);
    // A missing or unreadable text counts 0 and ends here, so below sheetFit can no longer answer
    // NoLabels and one message covers its other refusal.
    if (across <= 0 || down <= 0 || width <= 0 || height <= 0)
        return refused(QStringLiteral("The label size '%1' is incomplete: please save the template again in the "
                                      "Label Designer.")
                           .arg(tpl.size));
    if (sheetFit(across, down, width, height) != SheetFit::Fits)
        return refused(beyondTheSheetMessage(across, down) +
                       QStringLiteral(" Please save the label size '%1' again in the Label Designer with fewer "
                                      "labels.")
                           .arg(tpl.size));
    // Unlike the counts and lengths above, a border may be 0 or negative; a missing one simply
    // counts 0.
    const qint64 borderX = storedWhole(size->borderX), borderY = storedWhole(size->borderY);
    auto placed = [](qint64 twips) { return twips >= -kSheetReach && twips <= kSheetReach; };
    const bool fieldsPlaced = std::all_of(tpl.fields.begin(), tpl.fields.end(),
                                          [&](const FieldPlace& f) { return placed(f.x) && placed(f.y); });
    // sheetFit weighs distances between labels, not the label itself: a single column 40000 twips
    // wide has no steps and fits there, but is refused here.
    if (!placed(borderX) || !placed(borderY) || !placed(width) || !placed(height) || !fieldsPlaced)
        return refused(QStringLiteral("The label size '%1' or the template '%2' places labels beyond the 32,767 "
                                      "twips (578 mm) a sheet reaches: please save the template again in the "
                                      "Label Designer.")
                           .arg(tpl.size, templateName));

    // The counts were bounded by sheetFit and the rest by the range check, so these conversions to
    // int lose nothing.
    SheetLayout s;
    s.across = int(across);
    s.down = int(down);
    s.borderX = int(borderX);
    s.borderY = int(borderY);
    s.width = int(width);
    s.height = int(height);
    for (const FieldPlace& f : tpl.fields) {
        const QString column = columnForCaption(f.caption, serialForBarcode);
        if (column.isEmpty())
            return refused(QStringLiteral("The label template '%1' has a field '%2' that cannot be printed.")
                               .arg(templateName, f.caption));
        auto text = stockLineText(*line, column);
        // The three lists grow together, so one index means the same field in each.
        s.fields.append(f);
        s.texts.append(**text);
        s.barcode.append(f.caption == barcodeCaption());
    }
    return s;
}

}  // namespace labels
