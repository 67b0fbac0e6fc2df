#include "core/db/MarkedBarcodes.h"

#include "core/TextHelpers.h"
#include "core/db/Database.h"
#include "core/db/NamedQuery.h"
#include "core/db/TextKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace schema::markedbarcodes {

namespace {

// The tables whose rows carry a unit's barcode: where it is now, and what its sales, returns and
// credits recorded of it. The first two are where a barcode with marks is looked for.
const char* const kUnitTables[] = {"stock_items", "released_items"};
const char* const kBarcodeColumns[][2] = {{"stock_items", "Barcode_No"},    {"released_items", "Barcode_No"},
                                          {"invoice_items", "Barcode_No"},  {"returned_items", "Barcode_No"},
                                          {"credit_items", "barcode_no"}};
const char* const kCreditBarcodeIndex = "CREATE INDEX IF NOT EXISTS ix_credit_items_barcode ON credit_items (barcode_no)";

// The barcodes kept with their marks whose label reads as the key, as stored, oldest listed first;
// only those a unit in stock or sold still carries.
const NamedQuery KeptReadingAs{
    "MarkedBarcodesCmd", "reading as",
    "SELECT CAST(m.Barcode_No AS TEXT) FROM marked_barcodes m WHERE m.Barcode_Key = ? "
    "AND (EXISTS (SELECT 1 FROM stock_items s WHERE s.Barcode_No = m.Barcode_No) "
    "OR EXISTS (SELECT 1 FROM released_items r WHERE r.Barcode_No = m.Barcode_No)) ORDER BY m.id"};

// The barcodes of `table` that lose something to text::trimKey, as stored, in the order their
// units were first written.
Result<QStringList> markedIn(Database& db, const char* table)
{
    QString edges = text::keyEdgeCharacters();
    edges.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Compared letter for letter: the trim takes nothing but the characters at either end.
    const QString marked = db.dialect().isPostgres()
                               ? QStringLiteral("btrim(CAST(Barcode_No AS TEXT), '%1') <> CAST(Barcode_No AS TEXT)").arg(edges)
                               : QStringLiteral("trim(Barcode_No, '%1') <> Barcode_No COLLATE BINARY").arg(edges);
    auto r = db.selectRaw(QStringLiteral("SELECT CAST(Barcode_No AS TEXT) FROM %1 WHERE Barcode_No IS NOT NULL AND %2 "
                                         "GROUP BY Barcode_No ORDER BY MIN(id)")
                              .arg(QLatin1String(table), marked));
    if (!r)
        return r.error();
    QStringList out;
    for (const auto& row : r->rows)
        out << row.value(0).toString();
    return out;
}

// A JSON array of texts, for a list of any length to be one statement.
QString jsonList(const QJsonArray& items)
{
    return QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact));
}

// The texts of a JSON array bound at `?`, each as the column type compares it, as a table `alias`
// with the column `k` (and, for an array of pairs, `b` the first and `k` the second).
QString listed(const Database& db, const QString& alias)
{
    return db.dialect().isPostgres()
               ? QStringLiteral("(SELECT CAST(e AS CITEXT) AS k FROM json_array_elements_text(CAST(? AS JSON)) AS e) %1").arg(alias)
               : QStringLiteral("(SELECT value AS k FROM json_each(?)) %1").arg(alias);
}
QString pairs(const Database& db, const QString& alias)
{
    return db.dialect().isPostgres()
               ? QStringLiteral("(SELECT CAST(e->>0 AS CITEXT) AS b, CAST(e->>1 AS CITEXT) AS k "
                                "FROM json_array_elements(CAST(? AS JSON)) AS e) %1")
                     .arg(alias)
               : QStringLiteral("(SELECT json_extract(value, '$[0]') AS b, json_extract(value, '$[1]') AS k "
                                "FROM json_each(?)) %1")
                     .arg(alias);
}

// Which of `keys` a row of the barcode tables holds as it is (by the database's comparison): one
// look-up by each table's barcode index for each key.
Result<QSet<QString>> heldAsIs(Database& db, const QStringList& keys)
{
    QSet<QString> held;
    if (keys.isEmpty())
        return held;
    const QString list = jsonList(QJsonArray::fromStringList(keys));
    for (const auto& [table, column] : kBarcodeColumns) {
        auto r = db.selectRaw(QStringLiteral("SELECT CAST(j.k AS TEXT) FROM %1 WHERE EXISTS (SELECT 1 FROM %2 t "
                                             "WHERE t.%3 = j.k)")
                                  .arg(listed(db, QStringLiteral("j")), QLatin1String(table), QLatin1String(column)),
                              {list});
        if (!r)
            return r.error();
        for (const auto& row : r->rows)
            held.insert(row.value(0).toString());
    }
    return held;
}

// Writes each barcode's key over it, on every row of the barcode tables that holds it: one
// statement a table, each row found by its barcode index.
Status trim(Database& db, const QJsonArray& barcodeAndKey)
{
    if (barcodeAndKey.isEmpty())
        return okStatus();
    const QString list = jsonList(barcodeAndKey);
    for (const auto& [table, column] : kBarcodeColumns)
        if (auto r = db.selectRaw(QStringLiteral("UPDATE %1 SET %2 = p.k FROM %3 WHERE %1.%2 = p.b RETURNING 1")
                                      .arg(QLatin1String(table), QLatin1String(column), pairs(db, QStringLiteral("p"))),
                                  {list});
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

// Every barcode of the unit tables that loses something to text::trimKey, once each, as stored.
Result<QStringList> markedBarcodes(Database& db)
{
    QStringList marked;
    QSet<QString> seen;
    for (const char* table : kUnitTables) {
        auto found = markedIn(db, table);
        if (!found)
            return found.error();
        for (const QString& barcode : *found)
            if (!seen.contains(barcode)) {
                seen.insert(barcode);
                marked << barcode;
            }
    }
    return marked;
}

}  // namespace

QString spelledOut(const QString& barcode)
{
    QString spelt;
    for (QChar c : barcode)
        spelt += c.unicode() > 0x20 && c.unicode() < 0x7F ? QString(c)
                                                          : QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return spelt;
}

QString keptNote(const QString& barcode)
{
    const QString spelt = spelledOut(barcode);
    return QStringLiteral("The barcode %1 has characters no label shows at its end. Without them it reads as another "
                          "unit's barcode, or as none, so the upgrade left it as it was.")
        .arg(spelt);
}

Status takeMarksOff(Database& db)
{
    // The credits are looked through by their barcodes, as the other tables that name a unit are.
    if (auto s = db.execRaw(QLatin1String(kCreditBarcodeIndex)); !s)
        return s;
    auto found = markedBarcodes(db);
    if (!found)
        return found.error();
    const QStringList& marked = *found;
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
    QStringList lone;
    for (int i = 0; i < keys.size(); ++i)
        if (!keys[i].isEmpty() && alike[first->at(i)] == 1)
            lone << keys[i];
    auto held = heldAsIs(db, lone);
    if (!held)
        return held.error();

    QJsonArray trimmed;
    for (int i = 0; i < marked.size(); ++i) {
        if (keys[i].isEmpty() || alike[first->at(i)] > 1 || held->contains(keys[i])) {
            if (auto s = name(db, marked[i]); !s)
                return s;
        } else {
            trimmed.append(QJsonArray{marked[i], keys[i]});
        }
    }
    return trim(db, trimmed);
}

Status listKept(Database& db)
{
    const QString type = db.dialect().textType();
    for (const QString& sql : {QStringLiteral("CREATE TABLE marked_barcodes (id %1, Barcode_No %2, Barcode_Key %2)")
                                   .arg(db.dialect().idType(), type),
                               QStringLiteral("CREATE INDEX ix_marked_barcodes_key ON marked_barcodes (Barcode_Key)"),
                               QString::fromLatin1(kCreditBarcodeIndex)})
        if (auto s = db.execRaw(sql); !s)
            return s;
    auto found = markedBarcodes(db);
    if (!found)
        return found.error();
    QJsonArray kept;
    for (const QString& barcode : *found)
        kept.append(QJsonArray{barcode, text::trimKey(barcode)});
    if (kept.isEmpty())
        return okStatus();
    auto r = db.selectRaw(QStringLiteral("INSERT INTO marked_barcodes (Barcode_No, Barcode_Key) SELECT p.b, p.k FROM %1 "
                                         "RETURNING 1")
                              .arg(pairs(db, QStringLiteral("p"))),
                          {jsonList(kept)});
    return r ? okStatus() : Status(r.error());
}

Result<QStringList> keptReadingAs(Database& db, const QString& key)
{
    QStringList out;
    if (key.isEmpty())
        return out;
    auto r = db.select(KeptReadingAs, {key});
    if (!r)
        return r.error();
    for (const auto& row : r->rows)
        out << row.value(0).toString();
    return out;
}

}  // namespace schema::markedbarcodes
