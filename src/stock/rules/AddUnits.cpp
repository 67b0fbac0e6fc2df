/*
 * Adds units to a stock line, either one with its own serial number and barcode or several with
 * made-up ones. The check and message functions only judge what was typed; the two add functions
 * do not call them, so a window runs them first. Both adds read the template's numbers before the
 * transaction opens, then inside it ask the user's permission, settle the line, insert, give
 * barcodes, recount the line and post a notice that it changed. The insert has to come before the
 * barcode, which is given by unit id, and the recount has to come after the last unit.
 */
#include "stock/rules/AddUnits.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "stock/rules/StockQueries.h"
#include "stock/rules/UnitActions.h"
#include "stock/rules/UndoableWork.h"
#include "stock/rules/UnitQueries.h"

#include <QLocale>
#include <cmath>

namespace stock {

namespace {

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

DbError typeMismatch(const QString& what, const QString& value)
{
    return DbError::make(13, QStringLiteral("Type mismatch (%1 '%2')").arg(what, value));
}

// A label that must hold a whole number when it holds anything.
Result<QVariant> wholeNumberOrNull(const QString& label, const QString& what)
{
    const QString t = label.trimmed();
    // Blank text succeeds as Null and is no error, so a caller that cannot do without the number
    // has to test for Null itself, as addOneUnit does with the line code. " 12 " gives 12, while
    // "12.5" is a type mismatch.
    if (t.isEmpty())
        return QVariant();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        return typeMismatch(what, label);
    return QVariant(n);
}

// A price label: an amount, or Null when the label is empty.
Result<QVariant> amountOrNull(const QString& label, const QString& what)
{
    if (label.trimmed().isEmpty())
        return QVariant();
    const std::optional<Money> m = Money::parse(label);
    if (!m)
        return typeMismatch(what, label);
    return m->toSql();
}

// The values every unit of the template shares, checked before anything is written.
struct Shared {
    QVariant poNo;
    QVariant salesPrice;
    QVariant unitPrice;
};

// Stops at the first text that cannot be read. The flag decides how strict the cost is: addOneUnit
// passes true, so a cost that Money::parse refuses becomes Null and the add goes on;
// addSeveralUnits passes false, so the same text ends the add with an error. The purchase order
// and the sales price are strict in both cases.
Result<Shared> sharedValues(const UnitTemplate& tpl, bool costOnlyWhenNumber)
{
    Shared s;
    auto po = wholeNumberOrNull(tpl.poNo, QStringLiteral("PO number"));
    if (!po)
        return po.error();
    s.poNo = *po;
    auto sales = amountOrNull(tpl.sales, QStringLiteral("sales price"));
    if (!sales)
        return sales.error();
    s.salesPrice = *sales;
    if (costOnlyWhenNumber) {
        const std::optional<Money> cost = Money::parse(tpl.cost);
        s.unitPrice = cost ? cost->toSql() : QVariant();
    } else {
        auto cost = amountOrNull(tpl.cost, QStringLiteral("unit cost"));
        if (!cost)
            return cost.error();
        s.unitPrice = *cost;
    }
    return s;
}

// Picks which of the line's counters addSeveralUnits numbers from. Blanks and case do not matter,
// so " Faulty " counts as faulty.
bool readsFaulty(const QString& condition)
{
    return condition.trimmed().compare(QLatin1String("FAULTY"), Qt::CaseInsensitive) == 0;
}

// Gives the new unit its barcode; DuplicateBarcode when another unit carries it.
Result<AddUnitResult> giveBarcode(Database& db, qint64 unitId, qint64 batchCode, const QString& typed)
{
    auto given = giveNewUnitBarcode(db, unitId, batchCode, typed, RecordMade::No);
    if (!given)
        return given.error();
    AddUnitResult r;
    r.unitId = unitId;
    r.barcode = given->barcode;
    // A barcode held elsewhere is a result and not an error. The unit's row is already inserted at
    // this point, so the caller has to take it back.
    if (given->holder) {
        r.outcome = AddOutcome::DuplicateBarcode;
        r.holder = *given->holder;
    }
    return r;
}

}  // namespace

Result<std::optional<LineTemplate>> templateOfLine(Database& db, const Session& user, qint64 batchCode)
{
    auto line = loadLine(db, batchCode);
    if (!line)
        return line.error();
    if (!*line)
        return std::optional<LineTemplate>();
    const LineRecord& l = **line;
    auto textOf = [&](const char* column) { return l.value(QLatin1String(column)).toString(); };
    auto amountOf = [&](const char* column) {
        const QVariant v = l.value(QLatin1String(column));
        // A Null price becomes empty text and not a zero amount; amountOrNull reads that empty
        // text as Null again when a unit is added.
        return v.isNull() ? QString() : Money::fromVariant(v).toString2(QLocale());
    };
    LineTemplate t;
    t.unit.batch = textOf("Batch_Code");
    t.unit.specification = textOf("Model_Specification");
    t.unit.category = textOf("Category");
    t.unit.subCategory = textOf("Sub_Category");
    t.unit.partNumber = textOf("Part_Number");
    t.unit.cost = amountOf("Cost_Price");
    t.unit.sales = amountOf("Sales_Price");
    t.unit.engineer = user.currentUser;
    t.unit.manufacturer = textOf("Manufacturer");
    t.unit.modelName = textOf("Model_Name");
    t.unit.poNo = textOf("PO_No");
    t.unit.supplier = textOf("Supplier");
    t.unit.stockCode = textOf("Stock_Code");

    auto po = db.select(q::PurchaseOrderDate, {text::num(l.value(QStringLiteral("PO_No")))});
    if (!po)
        return po.error();
    if (!po->isEmpty())
        t.deliveryDate = systemDateText(po->rows[0][1]);
    return std::optional<LineTemplate>(std::move(t));
}

// ---------------------------------------------------------------- one unit

AddUnitCheck checkAddUnit(const UnitEntry& e)
{
    // The first failing check is returned, so an entry with neither location nor grade is told
    // only about the location.
    if (serialNoText(e.serialNo).isEmpty())
        return AddUnitCheck::SerialNo;
    if (e.location.trimmed().isEmpty())
        return AddUnitCheck::Location;
    if (e.condition.isEmpty())
        return AddUnitCheck::Condition;
    if (e.grade.isEmpty())
        return AddUnitCheck::Grade;
    return AddUnitCheck::Ok;
}

QString addUnitMessage(AddUnitCheck check)
{
    switch (check) {
    case AddUnitCheck::SerialNo: return QStringLiteral("Serial No cannot be empty!");
    case AddUnitCheck::Location: return QStringLiteral("Location cannot be empty!");
    case AddUnitCheck::Condition: return QStringLiteral("Condition cannot be empty!");
    case AddUnitCheck::Grade: return QStringLiteral("Grade cannot be empty!");
    case AddUnitCheck::Ok: break;
    }
    return {};
}

Result<bool> serialInLine(Database& db, qint64 batchCode, const QString& serialNo)
{
    // The answer holds only as long as nobody else can add to the line. addOneUnit therefore asks
    // inside its transaction, after lineKindForUnits has taken the line.
    auto r = db.select(q::AddUnitSerialInLine, {batchCode, serialNoText(serialNo)});
    if (!r)
        return r.error();
    return !r->isEmpty();
}

QString duplicateSerialMessage()
{
    return QStringLiteral("This item's serial number and type is already booked into the system!\r\n"
                          "Please check the unique serial number.");
}

Result<LineKind> lineKindForUnits(Database& db, qint64 batchCode)
{
    auto r = db.select(q::AddUnitLine, {batchCode});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return LineKind::Gone;
    // The first column settles the matter when it is 1. The second is read only for the other
    // lines, to tell a removed one from one counted by quantity.
    if (text::num(r->rows[0][0]) == 1)
        return LineKind::OfUnits;
    // Compared as the column compares it, without regard to case.
    if (text::str(r->rows[0][1]).compare(QLatin1String("Deleted"), Qt::CaseInsensitive) == 0)
        return LineKind::Removed;
    return LineKind::CountedByQuantity;
}

QString notALineOfUnitsMessage(qint64 batchCode, LineKind kind)
{
    const QString instead = QStringLiteral("\r\nBook the unit in, or use Multi Add, which puts units of this model on a "
                                           "line of units.");
    switch (kind) {
    case LineKind::Removed:
        return QStringLiteral("Line %1 has been removed: a unit added to it would be hidden with it.").arg(batchCode) +
               instead;
    case LineKind::Gone:
        return QStringLiteral("Line %1 no longer exists: a unit added to it would be on no line.").arg(batchCode) +
               instead;
    case LineKind::CountedByQuantity:
    // A line of units has no refusal text of its own and would get the counted-by-quantity words
    // below, so ask only for a line that was refused.
    case LineKind::OfUnits: break;
    }
    return QStringLiteral("Line %1 is a multi-item line or a bundle: it is counted by quantity, and a unit added to "
                          "it would not be counted.")
               .arg(batchCode) +
           instead;
}

// Refusals come in two sorts. Permission, kind of line and serial number are settled before the
// insert, so those results are simply returned. A held barcode shows only after the insert, and
// that result has to leave through undo. The caller reads the outcome for all of them; an error
// means that a text could not be read or that the database work failed.
Result<AddUnitResult> addOneUnit(Database& db, const Session& user, const UnitTemplate& tpl, const UnitEntry& e,
                                 const QString& scannedBarcode, const QDateTime& now, const RecountFn& recount)
{
    auto code = wholeNumberOrNull(tpl.batch, QStringLiteral("line code"));
    if (!code)
        return code.error();
    if (code->isNull())
        return typeMismatch(QStringLiteral("line code"), tpl.batch);
    const qint64 batchCode = code->toLongLong();
    auto shared = sharedValues(tpl, true);
    if (!shared)
        return shared.error();

    // A barcode another workstation gave a unit meanwhile makes the add again from its start.
    return inUndoableTransactionWithRetries<AddUnitResult>(db, [&](auto undo) -> Result<AddUnitResult> {
        // Declared inside the work, so that a repeated run starts with a fresh result. The
        // permission is asked in here too, and so again on each run.
        AddUnitResult refused;
        auto may = mayChangeUnitsNow(db, user);
        if (!may)
            return may.error();
        if (!*may) {
            refused.outcome = AddOutcome::NotPermitted;
            return refused;
        }
        // Read as the line is taken, which it stays until the unit is on it.
        auto kind = lineKindForUnits(db, batchCode);
        if (!kind)
            return kind.error();
        if (*kind != LineKind::OfUnits) {
            refused.outcome = AddOutcome::NotALineOfUnits;
            refused.lineKind = *kind;
            return refused;
        }
        auto dup = serialInLine(db, batchCode, e.serialNo);
        if (!dup)
            return dup.error();
        if (*dup) {
            refused.outcome = AddOutcome::DuplicateSerial;
            return refused;
        }

        auto trimmedOrNull = [](const QString& s) { return textOrNull(s.trimmed()); };
        // The report's text and its flag both come from this trimmed string, so they cannot
        // disagree: a report of blanks alone gives Null and a flag that is off.
        const QString fault = e.faultReport.trimmed().toUpper();
        // Only the first eight characters of the supplier are stored, so "ABCDEFGHIJ" becomes
        // "ABCDEFGH"; blanks alone become Null.
        const QString supplier = tpl.supplier.trimmed().isEmpty() ? QString() : tpl.supplier.left(8);
        // The values go by position, so their order has to match the parameters of AddUnitInsert.
        // There are 21 here and five extras after them, 26 in all. addSeveralUnits fills the same
        // statement, so a change to the query means changing both lists.
        QVariantList p{tpl.category,
                       textOrNull(lineKeyText(tpl.manufacturer).toUpper()),
                       textOrNull(lineKeyText(tpl.modelName).toUpper()),
                       serialNoText(e.serialNo).toUpper(),
                       trimmedOrNull(tpl.specification),
                       trimmedOrNull(tpl.stockCode),
                       e.location.trimmed(),
                       trimmedOrNull(tpl.engineer),
                       textOrNull(fault),
                       text::flag(!fault.isEmpty()),
                       shared->poNo,
                       textOrNull(supplier),
                       shared->salesPrice,
                       trimmedOrNull(tpl.subCategory),
                       trimmedOrNull(tpl.partNumber),
                       trimmedOrNull(tpl.interface),
                       shared->unitPrice,
                       trimmedOrNull(e.grade),
                       trimmedOrNull(e.condition),
                       batchCode,
                       QVariant(now)};
        // An empty extra still takes its place as Null; leaving it out would shift the ones after
        // it and make the parameter count wrong.
        for (const QString& extra : e.extras)
            p << (extra.isEmpty() ? QVariant() : QVariant(extra.trimmed()));
        auto id = db.insert(q::AddUnitInsert, p);
        if (!id)
            return id.error();
        auto added = giveBarcode(db, *id, batchCode, scannedBarcode);
        if (!added)
            return added;
        // The row is in the table by now, so a plain return would keep a unit without the scanned
        // barcode. undo takes the insert back and still hands the caller the outcome and the
        // holder.
        if (added->outcome != AddOutcome::Added)
            return undo(*added);
        // Recounted in the same transaction as the insert, so the line's counters and the new unit
        // are kept or dropped together.
        if (auto s = recount(db, batchCode); !s)
            return s.error();
        db.notices().stockLineChanged(batchCode);
    return added;
    });
}

QString unitAddedMessage(const QString& barcode)
{
    return QStringLiteral("Unit has been successfully entered into database\r\nThe barcode number is: ") + barcode;
}

// ---------------------------------------------------------------- the line of units of a model

Result<LineOfUnitsFound> lineOfUnitsForModel(Database& db, const ModelLine& model, qint64 preferred)
{
    // A second workstation making a line of the same model waits here, then finds the first one's.
    if (auto g = db.select(q::LineMakeGuard); !g)
        return g.error();
    const QVariantList key{model.manufacturer, model.modelName};
    // Both queries take the preferred line twice, around the specification. With purchase order 41
    // the values are manufacturer, model, 41, preferred, specification, preferred. Without an
    // order the 41 drops out and the other query is used, because in SQL a comparison with Null
    // matches no row.
    const QVariantList which{preferred, model.specification, preferred};
    auto found = model.poNo.isNull() ? db.select(q::MultiAddLineNoOrder, key + which)
                                     : db.select(q::MultiAddLine, key + QVariantList{model.poNo} + which);
    if (!found)
        return found.error();
    LineOfUnitsFound line;
    if (!found->isEmpty()) {
        // Only the first row is used, so the query's own ordering decides which line wins when
        // several fit.
        const QVector<QVariant>& row = found->rows[0];
        line.batchCode = text::num(row[0]);
        line.available = text::num(row[1]);
        line.faulty = text::num(row[2]);
        return line;
    }
    auto id = db.insert(q::MultiAddNewLine, {model.modelName, model.manufacturer, model.specification, model.category,
                                             model.poNo, model.supplier, model.costPrice, model.salesPrice});
    if (!id)
        return id.error();
    // A new line's code is the id its insert returned, so it can only be written in this second
    // step. Both steps need the caller's transaction, or a failure here would leave a line without
    // its code.
    if (auto n = db.exec(q::MultiAddNewLineCode, {*id}); !n)
        return n.error();
    line.batchCode = *id;
    // The counters stay at 0 for a line just made, so its made-up serial numbers start from 1.
    line.made = true;
    return line;
}

// ---------------------------------------------------------------- several units

MultiAddCheck checkMultiAdd(const UnitEntry& e)
{
    // There is no serial number check, because addSeveralUnits makes the serial numbers itself.
    if (e.location.trimmed().isEmpty())
        return MultiAddCheck::Location;
    if (e.grade.trimmed().isEmpty())
        return MultiAddCheck::Grade;
    if (e.condition.trimmed().isEmpty())
        return MultiAddCheck::Condition;
    return MultiAddCheck::Ok;
}

QString multiAddMessage(MultiAddCheck check)
{
    switch (check) {
    case MultiAddCheck::Location: return QStringLiteral("Please enter a Location for these Items");
    case MultiAddCheck::Grade: return QStringLiteral("Please select a Grade for these Items");
    case MultiAddCheck::Condition: return QStringLiteral("Please select a Condition for these Items");
    case MultiAddCheck::Ok: break;
    }
    return {};
}

QString multiAddQuantityPrompt()
{
    return QStringLiteral(
        "Enter Quantity of same model. Serial numbers and Barcodes can be amended later for these items");
}

QString multiAddQuantityTitle() { return QStringLiteral("Multiple Entry"); }

Result<std::optional<int>> multiAddQuantity(const QString& answer)
{
    const QString t = answer.trimmed();
    if (t.isEmpty())
        return std::optional<int>();
    bool ok = false;
    // The user's locale is tried first and the plain C form only if that fails. Where a point
    // groups thousands, "1.500" is therefore 1500 and never 1.5.
    double d = QLocale().toDouble(t, &ok);
    if (!ok)
        d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return DbError::make(13, QStringLiteral("Type mismatch"));
    const double rounded = std::nearbyint(d);  // the default rounding: halves to the even number
    // The range is tested after rounding and before the cast to int: 32767.4 passes as 32767,
    // while 32767.5 rounds to 32768 and is refused. Halves go to the even number, so 2.5 gives 2
    // and 3.5 gives 4. Zero and negative numbers pass here; addSeveralUnits adds nothing for them.
    if (rounded > 32767.0 || rounded < -32768.0)
        return DbError::make(6, QStringLiteral("Overflow"));
    return std::optional<int>(int(rounded));
}

Result<MultiAddResult> addSeveralUnits(Database& db, const Session& user, const UnitTemplate& tpl,
                                       const UnitEntry& e, int quantity, const QDateTime& now,
                                       const std::function<void(int, int)>& progress, const RecountFn& recount)
{
    // Not an error: the caller gets line code 0 and empty lists, the same result as for a user
    // without permission.
    if (quantity <= 0)
        return MultiAddResult{};
    auto shared = sharedValues(tpl, false);
    if (!shared)
        return shared.error();
    bool codeOk = false;
    // Unlike in addOneUnit, a line code that is no number does not stop the add. It is passed on
    // as 0, and the line is then looked for by its model.
    const qint64 labelCode = tpl.batch.trimmed().toLongLong(&codeOk);

    return inTransactionWithRetries(db, [&]() -> Result<MultiAddResult> {
        // Filled inside the work, so that serial numbers and ids from a failed run cannot pile up
        // in a later one.
        MultiAddResult result;
        auto may = mayChangeUnitsNow(db, user);
        if (!may)
            return may.error();
        if (!*may)
            return result;
        const QString manufacturer = lineKeyText(tpl.manufacturer).toUpper();
        const QString modelName = lineKeyText(tpl.modelName).toUpper();
        const ModelLine model{manufacturer, modelName, tpl.specification, tpl.category, shared->poNo,
                              textOrNull(tpl.supplier.trimmed()), shared->unitPrice, shared->salesPrice};
        auto line = lineOfUnitsForModel(db, model, codeOk ? labelCode : 0);
        if (!line)
            return line.error();
        result.batchCode = line->batchCode;
        result.newLine = line->made;
        // Read once, before the loop, so the numbers run on from the count the line had before
        // this add.
        const qint64 base = readsFaulty(e.condition) ? line->faulty : line->available;

        const QString fault = e.faultReport;
        // The report is taken untrimmed here, and the texts "NONE" and "none" stand for no report:
        // the units then get Null and a flag that is off.
        const bool noReport = fault.isEmpty() || fault == QLatin1String("NONE") || fault == QLatin1String("none");
        for (int k = 1; k <= quantity; ++k) {
            // The callback may be empty. It runs inside the transaction, so a slow one keeps the
            // line held for longer, and a repeated run counts from 1 again.
            if (progress)
                progress(k, quantity);
            const QString serial =
                (lineKeyText(tpl.modelName) + QString::number(result.batchCode) + QString::number(base + k)).toUpper();
            // Same 26 positions as in addOneUnit. The three Nulls after the sales price are the
            // sub-category, part number and interface, and the last five are the extras, none of
            // which a multiple add carries.
            QVariantList p{tpl.category, manufacturer, modelName, serial, tpl.specification,
                           textOrNull(tpl.stockCode), textOrNull(e.location), tpl.engineer,
                           noReport ? QVariant() : QVariant(fault.toUpper()), text::flag(!noReport), shared->poNo,
                           tpl.supplier.trimmed(), shared->salesPrice, QVariant(), QVariant(), QVariant(),
                           shared->unitPrice, textOrNull(e.grade.trimmed()), textOrNull(e.condition.trimmed()),
                           result.batchCode, QVariant(now), QVariant(), QVariant(), QVariant(), QVariant(),
                           QVariant()};
            auto id = db.insert(q::AddUnitInsert, p);
            if (!id)
                return id.error();
            auto given = giveNewUnitBarcode(db, *id, result.batchCode, QString(), RecordMade::No);
            if (!given)
                return given.error();
            // MultiAddResult has no field for a refusal, so a held barcode is returned as an
            // error. That ends the whole add, including the units inserted earlier in the loop.
            if (given->holder)
                return DbError::make(0, barcodeHeldMessage(given->barcode, *given->holder),
                                     DbError::Kind::Refused);
            result.serialNumbers << serial;
            result.unitIds << *id;
        }
        // One recount after the loop covers all the new units.
        if (auto s = recount(db, result.batchCode); !s)
            return s.error();
        db.notices().stockLineChanged(result.batchCode);
    return result;
    });
}

}  // namespace stock
