/*
 * Reads one return and its units from the database and turns them into the text the printed page
 * shows. The header row is read first and decides whether there is a return at all; its units
 * follow in a second query, and both are copied into one value that needs no database afterwards.
 */
#include "returns/rules/ReturnDetailsData.h"

#include "core/db/Values.h"

namespace returns {

namespace {

const NamedQuery ReturnRow{"RetCmd", "return details",
                           "SELECT Return_No, Customer_No, Return_Date, Notes FROM return_s WHERE Return_No = ?"};
const NamedQuery ReturnUnits{"RetDetailsCmd", "return details",
                             "SELECT Barcode_No, Manufacturer, Model_Name, Specification, Fault_Report "
                             "FROM returned_items WHERE Return_No = ? ORDER BY id"};

}  // namespace

Result<std::optional<PrintedReturn>> printedReturn(Database& db, qint64 returnNo)
{
    auto ret = db.select(ReturnRow, {returnNo});
    if (!ret)
        return ret.error();
    // No row is an answer, not an error; a return with no units still comes back, with an empty
    // list.
    if (ret->isEmpty())
        return std::optional<PrintedReturn>();
    auto units = db.select(ReturnUnits, {returnNo});
    if (!units)
        return units.error();

    PrintedReturn p;
    const RowSet& r = *ret;
    p.returnNo = r.text(0, QStringLiteral("Return_No"));
    p.customerNo = r.text(0, QStringLiteral("Customer_No"));
    const QDateTime date = sqlvalue::toDateTime(r.value(0, QStringLiteral("Return_Date")));
    // A stored date that gives no valid QDateTime prints as blank.
    p.returnDate = date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    const QVariant notes = r.value(0, QStringLiteral("Notes"));
    // Only Null gives "Not Available"; notes stored as an empty text print empty.
    p.notes = notes.isNull() ? QStringLiteral("Not Available") : notes.toString();
    for (int i = 0; i < units->size(); ++i) {
        auto t = [&](const char* col) { return units->text(i, QLatin1String(col)); };
        p.units.append({t("Barcode_No"), t("Manufacturer"), t("Model_Name"), t("Specification"), t("Fault_Report")});
    }
    return std::optional<PrintedReturn>(std::move(p));
}

}  // namespace returns
