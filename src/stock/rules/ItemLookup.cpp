/*
 * Finds what a scanned or typed code stands for by running searches in a fixed order and stopping
 * at the first hit: units, then lines, then released units. itemCheck runs that chain on the
 * trimmed code, then on the code as it came, and only when both miss does it turn to kept barcodes
 * that read the same. A failed query ends the lookup at once, while a miss is a success that holds
 * an empty optional.
 */
#include "stock/rules/ItemLookup.h"

#include "core/TextHelpers.h"
#include "core/db/MarkedBarcodes.h"
#include "stock/rules/UnitQueries.h"

#include <QRegularExpression>

namespace stock {

namespace {

// The first row of a search, alone.
Result<std::optional<RowSet>> firstRow(Database& db, const NamedQuery& query, const QVariant& key)
{
    auto r = db.select(query, {key});
    if (!r)
        return r.error();
    // No row is a miss and not an error. When there are several, the later ones are dropped, so
    // the query's ordering decides which is found.
    if (r->isEmpty())
        return std::optional<RowSet>();
    RowSet one;
    one.columns = r->columns;
    one.rows.append(r->rows.first());
    return std::optional<RowSet>(std::move(one));
}

struct Search {
    LookupSearch search;
    const NamedQuery* query;
};

}  // namespace

bool lookupWanted(const QString& code) { return !code.isEmpty() && code != QLatin1String("0"); }

// Reads a code as a batch code if its value is whole: "12.0" gives 12, "-7." gives -7 and ".00"
// gives 0, while "12.5" and "A12" give nothing.
std::optional<qint64> lookupBatchCode(const QString& code)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = number.match(code);
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;  // a sign or a point alone is no number
    for (QChar c : fraction)
        if (c != QLatin1Char('0'))
            return std::nullopt;  // 12.5 equals no batch code
    if (whole.isEmpty())
        return qint64(0);
    bool ok = false;
    const qint64 n = whole.toLongLong(&ok);
    // Too many digits for 64 bits means no batch code, so that search is left out and the lookup
    // does not fail.
    if (!ok)
        return std::nullopt;
    return m.captured(1) == QLatin1String("-") ? -n : n;
}

namespace {

Result<std::optional<LookupHit>> searchedFor(Database& db, const QString& code)
{
    // The order is the priority: a code that is one unit's barcode and another's serial number
    // finds the first.
    const Search units[] = {{LookupSearch::UnitBarcode, &q::LookupUnitBarcode},
                            {LookupSearch::UnitSerial, &q::LookupUnitSerial},
                            {LookupSearch::UnitStockCode, &q::LookupUnitStockCode}};
    for (const Search& s : units) {
        auto row = firstRow(db, *s.query, code);
        if (!row)
            return row.error();
        if (*row)
            return std::optional<LookupHit>(LookupHit{s.search, UnitRecord{false, std::move(**row)}, std::nullopt, {}});
    }

    QVector<Search> lines;
    const std::optional<qint64> batchCode = lookupBatchCode(code);
    if (batchCode)
        lines.append({LookupSearch::LineBatchCode, &q::LookupLineBatchCode});
    lines.append({LookupSearch::LineStockCode, &q::LookupLineStockCode});
    lines.append({LookupSearch::LineSerial, &q::LookupLineSerial});
    for (const Search& s : lines) {
        const QVariant key = s.search == LookupSearch::LineBatchCode ? QVariant(*batchCode) : QVariant(code);
        auto row = firstRow(db, *s.query, key);
        if (!row)
            return row.error();
        if (*row)
            return std::optional<LookupHit>(LookupHit{s.search, std::nullopt, LineRecord{std::move(**row)}, {}});
    }

    // Released units come last, so a unit or line found above hides a released unit with the same
    // code.
    const Search released[] = {{LookupSearch::ReleasedBarcode, &q::LookupReleasedBarcode},
                               {LookupSearch::ReleasedSerial, &q::LookupReleasedSerial}};
    for (const Search& s : released) {
        auto row = firstRow(db, *s.query, code);
        if (!row)
            return row.error();
        if (*row)
            return std::optional<LookupHit>(LookupHit{s.search, UnitRecord{true, std::move(**row)}, std::nullopt, {}});
    }
    return std::optional<LookupHit>();
}

}  // namespace

Result<std::optional<LookupHit>> itemCheck(Database& db, const QString& code)
{
    if (!lookupWanted(code))
        return std::optional<LookupHit>();
    // Every road stores a barcode or a key as its trimmed text, so that text finds what they
    // wrote; a row stored before they trimmed, with a blank or a mark still at its end, is found
    // by the code as it came.
    const QString key = text::trimKey(code);
    // Skipped when trimming changes nothing, as the search below would only repeat it, and when
    // nothing or "0" is left.
    if (key != code && lookupWanted(key)) {
        auto hit = searchedFor(db, key);
        // Both an error and a hit end the lookup here; only a miss goes on.
        if (!hit || *hit)
            return hit;
    }
    auto hit = searchedFor(db, code);
    if (!hit || *hit)
        return hit;
    auto kept = keptUnitsReadingAs(db, code);
    if (!kept)
        return kept.error();
    // A single match is searched again under its stored spelling, so the caller gets an ordinary
    // hit with its record.
    if (kept->size() == 1)
        return searchedFor(db, kept->first());
    if (kept->size() > 1) {
        // Only the list of units is filled in, with no unit or line record, so a caller has to
        // look at the list before it uses either.
        LookupHit several;
        several.units = *kept;
        return std::optional<LookupHit>(several);
    }
    return hit;
}

Result<QStringList> keptUnitsReadingAs(Database& db, const QString& code)
{
    const QString key = text::trimKey(code);
    // Trims for itself, so callers may pass the code as it came; one that trims to nothing or "0"
    // gives an empty list without a query.
    if (!lookupWanted(key))
        return QStringList();
    return schema::markedbarcodes::keptReadingAs(db, key);
}

QString severalUnitsText(const QString& code, const QStringList& units)
{
    QStringList named;
    for (const QString& unit : units)
        named << schema::markedbarcodes::spelledOut(unit);
    return QStringLiteral("%1 reads as the barcodes of %2 units: %3. Their Notes spell each; scan or type the "
                          "one you mean as it is stored.")
        .arg(text::trimKey(code))
        .arg(units.size())
        .arg(named.join(QStringLiteral(", ")));
}

QString itemNotFoundText() { return QStringLiteral("This Item cannot be found either by Barcode or Serial Number"); }
QString itemNotFoundTitle() { return QStringLiteral("Invalid Result"); }

}  // namespace stock
