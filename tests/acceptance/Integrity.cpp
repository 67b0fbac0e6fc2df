#include "Integrity.h"

#include "core/db/MarkedBarcodes.h"
#include "core/TextHelpers.h"
#include "core/db/Database.h"

namespace acceptance {

namespace {

// The text with every character beyond printable ASCII written as its code ("<U+FEFF>LAP-0001").
QString spelt(const QString& text) { return schema::markedbarcodes::spelledOut(text); }

}  // namespace

QStringList integrityFaults(Database& db)
{
    QStringList faults;
    auto rowsOf = [&](const QString& sql) {
        auto r = db.selectRaw(sql);
        if (!r.ok()) {
            faults << sql + QStringLiteral(": ") + r.error().description;
            return RowSet();
        }
        return *r;
    };
    if (db.engine() == Engine::SQLite) {
        const RowSet check = rowsOf(QStringLiteral("PRAGMA integrity_check"));
        if (check.size() != 1 || check.rows[0][0].toString() != QLatin1String("ok"))
            faults << QStringLiteral("integrity check: ") + check.text(0, check.columns.value(0));
    } else {
        // The server keeps its own pages whole; what it can break is a key: every table still
        // answers a full read.
        for (const char* table : {"stock_batch", "stock_items", "released_items", "sales_order", "despatch",
                                  "invoice", "invoice_items", "purchase_order", "purchase_order_items", "contacts"})
            rowsOf(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }
    // The counters as the recount computes them, for every single-unit line.
    const RowSet lines = rowsOf(QStringLiteral(
        "SELECT b.Batch_Code, b.Quantity_available, b.Allocated, b.Faulty, "
        "(SELECT COUNT(*) FROM stock_items u WHERE u.Batch_Code = b.Batch_Code AND u.Multi_Item = 'FALSE' "
        "   AND (u.Location IS NULL OR u.Location <> 'INTERNAL') AND u.Allocated = 'FALSE' "
        "   AND (u.Condition IS NULL OR u.Condition <> 'FAULTY')), "
        "(SELECT COUNT(*) FROM stock_items u WHERE u.Batch_Code = b.Batch_Code AND u.Multi_Item = 'FALSE' "
        "   AND (u.Location IS NULL OR u.Location <> 'INTERNAL') AND u.Allocated = 'TRUE'), "
        "(SELECT COUNT(*) FROM stock_items u WHERE u.Batch_Code = b.Batch_Code AND u.Multi_Item = 'FALSE' "
        "   AND (u.Location IS NULL OR u.Location <> 'INTERNAL') AND u.Allocated = 'FALSE' AND u.Condition = 'FAULTY') "
        "FROM stock_batch b WHERE (b.Multi_Item IS NULL OR b.Multi_Item <> 'TRUE') "
        "AND (b.Direct IS NULL OR b.Direct <> 'TRUE') AND (b.Status IS NULL OR b.Status <> 'Deleted') "
        "AND COALESCE(b.Bundle_No, 0) = 0"));
    for (const auto& r : lines.rows)
        for (int c = 1; c <= 3; ++c)
            if (r[c].toLongLong() != r[c + 3].toLongLong())
                faults << QStringLiteral("line %1: %2 stored %3, recount %4")
                              .arg(r[0].toLongLong())
                              .arg(lines.columns[c])
                              .arg(r[c].toLongLong())
                              .arg(r[c + 3].toLongLong());
    // A bundle has as many kits available as its scarcest part line.
    const RowSet bundles = rowsOf(QStringLiteral(
        "SELECT b.Batch_Code, b.Quantity_available, (SELECT MIN(p.Quantity_available) FROM bundle k JOIN stock_batch p "
        "ON CAST(p.Batch_Code AS TEXT) = k.DataValue WHERE k.DataName = 'Bundle' || CAST(b.Bundle_No AS TEXT)) "
        "FROM stock_batch b WHERE COALESCE(b.Bundle_No, 0) > 0"));
    for (const auto& r : bundles.rows)
        if (!r[2].isNull() && r[1].toLongLong() != r[2].toLongLong())
            faults << QStringLiteral("bundle line %1: %2 kits stored, its parts make %3")
                          .arg(r[0].toLongLong())
                          .arg(r[1].toLongLong())
                          .arg(r[2].toLongLong());
    // Order lines of one multi-item line carry its barcode, in stock and among the released rows
    // alike (part of a sold line gone to the supplier); a unit's barcode is its own.
    for (const auto& r : rowsOf(QStringLiteral("SELECT s.Barcode_No FROM stock_items s JOIN released_items r "
                                               "ON r.Barcode_No = s.Barcode_No "
                                               "WHERE s.Multi_Item IS NULL OR s.Multi_Item <> 'TRUE'")).rows)
        faults << QStringLiteral("unit %1 is both in stock and released").arg(r[0].toString());
    // A barcode is the text its label shows: one with white space or a character that shows as
    // nothing at either end reads as another unit's, and no road that trims what it is given finds
    // it. Named with those characters spelt out, so that the unit can be labelled again.
    for (const char* table : {"stock_items", "released_items"})
        for (const auto& r : rowsOf(QStringLiteral("SELECT id, Barcode_No FROM %1 WHERE Barcode_No IS NOT NULL "
                                                   "ORDER BY id")
                                        .arg(QLatin1String(table)))
                                 .rows) {
            const QString barcode = r[1].toString();
            if (text::trimKey(barcode) != barcode)
                faults << QStringLiteral("%1 row %2: the barcode \"%3\" has characters no label shows at its end")
                              .arg(QLatin1String(table))
                              .arg(r[0].toLongLong())
                              .arg(spelt(barcode));
        }
    for (const auto& r : rowsOf(QStringLiteral("SELECT i.Invoice_No FROM invoice i WHERE NOT EXISTS "
                                               "(SELECT 1 FROM invoice_items t WHERE t.Sales_Order_No = i.Sales_Order_No)")).rows)
        faults << QStringLiteral("invoice %1 has no rows").arg(r[0].toLongLong());
    return faults;
}

}  // namespace acceptance
