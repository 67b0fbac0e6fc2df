/*
 * Checks what is typed for a purchase order line and carries each change of a line to the
 * database. Form texts pass through checkLine, which yields the numbers that addLine and
 * updateLine then take together with the form. Writes run in one transaction that reads the user's
 * right first, then locks the order and does its checks, and only then writes and raises a change
 * notice. The lock must come before the checks, or another workstation could change the order
 * between check and write. Refusals travel as errors of Kind::Refused, apart from database
 * failures.
 */
#include "purchasing/rules/PoLines.h"

#include "core/Quantity.h"
#include "core/TextHelpers.h"
#include "core/db/StoredRights.h"
#include "core/db/Values.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/rules/PurchasingQueries.h"

#include <functional>

namespace purchasing {

namespace {

// Both loaders build their rows here, so their two queries must return every column named below.
// Texts are trimmed on the way in, which lets stored padding be ignored by whoever compares them.
LineRow lineOf(const RowSet& r, int i)
{
    LineRow l;
    auto text = [&](const char* c) { return r.text(i, QLatin1String(c)).trimmed(); };
    l.id = r.value(i, QStringLiteral("id")).toLongLong();
    l.poNo = r.value(i, QStringLiteral("PO_No")).toLongLong();
    l.category = text("Category");
    l.subCategory = text("SubCategory");
    l.stockCode = text("Stock_Code");
    l.manufacturer = text("Manufacturer");
    l.modelNo = text("Model_No");
    l.specification = text("Specification");
    l.quantity = r.value(i, QStringLiteral("Quantity")).toLongLong();
    l.unitPrice = Money::fromVariant(r.value(i, QStringLiteral("Unit_Price")));
    l.totalPrice = Money::fromVariant(r.value(i, QStringLiteral("Total_Price")));
    l.received = text("Received").compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    return l;
}

// The model, maker and specification are the keys book-in finds the line's units by: trimmed as
// every key is.
QVariantList lineValues(const LineForm& f, const LineValues& v)
{
    // The order of this list is a contract: addLine binds it as it stands after the order number,
    // and updateLine picks from it by index. Moving an entry means changing both uses.
    return {f.category.trimmed(),       f.stockCode.trimmed(),           f.subCategory.trimmed(),
            text::trimKey(f.modelNo),   text::trimKey(f.manufacturer),   text::trimKey(f.specification),
            v.quantity,                 v.unitPrice.toSql(),             v.total.toSql()};
}

// A quantity beyond the count column is refused by the rule too, whichever road typed it.
Status quantityFits(const LineValues& v)
{
    if (v.quantity < 1 || !quantity::fits(v.quantity))
        return DbError::make(0, quantity::tooLargeMessage(), DbError::Kind::Refused);
    return okStatus();
}

// The order's lines as they would be with `values` on the line `lineId` (0: a new line), held
// against the order's totals before anything is written.
Status orderTakesLine(Database& db, qint64 poNo, qint64 lineId, const LineValues& values)
{
    auto lines = loadLines(db, poNo);
    if (!lines)
        return lines.error();
    // Only the id, quantity and unit price are filled, because the totals are worked out from
    // quantity and price alone. This row serves the check and is never written.
    LineRow changed;
    changed.id = lineId;
    changed.quantity = values.quantity;
    changed.unitPrice = values.unitPrice;
    bool replaced = false;
    // A changed line takes the place of its stored version, so it isn't counted twice: raising a
    // line from 2 to 5 units is checked with 5, not 7.
    for (LineRow& l : *lines)
        if (lineId != 0 && l.id == lineId) {
            l = changed;
            replaced = true;
        }
    if (!replaced)
        lines->append(changed);
    // The check prices the lines with the stored carriage and surcharge and the highest listed tax
    // rate, so a line that passes also fits under any lower listed rate.
    return totalsStayInRange(db, poNo, *lines);
}

}  // namespace

Result<QVector<LineRow>> loadLines(Database& db, qint64 poNo)
{
    // An order number without lines gives an empty list, not an error; callers that need lines
    // must test for that themselves.
    auto r = db.select(q::PoLines, {poNo});
    if (!r)
        return r.error();
    QVector<LineRow> lines;
    for (int i = 0; i < r->size(); ++i)
        lines.append(lineOf(*r, i));
    return lines;
}

Result<std::optional<LineRow>> loadLine(Database& db, qint64 lineId)
{
    auto r = db.select(q::PoLine, {lineId});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<LineRow>();
    return std::optional<LineRow>(lineOf(*r, 0));
}

// The first failing test decides the message, so the order of the tests is the order in which the
// user hears of mistakes. The refusal also names the field at fault, or None for a missing
// category.
std::variant<LineValues, LineRefusal> checkLine(const LineForm& form, const QLocale& locale)
{
    if (form.category.trimmed().isEmpty())
        return LineRefusal{QStringLiteral("No Category selected!")};
    if (form.quantityText.isEmpty())
        return LineRefusal{QStringLiteral("No Quantity specified!"), LineField::Quantity};
    // This must come before the conversion below: a number too long for qint64 fails to convert
    // and would otherwise be reported as not being a whole number.
    if (quantity::isBeyond(form.quantityText, locale))
        return LineRefusal{quantity::tooLargeMessage(locale), LineField::Quantity};
    bool whole = false;
    const qint64 n = locale.toLongLong(form.quantityText.trimmed(), &whole);
    // Money::parse only tells two mistakes apart here. In English, "abc" is no number at all and
    // stops at this message, while "2.5" is a number and goes on to the whole-number message
    // below.
    if (!whole && !Money::parse(form.quantityText, locale))
        return LineRefusal{QStringLiteral("Only numbers should be entered in Quantity field!"), LineField::Quantity};
    if (!whole || n < 1)
        return LineRefusal{QStringLiteral("The quantity must be a whole number of 1 or more!"), LineField::Quantity};
    if (form.unitPriceText.isEmpty())
        return LineRefusal{QStringLiteral("Unit Price field is empty!"), LineField::UnitPrice};
    const MaybeMoney price = Money::parse(form.unitPriceText, locale);
    if (!price)
        return LineRefusal{QStringLiteral("Use only numerical characters in the Unit Price field!\ne.g. 199.99"),
                           LineField::UnitPrice};
    if (*price < Money())
        return LineRefusal{QStringLiteral("The unit price cannot be less than 0!"), LineField::UnitPrice};

    // The product is rounded, not the price: 3 at 19.99 gives 59.97, and 10 at 1.004 gives 10.04.
    // A product out of range leaves no value, which the refusal marks with its last member.
    const MaybeMoney total = roundCurrency(price * n, 2);
    if (!total)
        return LineRefusal{QStringLiteral("Quantity * unit price is too large"), LineField::Quantity, true};
    return LineValues{n, *price, *total};
}

QString purchaseOrderNeedsTheRight(Right road)
{
    return storedrights::onlyWithRight(road, QStringLiteral("change a purchase order"));
}

Status purchaseOrderRight(Database& db, const Session& user, Right road)
{
    // Failing to read the right and not holding it are kept apart: the first passes on the
    // database error, the second becomes a refusal with its own text.
    auto may = storedrights::mayUse(db, user, road);
    if (!may)
        return may.error();
    if (!*may)
        return DbError::make(0, purchaseOrderNeedsTheRight(road), DbError::Kind::Refused);
    return okStatus();
}

Result<qint64> addLine(Database& db, const Session& user, Right road, qint64 poNo, const LineForm& form,
                       const LineValues& values)
{
    // Tested again although checkLine has the same limits, since the values come from the caller;
    // a bad quantity is turned away before a transaction is opened.
    if (auto s = quantityFits(values); !s)
        return s.error();
    return inTransaction(db, [&]() -> Result<qint64> {
        if (auto may = purchaseOrderRight(db, user, road); !may)
            return may.error();
        // The order is held while the line goes in: a delete or a completion on another
        // workstation either finishes first, and the line is refused, or waits and sees it.
        auto order = db.select(q::PoLock, {poNo});
        if (!order)
            return order.error();
        if (order->isEmpty())
            return DbError::make(0, kOrderGone, DbError::Kind::Refused);
        // The status is read from the locked row, so it can't change before the insert. Padding
        // and letter case don't matter, but any other status, an empty one included, closes the
        // order to new lines.
        if (order->text(0, QStringLiteral("Status")).trimmed().compare(kPending, Qt::CaseInsensitive) != 0)
            return DbError::make(0, kOrderClosedToLines, DbError::Kind::Refused);
        // Done under the lock, because two lines added at the same time could each fit alone and
        // together take the totals out of range.
        if (auto s = orderTakesLine(db, poNo, 0, values); !s)
            return s.error();
        QVariantList params{poNo};
        params.append(lineValues(form, values));
        db.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, poNo);
        return db.insert(q::PoLineAdd, params);
    });
}

namespace {

// Runs one statement on a line while the line's order is held, as a new line is added: a
// completion or a delete of the order on another workstation either commits first, and is seen
// here, or waits until this is done. A completed order keeps its lines when `completedKeepsLines`.
Result<bool> changeLine(Database& db, const Session& user, Right road, qint64 lineId, bool completedKeepsLines,
                        const std::function<Result<qint64>()>& write)
{
    return inTransaction(db, [&]() -> Result<bool> {
        if (auto may = purchaseOrderRight(db, user, road); !may)
            return may.error();
        // Callers pass only the line's id, so its order number has to be found before the order
        // can be locked.
        auto po = db.scalar(q::PoOfLine, {lineId});
        if (!po)
            return po.error();
        // There is no order to lock when the line is gone or carries no order number. The write
        // still runs, and its row count tells the two cases apart.
        const bool onOrder = po->isValid() && !po->isNull();
        if (onOrder) {
            auto order = db.select(q::PoLock, {po->toLongLong()});
            if (!order)
                return order.error();
            // Only deleteLine asks for this test; updateLine passes false and may correct a
            // completed order. When the order's own row is missing, the write goes ahead.
            if (completedKeepsLines && !order->isEmpty()
                && order->text(0, QStringLiteral("Status")).trimmed().compare(kPending, Qt::CaseInsensitive) != 0)
                return DbError::make(0, kOrderClosedToDeletes, DbError::Kind::Refused);
        }
        auto r = write();
        if (!r)
            return r.error();
        // No row changed means no notice, so other workstations aren't told of a change that did
        // not happen.
        if (*r > 0 && onOrder)
            db.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, po->toLongLong());
        return *r > 0;
    });
}

}  // namespace

Result<bool> updateLine(Database& db, const Session& user, Right road, qint64 lineId, const LineForm& form,
                        const LineValues& values)
{
    if (auto s = quantityFits(values); !s)
        return s.error();
    const QVariantList v = lineValues(form, values);
    // Category, SubCategory, Stock_Code, Manufacturer, Model_No, Specification, Quantity, Unit_Price, Total_Price.
    return changeLine(db, user, road, lineId, false, [&]() -> Result<qint64> {
        // The write gets no order number from changeLine, so it is read again here, now under the
        // lock. For a line that is gone the totals check is skipped, the update finds no row and
        // the result is false.
        auto po = db.scalar(q::PoOfLine, {lineId});
        if (!po)
            return po.error();
        if (po->isValid() && !po->isNull())
            if (auto s = orderTakesLine(db, po->toLongLong(), lineId, values); !s)
                return s.error();
        // The update names its columns in another order than lineValues lists them, hence the
        // swapped pairs: v[2] is the sub-category and v[1] the stock code, v[4] the manufacturer
        // and v[3] the model.
        return db.exec(q::PoLineUpdate, {v[0], v[2], v[1], v[4], v[3], v[5], v[6], v[7], v[8], lineId});
    });
}

Result<bool> deleteLine(Database& db, const Session& user, Right road, qint64 lineId)
{
    // No totals check is made for a delete, so a line that pushed the totals out of range can
    // still be removed.
    return changeLine(db, user, road, lineId, true, [&] { return db.exec(q::PoLineDelete, {lineId}); });
}

Status setReceived(Database& db, const Session& user, Right road, qint64 poNo, qint64 lineId, bool received)
{
    return inTransaction(db, [&]() -> Status {
        if (auto may = purchaseOrderRight(db, user, road); !may)
            return may;
        auto order = db.select(q::PoLock, {poNo});
        if (!order)
            return order.error();
        if (order->isEmpty())
            return DbError::make(0, kOrderGone, DbError::Kind::Refused);
        // The line is looked up by order and line number together, so a line's id paired with
        // another order's number is refused just as a deleted line is.
        auto now = db.select(q::PoLineReceived, {poNo, lineId});
        if (!now)
            return now.error();
        if (now->isEmpty())
            return DbError::make(0, QStringLiteral("This line is no longer on the Purchase Order."), DbError::Kind::Refused);
        const bool isReceived =
            now->text(0, QStringLiteral("Received")).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        // Compared under the lock, after any earlier marking has been committed, so the value read
        // is the one the update would replace.
        if (isReceived == received)
            return DbError::make(0,
                                 received ? QStringLiteral("This line has already been marked received on another workstation.")
                                          : QStringLiteral("This line has already been marked not received on another workstation."),
                                 DbError::Kind::Refused);
        auto w = db.exec(q::PoLineSetReceived, {received, poNo, lineId});
        if (!w)
            return w.error();
        db.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, poNo);
        return okStatus();
    });
}

}  // namespace purchasing
