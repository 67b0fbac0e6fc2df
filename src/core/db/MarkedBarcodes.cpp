#include "core/db/MarkedBarcodes.h"

#include "core/TextHelpers.h"
#include "core/db/Database.h"
#include "core/db/TextKeys.h"

namespace schema::markedbarcodes {

namespace {

// The tables whose rows carry a unit's barcode: where it is now, and what its sales, returns and
// credits recorded of it. The first two are where a barcode with marks is looked for.
const char* const kUnitTables[] = {"stock_items", "released_items"};
const char* const kBarcodeColumns[][2] = {{"stock_items", "Barcode_No"},    {"released_items", "Barcode_No"},
                                          {"invoice_items", "Barcode_No"},  {"returned_items", "Barcode_No"},
                                          {"credit_items", "barcode_no"}};

// The barcodes of `table` that lose something to text::trimKey, as stored.
Result<QStringList> markedIn(Database& db, const char* table)
{
    QString edges = text::keyEdgeCharacters();
    edges.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Compared letter for letter: the trim takes nothing but the characters at either end.
    const QString marked = db.dialect().isPostgres()
                               ? QStringLiteral("btrim(CAST(Barcode_No AS TEXT), '%1') <> CAST(Barcode_No AS TEXT)").arg(edges)
                               : QStringLiteral("trim(Barcode_No, '%1') <> Barcode_No COLLATE BINARY").arg(edges);
    auto r = db.selectRaw(QStringLiteral("SELECT DISTINCT CAST(Barcode_No AS TEXT) FROM %1 WHERE Barcode_No IS NOT NULL AND %2")
                              .arg(QLatin1String(table), marked));
    if (!r)
        return r.error();
    QStringList out;
    for (const auto& row : r->rows)
        out << row.value(0).toString();
    return out;
}

// Whether any row of the barcode tables holds `key` itself (by the database's comparison).
Result<bool> heldAsIs(Database& db, const QString& key)
{
    for (const auto& [table, column] : kBarcodeColumns) {
        auto r = db.selectRaw(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(QLatin1String(table), QLatin1String(column)),
                              {key});
        if (!r)
            return r.error();
        if (!r->isEmpty())
            return true;
    }
    return false;
}

Status trim(Database& db, const QString& barcode, const QString& key)
{
    for (const auto& [table, column] : kBarcodeColumns)
        if (auto r = db.selectRaw(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ? RETURNING 1")
                                      .arg(QLatin1String(table), QLatin1String(column)),
                                  {key, barcode});
            !r)
            return r.error();
    return okStatus();
}

Status name(Database& db, const QString& barcode)
{
    const QString note = keptNote(barcode);
    for (const char* table : kUnitTables) {
        auto rows = db.selectRaw(QStringLiteral("SELECT id, Notes FROM %1 WHERE Barcode_No = ? ORDER BY id").arg(QLatin1String(table)),
                                 {barcode});
        if (!rows)
            return rows.error();
        for (const auto& row : rows->rows) {
            const QString notes = text::str(row.value(1));
            const QString noted = notes.trimmed().isEmpty() ? note : notes + QLatin1Char('\n') + note;
            if (auto w = db.selectRaw(QStringLiteral("UPDATE %1 SET Notes = ? WHERE id = ? RETURNING id").arg(QLatin1String(table)),
                                      {noted, row.value(0)});
                !w)
                return w.error();
        }
    }
    return okStatus();
}

}  // namespace

QString keptNote(const QString& barcode)
{
    QString spelt;
    for (QChar c : barcode)
        spelt += c.unicode() > 0x20 && c.unicode() < 0x7F ? QString(c)
                                                          : QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("The barcode %1 has characters no label shows at its end. Without them it reads as another "
                          "unit's barcode, or as none, so the upgrade left it as it was.")
        .arg(spelt);
}

Status takeMarksOff(Database& db)
{
    QStringList marked;
    for (const char* table : kUnitTables) {
        auto found = markedIn(db, table);
        if (!found)
            return found.error();
        for (const QString& barcode : *found)
            if (!marked.contains(barcode))
                marked << barcode;
    }
    if (marked.isEmpty())
        return okStatus();

    // Two barcodes that are one key once trimmed would both become it: neither is trimmed.
    QStringList keys;
    for (const QString& barcode : marked)
        keys << text::trimKey(barcode);
    auto first = textkeys::firstEqualKeys(db, keys);
    if (!first)
        return first.error();
    QVector<int> alike(keys.size(), 0);
    for (int i = 0; i < keys.size(); ++i)
        ++alike[first->at(i)];

    for (int i = 0; i < marked.size(); ++i) {
        bool keep = keys[i].isEmpty() || alike[first->at(i)] > 1;
        if (!keep) {
            auto held = heldAsIs(db, keys[i]);
            if (!held)
                return held.error();
            keep = *held;
        }
        if (auto s = keep ? name(db, marked[i]) : trim(db, marked[i], keys[i]); !s)
            return s;
    }
    return okStatus();
}

}  // namespace schema::markedbarcodes
