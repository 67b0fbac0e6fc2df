#include "returns/rules/ReturnedRecord.h"

#include "core/TextHelpers.h"
#include "core/db/NamedQuery.h"

namespace returns {
namespace {

const NamedQuery ReturnedRecordOf{"RetItemsCmd", "record",
                                  "SELECT id, Status, Quantity, Fault_Report FROM returned_items WHERE Return_No = ? AND Barcode_No = ? "
                                  "ORDER BY id LIMIT 1{FOR_UPDATE}"};
const NamedQuery SetReturnedStatus{"RetItemsCmd", "outcome", "UPDATE returned_items SET Status = ? WHERE id = ?"};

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
