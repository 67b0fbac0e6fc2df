#include "stock/rules/StockMovements.h"

#include "stock/rules/StockCounters.h"
#include "stock/rules/PutBack.h"

#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/ErrorReport.h"
#include "core/Money.h"
#include "stock/rules/StockDataQueries.h"
#include "stock/rules/StockQueries.h"
#include "core/TextHelpers.h"

#include <optional>

#include <vector>

namespace movements {

namespace {

QDateTime now(const Clock& clock)
{
    const QDateTime t = clock();
    // Stored to the second.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

// How a column is read from the source row and what is written when it is empty. "Empty" is
// Null or, for the columns with a default, a text of blanks only.
enum class Read {
    Required,          // trimmed text; Null stops the move
    TextOrEmpty,       // trimmed; '' when empty
    TextOrBlank,       // trimmed; ' ' when empty
    TextOrNull,        // trimmed; Null when empty
    RawOrEmpty,        // as stored; '' when empty
    RawOrNull,         // as stored; Null when empty
    YesNo,             // a flag that must be there, written 'TRUE' or 'FALSE'
    FlagOrFalse,       // 'TRUE' or 'FALSE'; 'FALSE' when empty
    AlwaysFalse,       // 'FALSE' whatever it was
    RequiredNumber,
    NumberOrNull,
    NumberOrZero,
    NumberOrOne,
    MoneyOrZero,
    RequiredMoney,
    DateOrNow,
    StockCodeOrBatch,  // the line's Batch_Code as text when empty
};

struct Rule {
    const char* column;
    Read release;
    Read back;
};

// How each unit column is read by both moves. The columns and their order are the schema's
// (schema::unitColumns()), which the moving statements list too.
constexpr Rule kRules[] = {
    {"Category", Read::Required, Read::Required},
    {"Manufacturer", Read::Required, Read::Required},
    {"Model_Name", Read::Required, Read::Required},
    {"Barcode_No", Read::Required, Read::Required},
    // Units booked in without a serial number have none: they must still be sellable.
    {"Serial_No", Read::TextOrEmpty, Read::TextOrEmpty},
    {"Specification", Read::Required, Read::Required},
    {"Status", Read::Required, Read::Required},
    {"Location", Read::TextOrEmpty, Read::TextOrEmpty},
    {"Engineer", Read::Required, Read::Required},
    {"Cosmetic_Damage", Read::YesNo, Read::YesNo},
    {"Fault_Report", Read::TextOrBlank, Read::Required},
    // An order line taken from a line bought on no purchase order (a direct line) has none: it
    // moves as 0, the number a unit of no purchase order carries.
    {"PO_No", Read::NumberOrZero, Read::NumberOrZero},
    {"Supplier_No", Read::Required, Read::Required},
    {"Sales_Price", Read::MoneyOrZero, Read::RequiredMoney},
    {"Grade", Read::TextOrEmpty, Read::Required},
    {"Condition", Read::TextOrEmpty, Read::Required},
    {"Item_Picker", Read::TextOrNull, Read::TextOrNull},
    {"Allocated", Read::AlwaysFalse, Read::AlwaysFalse},
    {"Batch_Code", Read::RequiredNumber, Read::RequiredNumber},
    {"Stock_Code", Read::StockCodeOrBatch, Read::TextOrNull},
    {"Unit_Price", Read::MoneyOrZero, Read::MoneyOrZero},
    {"Despatch_No", Read::NumberOrNull, Read::NumberOrNull},
    {"Sales_Order_No", Read::NumberOrNull, Read::NumberOrNull},
    {"Invoice_No", Read::NumberOrNull, Read::NumberOrNull},
    {"Return_No", Read::NumberOrNull, Read::NumberOrNull},
    {"Entry_Date", Read::DateOrNow, Read::DateOrNow},
    {"Quantity", Read::NumberOrOne, Read::RequiredNumber},
    {"Multi_Item", Read::FlagOrFalse, Read::FlagOrFalse},
    {"Notes", Read::RawOrEmpty, Read::RawOrNull},
    {"Interface", Read::RawOrEmpty, Read::RawOrNull},
    {"Sub_Category", Read::RawOrEmpty, Read::RawOrNull},
    {"Part_Number", Read::RawOrEmpty, Read::RawOrNull},
    {"Extra1", Read::RawOrEmpty, Read::RawOrNull},
    {"Extra2", Read::RawOrEmpty, Read::RawOrNull},
    {"Extra3", Read::RawOrEmpty, Read::RawOrNull},
    {"Extra4", Read::RawOrEmpty, Read::RawOrNull},
    {"Extra5", Read::RawOrEmpty, Read::RawOrNull},
    {"Direct", Read::FlagOrFalse, Read::FlagOrFalse},
};

// The rule of each column of the schema's list, in its order; null for a column without one.
const std::vector<const Rule*>& rulesInOrder()
{
    static const std::vector<const Rule*> rules = [] {
        std::vector<const Rule*> out;
        for (const schema::Column& c : schema::unitColumns()) {
            const Rule* found = nullptr;
            for (const Rule& r : kRules)
                if (qstrcmp(r.column, c.name) == 0)
                    found = &r;
            out.push_back(found);
        }
        return out;
    }();
    return rules;
}

// A column's position in the values of a unit (the schema's order).
int unitColumn(const char* name)
{
    const auto& columns = schema::unitColumns();
    for (int i = 0; i < columns.size(); ++i)
        if (qstrcmp(columns[i].name, name) == 0)
            return i;
    return -1;
}

const int cManufacturer = unitColumn("Manufacturer"), cModelName = unitColumn("Model_Name"),
          cBarcode = unitColumn("Barcode_No"), cSerialNo = unitColumn("Serial_No"),
          cSpecification = unitColumn("Specification"), cSalesPrice = unitColumn("Sales_Price"),
          cBatchCode = unitColumn("Batch_Code"), cStockCode = unitColumn("Stock_Code"),
          cUnitPrice = unitColumn("Unit_Price"), cSalesOrderNo = unitColumn("Sales_Order_No"),
          cDespatchNo = unitColumn("Despatch_No"), cReturnNo = unitColumn("Return_No"),
          cQuantity = unitColumn("Quantity"), cMultiItem = unitColumn("Multi_Item"),
          cCategory = unitColumn("Category"), cPoNo = unitColumn("PO_No"), cSupplierNo = unitColumn("Supplier_No");

// Trims blanks only: a line break at the end of a spec text is part of the text. Never
// a null text, which would be written as Null.
using text::trimBlanks;

DbError nullError(const char* column)
{
    return DbError::make(94, QStringLiteral("Invalid use of Null (%1 is empty)").arg(QLatin1String(column)));
}

DbError mismatch(const char* column, const QVariant& v)
{
    return DbError::make(13, QStringLiteral("Type mismatch (%1 holds '%2')").arg(QLatin1String(column), v.toString()));
}

bool isEmptyText(const QVariant& v)
{
    if (v.isNull())
        return true;
    // Most columns hold a text or a number: answered without making a text of the value.
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        for (const QChar c : s)
            if (c != QLatin1Char(' '))
                return false;
        return true;
    }
    case QMetaType::LongLong:
        return false;
    case QMetaType::QDateTime: {
        // Its text is the ISO form, which every valid date of years 0 to 9999 has.
        const QDateTime& dt = *static_cast<const QDateTime*>(v.constData());
        if (dt.isValid() && dt.date().year() >= 0 && dt.date().year() <= 9999)
            return false;
        return trimBlanks(v.toString()).isEmpty();
    }
    default:
        return trimBlanks(v.toString()).isEmpty();
    }
}

Result<QVariant> readNumber(const char* column, const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok)
        return mismatch(column, v);
    return QVariant(n);
}

Result<bool> readYesNo(const char* column, const QVariant& v)
{
    const auto f = text::parseFlag(v);
    if (!f)
        return mismatch(column, v);
    return *f;
}

// Reads the source row (id first, then the unit columns) into the values to write.
Result<QVariantList> readRow(const QVector<QVariant>& row, bool release, const Clock& clock)
{
    const auto& rules = rulesInOrder();
    QVariantList out;
    out.reserve(int(rules.size()));
    for (size_t i = 0; i < rules.size(); ++i) {
        if (!rules[i])
            return DbError::make(0, QStringLiteral("No rule moves the column %1.")
                                        .arg(QLatin1String(schema::unitColumns()[int(i)].name)));
        const Rule& r = *rules[i];
        const QVariant v = row.value(int(i) + 1);
        const Read how = release ? r.release : r.back;
        switch (how) {
        case Read::Required:
            if (v.isNull())
                return nullError(r.column);
            out << trimBlanks(v.toString());
            break;
        case Read::TextOrEmpty:
            out << (v.isNull() ? QStringLiteral("") : trimBlanks(v.toString()));
            break;
        case Read::TextOrBlank:
            out << (isEmptyText(v) ? QStringLiteral(" ") : trimBlanks(v.toString()));
            break;
        case Read::TextOrNull:
            out << (isEmptyText(v) ? QVariant() : QVariant(trimBlanks(v.toString())));
            break;
        case Read::RawOrEmpty:
            out << (v.isNull() || v.toString().isEmpty() ? QStringLiteral("") : v.toString());
            break;
        case Read::RawOrNull:
            out << (v.isNull() || v.toString().isEmpty() ? QVariant() : QVariant(v.toString()));
            break;
        case Read::YesNo: {
            if (v.isNull())
                return nullError(r.column);
            auto f = readYesNo(r.column, v);
            if (!f)
                return f.error();
            out << text::flag(*f);
            break;
        }
        case Read::FlagOrFalse: {
            bool on = false;
            if (!isEmptyText(v)) {
                auto f = readYesNo(r.column, v);
                if (!f)
                    return f.error();
                on = *f;
            }
            out << text::flag(on);
            break;
        }
        case Read::AlwaysFalse:
            out << text::flag(false);
            break;
        case Read::RequiredNumber: {
            if (v.isNull())
                return nullError(r.column);
            auto n = readNumber(r.column, v);
            if (!n)
                return n.error();
            out << *n;
            break;
        }
        case Read::NumberOrNull: {
            if (isEmptyText(v)) {
                out << QVariant();
                break;
            }
            auto n = readNumber(r.column, v);
            if (!n)
                return n.error();
            out << *n;
            break;
        }
        case Read::NumberOrZero:
        case Read::NumberOrOne: {
            if (isEmptyText(v)) {
                out << QVariant(qint64(how == Read::NumberOrOne ? 1 : 0));
                break;
            }
            auto n = readNumber(r.column, v);
            if (!n)
                return n.error();
            out << *n;
            break;
        }
        case Read::MoneyOrZero:
            out << Money::fromVariant(v).toSql();
            break;
        case Read::RequiredMoney:
            if (v.isNull())
                return nullError(r.column);
            out << Money::fromVariant(v).toSql();
            break;
        case Read::DateOrNow: {
            if (isEmptyText(v)) {
                out << now(clock);
                break;
            }
            const QDateTime dt = sqlvalue::toDateTime(v);
            if (!dt.isValid())
                return mismatch(r.column, v);
            out << QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
            break;
        }
        case Read::StockCodeOrBatch:
            // Batch_Code comes before Stock_Code in the rules, so it has been read already.
            out << (isEmptyText(v) ? QVariant(out.value(cBatchCode).toString()) : QVariant(trimBlanks(v.toString())));
            break;
        }
    }
    return out;
}

Outcome failed(const DbError& e)
{
    Outcome o;
    o.kind = Outcome::Kind::Failed;
    o.error = e;
    return o;
}

Outcome notFound()
{
    Outcome o;
    o.kind = Outcome::Kind::NotFound;
    return o;
}

Outcome moved(const QVariantList& values, qint64 rowId)
{
    Outcome o;
    o.kind = Outcome::Kind::Moved;
    o.rowId = rowId;
    o.storedBarcode = values.value(cBarcode).toString();
    o.batchCode = values.value(cBatchCode).toLongLong();
    return o;
}

// The barcode a multi-item line is released under: its own, or with the time appended when a
// released row carries it already. A later second is taken when that one is taken too, so two
// releases of one barcode never share a stored barcode. The caller holds the line's lock, so a
// release of another order line of the line waits for this one's commit and then sees what it
// stored; the database refuses a suffixed barcode stored twice all the same.
Result<QString> releasedBarcodeFor(Database& db, const QString& barcode, const Clock& clock)
{
    auto taken = [&](const QString& b) -> Result<bool> {
        auto n = db.scalar(q::ReleasedBarcodeTaken, {b});
        if (!n)
            return n.error();
        return n->toLongLong() > 0;
    };
    auto t = taken(barcode);
    if (!t)
        return t.error();
    if (!*t)
        return barcode;
    const QTime start = now(clock).time();
    const int tries = barcode.size() <= 22 ? 24 * 3600 : 3600;
    for (int i = 0; i < tries; ++i) {
        const QString candidate = suffixedBarcode(barcode, start.addSecs(i));
        auto c = taken(candidate);
        if (!c)
            return c.error();
        if (!*c)
            return candidate;
    }
    return DbError::make(0, QStringLiteral("No free released barcode is left for %1.").arg(barcode));
}

// The unit's row with its columns read by the rules of the move; `outcome` is set when the
// move stops here (no such unit, or a column that breaks the rules).
struct FoundUnit {
    std::optional<Outcome> outcome;
    qint64 id = 0;
    QVariantList values;
    // Where the unit counts on its line, when the statement read it after the unit's columns.
    std::optional<counters::UnitCounts> counts;
};

FoundUnit findUnit(Database& db, const NamedQuery& query, const QVariant& key, bool release, const Clock& clock)
{
    FoundUnit u;
    // The one row is read from a cursor: a row set would also make a text of every column's name.
    auto found = db.cursor(query, {key});
    if (!found) {
        u.outcome = failed(found.error());
        return u;
    }
    QVector<QVariant> row;
    if (found->next()) {
        const int n = found->columnCount();
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(found->value(i));
        while (found->next()) {
        }
    }
    if (found->error()) {
        u.outcome = failed(found->error());
        return u;
    }
    if (row.isEmpty()) {
        u.outcome = notFound();
        return u;
    }
    u.id = row.value(0).toLongLong();
    const int unitColumns = 1 + int(schema::unitColumns().size());
    if (row.size() == unitColumns + 3)
        u.counts = counters::UnitCounts{row[unitColumns].toLongLong(), row[unitColumns + 1].toLongLong(),
                                        row[unitColumns + 2].toLongLong()};
    auto read = readRow(row, release, clock);
    if (!read) {
        u.outcome = failed(read.error());
        return u;
    }
    u.values = *read;
    return u;
}

// Puts the unit on its order's invoice items. An order line of a multi-item line whose barcode
// is on the invoice already (the order took two lines of it) adds its quantity and value to
// that row; a unit keeps the row it has (it was sold on this order before and came back).
Status writeInvoiceRow(Database& db, const QVariantList& values)
{
    const QVariant order = values.value(cSalesOrderNo);
    if (order.isNull())
        return DbError::make(0, QStringLiteral("%1 is on no sales order, so it cannot be invoiced.")
                                    .arg(values.value(cBarcode).toString()));
    const qint64 quantity = values.value(cQuantity).toLongLong();
    const Money price = Money::fromVariant(values.value(cSalesPrice));
    // The price as the order showed it (two places) times the quantity, as the order's totals
    // count it: an order invoiced whole bills exactly its stored figures.
    const MaybeMoney value = roundCurrency(price, 2) * quantity;
    const auto overflow = [&] {
        return DbError::make(6, QStringLiteral("Overflow: the value of %1 on the invoice is beyond %2.")
                                    .arg(values.value(cBarcode).toString(), Money::rangeText()));
    };
    if (!value)
        return overflow();

    const bool unit = values.value(cMultiItem).toString() != text::flag(true);
    // A unit's row records the return it was last booked onto before this sale billed it, and its
    // row there, as the returns' own rows tell it (the unit's own mark is gone once a repair gave
    // it back): a later return of it knows this sale billed it after that row, whatever becomes of
    // that return since. An order line's records the row of the return its stock row names.
    QVariant lastReturn = values.value(cReturnNo);
    QVariant lastRow;
    if (unit) {
        auto last = db.select(q::LastReturnOfBarcode, {values.value(cBarcode)});
        if (!last)
            return last.error();
        if (!last->isEmpty()) {
            if (!last->rows[0].value(0).isNull())
                lastReturn = last->rows[0].value(0);
            lastRow = last->rows[0].value(1);
        }
    } else if (!lastReturn.isNull()) {
        auto last = db.scalar(q::ReturnedRowOfLine, {lastReturn, values.value(cBarcode)});
        if (!last)
            return last.error();
        if (last->isValid())
            lastRow = *last;
    }
    const QVariantList newRow{order, values.value(cBarcode), values.value(cManufacturer), values.value(cModelName),
                           values.value(cSpecification), values.value(cSerialNo), values.value(cUnitPrice),
                           values.value(cSalesPrice), lastReturn, lastRow, values.value(cQuantity),
                           value->toSql()};
    if (unit) {
        if (auto ins = db.exec(q::ReleaseInvoiceUnitRow, newRow); !ins)
            return ins.error();
        return okStatus();
    }

    auto existing = db.select(q::ReleaseInvoiceRowFind, {values.value(cBarcode), order});
    if (!existing)
        return existing.error();
    if (!existing->isEmpty()) {
        const QVector<QVariant>& row = existing->rows.first();
        const qint64 sumQuantity = row.value(1).toLongLong() + quantity;
        const MaybeMoney sumValue = Money::fromVariant(row.value(2)) + value;
        if (!sumValue)
            return overflow();
        auto add = db.exec(q::ReleaseInvoiceRowAdd, {sumQuantity, sumValue->toSql(), row.value(0)});
        if (!add)
            return add.error();
        return okStatus();
    }
    auto ins = db.insert(q::ReleaseInvoiceRowInsert, newRow);
    if (!ins)
        return ins.error();
    return okStatus();
}

// Writes the unit's values into the other table and takes its row `id` from the one it was in.
// Answers the new row's id and the rows taken: 1, or 0 when another user moved the unit first
// (the caller then rolls back what was written).
struct MovedRow {
    qint64 newId = 0;
    qint64 taken = 0;
};
Result<MovedRow> moveRow(Database& db, const NamedQuery& move, const NamedQuery& insert, const NamedQuery& remove,
                         const QVariantList& values, qint64 id)
{
    if (db.dialect().isPostgres()) {
        QVariantList params = values;
        params << id;
        auto r = db.select(move, params);
        if (!r)
            return r.error();
        return MovedRow{r->rows.value(0).value(0).toLongLong(), r->rows.value(0).value(1).toLongLong()};
    }
    auto ins = db.insert(insert, values);
    if (!ins)
        return ins.error();
    auto del = db.exec(remove, {id});
    if (!del)
        return del.error();
    return MovedRow{*ins, *del};
}

}  // namespace

QDateTime systemClock() { return QDateTime::currentDateTime(); }

QString suffixedBarcode(const QString& barcode, const QTime& at)
{
    return barcode + QLatin1Char('@')
        + at.toString(barcode.size() <= 22 ? QStringLiteral("HHmmss") : QStringLiteral("mmss"));
}

Status invoiceStockItem(Database& db, qint64 stockItemId, const Clock& clock)
{
    FoundUnit unit = findUnit(db, q::ReleaseFindUnit, stockItemId, true, clock);
    if (unit.outcome) {
        if (unit.outcome->kind == Outcome::Kind::NotFound)
            return okStatus();
        return unit.outcome->error;
    }
    return writeInvoiceRow(db, unit.values);
}

Result<bool> onOrderInvoice(Database& db, const QString& barcode, qint64 orderNo)
{
    auto n = db.scalar(q::InvoiceRowOfBarcode, {orderNo, barcode});
    if (!n)
        return n.error();
    return n->toLongLong() > 0;
}

QString soldOnOrderBeforeMessage(const QString& barcode)
{
    return QStringLiteral("Item %1 was sold on this Sales Order before and came back; its invoice bills it already. "
                          "Put it on another Sales Order to sell it again.")
        .arg(barcode.trimmed());
}

namespace {

// A single unit that names no order and goes back to the customer from a return (`returnNo`, else
// the return whose despatch it waits on) leaves as sold on the sale that return was booked
// against, when that sale's invoice lists it. The unit card's Restock took it off that order; the
// return's own rows say which it was. Any other unit keeps the order it names, or none. Whether
// the unit goes back from a return: it is not billed again, since its sale billed it already (or
// never did).
Result<bool> soldOnItsReturnsSale(Database& db, QVariantList& values, qint64 returnNo)
{
    if (!values.value(cSalesOrderNo).isNull() || values.value(cMultiItem).toString() == text::flag(true))
        return false;
    if (returnNo <= 0 && !values.value(cDespatchNo).isNull()) {
        auto sentBack = db.scalar(q::ReturnOfDespatch, {values.value(cDespatchNo)});
        if (!sentBack)
            return sentBack.error();
        returnNo = text::num(*sentBack);
    }
    if (returnNo <= 0)
        return false;
    auto sale = db.scalar(q::SaleOfReturnThatBilled, {returnNo, values.value(cBarcode)});
    if (!sale)
        return sale.error();
    if (sale->isValid() && !sale->isNull())
        values[cSalesOrderNo] = sale->toLongLong();
    return true;
}

Outcome release(Database& db, qint64 stockItemId, bool invoiceRow, qint64 returnNo, const Clock& clock)
{
    Transaction tx(db);
    if (!tx.ok())
        return failed(tx.error());

    // Locks are taken unit first, line second, here as everywhere: the unit's row as it is read
    // (a second workstation moving the same unit waits here and then finds it gone), its line
    // last, by the counters' change, or before the barcode is chosen for an order line.
    FoundUnit unit = findUnit(db, q::ReleaseFindUnit, stockItemId, true, clock);
    if (unit.outcome)
        return *unit.outcome;
    const qint64 id = unit.id;
    QVariantList values = unit.values;

    auto backFromReturn = soldOnItsReturnsSale(db, values, returnNo);
    if (!backFromReturn)
        return failed(backFromReturn.error());
    if (invoiceRow && !*backFromReturn)
        if (auto s = writeInvoiceRow(db, values); !s)
            return failed(s.error());

    const bool orderLine = values.value(cMultiItem).toString() == text::flag(true);
    if (orderLine) {
        if (auto l = db.select(q::StockLineLock, {values.value(cBatchCode)}); !l)
            return failed(l.error());
        auto stored = releasedBarcodeFor(db, values.value(cBarcode).toString(), clock);
        if (!stored)
            return failed(stored.error());
        values[cBarcode] = *stored;
    }

    auto del = moveRow(db, q::ReleasedMove, q::ReleasedInsert, q::StockItemDeleteById, values, id);
    if (!del) {
        // An order line of another line with the same barcode stored the same suffix a moment ago:
        // the next try finds it taken and takes the next second.
        DbError e = del.error();
        if (orderLine && e.kind == DbError::Kind::UniqueViolation)
            e = DbError::make(e.number, DbError::busyText(), DbError::Kind::Busy);
        return failed(e);
    }
    if (del->taken != 1)
        return failed(DbError::make(
            0, QStringLiteral("%1 was moved by another user.").arg(unit.values.value(cBarcode).toString()),
            DbError::Kind::Refused));
    const qint64 line = unit.values.value(cBatchCode).toLongLong();
    if (auto s = counters::addUnitCounts(db, line, -unit.counts.value_or(counters::UnitCounts{})); !s)
        return failed(s.error());
    db.notices().stockLineChanged(values.value(cBatchCode).toLongLong());
    if (auto c = tx.commit(); !c)
        return failed(c.error());
    return moved(values, del->newId);
}

}  // namespace

Outcome releaseStockItem(Database& db, qint64 stockItemId, bool invoiceRow, const Clock& clock)
{
    return release(db, stockItemId, invoiceRow, 0, clock);
}

Outcome releaseToCustomer(Database& db, qint64 stockItemId, qint64 returnNo, const Clock& clock)
{
    return release(db, stockItemId, false, returnNo, clock);
}

Status soldOnReturnsSale(Database& db, qint64 releasedItemId, qint64 returnNo)
{
    if (returnNo <= 0)
        return okStatus();
    auto barcode = db.scalar(q::ReleasedBarcodeOf, {releasedItemId});
    if (!barcode)
        return barcode.error();
    if (!barcode->isValid())
        return okStatus();
    auto sale = db.scalar(q::SaleOfReturnThatBilled, {returnNo, *barcode});
    if (!sale)
        return sale.error();
    if (!sale->isValid() || sale->isNull())
        return okStatus();
    if (auto w = db.exec(q::ReleasedSoldOnSale, {sale->toLongLong(), releasedItemId}); !w)
        return w.error();
    return okStatus();
}

namespace {

// The line a row put back into stock goes onto, held until the caller's work ends (the row is held
// already): a unit onto a line of units, an order line of a multi-item line onto the multi-item line
// its quantity goes back to (stock/rules/PutBack.h).
Result<qint64> lineTakingRowBack(Database& db, const QVariantList& values)
{
    const qint64 own = values.value(cBatchCode).toLongLong();
    const QString barcode = values.value(cBarcode).toString();
    if (values.value(cMultiItem).toString() == text::flag(true))
        return stock::lineTakingQuantityBack(db, own, barcode, values.value(cQuantity).toLongLong());
    const stock::ModelLine model{values.value(cManufacturer).toString(), values.value(cModelName).toString(),
                                 values.value(cSpecification).toString(), values.value(cCategory).toString(),
                                 values.value(cPoNo), values.value(cSupplierNo), values.value(cUnitPrice),
                                 values.value(cSalesPrice)};
    return stock::lineTakingUnitBack(db, own, barcode, model);
}

}  // namespace

Outcome returnItem(Database& db, qint64 releasedItemId, const Clock& clock)
{
    Transaction tx(db);
    if (!tx.ok())
        return failed(tx.error());

    FoundUnit unit = findUnit(db, q::ReturnFindUnit, releasedItemId, false, clock);
    if (unit.outcome)
        return *unit.outcome;
    const qint64 id = unit.id;
    QVariantList values = unit.values;
    // A sold unit waiting on a return's despatch is the customer's, on its way back to them: it
    // stays where it is until the despatch goes, whichever road would bring it back into stock.
    const qint64 sale = values.value(cSalesOrderNo).toLongLong();
    auto waiting = db.select(q::ReturnDespatchWaiting, {values.value(cBarcode), sale, sale});
    if (!waiting)
        return failed(waiting.error());
    if (!waiting->isEmpty())
        return failed(DbError::make(0,
                                    QStringLiteral("Item %1 waits on Despatch No %2 to go back to its customer on "
                                                   "Return No %3, so it cannot come back into stock.")
                                        .arg(values.value(cBarcode).toString().trimmed())
                                        .arg(text::num(waiting->value(0, QStringLiteral("Despatch_No"))))
                                        .arg(text::num(waiting->value(0, QStringLiteral("Return_No")))),
                                    DbError::Kind::Refused));
    // An order line's quantity is counted back on its line by its caller; its row goes onto that line.
    auto line = lineTakingRowBack(db, values);
    if (!line)
        return failed(line.error());
    values[cBatchCode] = QVariant(*line);

    auto del = moveRow(db, q::ReturnMove, q::StockItemInsert, q::ReleasedDeleteById, values, id);
    if (!del) {
        DbError e = del.error();
        if (e.kind == DbError::Kind::UniqueViolation)
            e.description = QStringLiteral("A unit with the barcode %1 is in stock already.")
                                .arg(values.value(cBarcode).toString());
        return failed(e);
    }
    if (del->taken != 1)
        return failed(DbError::make(
            0, QStringLiteral("%1 was moved by another user.").arg(values.value(cBarcode).toString()),
            DbError::Kind::Refused));
    auto counted = counters::unitCounts(db, del->newId);
    if (!counted)
        return failed(counted.error());
    if (*counted)
        if (auto s = counters::addUnitCounts(db, (*counted)->batchCode, (*counted)->counts); !s)
            return failed(s.error());
    db.notices().stockLineChanged(values.value(cBatchCode).toLongLong());
    if (auto c = tx.commit(); !c)
        return failed(c.error());
    return moved(values, del->newId);
}

static QString notFoundText(const QString& barcode) { return barcode + QStringLiteral(" : this item could not be found!"); }

QString releaseMessage(const Outcome& o, const QString& barcode)
{
    switch (o.kind) {
    case Outcome::Kind::Moved: return {};
    case Outcome::Kind::NotFound: return notFoundText(barcode);
    case Outcome::Kind::Failed: break;
    }
    return QStringLiteral("Error in ReleaseStockItem : ") + QString::number(o.error.number) + QStringLiteral(" : ")
        + o.error.description;
}

QString returnMessage(const Outcome& o, const QString& barcode)
{
    switch (o.kind) {
    case Outcome::Kind::Moved: return {};
    case Outcome::Kind::NotFound: return notFoundText(barcode);
    case Outcome::Kind::Failed: break;
    }
    return errorBoxText(QStringLiteral("OrvantaBas"), QStringLiteral("ReturnItem"), o.error.number, o.error.description);
}

}  // namespace movements
