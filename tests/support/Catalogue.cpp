/*
 * Reads a database's layout from the engine's own tables and turns it into plain text lines, so
 * that two layouts can be compared as string lists. The dialect decides which of two readers runs;
 * both walk the tables by name and put each table's columns and then its indexes under it. What
 * SQLite gives only as SQL text is parsed out of that text, while PostgreSQL's answers have the
 * schema name taken off. The comparison works on the finished lines alone and needs no database.
 */
#include "support/Catalogue.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// A null becomes "-", so a column without a default reads differently from one whose default is an
// empty text.
QString shown(const QVariant& v) { return v.isNull() ? QStringLiteral("-") : v.toString(); }

// ---- SQLite

// SQLite keeps a column's collation only in the text of its CREATE TABLE (ADD COLUMN writes
// into that text too): each column definition between the outer brackets, split at the commas
// outside brackets, names its column first and may carry a COLLATE clause.
QHash<QString, QString> sqliteCollations(const QString& createSql)
{
    // Keyed by the column's name in lower case. For `CREATE TABLE t (id INTEGER, price
    // NUMERIC(10,2), name TEXT COLLATE NOCASE)` it holds id and price as BINARY and name as
    // NOCASE.
    QHash<QString, QString> out;
    const qsizetype open = createSql.indexOf(QLatin1Char('('));
    const qsizetype close = createSql.lastIndexOf(QLatin1Char(')'));
    // Text without brackets, or a null read as empty text, gives an empty map; the caller then
    // shows "?" as the collation.
    if (open < 0 || close <= open)
        return out;
    static const QRegularExpression collate(QStringLiteral("\\bCOLLATE\\s+\"?(\\w+)\"?"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList definitions;
    QString current;
    int depth = 0;
    // The outer brackets are cut off first, so depth 0 means between definitions. The comma in
    // `NUMERIC(10,2)` is met at depth 1 and stays in its definition.
    for (const QChar c : createSql.mid(open + 1, close - open - 1)) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            definitions << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // No comma follows the last definition, so it is still in `current` when the loop ends.
    definitions << current;
    for (const QString& d : definitions) {
        const QString text = d.trimmed();
        QString name = text.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
        name.remove(QRegularExpression(QStringLiteral("^[\"`\\[]|[\"`\\]]$")));
        const auto m = collate.match(text);
        // A column without a COLLATE clause gets BINARY, SQLite's default, so leaving it out and
        // writing it out give the same line.
        out.insert(name.toLower(), m.hasMatch() ? m.captured(1).toUpper() : QStringLiteral("BINARY"));
    }
    return out;
}

QStringList sqliteCatalogue(Database& db)
{
    QStringList out;
    auto tables = db.selectRaw(QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' ORDER BY name"));
    // A failed read gives up the lines gathered so far and returns one error line in their place,
    // here and in the reads below.
    if (!tables)
        return {QStringLiteral("error: ") + tables.error().description};
    for (const auto& t : tables->rows) {
        const QString table = t[0].toString();
        out << QStringLiteral("table %1").arg(table);
        const auto collations = sqliteCollations(t[1].toString());
        // cid, name, type, notnull, dflt_value, pk, hidden
        auto columns = db.selectRaw(QStringLiteral("SELECT * FROM pragma_table_xinfo(?) ORDER BY cid"), {table});
        if (!columns)
            return {QStringLiteral("error: ") + columns.error().description};
        // Ordered by cid, so columns standing in a different order give the same lines in a
        // different order, which the comparison tells apart.
        for (const auto& c : columns->rows)
            out << QStringLiteral("column %1.%2 type=%3 notnull=%4 default=%5 pk=%6 hidden=%7 collate=%8")
                       .arg(table, c[1].toString(), c[2].toString(), c[3].toString(), shown(c[4]), c[5].toString(),
                            c[6].toString(), collations.value(c[1].toString().toLower(), QStringLiteral("?")));
        // seq, name, unique, origin, partial
        auto indexes = db.selectRaw(QStringLiteral("SELECT * FROM pragma_index_list(?) ORDER BY name"), {table});
        if (!indexes)
            return {QStringLiteral("error: ") + indexes.error().description};
        for (const auto& i : indexes->rows) {
            const QString index = i[1].toString();
            // seqno, cid, name, desc, coll, key: the key columns only (the row id follows them)
            auto keys = db.selectRaw(QStringLiteral("SELECT * FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"),
                                     {index});
            if (!keys)
                return {QStringLiteral("error: ") + keys.error().description};
            QStringList parts;
            // A key that is an expression has no column name and shows as "-". DESC is added only
            // for a descending key, as in `name NOCASE DESC`.
            for (const auto& k : keys->rows)
                parts << QStringLiteral("%1 %2%3").arg(shown(k[2]), k[4].toString().toUpper(),
                                                       k[3].toInt() ? QStringLiteral(" DESC") : QString());
            // A partial index's condition is kept only in its text.
            auto sql = db.selectRaw(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'index' AND name = ?"), {index});
            // An index SQLite makes itself for a UNIQUE or PRIMARY KEY constraint has a null sql,
            // so the text is empty and no condition is added.
            const QString text = sql ? sql->rows.value(0).value(0).toString() : QString();
            const qsizetype where = text.indexOf(QRegularExpression(QStringLiteral("\\bWHERE\\b"),
                                                                    QRegularExpression::CaseInsensitiveOption));
            // The condition is taken from WHERE to the end with its white space evened out, so
            // line breaks in the statement make no difference.
            out << QStringLiteral("index %1.%2 unique=%3 origin=%4 on (%5)%6")
                       .arg(table, index, i[2].toString(), i[3].toString(), parts.join(QStringLiteral(", ")),
                            where < 0 ? QString() : QLatin1Char(' ') + text.mid(where).simplified());
        }
    }
    return out;
}

// ---- PostgreSQL

QStringList postgresCatalogue(Database& db)
{
    QStringList out;
    auto schema = db.selectRaw(QStringLiteral("SELECT current_schema()"));
    if (!schema)
        return {QStringLiteral("error: ") + schema.error().description};
    const QString own = schema->rows.value(0).value(0).toString() + QLatin1Char('.');
    // With the schema `s1`, `CREATE INDEX i ON s1.items` becomes `CREATE INDEX i ON items`. The
    // dot is part of what is removed, so `s1` without one stays.
    auto unqualified = [&](const QVariant& v) { return shown(v).replace(own, QString()); };

    auto tables = db.selectRaw(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                              "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name"));
    if (!tables)
        return {QStringLiteral("error: ") + tables.error().description};
    for (const auto& t : tables->rows) {
        const QString table = t[0].toString();
        out << QStringLiteral("table %1").arg(table);
        auto columns = db.selectRaw(
            QStringLiteral("SELECT column_name, data_type, udt_name, character_maximum_length, numeric_precision, "
                           "numeric_scale, datetime_precision, is_nullable, column_default, collation_name, "
                           "is_identity, identity_generation FROM information_schema.columns WHERE table_schema = "
                           "current_schema() AND table_name = ? ORDER BY ordinal_position"),
            {table});
        if (!columns)
            return {QStringLiteral("error: ") + columns.error().description};
        // The first arg() call fills %1 to %9, and the second goes on with the lowest places left,
        // %10 to %13; the values must keep that order.
        for (const auto& c : columns->rows)
            out << QStringLiteral("column %1.%2 type=%3/%4 length=%5 precision=%6,%7,%8 nullable=%9 default=%10 "
                                  "collate=%11 identity=%12 %13")
                       .arg(table, c[0].toString(), c[1].toString(), c[2].toString(), shown(c[3]), shown(c[4]),
                            shown(c[5]), shown(c[6]), c[7].toString())
                       .arg(unqualified(c[8]), shown(c[9]), c[10].toString(), shown(c[11]));
        // The definition names the columns, their collations and operator classes, the uniqueness
        // and the condition.
        auto indexes = db.selectRaw(QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = "
                                                   "current_schema() AND tablename = ? ORDER BY indexname"),
                                    {table});
        if (!indexes)
            return {QStringLiteral("error: ") + indexes.error().description};
        for (const auto& i : indexes->rows)
            out << QStringLiteral("index %1.%2 %3").arg(table, i[0].toString(), unqualified(i[1]));
    }
    return out;
}

}  // namespace

QStringList catalogue(Database& db)
{
    // The two readers word their column and index lines differently, so only catalogues from the
    // same engine compare usefully.
    return db.dialect().isPostgres() ? postgresCatalogue(db) : sqliteCatalogue(db);
}

QStringList catalogueDifferences(const QStringList& a, const QString& aName, const QStringList& b, const QString& bName)
{
    // For a = [x, y] and b = [y, z] the result is x marked with aName, then z marked with bName;
    // each side keeps its own order.
    QStringList out;
    const QSet<QString> inA(a.begin(), a.end());
    const QSet<QString> inB(b.begin(), b.end());
    for (const QString& line : a)
        if (!inB.contains(line))
            out << QStringLiteral("only in %1: %2").arg(aName, line);
    for (const QString& line : b)
        if (!inA.contains(line))
            out << QStringLiteral("only in %1: %2").arg(bName, line);
    // The sets ignore order, so a table whose columns merely changed places passes both loops and
    // is caught only by comparing the lists themselves.
    if (out.isEmpty() && a != b)
        out << QStringLiteral("the same lines in another order (columns of a table ordered otherwise)");
    return out;
}
