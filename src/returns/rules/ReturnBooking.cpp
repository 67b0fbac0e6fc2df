#include "returns/rules/ReturnBooking.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "core/db/MarkedBarcodes.h"
#include "returns/rules/BilledPrice.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/rules/TakenBack.h"

namespace returns {
namespace {

const NamedQuery BookingReturn{"ReturnsCmd", "booking",
                               "SELECT Status, Sales_Order_No, Invoice_No FROM return_s WHERE Return_No = ?"};
const NamedQuery BookingReturnLock{"ReturnsCmd", "booking lock",
                                   "SELECT Status, Sales_Order_No, Invoice_No FROM return_s WHERE Return_No = ?{FOR_UPDATE}"};
const NamedQuery BookingDuplicate{"ReturnedItemsCmd", "duplicate",
                                  "SELECT id FROM returned_items WHERE Return_No = ? AND Barcode_No = ? LIMIT 1"};
#define ORV_BOOKING_UNIT                                                                                         \
    "SELECT id, Barcode_No, Invoice_No, Batch_Code, Despatch_No, Sales_Order_No, Specification, Manufacturer, " \
    "Model_Name, Sales_Price, Quantity, Fault_Report, Multi_Item, Condition, Return_No FROM released_items "    \
    "WHERE Barcode_No = ? "                                                                                      \
    "ORDER BY id DESC LIMIT 1"
const NamedQuery BookingUnit{"CheckReturnedItem", "", ORV_BOOKING_UNIT};
const NamedQuery BookingUnitLock{"CheckReturnedItem", "lock", ORV_BOOKING_UNIT "{FOR_UPDATE}"};
#undef ORV_BOOKING_UNIT
// Only a row that took back the sale's billing of the unit is the sale's (TakenBack.h): one booked
// before the sale billed it, at nothing, holds the unit against no billing of that sale.
const QString kTookBackTheSale = tookBackItsSale(QStringLiteral("ri"), QStringLiteral("r.Sales_Order_No"));
const NamedQuery BookingOpenReturn{
    "ReturnedItemsCmd", "open return",
    "SELECT r.Return_No FROM returned_items ri JOIN return_s r ON r.Return_No = ri.Return_No "
    "WHERE ri.Barcode_No = ? AND ri.Return_No <> ? AND r.Sales_Order_No = ? "
    "AND (r.Status IS NULL OR r.Status <> 'Complete') AND " + kTookBackTheSale + " ORDER BY r.Return_No LIMIT 1"};
// What the sale's other returns took back and the customer has not got again (UnitOnSale's
// returnedBefore), read from their own rows of the unit: what became of it, whether a credit of
// its return gave it back, and whether it took back the sale's billing at all.
const NamedQuery BookingReturnedBefore{
    "ReturnedItemsCmd", "returned before",
    "SELECT COALESCE(SUM(ri.Quantity), 0) FROM returned_items ri JOIN return_s r ON r.Return_No = ri.Return_No "
    "WHERE ri.Barcode_No = ? AND ri.Return_No <> ? AND r.Sales_Order_No = ? "
    "AND (EXISTS (SELECT 1 FROM credits c WHERE c.Return_No = ri.Return_No) OR ri.Status IS NULL "
    "OR NOT (ri.Status = 'Repaired' OR (ri.Status = 'Returned to Customer' AND EXISTS (SELECT 1 FROM despatch d "
    "WHERE d.Despatch_No = ri.Despatch_No AND d.Status = 'Complete')))) AND " + kTookBackTheSale};
// The sale that billed a sold unit of no sale, while the return names no customer: the last sale
// to bill it (the newest invoice row of the unit), when it billed it after its last return (the
// return that last took it back, by the returns' own rows). Whoever bought it then had it last,
// whoever that return's customer was. The unit card's Restock took the unit off that order, and its
// Release gave it back to them on no sale. An earlier sale never answers: the last one billed it
// after the earlier one, and if that was before the last return, so was the earlier one.
const NamedQuery BookingSaleAfterLastReturn{
    "SoldItemsCmd", "sale that billed a unit of no sale after its last return",
    "SELECT i.Sales_Order_No FROM invoice_items i JOIN sales_order so ON so.Sales_Order_No = i.Sales_Order_No "
    "JOIN return_s r ON r.Return_No = ? WHERE i.Barcode_No = ? AND NULLIF(TRIM(r.Customer_No), '') IS NULL "
    "AND i.id = (SELECT MAX(newest.id) FROM invoice_items newest WHERE newest.Barcode_No = i.Barcode_No) AND "
    + billedAfterRow(QStringLiteral("i"), QStringLiteral("(SELECT x.id FROM returned_items x WHERE x.Barcode_No = "
                                                         "i.Barcode_No AND x.Return_No <> r.Return_No "
                                                         "ORDER BY x.id DESC LIMIT 1)"))};
// Else: the newest invoice row of the barcode on a sale of the return's customer; while the return
// names none, of the customer named by the unit's last return (its row's mark, or the newest
// return that took it back), who had it back last, never another customer's whose sale billed it
// before that return. Only a unit no return ever named is looked for on any customer's sale.
const NamedQuery BookingSaleThatBilled{
    "SoldItemsCmd", "sale that billed a unit of no sale",
    "SELECT i.Sales_Order_No FROM invoice_items i JOIN sales_order so ON so.Sales_Order_No = i.Sales_Order_No "
    "JOIN return_s r ON r.Return_No = ? WHERE i.Barcode_No = ? "
    "AND TRIM(so.Customer_No) = COALESCE(NULLIF(TRIM(r.Customer_No), ''), "
    "(SELECT TRIM(lr.Customer_No) FROM return_s lr WHERE lr.Return_No <> r.Return_No "
    "AND NULLIF(TRIM(lr.Customer_No), '') IS NOT NULL AND (lr.Return_No = ? OR EXISTS (SELECT 1 FROM "
    "returned_items x WHERE x.Return_No = lr.Return_No AND x.Barcode_No = i.Barcode_No)) "
    "ORDER BY lr.Return_No DESC LIMIT 1), TRIM(so.Customer_No)) "
    "ORDER BY i.id DESC LIMIT 1"};
// Booked as sold on that sale, the row says so from then on.
const NamedQuery BookingSoldOn{"Released_Items", "sold on",
                               "UPDATE released_items SET Sales_Order_No = ? WHERE id = ? AND Sales_Order_No IS NULL"};
const NamedQuery BookingOrder{"GetInvSOCmd", "booking",
                              "SELECT Customer_No, Sales_Person FROM sales_order WHERE Sales_Order_No = ?"};
const NamedQuery BookingHeader{"ReturnsCmd", "booking header",
                               "UPDATE return_s SET Customer_No = ?, Despatch_No = ?, Sales_Order_No = ?, "
                               "Invoice_No = COALESCE(?, Invoice_No) WHERE Return_No = ?"};
const NamedQuery BookingFaulty{"Released_Items", "faulty",
                               "UPDATE released_items SET Condition = 'FAULTY', Return_No = ?, Fault_Report = ? WHERE id = ?"};
const NamedQuery BookingMark{"Released_Items", "return", "UPDATE released_items SET Return_No = ? WHERE id = ?"};
// What the faulty mark replaced, kept on the return's own row of the unit for its Delete.
const NamedQuery BookingFaultyBefore{"returned_items", "before the faulty mark",
                                     "UPDATE returned_items SET Condition_Before = ?, Fault_Report_Before = ? WHERE id = ?"};
const NamedQuery BookingInsert{"returned_items", "booking",
                               "INSERT INTO returned_items (Return_No, Barcode_No, Fault_Report, Manufacturer, Model_Name, "
                               "Specification, Customer_No, Sales_Price, Quantity, Batch_Code) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"};

std::optional<qint64> number(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return text::num(v);
}

struct Found {
    BookingCheck check;
    qint64 unitId = 0;
    RowSet unit;
    bool saleFound = false;  // a unit of no sale, found sold on a sale that billed it to the customer
};

// The sold units (the newest released row of each) a scanned or typed text may name. A barcode an
// earlier version stored with a mark no label shows, kept so by the upgrade, is named by the text
// as stored; the label's text names the unit stored as it reads and every unit kept with marks
// under it, as the key of each (text::trimKey) reads.
Result<QVector<RowSet>> soldUnitsNamed(Database& db, const QString& typed, bool lock)
{
    QVector<RowSet> found;
    auto look = [&](const QString& barcode) -> Status {
        auto unit = db.select(lock ? BookingUnitLock : BookingUnit, {barcode});
        if (!unit)
            return unit.error();
        if (!unit->isEmpty())
            found << *unit;
        return okStatus();
    };
    const QString key = text::trimKey(typed);
    if (key.isEmpty())
        return found;
    if (typed != key) {
        if (auto s = look(typed); !s)
            return s.error();
        if (!found.isEmpty())
            return found;
    }
    if (auto s = look(key); !s)
        return s.error();
    auto kept = schema::markedbarcodes::keptReadingAs(db, key);
    if (!kept)
        return kept.error();
    for (const QString& barcode : *kept)
        if (auto s = look(barcode); !s)
            return s.error();
    return found;
}

// Every check, in the order the user meets them; `lock` holds the return and the unit.
Result<Found> runChecks(Database& db, qint64 returnNo, const QString& typed, std::optional<qint64> quantity, bool lock)
{
    Found f;
    BookingCheck& c = f.check;
    auto refuse = [&](BookingRefusal r) -> Result<Found> {
        c.refusal = r;
        return f;
    };
    auto ret = db.select(lock ? BookingReturnLock : BookingReturn, {returnNo});
    if (!ret)
        return ret.error();
    if (ret->isEmpty())
        return refuse(BookingRefusal::ReturnMissing);
    if (ret->text(0, QStringLiteral("Status")).trimmed().compare(QLatin1String("Complete"), Qt::CaseInsensitive) == 0)
        return refuse(BookingRefusal::ReturnComplete);
    const std::optional<qint64> returnOrder = number(ret->value(0, QStringLiteral("Sales_Order_No")));
    const std::optional<qint64> returnInvoice = number(ret->value(0, QStringLiteral("Invoice_No")));

    auto units = soldUnitsNamed(db, typed, lock);
    if (!units)
        return units.error();
    // Where the text names several sold units, the one the return's sale sold is meant.
    if (units->size() > 1 && returnOrder) {
        QVector<RowSet> ofTheSale;
        for (const RowSet& unit : *units)
            if (number(unit.value(0, QStringLiteral("Sales_Order_No"))) == returnOrder)
                ofTheSale << unit;
        if (ofTheSale.size() == 1)
            *units = ofTheSale;
    }
    const QString barcode =
        units->isEmpty() ? text::trimKey(typed) : units->first().text(0, QStringLiteral("Barcode_No"));
    auto dup = db.select(BookingDuplicate, {returnNo, barcode});
    if (!dup)
        return dup.error();
    if (!dup->isEmpty())
        return refuse(BookingRefusal::Duplicate);
    if (units->isEmpty())
        return refuse(BookingRefusal::NotSold);
    if (units->size() > 1) {
        for (const RowSet& unit : *units)
            c.units << unit.text(0, QStringLiteral("Barcode_No"));
        return refuse(BookingRefusal::SeveralUnits);
    }
    const RowSet* unit = &units->first();
    f.unit = *unit;
    f.unitId = text::num(unit->value(0, QStringLiteral("id")));
    UnitOnSale& u = c.unit;
    u.barcode = unit->text(0, QStringLiteral("Barcode_No"));
    u.multiItem = text::isTrue(unit->value(0, QStringLiteral("Multi_Item")));
    u.sold = text::num(unit->value(0, QStringLiteral("Quantity")));
    u.despatchNo = text::num(unit->value(0, QStringLiteral("Despatch_No")));

    // The unit's sale: its own order; for a single unit of none, the sale that billed it to the
    // customer; else (a unit released on its card) the return's. The invoice is that order's when
    // the unit carries none.
    std::optional<qint64> unitOrder = number(unit->value(0, QStringLiteral("Sales_Order_No")));
    if (!unitOrder && !u.multiItem) {
        auto billed = db.scalar(BookingSaleAfterLastReturn, {returnNo, u.barcode});
        if (billed && (!billed->isValid() || billed->isNull()))
            billed = db.scalar(BookingSaleThatBilled,
                               {returnNo, u.barcode, text::num(unit->value(0, QStringLiteral("Return_No")))});
        if (!billed)
            return billed.error();
        if (billed->isValid() && !billed->isNull()) {
            unitOrder = text::num(*billed);
            f.saleFound = true;
        }
    }
    if (unitOrder && returnOrder && *unitOrder != *returnOrder)
        return refuse(BookingRefusal::OtherSale);
    const std::optional<qint64> order = unitOrder ? unitOrder : returnOrder;
    std::optional<qint64> unitInvoice = number(unit->value(0, QStringLiteral("Invoice_No")));
    if (!unitInvoice && order) {
        auto inv = invoiceOfOrder(db, *order);
        if (!inv)
            return inv.error();
        if (!inv->isEmpty())
            unitInvoice = inv->toLongLong();
    }
    if (unitInvoice && returnInvoice && *unitInvoice != *returnInvoice)
        return refuse(BookingRefusal::OtherSale);
    u.invoiceNo = unitInvoice ? unitInvoice : returnInvoice;
    u.salesOrderNo = order.value_or(0);

    if (order) {
        auto open = db.scalar(BookingOpenReturn, {barcode, returnNo, *order});
        if (!open)
            return open.error();
        if (open->isValid()) {
            c.otherReturnNo = text::num(*open);
            return refuse(BookingRefusal::OnOpenReturn);
        }
        auto before = db.scalar(BookingReturnedBefore, {barcode, returnNo, *order});
        if (!before)
            return before.error();
        u.returnedBefore = text::num(*before);
    }

    if (!u.multiItem)
        quantity = u.sold;
    if (quantity) {
        u.quantity = *quantity;
        if (u.quantity + u.returnedBefore > u.sold)
            return refuse(BookingRefusal::MoreThanSold);
        if (u.sold == 0)
            return refuse(BookingRefusal::SoldZero);
        if (u.quantity == 0)
            return refuse(BookingRefusal::ReturnedZero);
        if (u.quantity < 0)
            return refuse(BookingRefusal::Negative);
    }

    if (!order)
        return refuse(BookingRefusal::NoSalesOrder);
    auto so = db.select(BookingOrder, {*order});
    if (!so)
        return so.error();
    if (so->isEmpty())
        return refuse(BookingRefusal::NoSalesOrder);
    u.customerNo = so->text(0, QStringLiteral("Customer_No")).trimmed();
    u.salesPerson = so->text(0, QStringLiteral("Sales_Person")).trimmed();
    return f;
}

}  // namespace

RefusalMessage bookingMessage(BookingRefusal refusal, qint64 otherReturnNo, const QStringList& units)
{
    switch (refusal) {
    case BookingRefusal::None: return {};
    case BookingRefusal::ReturnMissing:
        return {QStringLiteral("This return cannot be found: it may have been deleted."), {}, true};
    case BookingRefusal::ReturnComplete:
        return {QStringLiteral("This return is complete: no more units can be booked onto it."), {}, true};
    case BookingRefusal::Duplicate: return {QStringLiteral("This barcode already exists in this return."), QStringLiteral("Info"), false};
    case BookingRefusal::NotSold:
        return {QStringLiteral("This Unit was not found in the Sold items database!"), QStringLiteral("Invalid Unit"), true};
    case BookingRefusal::OtherSale:
        return {QStringLiteral("This item was sold on a different Invoice to existing items on this Return Note.\r\n"
                               "Please create a new Return Note for this item"),
                {}, false};
    case BookingRefusal::OnOpenReturn:
        return {QStringLiteral("This unit is already booked on return %1, which is still open.").arg(otherReturnNo), {}, true};
    case BookingRefusal::MoreThanSold: return {QStringLiteral("There are more items returned than items sold"), {}, true};
    case BookingRefusal::SoldZero: return {QStringLiteral("Quantity sold is zero!"), {}, true};
    case BookingRefusal::ReturnedZero: return {QStringLiteral("Quantity returned is zero!"), {}, true};
    case BookingRefusal::Negative: return {QStringLiteral("Quantity returned cannot be negative!"), {}, true};
    case BookingRefusal::NoSalesOrder: return {QStringLiteral("Cannot find corresponding Sales Order!"), {}, false};
    case BookingRefusal::SeveralUnits: {
        QStringList named;
        for (const QString& unit : units)
            named << schema::markedbarcodes::spelledOut(unit);
        return {QStringLiteral("This barcode reads as %1 sold units: %2. Scan the unit's barcode as it is stored, "
                               "which its Notes spell, or book it on a return of the order that sold it.")
                    .arg(units.size())
                    .arg(named.join(QStringLiteral(", "))),
                QStringLiteral("Invalid Unit"), true};
    }
    }
    return {};
}

Result<BookingCheck> checkBooking(Database& db, qint64 returnNo, const QString& barcode, std::optional<qint64> quantity)
{
    auto f = runChecks(db, returnNo, barcode, quantity, false);
    if (!f)
        return f.error();
    return f->check;
}

Result<BookingCheck> bookUnit(Database& db, const Session& user, const BookingRequest& request)
{
    return inTransaction(db, [&]() -> Result<BookingCheck> {
        if (auto may = returnsRight(db, user); !may)
            return may.error();
        auto f = runChecks(db, request.returnNo, request.barcode, request.quantity.value_or(0), true);
        if (!f)
            return f.error();
        if (!f->check.ok())
            return f->check;
        const UnitOnSale& u = f->check.unit;
        const RowSet& unit = f->unit;
        auto header = db.exec(BookingHeader, {u.customerNo, u.despatchNo, u.salesOrderNo,
                                              u.invoiceNo ? QVariant(*u.invoiceNo) : QVariant(), request.returnNo});
        if (!header)
            return header.error();
        QString fault;
        if (!request.fault.isEmpty()) {
            fault = unit.text(0, QStringLiteral("Fault_Report")) + request.fault;
            if (auto w = db.exec(BookingFaulty, {request.returnNo, fault, f->unitId}); !w)
                return w.error();
        } else if (auto w = db.exec(BookingMark, {request.returnNo, f->unitId}); !w) {
            return w.error();
        }
        if (f->saleFound)
            if (auto w = db.exec(BookingSoldOn, {u.salesOrderNo, f->unitId}); !w)
                return w.error();
        // The unit comes back at what the sale it is booked against billed, whatever becomes of it
        // before the credit: nothing, for a unit that sale never billed.
        const bool lineOfTheSale = u.multiItem && !unit.value(0, QStringLiteral("Sales_Order_No")).isNull();
        auto price = billedPrice(db, {u.salesOrderNo, u.barcode, lineOfTheSale,
                                      Money::fromVariant(unit.value(0, QStringLiteral("Sales_Price")))});
        if (!price)
            return price.error();
        auto row = db.insert(BookingInsert,
                             {request.returnNo, u.barcode, fault, unit.text(0, QStringLiteral("Manufacturer")).trimmed(),
                              unit.text(0, QStringLiteral("Model_Name")).trimmed(),
                              unit.text(0, QStringLiteral("Specification")).trimmed(), u.customerNo, price->toSql(),
                              u.quantity, unit.value(0, QStringLiteral("Batch_Code"))});
        if (!row)
            return row.error();
        // A report that was empty is kept as an empty text, never Null: Null says the booking
        // marked nothing.
        if (!fault.isEmpty())
            if (auto w = db.exec(BookingFaultyBefore, {unit.value(0, QStringLiteral("Condition")),
                                                       unit.text(0, QStringLiteral("Fault_Report")), *row});
                !w)
                return w.error();
        db.notices().documentChanged(ChangeNotices::Document::Return, request.returnNo);
        return f->check;
    });
}

}  // namespace returns
