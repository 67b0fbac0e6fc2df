#include "goodsin/rules/BookIn.h"

#include "core/Money.h"
#include "core/db/OrderHold.h"
#include "core/db/StoredRights.h"
#include "goodsin/rules/GoodsInQueries.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/UnitActions.h"
#include "stock/rules/UndoableWork.h"
#include "stock/rules/UnitBarcode.h"
#include "stock/rules/UnitQueries.h"

namespace goodsin {

namespace {

// What a booking refused for want of its road's right names.
const QString kBookingStockIn = QStringLiteral("book stock in");

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
QVariant trimmedOrNull(const QString& s) { return textOrNull(s.trimmed()); }

bool isAmountOrEmpty(const QString& text) { return text.trimmed().isEmpty() || Money::parse(text).has_value(); }

QVariant amountOrNull(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QVariant();
    const std::optional<Money> m = Money::parse(text);
    return m ? m->toSql() : QVariant();
}

// The purchase order of a booking: the number in the box, 0 when it is empty.
Result<qint64> purchaseOrderOf(const QString& poNo)
{
    const QString t = poNo.trimmed();
    if (t.isEmpty())
        return qint64(0);
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        return DbError::make(13, QStringLiteral("Type mismatch (PO number '%1')").arg(poNo));
    return n;
}

}  // namespace

// ---------------------------------------------------------------- barcode numbers

Result<QString> drawBarcodeNumber(Database& db, const Session& user, Right road)
{
    return inTransaction(db, [&]() -> Result<QString> {
        if (auto may = storedrights::requireRight(db, user, road, kBookingStockIn); !may)
            return may.error();
        auto id = db.insert(q::BarcodeDraw, {QStringLiteral("PENDING") + user.currentUser.toUpper()});
        if (!id)
            return id.error();
        const QString number = QString::number(*id, 16).toUpper();
        if (auto n = db.exec(q::BarcodeNumber, {number, *id}); !n)
            return n.error();
        return number;
    });
}

// ---------------------------------------------------------------- one barcoded unit

BookInCheck checkBookIn(const BookInEntry& e, bool forOrder)
{
    if (stock::lineKeyText(e.model).isEmpty())
        return BookInCheck::Model;
    if (stock::lineKeyText(e.manufacturer).isEmpty())
        return BookInCheck::Manufacturer;
    if (e.grade.trimmed().isEmpty())
        return BookInCheck::Grade;
    if (e.condition.trimmed().isEmpty())
        return BookInCheck::Condition;
    if (!isAmountOrEmpty(e.cost))
        return BookInCheck::UnitPrice;
    if (!isAmountOrEmpty(e.sell))
        return BookInCheck::SalesPrice;
    if (e.poNo.trimmed().isEmpty() && !forOrder)
        return BookInCheck::PoNumber;
    if (e.specification.trimmed().isEmpty())
        return BookInCheck::Specification;
    if (e.location.trimmed().isEmpty())
        return BookInCheck::Location;
    return BookInCheck::Ok;
}

QString bookInMessage(BookInCheck check)
{
    switch (check) {
    case BookInCheck::Model: return QStringLiteral("Model has not been entered.");
    case BookInCheck::Manufacturer: return QStringLiteral("Manufacturer has not been entered.");
    case BookInCheck::Grade: return QStringLiteral("Grade has not been specified.");
    case BookInCheck::Condition: return QStringLiteral("Condition has not been specified.");
    case BookInCheck::UnitPrice: return QStringLiteral("Unit Price should be numeric in currency format");
    case BookInCheck::SalesPrice: return QStringLiteral("Sales Price should be numeric in currency format");
    case BookInCheck::PoNumber: return QStringLiteral("You have not selected a PO Number!");
    case BookInCheck::Specification: return QStringLiteral("Specification has not been entered.");
    case BookInCheck::Location:
        return QStringLiteral("Location has not been provided.\r\nPlease make sure a location exists for this item.");
    case BookInCheck::Ok: break;
    }
    return {};
}

bool bookInCheckIsInformation(BookInCheck check)
{
    return check == BookInCheck::Grade || check == BookInCheck::Condition;
}

QString bookedReport(const QString& typed)
{
    if (typed == QLatin1String("None") || typed == QLatin1String("none") || typed == QLatin1String("NONE"))
        return QString();
    return typed;
}

namespace {

// The texts a line is known by, as Finish and Multiple Add write them and look the line up by
// them: trimmed as every key is (stock::lineKeyText), the manufacturer and model in capitals.
struct LineKey {
    QString manufacturer, model, specification;
};

LineKey lineKeyOf(const BookInEntry& e)
{
    return {stock::lineKeyText(e.manufacturer).toUpper(), stock::lineKeyText(e.model).toUpper(),
            stock::lineKeyText(e.specification)};
}

// A booking's texts as its unit and its line store them, and its purchase order (0 for none).
struct Booking {
    QString manufacturer, model, specification, serial, report, barcode;
    qint64 poNo = 0;
};

Result<Booking> bookingOf(const BookInEntry& e)
{
    auto po = purchaseOrderOf(e.poNo);
    if (!po)
        return po.error();
    const LineKey key = lineKeyOf(e);
    Booking b;
    b.manufacturer = key.manufacturer;
    b.model = key.model;
    b.specification = key.specification;
    b.serial = stock::serialNoText(e.serialNo).toUpper();
    b.report = bookedReport(e.faultReport).trimmed().toUpper();
    b.barcode = stock::unitBarcodeText(e.barcode);
    b.poNo = *po;
    return b;
}

// What stands in the booking's way before anything is written: the sales order it is for has gone
// (or the user may no longer put stock on it), or the model's serial number is booked in already.
// Booked when nothing does. Whether another unit carries the barcode is asked as it is written
// (giveBarcode).
Result<BookInResult> refusalOf(Database& db, const Session& user, const Booking& b, qint64 salesOrderNo)
{
    BookInResult result;
    if (salesOrderNo != 0) {
        auto order = orders::holdOrder(db, user, salesOrderNo, true);
        if (!order)
            return order.error();
        if (*order == orders::Hold::Missing) {
            result.outcome = BookInOutcome::NoOrder;
            return result;
        }
        if (*order != orders::Hold::Held)
            return orders::holdRefusal(*order);
    }
    if (!b.serial.isEmpty()) {
        auto taken = db.select(q::BookInSerialTaken, {b.manufacturer, b.model, b.serial});
        if (!taken)
            return taken.error();
        if (!taken->isEmpty()) {
            result.outcome = BookInOutcome::DuplicateSerial;
            return result;
        }
    }
    return result;
}

// The line the unit goes on: the line of units of its model, specification and purchase order, or,
// when there is none, a new 'Complete' line of the model with the booking's prices.
Status placeOnLine(Database& db, const BookInEntry& e, const Booking& b, BookInResult& result)
{
    auto line = db.select(q::BookInLine, {b.specification, b.manufacturer, b.model, b.poNo});
    if (!line)
        return line.error();
    if (!line->isEmpty()) {
        result.batchCode = line->rows[0][0].toLongLong();
        return okStatus();
    }
    auto id = db.insert(q::BookInNewLine,
                        {e.category, textOrNull(b.model), textOrNull(b.manufacturer), textOrNull(b.specification),
                         trimmedOrNull(e.supplier), trimmedOrNull(e.stockCode), trimmedOrNull(e.subCategory),
                         trimmedOrNull(e.partNumber), e.interface.trimmed().isEmpty() ? QVariant() : e.interface,
                         b.poNo, amountOrNull(e.sell), amountOrNull(e.cost)});
    if (!id)
        return id.error();
    if (auto n = db.exec(q::LineComplete, {*id}); !n)
        return n.error();
    result.batchCode = *id;
    result.newLine = true;
    return okStatus();
}

// The unit's row on its line, in stock; allocated to the sales order it is booked in for.
Result<qint64> insertUnit(Database& db, const BookInEntry& e, const Booking& b, qint64 batchCode,
                          qint64 salesOrderNo, const QDateTime& now)
{
    const std::optional<Money> cost = Money::parse(e.cost);
    const bool forOrder = salesOrderNo != 0;
    QVariantList p{e.category,
                   textOrNull(b.manufacturer),
                   textOrNull(b.model),
                   textOrNull(b.serial),
                   textOrNull(b.specification),
                   trimmedOrNull(e.stockCode),
                   trimmedOrNull(e.location),
                   trimmedOrNull(e.engineer),
                   textOrNull(b.report),
                   b.report.isEmpty() ? QStringLiteral("FALSE") : QStringLiteral("TRUE"),
                   b.poNo,
                   e.supplier.trimmed().isEmpty() ? QVariant() : QVariant(e.supplier.left(8)),
                   amountOrNull(e.sell),
                   trimmedOrNull(e.subCategory),
                   trimmedOrNull(e.partNumber),
                   trimmedOrNull(e.interface),
                   cost && *cost > Money() ? cost->toSql() : QVariant(),
                   e.grade.trimmed(),
                   e.condition.trimmed(),
                   forOrder ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                   batchCode,
                   QVariant(now)};
    for (const QString& extra : e.extras)
        p << trimmedOrNull(extra);
    p << (forOrder ? QVariant(salesOrderNo) : QVariant());
    return db.insert(q::BookInUnit, p);
}

// The unit's barcode: the one scanned, or one the program makes, which the counter table records
// so that no drawn number repeats it. DuplicateBarcode, with where the unit that carries it is,
// when another unit carries the one scanned.
Status giveBarcode(Database& db, const Booking& b, BookInResult& result)
{
    auto given = stock::giveNewUnitBarcode(db, result.unitId, result.batchCode, b.barcode, stock::RecordMade::Yes);
    if (!given)
        return given.error();
    result.barcode = given->barcode;
    if (given->holder) {
        result.outcome = BookInOutcome::DuplicateBarcode;
        result.holder = *given->holder;
    }
    return okStatus();
}

}  // namespace

Result<BookInResult> bookInUnit(Database& db, const Session& user, Right road, const BookInEntry& e,
                                qint64 salesOrderNo, const QDateTime& now, const stock::RecountFn& recount)
{
    auto booking = bookingOf(e);
    if (!booking)
        return booking.error();
    const Booking& b = *booking;

    // A refusal met once the booking has written rolls it back, so a refused booking commits
    // nothing; a barcode another workstation gave a unit meanwhile makes the booking again.
    return stock::inUndoableTransactionWithRetries<BookInResult>(db, [&](auto undo) -> Result<BookInResult> {
        if (auto may = storedrights::requireRight(db, user, road, kBookingStockIn); !may)
            return may.error();
        if (auto g = db.select(q::LineMakeGuard); !g)
            return g.error();
        auto result = refusalOf(db, user, b, salesOrderNo);
        if (!result || result->outcome != BookInOutcome::Booked)
            return result;
        if (auto s = placeOnLine(db, e, b, *result); !s)
            return s.error();
        auto unit = insertUnit(db, e, b, result->batchCode, salesOrderNo, now);
        if (!unit)
            return unit.error();
        result->unitId = *unit;
        if (auto s = giveBarcode(db, b, *result); !s)
            return s.error();
        if (result->outcome != BookInOutcome::Booked) {
            BookInResult refused;
            refused.outcome = result->outcome;
            refused.barcode = result->barcode;
            refused.holder = result->holder;
            return undo(refused);
        }
        if (auto s = recount(db, result->batchCode); !s)
            return s.error();
        db.notices().stockLineChanged(result->batchCode);
        if (salesOrderNo != 0) {
            // The window stays on the order it was opened for, whatever the order window shows
            // by now: the order stores what it is worth with the unit in the same work.
            if (auto s = sales::storeTotalsAsItStands(db, salesOrderNo); !s)
                return s.error();
            db.notices().documentChanged(ChangeNotices::Document::SalesOrder, salesOrderNo);
        }
        return result;
    });
}

QString bookedMessage(const QString& barcode) { return stock::unitAddedMessage(barcode); }

// ---------------------------------------------------------------- a quantity at once

QString multipleAddPrompt()
{
    return QStringLiteral(
        "Enter Quantity of same model. Serial numbers and Barcodes will not be required for these items");
}

QString multipleAddTitle() { return QStringLiteral("Multiple Entry"); }

Result<MultipleAddResult> multipleAdd(Database& db, const Session& user, const BookInEntry& e, int quantity,
                                      const QDateTime& now, const std::function<void(int, int)>& progress)
{
    if (quantity < 1)
        return MultipleAddResult{};
    auto po = purchaseOrderOf(e.poNo);
    if (!po)
        return po.error();
    // Written as Finish writes them, so that the look-up of the next Multiple Add or Finish, and the
    // stock browser's filters, find what this one wrote.
    const LineKey key = lineKeyOf(e);
    const QString report = e.faultReport.toUpper();

    return inTransactionWithRetries(db, [&]() -> Result<MultipleAddResult> {
        MultipleAddResult result;
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return result;
        if (auto g = db.select(q::LineMakeGuard); !g)
            return g.error();
        auto line = db.select(q::MultipleAddLine, {key.specification, key.manufacturer, key.model});
        if (!line)
            return line.error();
        QVariant unitPrice, salesPrice;
        qint64 counter = 0;
        bool faulty = false;
        if (!line->isEmpty()) {
            const QVector<QVariant>& row = line->rows[0];
            result.batchCode = row[0].toLongLong();
            auto priceOf = [](const QVariant& v) {
                return v.isNull() || Money::fromVariant(v).isZero() ? QVariant() : Money::fromVariant(v).toSql();
            };
            unitPrice = priceOf(row[1]);
            salesPrice = priceOf(row[2]);
            const QString condition = e.condition.trimmed();
            faulty = condition == QLatin1String("FAULTY") || condition == QLatin1String("Faulty")
                     || condition == QLatin1String("faulty");
            // The serial numbers go on from the count the new units join.
            counter = (faulty ? row[3] : row[4]).toLongLong() + quantity;
        } else {
            auto id = db.insert(q::MultipleAddNewLine, {key.model, key.manufacturer, key.specification, e.category,
                                                        amountOrNull(e.sell)});
            if (!id)
                return id.error();
            if (auto n = db.exec(q::LineComplete, {*id}); !n)
                return n.error();
            result.batchCode = *id;
            result.newLine = true;
        }

        for (int k = 1; k <= quantity; ++k) {
            if (progress)
                progress(k, quantity);
            ++counter;
            const QString serial = key.model + QString::number(result.batchCode) + QString::number(counter);
            auto unit = db.insert(q::MultipleAddUnit,
                                  {e.category, key.manufacturer, key.model, serial, key.specification,
                                   textOrNull(e.location),
                                   e.engineer, textOrNull(report), report.isEmpty() ? QStringLiteral("FALSE") : QStringLiteral("TRUE"), *po,
                                   e.supplier.left(8), unitPrice, salesPrice, trimmedOrNull(e.grade),
                                   trimmedOrNull(e.condition), result.batchCode, QVariant(now)});
            if (!unit)
                return unit.error();
            auto given = stock::giveNewUnitBarcode(db, *unit, result.batchCode, QString(), stock::RecordMade::Yes);
            if (!given)
                return given.error();
            if (given->holder)
                return DbError::make(0, stock::barcodeHeldMessage(given->barcode, *given->holder),
                                     DbError::Kind::Refused);
            result.serialNumbers << serial;
            result.barcodes << given->barcode;
        }
        // The line counts its units one by one: its recount counts the new ones where their
        // condition puts them.
        if (auto s = counters::checkItemQty(db, result.batchCode); !s)
            return s.error();
        db.notices().stockLineChanged(result.batchCode);
        return result;
    });
}

}  // namespace goodsin
