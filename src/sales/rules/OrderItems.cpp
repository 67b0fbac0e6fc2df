#include "sales/rules/SalesOrders.h"

#include "core/db/NamedKeys.h"
#include "core/db/StoredRights.h"
#include "sales/rules/SalesQueries.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/LockOrder.h"
#include "stock/rules/StockMovements.h"

#include <QMap>
#include <QSet>

namespace sales {

namespace {

bool isTrue(const QVariant& flag)
{
    return flag.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

// Takes the items (rows of the order's item list) off their order inside the caller's
// transaction, in the order every work over several units takes its rows: all the items first,
// then by batch code their lines and the lines of the bundles made of them, whose quantities the
// items coming back change. `check` runs on each item once all are held, before anything is
// written. Every line is marked changed.
template <class Check>
Status takeOff(Database& db, const QList<QVector<QVariant>>& rows, const RowSet& items, Check check)
{
    const int idColumn = items.column(QStringLiteral("id"));
    const int lineColumn = items.column(QStringLiteral("Batch_Code"));
    const int multiColumn = items.column(QStringLiteral("Multi_Item"));
    const int quantityColumn = items.column(QStringLiteral("Quantity"));
    QList<qint64> ids;
    for (const auto& row : rows)
        ids << row[idColumn].toLongLong();
    auto held = movements::holdUnitsThenLines(db, ids, movements::Bundles::Held);
    if (!held)
        return held.error();
    for (const auto& row : rows)
        if (auto s = check(row[idColumn].toLongLong()); !s)
            return s;

    // Per line: the units freed (counted again from its units) and the quantity of its order
    // lines given back.
    QMap<qint64, std::pair<bool, qint64>> back;
    for (const auto& row : rows) {
        const qint64 id = row[idColumn].toLongLong();
        const qint64 line = row[lineColumn].toLongLong();
        if (!isTrue(row[multiColumn])) {
            if (auto w = db.exec(sq::ItemFree, {id}); !w)
                return w.error();
            back[line].first = true;
        } else {
            if (auto w = db.exec(sq::ItemDelete, {id}); !w)
                return w.error();
            back[line].second += row[quantityColumn].toLongLong();
        }
    }
    // QMap walks its lines in ascending order, the order holdUnitsThenLines took them in.
    for (auto it = back.cbegin(); it != back.cend(); ++it) {
        if (it->second > 0)
            if (auto s = counters::giveBack(db, it.key(), it->second); !s)
                return s;
        // A freed unit counts where its condition and location put it.
        if (it->first)
            if (auto s = counters::checkItemQty(db, it.key()); !s)
                return s;
    }
    for (auto it = back.cbegin(); it != back.cend(); ++it) {
        if (auto s = counters::adjustBundleQty(db, it.key()); !s)
            return s;
        db.notices().stockLineChanged(it.key());
    }
    return okStatus();
}

// Refuses an item of the order whose row is on the order's invoice. The item's row is locked
// first: a workstation selling it holds that row until it commits, and the look-up then sees
// the invoice row it wrote.
Status refuseInvoiced(Database& db, qint64 orderNo, qint64 itemId)
{
    auto item = db.select(sq::OrderItem, {itemId, orderNo});
    if (!item)
        return item.error();
    if (item->isEmpty())
        return okStatus();
    const QString barcode = item->text(0, QStringLiteral("Barcode_No"));
    auto invoiced = movements::onOrderInvoice(db, barcode, orderNo);
    if (!invoiced)
        return invoiced.error();
    if (*invoiced)
        return refusal(invoicedItemMessage(barcode));
    return okStatus();
}

}  // namespace

// ---------------------------------------------------------------- removing

Status removeItems(Database& db, const Session& user, qint64 orderNo, const QList<qint64>& itemIds)
{
    // Made again from the start when a bundle took one of the items' lines as a part meanwhile.
    return inTransactionWithRetries(db, [&]() -> Status {
        if (auto s = lockForChange(db, user, orderNo); !s)
            return s;
        auto items = db.select(sq::OrderItems, {orderNo});
        if (!items)
            return items.error();
        const QSet<qint64> wanted(itemIds.begin(), itemIds.end());
        const int idColumn = items->column(QStringLiteral("id"));
        QList<QVector<QVariant>> chosen;
        for (const auto& row : items->rows)
            if (wanted.contains(row[idColumn].toLongLong()))
                chosen << row;
        return takeOff(db, chosen, *items, [&](qint64 id) { return refuseInvoiced(db, orderNo, id); });
    });
}

Status deleteOrder(Database& db, const Session& user, qint64 orderNo)
{
    // Made again from the start when a bundle took one of the items' lines as a part meanwhile.
    return inTransactionWithRetries(db, [&]() -> Status {
        if (auto s = lockForChange(db, user, orderNo); !s)
            return s;
        auto paperwork = db.scalar(sq::OrderPaperwork, {orderNo, orderNo, orderNo});
        if (!paperwork)
            return paperwork.error();
        if (paperwork->toLongLong() > 0)
            return refusal(QStringLiteral("This Sales Order has despatch, invoice or purchase order records and "
                                          "cannot be deleted."));
        auto items = db.select(sq::OrderItems, {orderNo});
        if (!items)
            return items.error();
        if (auto s = takeOff(db, items->rows, *items, [](qint64) { return okStatus(); }); !s)
            return s;
        auto d = db.exec(sq::OrderDelete, {orderNo});
        if (!d)
            return d.error();
        if (*d != 1)
            return refusal(kNotPendingMessage);
        return okStatus();
    });
}

// ---------------------------------------------------------------- the list

namespace {

// Users who are not administrators see the list without its Time column.
const NamedQuery& forUser(const NamedQuery (&query)[2], const Session& user) { return query[user.adminUser ? 0 : 1]; }

QString likePattern(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('!'), QStringLiteral("!!"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("!%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

}  // namespace

Result<RowTable> orderList(Database& db, const Session& user, const QString& salesPerson)
{
    const QString person = salesPerson.trimmed();
    if (person.isEmpty() || person == QLatin1String("ALL"))
        return RowTable::read(db.cursor(forUser(sq::OrderList, user)));
    return RowTable::read(db.cursor(forUser(sq::OrderListOfPerson, user), {person}));
}

Result<RowTable> orderList(Database& db, const Session& user, const QString& salesPerson, const QList<qint64>& orderNos)
{
    const QString person = salesPerson.trimmed();
    const QString named = namedkeys::numbers(orderNos);
    if (person.isEmpty() || person == QLatin1String("ALL"))
        return RowTable::read(db.cursor(forUser(sq::OrderListNamed, user), {named}));
    return RowTable::read(db.cursor(forUser(sq::OrderListOfPersonNamed, user), {person, named}));
}

namespace {

using QueryPair = const NamedQuery (*)[2];

// The search's statement pair: the whole search, or of named orders only.
QueryPair searchQuery(SearchField field, SearchOperator op, bool named)
{
    static const QueryPair customer[2][4] = {
        {&sq::SearchCustomerLike, &sq::SearchCustomerEqual, &sq::SearchCustomerAbove, &sq::SearchCustomerBelow},
        {&sq::SearchCustomerLikeNamed, &sq::SearchCustomerEqualNamed, &sq::SearchCustomerAboveNamed,
         &sq::SearchCustomerBelowNamed}};
    static const QueryPair email[2][4] = {
        {&sq::SearchEmailLike, &sq::SearchEmailEqual, &sq::SearchEmailAbove, &sq::SearchEmailBelow},
        {&sq::SearchEmailLikeNamed, &sq::SearchEmailEqualNamed, &sq::SearchEmailAboveNamed, &sq::SearchEmailBelowNamed}};
    return (field == SearchField::CustomerNo ? customer : email)[named ? 1 : 0][int(op)];
}

QString searchValue(SearchOperator op, const QString& condition)
{
    const QString c = condition.trimmed();
    return op == SearchOperator::Like ? likePattern(c) : c;
}

}  // namespace

Result<RowTable> searchOrders(Database& db, const Session& user, SearchField field, SearchOperator op,
                              const QString& condition)
{
    return RowTable::read(db.cursor(forUser(*searchQuery(field, op, false), user), {searchValue(op, condition)}));
}

Result<RowTable> searchOrders(Database& db, const Session& user, SearchField field, SearchOperator op,
                              const QString& condition, const QList<qint64>& orderNos)
{
    return RowTable::read(db.cursor(forUser(*searchQuery(field, op, true), user),
                                    {searchValue(op, condition), namedkeys::numbers(orderNos)}));
}

Result<QStringList> salesPersons(Database& db)
{
    auto r = db.select(sq::OrderSalesPersons);
    if (!r)
        return r.error();
    QStringList out;
    for (int i = 0; i < r->size(); ++i)
        out << r->text(i, QStringLiteral("Sales_Person"));
    return out;
}

// ---------------------------------------------------------------- the items

Result<RowSet> orderItems(Database& db, qint64 orderNo) { return db.select(sq::OrderItems, {orderNo}); }

namespace {

// Runs `write` on one item of the order, after the order's checks, in one transaction.
template <class Write>
Status changeItem(Database& db, const Session& user, qint64 orderNo, qint64 itemId, Write write)
{
    return inTransaction(db, [&]() -> Status {
        if (auto s = lockForChange(db, user, orderNo); !s)
            return s;
        auto item = db.select(sq::OrderItem, {itemId, orderNo});
        if (!item)
            return item.error();
        if (item->isEmpty())
            return refusal(QStringLiteral("This item is no longer on the Sales Order."));
        return write(*item);
    });
}

Status ran(const Result<qint64>& r) { return r ? okStatus() : Status(r.error()); }


}  // namespace

Status setItemPrice(Database& db, const Session& user, qint64 orderNo, qint64 itemId, Money price)
{
    return changeItem(db, user, orderNo, itemId, [&](const RowSet& item) -> Status {
        const MaybeMoney rounded = roundCurrency(price, 2);
        if (!rounded)
            return refusal(QStringLiteral("The price is beyond %1.").arg(Money::rangeText()));
        // The order would show a price its invoice never bills. The item's row is held: a
        // workstation putting it on the invoice holds that row until it commits, and the look-up
        // then sees the invoice row it wrote.
        const QString barcode = item.text(0, QStringLiteral("Barcode_No"));
        auto billed = db.select(sq::ItemBilledPrice, {orderNo, barcode});
        if (!billed)
            return billed.error();
        if (!billed->isEmpty()) {
            const Money billedPrice = Money::fromVariant(billed->value(0, QStringLiteral("Sales_Price")));
            if (*rounded != billedPrice)
                return refusal(billedPriceMessage(barcode, billedPrice));
        }
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin) {
            auto line = db.select(sq::ItemLineMinimum, {item.value(0, QStringLiteral("Batch_Code"))});
            if (!line)
                return line.error();
            // A line without a sale price sets no minimum.
            if (!line->isEmpty() && !line->value(0, QStringLiteral("Sales_Price")).isNull()) {
                const Money minimum = Money::fromVariant(line->value(0, QStringLiteral("Sales_Price")));
                if (*rounded < minimum)
                    return refusal(QStringLiteral("Sales Price cannot be less than set minimum: ") + minimum.toPlainText());
            }
        }
        return ran(db.exec(sq::ItemPriceUpdate, {rounded->toSql(), itemId, orderNo}));
    });
}

Status setItemSpecification(Database& db, const Session& user, qint64 orderNo, qint64 itemId, const QString& text)
{
    return changeItem(db, user, orderNo, itemId, [&](const RowSet&) {
        return ran(db.exec(sq::ItemSpecUpdate, {text.trimmed(), itemId, orderNo}));
    });
}

Result<QString> itemNotes(Database& db, qint64 orderNo, qint64 itemId)
{
    auto r = db.scalar(sq::ItemNotesRead, {itemId, orderNo});
    if (!r)
        return r.error();
    return r->toString();
}

Status setItemNotes(Database& db, const Session& user, qint64 orderNo, qint64 itemId, const QString& notes)
{
    return changeItem(db, user, orderNo, itemId,
                      [&](const RowSet&) { return ran(db.exec(sq::ItemNotesUpdate, {notes, itemId, orderNo})); });
}

Status setItemSupplier(Database& db, const Session& user, qint64 orderNo, qint64 itemId, const QString& accountNo)
{
    return changeItem(db, user, orderNo, itemId, [&](const RowSet&) {
        return ran(db.exec(sq::ItemSupplierUpdate, {accountNo, itemId, orderNo}));
    });
}

// ---------------------------------------------------------------- adding stock

Result<std::optional<UnitOffer>> unitOffer(Database& db, const QString& barcode)
{
    auto r = db.select(sq::UnitForOrder, {barcode.trimmed()});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<UnitOffer>();
    UnitOffer u;
    u.id = r->value(0, QStringLiteral("id")).toLongLong();
    u.batchCode = r->value(0, QStringLiteral("Batch_Code")).toLongLong();
    u.free = r->text(0, QStringLiteral("Allocated")).trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
    const Money price = Money::fromVariant(r->value(0, QStringLiteral("Sales_Price")));
    if (!price.isZero())
        u.price = price;
    return std::optional<UnitOffer>(u);
}

std::optional<Money> settledPrice(const UnitOffer& unit, PriceState& state)
{
    if (unit.price) {
        state.last = *unit.price;
        return unit.price;
    }
    if (state.same || !state.last.isZero())
        return state.last;
    return std::nullopt;
}

Result<Allocation> allocateUnit(Database& db, const Session& user, Right road, qint64 orderNo, const QString& barcode,
                                Money price)
{
    return inTransaction(db, [&]() -> Result<Allocation> {
        if (auto may = storedrights::requireRight(db, user, road, QStringLiteral("add a unit to an order")); !may)
            return may.error();
        if (auto s = lockForChange(db, user, orderNo); !s)
            return s.error();
        auto unit = unitOffer(db, barcode);
        if (!unit)
            return unit.error();
        if (!*unit)
            return Allocation::Missing;
        const UnitOffer& u = **unit;
        auto soldBefore = movements::onOrderInvoice(db, barcode, orderNo);
        if (!soldBefore)
            return soldBefore.error();
        if (*soldBefore)
            return refusal(movements::soldOnOrderBeforeMessage(barcode));
        // Where the unit counts before and after, its row locked in between: its line's counters
        // move by the difference, without a recount of every unit of the line.
        auto before = counters::unitCounts(db, u.id);
        if (!before)
            return before.error();
        // The unit is taken only while it is still free: of two workstations one gets it.
        auto w = db.exec(sq::UnitAllocate, {orderNo, price.toSql(), u.id});
        if (!w)
            return w.error();
        if (*w != 1)
            return Allocation::AlreadyAllocated;
        if (auto p = db.exec(sq::LinePriceWhenNone, {price.toSql(), u.batchCode}); !p)
            return p.error();
        // Last, as it holds the line's lock to the commit.
        auto after = counters::unitCounts(db, u.id);
        if (!after)
            return after.error();
        if (*before && *after)
            if (auto s = counters::addUnitCounts(db, (*after)->batchCode, (*after)->counts - (*before)->counts); !s)
                return s.error();
        db.notices().stockLineChanged(u.batchCode);
        db.notices().documentChanged(ChangeNotices::Document::SalesOrder, orderNo);
        return Allocation::Allocated;
    });
}

}  // namespace sales
