/*
 * Picks and loads the stock list that fits a user's rights, fills its filter lists, and builds and
 * runs the searches over stock lines. chooseList settles the queries, the grid layout and whether
 * a category is bound, and the load functions follow that ListChoice as it stands. For a search,
 * searchClass picks the kind of grid, one of the builders makes a SearchStatement of base query,
 * SQL tail and parameters, and runSearch or searchTable runs it. quickSearch and advancedSearch
 * can answer a refusal instead, so the caller looks at that before running the statement.
 */
#include "stock/rules/StockBrowser.h"

#include "core/Money.h"
#include "core/db/NamedKeys.h"
#include "core/db/Schema.h"
#include "core/TextHelpers.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/StockQueries.h"

#include <QCollator>
#include <QSet>
#include <algorithm>

namespace stock {

namespace {

// The layouts address columns by position, counted from 0: here Cost_Price is 7 and Multi_Item 8,
// the numbers chooseList gives with this list. Adding, removing or moving a header means changing
// those numbers too.
const QStringList kAdminColumns{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                                "Allocated", "Faulty", "Cost_Price", "Multi_Item", "Stock_Code", "Location"};
// Without Allocated everything after Qty moves one to the left, so Cost_Price is 6 and Multi_Item
// 7.
const QStringList kNormalColumns{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                                 "Faulty", "Cost_Price", "Multi_Item", "Location"};
const QStringList kEngineerSalesColumns{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                                        "Faulty", "Cost_Price", "Multi_Item", "Stock_Code", "Location"};
// There is no Cost_Price here, so chooseList gives -1 for the money column and 7, Multi_Item, for
// the hidden one.
const QStringList kEngineerColumns{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                                   "Allocated", "Faulty", "Multi_Item", "Stock_Code", "Location"};

// Used through fullLayout, which counts on Cost_Price at 7 and Multi_Item at 8; columns may differ
// freely only after those.
const QStringList kFindFullColumns{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                                   "Allo", "Faulty", "Cost_Price", "Multi_Item", "Location"};
const QStringList kFindSalesLocationColumns{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification",
                                            "Qty", "Faulty", "Cost_Price", "Multi_Item", "Location"};
// Multi_Item must stay at 7 although it is the last column here, since salesLayout hides that
// position.
const QStringList kFindSalesColumns{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                                    "Faulty", "Cost_Price", "Multi_Item"};
const QStringList kFindAdvancedFullColumns{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                                           "Allo", "Faulty", "Cost_Price", "Multi_Item", "Stock_Code", "Location"};

// Full-class search grids: Cost_Price in money form, Multi_Item out of sight; sales-class
// grids likewise one column to the left (they have no Allocated column).
LineGridLayout fullLayout(const QStringList& headers) { return {headers, 7, 8}; }
LineGridLayout salesLayout(const QStringList& headers) { return {headers, 6, 7}; }

// Sorts in the order of the user's language, without regard to case. Texts that compare as equal,
// such as two spellings that differ in case alone, come out in no fixed order between themselves.
void sortForList(QStringList& list)
{
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(list.begin(), list.end(), [&](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
}

// A line's text as the filters list it and search for it (lineKeyText), each once, in the order
// first met. `seen` holds what the list holds: a category of many lines with many models is not
// searched through once for every line.
void addOnce(QStringList& list, QSet<QString>& seen, const QVariant& v)
{
    // A null is left out of the list, while a text that lineKeyText turns into an empty one is
    // still listed, once.
    if (v.isNull())
        return;
    QString t = lineKeyText(v.toString());
    if (seen.contains(t))
        return;
    // The set takes its copy first, because the move on the next line leaves `t` without its text.
    seen.insert(t);
    list << std::move(t);
}

// Finds a column whatever the letter case of `name`, or nullptr, which both search builders turn
// into an UnknownField refusal. The answer points into the schema itself, and the builders write
// its name into the SQL rather than the text the user gave.
const schema::Column* stockBatchColumn(const QString& name)
{
    const schema::Table* t = schema::table(QStringLiteral("stock_batch"));
    for (const schema::Column& c : t->columns)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool isNumeric(schema::Kind k)
{
    return k == schema::Kind::Number || k == schema::Kind::AutoNumber || k == schema::Kind::Money
        || k == schema::Kind::Decimal;
}

// A typed value for a comparison on a column of this kind; nullopt when it is not one.
std::optional<QVariant> typedValue(schema::Kind k, const QString& text)
{
    // Blanks around a number do not count: " 12 " gives 12, while "12.5", "1,000" and an empty
    // text give nullopt on a whole-number column. Amounts go by what Money::parse accepts. Any
    // other kind gets the text back untrimmed.
    const QString t = text.trimmed();
    if (k == schema::Kind::Number || k == schema::Kind::AutoNumber) {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        return ok ? std::optional<QVariant>(n) : std::nullopt;
    }
    if (k == schema::Kind::Money || k == schema::Kind::Decimal) {
        const auto m = Money::parse(t);
        return m ? std::optional<QVariant>(m->toSql()) : std::nullopt;
    }
    return QVariant(text);
}

// A text holding a NUL character is turned away by quickSearch and advancedSearch before it is
// bound.
bool searchable(const QString& text) { return !text.contains(QChar(0)); }

// "(col LIKE ? ESCAPE '\')" with its parameters, the pattern last. An amount is matched as the
// program shows it in the user's locale ("500,00" in German), which both engines write alike;
// another number column as its digits.
QString likeCondition(const schema::Column& c, const QString& pattern, QVariantList& params)
{
    const QString col = QLatin1String(c.name);
    QString lhs = col;
    // The braces are a marker, not SQL: the dialect replaces it when runSearch resolves the tail,
    // so this condition cannot be sent to the database as it stands.
    if (c.kind == schema::Kind::Money || c.kind == schema::Kind::Decimal) {
        lhs = QStringLiteral("{%1_TEXT:%2}")
                  .arg(c.kind == schema::Kind::Money ? QLatin1String("AMOUNT") : QLatin1String("RATE"), col);
        // These parameters belong to the marker, which stands left of LIKE, so they must be added
        // before the pattern. Parameters are matched by position, and the other order would bind
        // the pattern inside the amount's text form.
        params << Dialect::amountTextParams(QLocale());
    } else if (isNumeric(c.kind)) {
        lhs = QStringLiteral("CAST(%1 AS TEXT)").arg(col);
    }
    params << pattern;
    return QStringLiteral("(%1 LIKE ? ESCAPE '\\')").arg(lhs);
}

}  // namespace

// ---------------------------------------------------------------- the list

ListChoice chooseList(const Session& user, const SalesPickContext& pick, bool showAll)
{
    // The tests run from the strongest case down, and their order matters: a user with both
    // booking-in and sales rights still gets the normal list while in single item mode. In each
    // branch the three queries, the layout and bindsCategory belong together; a change to one
    // query's columns or parameters has to be made in the others as well.
    ListChoice c;
    if (user.adminUser) {
        c.variant = showAll ? ListVariant::AdminShowAll : ListVariant::Admin;
        c.name = showAll ? QStringLiteral("Admin showAll") : QStringLiteral("Admin");
        c.query = showAll ? &q::StockListAdminShowAll : &q::StockListAdmin;
        c.lineQuery = showAll ? &q::StockLineAdminShowAll : &q::StockLineAdmin;
        c.namedQuery = showAll ? &q::StockLinesAdminShowAll : &q::StockLinesAdmin;
        c.bindsCategory = !showAll;
        c.layout = {kAdminColumns, 7, 8};
    } else if (!user.bookingInRight || pick.singleItemMode) {
        c.variant = ListVariant::Normal;
        c.name = QStringLiteral("normal");
        c.query = showAll ? &q::StockListNormalShowAll : &q::StockListNormal;
        c.lineQuery = showAll ? &q::StockLineNormalShowAll : &q::StockLineNormal;
        c.namedQuery = showAll ? &q::StockLinesNormalShowAll : &q::StockLinesNormal;
        c.bindsCategory = !showAll;
        // Cost_Price in the grouped form of every amount a grid shows, whatever the user's rights.
        c.layout = {kNormalColumns, 6, 7};
    } else if (user.salesRight) {
        c.variant = ListVariant::EngineerSales;
        c.name = QStringLiteral("engineerCheck salesCheck");
        // `showAll` changes nothing in this branch: the list stays within its category.
        c.query = &q::StockListEngineerSales;
        c.lineQuery = &q::StockLineEngineerSales;
        c.namedQuery = &q::StockLinesEngineerSales;
        c.bindsCategory = true;
        c.layout = {kEngineerSalesColumns, 6, 7};
    } else {
        c.variant = ListVariant::Engineer;
        c.name = QStringLiteral("engineerCheck");
        c.query = showAll ? &q::StockListEngineerShowAll : &q::StockListEngineer;
        c.lineQuery = showAll ? &q::StockLineEngineerShowAll : &q::StockLineEngineer;
        c.namedQuery = showAll ? &q::StockLinesEngineerShowAll : &q::StockLinesEngineer;
        c.bindsCategory = !showAll;
        // With Show All the cost price stands where Multi_Item stands otherwise, and is kept hidden.
        c.layout = showAll ? LineGridLayout{kAdminColumns, -1, 7} : LineGridLayout{kEngineerColumns, -1, 7};
    }
    return c;
}

Result<RowTable> loadList(Database& db, const ListChoice& choice, const QString& category)
{
    // The category is bound only where the query has a place for it; a Show All query takes no
    // parameter.
    return RowTable::read(db.cursor(*choice.query, choice.bindsCategory ? QVariantList{category} : QVariantList{}));
}

Result<std::optional<QVector<QVariant>>> loadListLine(Database& db, const ListChoice& choice, const QString& category,
                                                       qint64 batchCode)
{
    // The category comes before the batch code, as the line query expects its parameters in that
    // order.
    QVariantList params;
    if (choice.bindsCategory)
        params << category;
    params << batchCode;
    auto r = db.select(*choice.lineQuery, params);
    if (!r)
        return r.error();
    // No row is not an error: the line is gone or no longer belongs in this list, and the caller
    // gets an empty optional.
    if (r->isEmpty())
        return std::optional<QVector<QVariant>>();
    return std::optional<QVector<QVariant>>(std::move(r->rows.first()));
}

Result<RowTable> loadListLines(Database& db, const ListChoice& choice, const QString& category,
                               const QList<qint64>& batchCodes)
{
    QVariantList params;
    if (choice.bindsCategory)
        params << category;
    params << namedkeys::numbers(batchCodes);
    return RowTable::read(db.cursor(*choice.namedQuery, params));
}

ServerOrder listOrder(Database& db) { return ServerOrder(db, q::StockListOrder); }

Result<bool> atReorderLevel(Database& db, qint64 batchCode)
{
    auto r = db.select(q::StockReorderLine, {batchCode});
    if (!r)
        return r.error();
    // The query itself holds the condition, so a row coming back means yes and none means no.
    return !r->isEmpty();
}

Result<QSet<qint64>> reorderSet(Database& db)
{
    auto r = db.cursor(q::StockReorderSet);
    if (!r)
        return r.error();
    QSet<qint64> codes;
    while (r->next()) {
        const QVariant code = r->value(0);
        // A null would turn into 0 and put a batch code into the set that no row gave.
        if (!code.isNull())
            codes.insert(code.toLongLong());
    }
    // The loop also ends when reading fails, so the error is looked at before the set is answered;
    // otherwise a part of the codes would pass for all of them.
    if (r->error())
        return r->error();
    return codes;
}

// Reads the list and its reorder marks together. Only a failure to read the rows fails the whole;
// when the reorder set cannot be read, the rows are still answered and the error goes along in
// reorderFailed. `kept` is the batch code whose row is wanted again, and 0 or less means none.
Result<ListRead> readList(Database& db, const ListChoice& choice, const QString& category, qint64 kept)
{
    auto rows = loadList(db, choice, category);
    if (!rows)
        return rows.error();
    ListRead read;
    read.rows = std::move(*rows);
    if (auto set = reorderSet(db))
        read.reorder = std::move(*set);
    else
        read.reorderFailed = set.error();
    if (kept > 0)
        read.keptRow = rowOfLine(read.rows, kept);
    return read;
}

// Walks the rows until the batch code in column 0 matches, and answers -1 when the line is not in
// the list. A cell held as an integer is compared directly, without making a QVariant for each
// row.
int rowOfLine(const RowTable& rows, qint64 batchCode)
{
    for (int r = 0; r < rows.size(); ++r)
        if (rows.tag(r, 0) == RowTable::Tag::Int ? rows.number(r, 0) == batchCode
                                                 : rows.value(r, 0) == QVariant(batchCode))
            return r;
    return -1;
}

// ---------------------------------------------------------------- filter lists

Result<QStringList> manufacturerFilter(Database& db, bool showAll, const QString& category)
{
    auto r = showAll ? db.select(q::FilterManufacturersShowAll) : db.select(q::FilterManufacturers, {category});
    if (!r)
        return r.error();
    QStringList out;
    QSet<QString> seen;
    for (const auto& row : r->rows)
        addOnce(out, seen, row.value(0));
    sortForList(out);
    return out;
}

Result<ModelFilters> modelFilters(Database& db, const QString& category, const QString& manufacturer)
{
    // The whole category is read and the manufacturer is sorted out in the loop, so that the
    // stored text can be compared in its lineKeyText form.
    auto r = db.select(q::FilterModels, {category});
    if (!r)
        return r.error();
    ModelFilters f;
    QSet<QString> models, specifications, subCategories;
    for (const auto& row : r->rows) {
        // An empty manufacturer lets every row through. Otherwise the match is exact, so
        // `manufacturer` must already be in the form manufacturerFilter lists it.
        if (!manufacturer.isEmpty() && lineKeyText(text::str(row.value(0))) != manufacturer)
            continue;
        addOnce(f.models, models, row.value(1));
        addOnce(f.specifications, specifications, row.value(2));
        addOnce(f.subCategories, subCategories, row.value(3));
    }
    // The sub-categories are not sorted: they keep the order in which the query first gave them.
    sortForList(f.models);
    sortForList(f.specifications);
    return f;
}

// ---------------------------------------------------------------- searches

SearchClass searchClass(const Session& user)
{
    // Booking-in right without sales right gives the full grids; with both rights, or with
    // neither, a user who is no admin gets the sales ones.
    if (user.adminUser || (user.bookingInRight && !user.salesRight))
        return SearchClass::Full;
    return SearchClass::Sales;
}

Result<RowSet> runSearch(Database& db, const SearchStatement& s)
{
    // The tail is joined straight onto the base, so each builder starts it with a blank and the
    // word that fits: " AND" where the base already has its conditions, " WHERE" for the advanced
    // bases. The base's parameters come first in `params`, then the tail's.
    return db.selectRaw(db.sqlFor(*s.base) + db.dialect().resolve(s.tail), s.params);
}

Result<RowTable> searchTable(Database& db, const SearchStatement& s)
{
    auto rows = runSearch(db, s);
    if (!rows)
        return rows.error();
    return RowTable(*rows);
}

QString likeContains(const QString& text)
{
    QString t = text;
    // The backslash must be doubled first, or the ones added for % and _ would be doubled too and
    // stop escaping. "50%_a" becomes "%50\%\_a%". An empty text gives "%%", which matches any
    // value that is not null.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

SearchStatement filterSearch(SearchClass cls, bool showAll, const QString& category, FilterColumn column,
                             const QString& value)
{
    // Indexed by the value of FilterColumn, so the order here must follow the order of that enum.
    static const char* const names[] = {"Manufacturer", "Model_Name", "Model_Specification", "Sub_Category"};
    SearchStatement s;
    const bool full = cls == SearchClass::Full;
    if (showAll) {
        s.base = full ? &q::FindFullShowAll : &q::FindFilterSalesShowAll;
        s.layout = full ? fullLayout(kFindFullColumns) : salesLayout(kFindSalesLocationColumns);
    } else {
        s.base = full ? &q::FindFull : &q::FindSales;
        s.layout = full ? fullLayout(kFindFullColumns) : salesLayout(kFindSalesColumns);
        // Bound before the filter value, since the category's place is in the base and the value's
        // in the tail.
        s.params << category.trimmed();
    }
    s.tail = QStringLiteral(" AND (%1 = ?)").arg(QLatin1String(names[int(column)]));
    // Brought into the same form as the filter lists show, so a value picked from them finds its
    // lines.
    s.params << lineKeyText(value);
    return s;
}

QStringList quickSearchFields()
{
    return {QStringLiteral("Manufacturer"), QStringLiteral("Model Name"), QStringLiteral("Model Specification"),
            QStringLiteral("Batch Code"), QStringLiteral("PO No")};
}

BuiltSearch quickSearch(SearchClass cls, bool showAll, const QString& category, const QString& field,
                        const QString& text)
{
    BuiltSearch b;
    // The label becomes a column name, "Batch Code" giving Batch_Code, and is then looked up in
    // the schema.
    const schema::Column* col = stockBatchColumn(text::spaceToUnderscore(field.trimmed()));
    if (!col) {
        b.refusal = {SearchRefusal::Kind::UnknownField, field};
        return b;
    }
    if (!searchable(text)) {
        b.refusal = {SearchRefusal::Kind::Unsearchable, field};
        return b;
    }
    SearchStatement& s = b.statement;
    const bool full = cls == SearchClass::Full;
    if (showAll) {
        s.base = full ? &q::FindFullShowAll : &q::FindQuickSalesShowAll;
        s.layout = full ? fullLayout(kFindFullColumns) : salesLayout(kFindSalesLocationColumns);
    } else {
        s.base = full ? &q::FindFull : &q::FindSales;
        s.layout = full ? fullLayout(kFindFullColumns) : salesLayout(kFindSalesColumns);
        s.params << category.trimmed();
    }
    const QString value = text.trimmed();
    // These two are searched by equality, so 12 does not find 112; the other fields match anywhere
    // in the text. The labels are compared exactly as quickSearchFields spells them.
    if (field == QLatin1String("Batch Code") || field == QLatin1String("PO No")) {
        const auto typed = typedValue(col->kind, value);
        // Base, layout and category are already filled in by now, so a statement being there does
        // not mean that it can be run; the refusal decides.
        if (!typed) {
            b.refusal = {SearchRefusal::Kind::NotANumber, field};
            return b;
        }
        s.tail = QStringLiteral(" AND (%1 = ?)").arg(QLatin1String(col->name));
        s.params << *typed;
    } else {
        s.tail = QStringLiteral(" AND ") + likeCondition(*col, likeContains(value), s.params);
    }
    return b;
}

QStringList advancedFields()
{
    // Every column of stock_batch is offered under its own name, in schema order, so a column
    // added to the schema appears here by itself.
    QStringList out;
    for (const schema::Column& c : schema::table(QStringLiteral("stock_batch"))->columns)
        out << QLatin1String(c.name);
    return out;
}

// This is also the list advancedSearch checks against, and the chosen operator goes into the SQL
// as written; a new entry must therefore be a valid SQL operator.
QStringList advancedOperators()
{
    return {QStringLiteral("LIKE"), QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
            QStringLiteral("<>")};
}

BuiltSearch advancedSearch(SearchClass cls, bool showAll, const QString& category,
                           const QVector<SearchCondition>& conditions)
{
    BuiltSearch b;
    SearchStatement& s = b.statement;
    const bool full = cls == SearchClass::Full;
    // Base and layout depend on the class alone; `showAll` decides only whether the category
    // condition is added at the end.
    s.base = full ? &q::FindAdvancedFull : &q::FindAdvancedSales;
    s.layout = full ? fullLayout(kFindAdvancedFullColumns) : salesLayout(kFindSalesColumns);

    const QStringList ops = advancedOperators();
    QStringList parts;
    for (const SearchCondition& c : conditions) {
        const schema::Column* col = stockBatchColumn(c.field);
        // Field and operator become part of the SQL text and cannot be bound as parameters, so
        // each has to be one of the known ones. The operator must match exactly: "like" is
        // refused.
        if (!col || !ops.contains(c.op)) {
            b.refusal = {SearchRefusal::Kind::UnknownField, c.field};
            return b;
        }
        const QString name = QLatin1String(col->name);
        if (c.value.isEmpty()) {
            b.refusal = {SearchRefusal::Kind::EmptyValue, c.field};
            return b;
        }
        if (!searchable(c.value)) {
            b.refusal = {SearchRefusal::Kind::Unsearchable, c.field};
            return b;
        }
        // LIKE works on columns of any kind, numbers being compared as text, so its value needs no
        // typedValue. Lines where the column is null are not found, not even by "*".
        if (c.op == QLatin1String("LIKE")) {
            // "*" is the wildcard: it finds every value.
            parts << likeCondition(*col, c.value == QLatin1String("*") ? QStringLiteral("%") : likeContains(c.value),
                                   s.params);
            continue;
        }
        if (c.value == QLatin1String("*") && !isNumeric(col->kind)) {
            parts << QStringLiteral("(%1 %2 ?)").arg(name, c.op);
            s.params << QStringLiteral("%");
            continue;
        }
        // On a number column "*" arrives here with the operators other than LIKE and is refused,
        // as it is not a number.
        const auto typed = typedValue(col->kind, c.value);
        if (!typed) {
            b.refusal = {SearchRefusal::Kind::NotANumber, c.field};
            return b;
        }
        parts << QStringLiteral("(%1 %2 ?)").arg(name, c.op);
        s.params << *typed;
    }
    // With no conditions the tail would be a bare " WHERE ", so an empty list is refused, with no
    // field to name.
    if (parts.isEmpty()) {
        b.refusal = {SearchRefusal::Kind::EmptyValue, QString()};
        return b;
    }
    // Manufacturer LIKE "abc" and Batch_Code > "12" give " WHERE (Manufacturer LIKE ? ESCAPE '\')
    // AND (Batch_Code > ?)", with "%abc%" and 12 as parameters.
    s.tail = QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    if (!showAll) {
        s.tail += QStringLiteral(" AND (Category = ?)");
        // The category is bound last here, unlike in the other two builders, because its condition
        // stands at the end of the tail.
        s.params << category;
    }
    return b;
}

}  // namespace stock
