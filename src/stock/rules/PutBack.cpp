#include "stock/rules/PutBack.h"

#include "core/TextHelpers.h"
#include "core/db/NamedQuery.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/UnitQueries.h"

#include <functional>

namespace stock {

namespace {

// What a copy of a line takes from it; the caller holds the line already.
const NamedQuery LineToCopy{"StockBatchCmd", "line copied for a quantity back",
                            "SELECT Category, Sub_Category, Manufacturer, Model_Name, Model_Specification, Part_Number, "
                            "Stock_Code, Serial_No, Interface, Location, Supplier, Template, Condition, Cost_Price, "
                            "Sales_Price, PO_No, Multi_Item FROM stock_batch WHERE Batch_Code = ? ORDER BY id LIMIT 1"};

// A shown multi-item line of a model. Each key is bound trimmed and compared as its column
// compares it; an empty key is also a Null one, as the keys of a line are written (Null when empty).
#define ORV_KEY(column) "(" column " = ? OR (CAST(? AS TEXT) = '' AND " column " IS NULL))"
#define ORV_MULTI_ITEM_LINE(order)                                                                      \
    "SELECT Batch_Code FROM stock_batch WHERE " ORV_KEY("Manufacturer") " AND " ORV_KEY("Model_Name")     \
    " AND " ORV_KEY("Model_Specification") " AND " order " AND " + lineMultiItem() + " AND " + lineShown() + \
        " ORDER BY id LIMIT 1{FOR_UPDATE}"
const NamedQuery MultiItemLineOfModel{"StockBatchCmd", "multi-item line of a model",
                                      ORV_MULTI_ITEM_LINE("PO_No = ?")};
const NamedQuery MultiItemLineOfModelNoOrder{"StockBatchCmd", "multi-item line of a model without order",
                                             ORV_MULTI_ITEM_LINE("PO_No IS NULL")};
#undef ORV_MULTI_ITEM_LINE
#undef ORV_KEY
const NamedQuery MultiItemLineCopy{
    "StockBatchCmd", "multi-item line copied",
    "INSERT INTO stock_batch (Category, Sub_Category, Manufacturer, Model_Name, Model_Specification, Part_Number, "
    "Stock_Code, Serial_No, Interface, Location, Supplier, Template, Condition, Cost_Price, Sales_Price, PO_No, "
    "Multi_Item, Quantity_available, Allocated, Faulty, Status, Direct, Reorder, Reorder_Level) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 'Pending', 'FALSE', 'FALSE', 0) RETURNING id"};

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// The one reading of the line something comes back to: `own` when it is of the kind `counts` (the
// line is held from here on); refused, naming it, when it is gone; else whatever `elsewhere` finds
// or makes.
Result<qint64> lineTakingBack(Database& db, qint64 own, LineKind counts, const QString& refusal,
                              const std::function<Result<qint64>()>& elsewhere)
{
    auto kind = lineKindForUnits(db, own);
    if (!kind)
        return kind.error();
    if (*kind == counts)
        return own;
    if (*kind == LineKind::Gone)
        return DbError::make(0, refusal, DbError::Kind::Refused);
    return elsewhere();
}

// The shown multi-item line of the model of the line `own`, made as a copy of it when there is none.
Result<qint64> multiItemLineLike(Database& db, qint64 own)
{
    auto line = db.select(LineToCopy, {own});
    if (!line)
        return line.error();
    if (line->isEmpty())
        return DbError::make(0, QStringLiteral("Line %1 is no longer there.").arg(own), DbError::Kind::Refused);
    const auto column = [&](const char* name) { return line->value(0, QLatin1String(name)); };
    const QString manufacturer = lineKeyText(text::str(column("Manufacturer")));
    const QString modelName = lineKeyText(text::str(column("Model_Name")));
    const QString specification = lineKeyText(text::str(column("Model_Specification")));
    const QVariant poNo = column("PO_No");

    // A second workstation making a line of the same model waits here, then finds the first one's.
    if (auto g = db.select(q::LineMakeGuard); !g)
        return g.error();
    const QVariantList key{manufacturer, manufacturer, modelName, modelName, specification, specification};
    auto found = poNo.isNull() ? db.select(MultiItemLineOfModelNoOrder, key)
                               : db.select(MultiItemLineOfModel, key + QVariantList{poNo});
    if (!found)
        return found.error();
    if (!found->isEmpty())
        return text::num(found->rows[0][0]);

    // A line that was counted by quantity only as a bundle head becomes a multi-item line: a
    // line of units would never count the quantity.
    const QVariant flag = text::isTrue(column("Multi_Item")) ? column("Multi_Item") : QVariant(text::flag(true));
    auto id = db.insert(MultiItemLineCopy,
                        {column("Category"), column("Sub_Category"), textOrNull(manufacturer), textOrNull(modelName),
                         textOrNull(specification), column("Part_Number"), column("Stock_Code"), column("Serial_No"),
                         column("Interface"), column("Location"), column("Supplier"), column("Template"),
                         column("Condition"), column("Cost_Price"), column("Sales_Price"), poNo, flag});
    if (!id)
        return id.error();
    if (auto n = db.exec(q::MultiAddNewLineCode, {*id}); !n)
        return n.error();
    return *id;
}

}  // namespace

Result<qint64> lineTakingUnitBack(Database& db, qint64 own, const QString& barcode, const ModelLine& model)
{
    return lineTakingBack(
        db, own, LineKind::OfUnits,
        QStringLiteral("Line %1 of %2 no longer exists, so the unit cannot go back into stock on it.").arg(own).arg(barcode),
        [&]() -> Result<qint64> {
            auto onto = lineOfUnitsForModel(db, model, own);
            if (!onto)
                return onto.error();
            return onto->batchCode;
        });
}

Result<qint64> lineTakingQuantityBack(Database& db, qint64 own, const QString& barcode, qint64 quantity)
{
    return lineTakingBack(db, own, LineKind::CountedByQuantity,
                          QStringLiteral("Line %1 of %2 no longer exists, so the %3 returned cannot go back into "
                                         "stock on it.")
                              .arg(own)
                              .arg(barcode)
                              .arg(quantity),
                          [&] { return multiItemLineLike(db, own); });
}

}  // namespace stock
