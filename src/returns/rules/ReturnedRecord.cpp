#include "returns/rules/ReturnedRecord.h"

#include "core/TextHelpers.h"
#include "core/db/NamedQuery.h"
#include "returns/rules/TakenBack.h"

namespace returns {
namespace {

const NamedQuery ReturnedRecordOf{"RetItemsCmd", "record",
                                  "SELECT id, Status, Quantity, Fault_Report FROM returned_items WHERE Return_No = ? AND Barcode_No = ? "
                                  "ORDER BY id LIMIT 1{FOR_UPDATE}"};
const NamedQuery SetReturnedStatus{"RetItemsCmd", "outcome", "UPDATE returned_items SET Status = ? WHERE id = ?"};
// What each faulty booking of the sale's returns replaced on the unit, the latest first. A booking
// that marked nothing keeps Fault_Report_Before Null. A booking that took back none of the sale's
// billing (TakenBack.h) marked the unit before the sale sold it: the sale sold it as it then was.
const NamedQuery ConditionsBeforeMarks{"ReturnedItemsCmd", "conditions before the faulty marks",
                                       "SELECT ri.Condition_Before FROM returned_items ri JOIN return_s r "
                                       "ON r.Return_No = ri.Return_No WHERE ri.Barcode_No = ? AND r.Sales_Order_No = ? "
                                       "AND ri.Fault_Report_Before IS NOT NULL AND "
                                           + tookBackItsSale(QStringLiteral("ri"), QStringLiteral("r.Sales_Order_No"))
                                           + " ORDER BY ri.id DESC"};

}  // namespace

Result<std::optional<ReturnedRecord>> holdReturnedRecord(Database& db, qint64 returnNo, const QString& barcode)
{
    auto row = db.select(ReturnedRecordOf, {returnNo, barcode.trimmed()});
    if (!row)
        return row.error();
    if (row->isEmpty())
        return std::optional<ReturnedRecord>();
    ReturnedRecord r;
    r.id = text::num(row->value(0, QStringLiteral("id")));
    r.status = row->text(0, QStringLiteral("Status")).trimmed();
    if (const QVariant q = row->value(0, QStringLiteral("Quantity")); !q.isNull())
        r.quantity = text::num(q);
    r.faultReported = faultReported(row->value(0, QStringLiteral("Fault_Report")));
    return std::optional<ReturnedRecord>(r);
}

// The booking stores the unit's report with the fault after it only when a fault was typed, and
// an empty text otherwise.
bool faultReported(const QVariant& returnedFaultReport) { return !text::str(returnedFaultReport).isEmpty(); }

Result<QVariant> conditionGoingBack(Database& db, qint64 salesOrderNo, const QString& barcode,
                                    const QVariant& rowCondition, bool returnedFaulty)
{
    if (returnedFaulty)
        return QVariant(QStringLiteral("FAULTY"));
    if (!isFaultyCondition(rowCondition) || salesOrderNo <= 0)
        return rowCondition;
    auto before = db.select(ConditionsBeforeMarks, {barcode.trimmed(), salesOrderNo});
    if (!before)
        return before.error();
    // A mark that found the unit FAULTY already replaced an earlier mark's, or the sale's own.
    for (const auto& row : before->rows)
        if (!isFaultyCondition(row[0]))
            return row[0];
    return rowCondition;
}

bool isFaultyCondition(const QVariant& condition)
{
    return text::str(condition).trimmed().compare(QLatin1String("FAULTY"), Qt::CaseInsensitive) == 0;
}

bool isBackFromCustomer(const QString& status)
{
    return status.compare(QLatin1String("Restocked"), Qt::CaseInsensitive) == 0
        || status.compare(QLatin1String("Returned to Supplier"), Qt::CaseInsensitive) == 0;
}

Status recordReturned(Database& db, qint64 returnedId, const QString& status)
{
    if (auto n = db.exec(SetReturnedStatus, {status, returnedId}); !n)
        return n.error();
    return okStatus();
}

}  // namespace returns
