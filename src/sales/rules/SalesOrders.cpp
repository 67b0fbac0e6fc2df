#include "sales/rules/SalesOrders.h"

#include "contacts/rules/ContactFields.h"
#include "contacts/rules/Contacts.h"
#include "core/LookupCache.h"
#include "core/SettingsTypes.h"
#include "core/TextHelpers.h"
#include "core/db/DataQueries.h"
#include "core/db/StoredRights.h"
#include "core/db/Values.h"
#include "sales/rules/DirectSupply.h"
#include "sales/rules/InvoiceFigures.h"
#include "sales/rules/OrderInvoice.h"
#include "sales/rules/SalesQueries.h"

namespace sales {

DbError refusal(const QString& message) { return DbError::make(0, message, DbError::Kind::Refused); }

bool isRefusal(const DbError& e) { return e.kind == DbError::Kind::Refused; }

namespace {

// The order's row held and the user's right to change it checked, with nothing announced.
Status holdOrder(Database& db, const Session& user, qint64 orderNo, bool pendingOnly)
{
    auto held = orders::holdOrder(db, user, orderNo, pendingOnly);
    if (!held)
        return held.error();
    if (*held != orders::Hold::Held)
        return orders::holdRefusal(*held);
    return okStatus();
}

Status lockOrder(Database& db, const Session& user, qint64 orderNo, bool pendingOnly)
{
    if (auto s = holdOrder(db, user, orderNo, pendingOnly); !s)
        return s;
    // The order is locked to be changed: the work that commits the change announces it.
    db.notices().documentChanged(ChangeNotices::Document::SalesOrder, orderNo);
    return okStatus();
}

}  // namespace

Status lockForChange(Database& db, const Session& user, qint64 orderNo)
{
    return lockOrder(db, user, orderNo, true);
}

Status lockAnyStatus(Database& db, const Session& user, qint64 orderNo)
{
    return lockOrder(db, user, orderNo, false);
}

namespace {

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

struct Rates {
    Money sales, carriage;
};

// The rates of the order's totals under `p`: those it keeps for its own codes once it has been
// handed over or invoiced, else (and for a code it does not keep) the rates of `taxes`.
Result<Rates> ratesFor(Database& db, qint64 orderNo, const Pricing& p, const TaxTable& taxes)
{
    auto r = db.select(sq::OrderRates, {orderNo});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return refusal(kNoOrderMessage);
    const auto& row = r->rows[0];
    const bool kept = text::str(row.value(0)).trimmed().compare(QLatin1String("Pending"), Qt::CaseInsensitive) != 0
                      || row.value(5).toLongLong() > 0;
    const auto rate = [&](const QString& code, int storedCode, int storedRate) -> Result<Money> {
        if (kept && !row.value(storedRate).isNull() && code.trimmed() == text::str(row.value(storedCode)).trimmed())
            return Money::fromVariant(row.value(storedRate));
        const auto listed = rateOf(taxes, code);
        if (!listed)
            return refusal(unknownTaxCodeMessage(code));
        return *listed;
    };
    auto sales = rate(p.taxCode, 1, 2);
    if (!sales)
        return sales.error();
    auto carriage = rate(p.carriageTaxCode, 3, 4);
    if (!carriage)
        return carriage.error();
    return Rates{*sales, *carriage};
}

// The totals of `lines` under `p` at `rates`; reads nothing, so what it refuses is never the
// database's failure.
Result<OrderTotals> totalsAt(const Rates& rates, const Pricing& p, const QVector<TotalsLine>& lines)
{
    if (!p.surchargePercent)
        return DbError::make(13, QStringLiteral("Type mismatch (the surcharge percentage is not a number)"));
    TotalsInput in;
    in.lines = lines;
    in.carriage = p.carriage;
    in.salesRatePercent = rates.sales;
    in.carriageRatePercent = rates.carriage;
    in.paymentType = p.paymentType;
    in.surchargePercent = *p.surchargePercent;
    const auto t = computeTotals(in);
    if (!t)
        return DbError::make(6, QStringLiteral("Overflow (an order total is beyond %1)").arg(Money::rangeText()));
    return *t;
}

Result<OrderTotals> totalsOf(Database& db, qint64 orderNo, const Pricing& p, const TaxTable& taxes,
                             const QVector<TotalsLine>& lines, Rates* used = nullptr)
{
    auto rates = ratesFor(db, orderNo, p, taxes);
    if (!rates)
        return rates.error();
    auto t = totalsAt(*rates, p, lines);
    if (t && used)
        *used = *rates;
    return t;
}

// The totals as the order's row holds them.
OrderTotals storedTotals(const OrderRecord& o)
{
    OrderTotals t;
    t.net = o.amount("Net");
    t.salesVat = o.amount("Tax");
    t.carriage = o.amount("Carriage_Net");
    t.carriageVat = o.amount("Carriage_Tax");
    t.gross = o.amount("Gross");
    t.margin = o.amount("Margin");
    t.surchargeTotal = o.amount("Surcharge");
    t.surchargePercent = o.amount("Surcharge_Percent");
    t.surchargeVat = surchargeVatWithin(t.surchargeTotal);
    t.surchargeNet = (MaybeMoney(t.surchargeTotal) - t.surchargeVat).value_or(Money());
    t.totalVat = (MaybeMoney(t.salesVat) + t.surchargeVat + t.carriageVat).value_or(Money());
    t.subtotal = (MaybeMoney(t.gross) - t.surchargeTotal).value_or(Money());
    return t;
}

// The order's row; refused with the list's own message when the order is not there.
Result<OrderRecord> existingOrder(Database& db, qint64 orderNo)
{
    auto r = db.select(sq::OrderRow, {orderNo});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return refusal(kNoOrderMessage);
    return OrderRecord{std::move(*r)};
}

// An order handed over whose units have all left it (despatched and sold, or supplied direct)
// keeps the totals stored for it: worked out from no goods, they would write over the record of
// what it sold. nullopt for an order that has units on it or is still 'Pending' (one that never
// had units, or whose units were taken off): its totals are worked out from what it holds.
Result<std::optional<OrderTotals>> totalsKeptWithoutUnits(Database& db, qint64 orderNo, bool hasUnits)
{
    if (hasUnits)
        return std::optional<OrderTotals>();
    auto o = existingOrder(db, orderNo);
    if (!o)
        return o.error();
    if (o->text("Status").trimmed().compare(QLatin1String("Pending"), Qt::CaseInsensitive) == 0)
        return std::optional<OrderTotals>();
    return std::optional<OrderTotals>(storedTotals(*o));
}

// Writes totals worked out under `p` at `rates` over the order's row.
Status writeWorkedOut(Database& db, qint64 orderNo, const Pricing& p, const OrderTotals& t, const Rates& rates,
                      const NamedQuery& statement)
{
    auto w = db.exec(statement,
                     {p.taxCode.trimmed(), p.carriageTaxCode.trimmed(), t.net.toSql(), t.salesVat.toSql(),
                      t.carriage.toSql(), t.carriageVat.toSql(), t.gross.toSql(), t.margin.toSql(),
                      t.surchargeTotal.toSql(), t.surchargePercent.toSql(), rates.sales.toSql(),
                      rates.carriage.toSql(), orderNo});
    if (!w)
        return w.error();
    return okStatus();
}

// `p` as the work stores the order's totals under it: an order it prices at the settings' card
// surcharge (paid by credit card at a percentage of 0, no invoice) takes the surcharge the settings
// keep as this work reads it, under its share of the surcharge's lock, whatever percentage the
// window read earlier. So what is stored is what the order's next opening shows, and an Apply of
// a new surcharge on another workstation either waits for this work or is waited for.
Result<Pricing> atSurchargeNow(Database& db, qint64 orderNo, Pricing p)
{
    if (!p.surchargePercent || !orders::atSettingsSurcharge(p.paymentType, p.surchargePercent, false))
        return p;
    auto invoiced = db.scalar(sq::OrderInvoiced, {orderNo});
    if (!invoiced)
        return invoiced.error();
    if (invoiced->toLongLong() > 0)
        return p;
    auto now = orders::surchargeAsHeld(db);
    if (!now)
        return now.error();
    p.surchargePercent = *now;
    return p;
}

// The totals of the order's items, computed and written inside the caller's transaction; those
// stored stand, unwritten, for an order handed over with no units left on it.
Result<OrderTotals> writeTotals(Database& db, qint64 orderNo, const Pricing& asShown, const TaxTable& taxes,
                                const NamedQuery& statement = sq::OrderTotalsUpdate)
{
    auto items = db.select(sq::OrderItems, {orderNo});
    if (!items)
        return items.error();
    auto kept = totalsKeptWithoutUnits(db, orderNo, !items->isEmpty());
    if (!kept)
        return kept.error();
    if (*kept)
        return **kept;
    auto p = atSurchargeNow(db, orderNo, asShown);
    if (!p)
        return p.error();
    Rates rates;
    auto t = totalsOf(db, orderNo, *p, taxes, totalsLines(*items), &rates);
    if (!t)
        return t.error();
    if (auto w = writeWorkedOut(db, orderNo, *p, *t, rates, statement); !w)
        return w.error();
    return *t;
}

// The order announced when the totals `write` stores are not those stored before it: the windows
// showing the order work its totals out again on its notice, and totals that stand as they stood
// are no news, or two such windows would answer each other.
template <class Write>
auto announcedWhenChanged(Database& db, qint64 orderNo, Write write) -> decltype(write())
{
    auto before = db.select(sq::OrderRow, {orderNo});
    if (!before)
        return before.error();
    auto w = write();
    if (!w)
        return w.error();
    auto after = db.select(sq::OrderRow, {orderNo});
    if (!after)
        return after.error();
    if (after->rows != before->rows)
        db.notices().documentChanged(ChangeNotices::Document::SalesOrder, orderNo);
    return w;
}

// ---- stamps

// The columns a window writes from its boxes, by the write.
const QStringList kSavedColumns{
    QStringLiteral("Delivery_Address"), QStringLiteral("Notes"),         QStringLiteral("Tax_Code"),
    QStringLiteral("CarrTax_Code"),     QStringLiteral("Currency"),      QStringLiteral("Sales_Person"),
    QStringLiteral("Order_Date"),       QStringLiteral("Customer_No"),   QStringLiteral("Payment_Type"),
    QStringLiteral("Surcharge_Percent"), QStringLiteral("Ref_No"),       QStringLiteral("Card_Type"),
    QStringLiteral("Card_Holder"),      QStringLiteral("Issue_No"),      QStringLiteral("Valid_Date"),
    QStringLiteral("Expire_Date"),      QStringLiteral("Issuing_Bank"),  QStringLiteral("Card_Details"),
    QStringLiteral("Carriage_Net")};
const QStringList kPricingColumns{QStringLiteral("Tax_Code"), QStringLiteral("CarrTax_Code"),
                                  QStringLiteral("Carriage_Net"), QStringLiteral("Surcharge_Percent")};
const QStringList kHandOverColumns{QStringLiteral("Delivery_Address"), QStringLiteral("Notes"),
                                   QStringLiteral("Currency"),         QStringLiteral("Sales_Person"),
                                   QStringLiteral("Customer_No"),      QStringLiteral("Payment_Type"),
                                   QStringLiteral("Tax_Code"),         QStringLiteral("CarrTax_Code"),
                                   QStringLiteral("Carriage_Net"),     QStringLiteral("Surcharge_Percent")};
const QStringList kCustomerColumns{QStringLiteral("Customer_No"), QStringLiteral("Delivery_Address"),
                                   QStringLiteral("Notes")};

// Inside the caller's transaction, after the order's lock: refused when a column of `columns`
// holds what was written elsewhere (another workstation, another window) since `stamp` was taken.
Status checkStamp(Database& db, qint64 orderNo, const OrderStamp* stamp, const QStringList& columns)
{
    if (!stamp || stamp->isEmpty())
        return okStatus();
    auto r = db.select(sq::OrderRow, {orderNo});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return refusal(kNoOrderMessage);
    if (!stamp->heldBy(RowStamp::of(*r, columns), QStringLiteral("sales_order"), columns))
        return refusal(kChangedElsewhereMessage);
    return okStatus();
}

// The stamp after a write of `columns`: those as now stored, the others as they were.
Result<OrderStamp> restamped(Database& db, qint64 orderNo, const OrderStamp* stamp, const QStringList& columns)
{
    OrderStamp out = stamp ? *stamp : OrderStamp();
    if (!stamp || stamp->isEmpty())
        return out;
    auto r = db.select(sq::OrderRow, {orderNo});
    if (!r)
        return r.error();
    out.take(RowStamp::of(*r, columns), columns);
    return out;
}

// `work` in one transaction, after `lock` and the stamp's check of the `columns` it writes; once
// committed, the stamp takes what it wrote.
template <class T, class Lock, class Work>
Result<T> writeThroughStamp(Database& db, qint64 orderNo, OrderStamp* stamp, const QStringList& columns, Lock lock,
                            Work work)
{
    OrderStamp after;
    auto done = inTransaction(db, [&]() -> Result<T> {
        if (auto s = lock(); !s)
            return s.error();
        if (auto s = checkStamp(db, orderNo, stamp, columns); !s)
            return s.error();
        auto w = work();
        if (!w)
            return w.error();
        auto st = restamped(db, orderNo, stamp, columns);
        if (!st)
            return st.error();
        after = *st;
        return w;
    });
    if (done && stamp)
        *stamp = after;
    return done;
}

}  // namespace

// ---------------------------------------------------------------- tax codes

TaxTable taxTableOf(const LookupCache& cache) { return taxTableOf(cache.taxCodeList); }

TaxTable taxTableOf(const QVector<std::array<QVariant, 2>>& codes)
{
    TaxTable out;
    for (const auto& row : codes) {
        const QString code = row[0].toString().trimmed();
        if (code.isEmpty())
            continue;
        out.append({code, Money::parse(row[1].toString().trimmed(), QLocale::c()).value_or(Money())});
    }
    return out;
}

std::optional<Money> rateOf(const TaxTable& taxes, const QString& code)
{
    const QString c = code.trimmed();
    for (const TaxCode& t : taxes)
        if (t.code == c)
            return t.percent;
    return std::nullopt;
}

QString unknownTaxCodeMessage(const QString& code) { return LookupCache::unknownTaxCodeMessage(code); }

// ---------------------------------------------------------------- creating and loading

Result<qint64> createOrder(Database& db, const Session& user, const QString& defaultTaxCode, const QDateTime& now)
{
    // A sales order is the Sales right's, as the stock put on it is: read in the work that writes it.
    return inTransaction(db, [&]() -> Result<qint64> {
        if (auto may = storedrights::requireRight(db, user, Right::Sales, QStringLiteral("add a sales order")); !may)
            return may.error();
        // A default code removed from the list (Options lets it go while it is the default) would
        // start an order no total can be worked out for: refused as a missing default is, on the
        // list as stored now, whatever this workstation last heard of it.
        auto taxes = settingsTaxTable(db);
        if (!taxes)
            return taxes.error();
        if (defaultTaxCode.trimmed().isEmpty() || !rateOf(*taxes, defaultTaxCode))
            return refusal(kTaxSettingsIncompleteMessage);
        auto no = db.insert(sq::OrderInsert, {now, user.currentUser, defaultTaxCode, defaultTaxCode});
        if (no)
            db.notices().documentChanged(ChangeNotices::Document::SalesOrder, *no);
        return no;
    });
}

Result<std::optional<OrderRecord>> loadOrder(Database& db, qint64 orderNo, const QString& defaultTaxCode)
{
    if (auto w = db.exec(sq::OrderRepairTaxCodes, {defaultTaxCode, defaultTaxCode, orderNo}); !w)
        return w.error();
    auto r = db.select(sq::OrderRow, {orderNo});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<OrderRecord>();
    return std::optional<OrderRecord>(OrderRecord{std::move(*r)});
}

Result<QString> orderStatus(Database& db, qint64 orderNo)
{
    auto r = db.scalar(sq::OrderStatus, {orderNo});
    if (!r)
        return r.error();
    return r->toString().trimmed();
}

// ---------------------------------------------------------------- totals

namespace {

Pricing pricingOf(const OrderRecord& o)
{
    Pricing p;
    p.taxCode = o.text("Tax_Code").trimmed();
    p.carriageTaxCode = o.text("CarrTax_Code").trimmed();
    p.paymentType = o.text("Payment_Type").trimmed();
    p.carriage = o.amount("Carriage_Net");
    p.surchargePercent = o.amount("Surcharge_Percent");
    return p;
}

}  // namespace

Result<bool> atSettingsSurcharge(Database& db, const OrderRecord& o)
{
    const std::optional<Money> ownPercent = o.isNull("Surcharge")           ? std::optional<Money>(Money())
                                            : o.isNull("Surcharge_Percent") ? std::nullopt
                                                                            : std::optional<Money>(o.amount("Surcharge_Percent"));
    if (!orders::atSettingsSurcharge(o.text("Payment_Type"), ownPercent, false))
        return false;
    // An order handed over bills the totals it was handed over at: only a pending order follows
    // the settings' surcharge, as only pending orders are stored again by Options' Apply.
    if (o.text("Status").trimmed().compare(QLatin1String("Pending"), Qt::CaseInsensitive) != 0)
        return false;
    auto invoiced = db.scalar(sq::OrderInvoiced, {o.value("Sales_Order_No")});
    if (!invoiced)
        return invoiced.error();
    return invoiced->toLongLong() == 0;
}

QString surchargeNowMessage(Money shown, Money stored)
{
    const QString now = numbox::text(stored, numbox::Form::Plain);
    return QStringLiteral("The card surcharge in Options is now %1 %, not the %2 % this order showed.\r\n"
                          "The order has been stored at %1 %.")
        .arg(now, numbox::text(shown, numbox::Form::Plain));
}

Result<Pricing> storedPricing(Database& db, qint64 orderNo)
{
    auto o = existingOrder(db, orderNo);
    if (!o)
        return o.error();
    return pricingOf(*o);
}

Result<TaxTable> settingsTaxTable(Database& db)
{
    auto rows = db.select(q::SettingsByType, {QString(settingtypes::TaxCode)});
    if (!rows)
        return rows.error();
    QVector<std::array<QVariant, 2>> codes;
    for (const auto& r : rows->rows)
        codes.append({r.value(1), r.value(2)});
    return taxTableOf(codes);
}

QVector<TotalsLine> totalsLines(const RowSet& items)
{
    QVector<TotalsLine> out;
    const int multi = items.column(QStringLiteral("Multi_Item"));
    const int sale = items.column(QStringLiteral("Sales_Price"));
    const int cost = items.column(QStringLiteral("Unit_Price"));
    const int quantity = items.column(QStringLiteral("Quantity"));
    for (const auto& row : items.rows) {
        TotalsLine l;
        l.multiItem = row[multi].toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        l.sale = roundCurrency(Money::fromVariant(row[sale]), 2).value_or(Money());
        l.cost = roundCurrency(Money::fromVariant(row[cost]), 2).value_or(Money());
        l.quantity = row[quantity].toLongLong();
        out.append(l);
    }
    return out;
}

Result<OrderTotals> storeTotals(Database& db, const Session& user, qint64 orderNo, const Pricing& pricing,
                                const TaxTable& taxes, OrderStamp* stamp)
{
    return writeThroughStamp<OrderTotals>(
        db, orderNo, stamp, kPricingColumns, [&] { return holdOrder(db, user, orderNo, true); },
        [&]() -> Result<OrderTotals> {
            if (auto s = keepsWhatIsBilled(db, orderNo, QString(), pricing); !s)
                return s.error();
            return announcedWhenChanged(db, orderNo, [&] { return writeTotals(db, orderNo, pricing, taxes); });
        });
}

namespace {

// The pricing the order's row holds and the rates the settings list now: what a work beside the
// order's window totals it under.
struct AsPriced {
    Pricing pricing;
    TaxTable taxes;
};
// The pricing the order's own window opens it at: the row's, but for an order paid by credit card
// with no surcharge percentage of its own, which is priced at the settings' card surcharge as this
// work reads it, under its share of the surcharge's lock (stored with the totals, it is then the
// order's own).
Result<AsPriced> asPriced(Database& db, qint64 orderNo)
{
    auto taxes = settingsTaxTable(db);
    if (!taxes)
        return taxes.error();
    auto o = existingOrder(db, orderNo);
    if (!o)
        return o.error();
    Pricing p = pricingOf(*o);
    auto atSettings = atSettingsSurcharge(db, *o);
    if (!atSettings)
        return atSettings.error();
    if (*atSettings) {
        auto now = orders::surchargeAsHeld(db);
        if (!now)
            return now.error();
        p.surchargePercent = *now;
    }
    return AsPriced{p, *taxes};
}

}  // namespace

Status storeTotalsAsPriced(Database& db, const Session& user, qint64 orderNo)
{
    auto stored = inTransaction(db, [&]() -> Result<OrderTotals> {
        if (auto s = holdOrder(db, user, orderNo, true); !s)
            return s.error();
        auto priced = asPriced(db, orderNo);
        if (!priced)
            return priced.error();
        return storeTotals(db, user, orderNo, priced->pricing, priced->taxes);
    });
    // Told where the order is not in sight: which order could not take its totals.
    if (!stored && isRefusal(stored.error()))
        return refusal(QStringLiteral("Sales Order %1: %2").arg(orderNo).arg(stored.error().description));
    if (!stored)
        return stored.error();
    return okStatus();
}

Result<bool> storeTotalsAsItStands(Database& db, qint64 orderNo)
{
    auto o = existingOrder(db, orderNo);
    if (!o)
        return o.error();
    if (o->text("Status").trimmed().compare(QLatin1String("Pending"), Qt::CaseInsensitive) != 0)
        return false;
    auto priced = asPriced(db, orderNo);
    if (!priced)
        return priced.error();
    const Pricing& p = priced->pricing;
    auto items = db.select(sq::OrderItems, {orderNo});
    if (!items)
        return items.error();
    // Worked out before anything is written: an order priced at a code the list no longer has
    // (a refusal) or whose totals leave the range keeps the totals it has, and the work that
    // changed its items goes on; the order's window says what is wrong when it is opened.
    auto rates = ratesFor(db, orderNo, p, priced->taxes);
    if (!rates)
        return isRefusal(rates.error()) ? Result<bool>(false) : Result<bool>(rates.error());
    auto t = totalsAt(*rates, p, totalsLines(*items));
    if (!t)
        return false;
    auto w = announcedWhenChanged(db, orderNo,
                                  [&] { return writeWorkedOut(db, orderNo, p, *t, *rates, sq::OrderTotalsUpdate); });
    if (!w)
        return w.error();
    return true;
}

Result<OrderTotals> previewTotals(Database& db, qint64 orderNo, const Pricing& pricing, const TaxTable& taxes,
                                  const QVector<TotalsLine>& lines)
{
    auto kept = totalsKeptWithoutUnits(db, orderNo, !lines.isEmpty());
    if (!kept)
        return kept.error();
    if (*kept)
        return **kept;
    return totalsOf(db, orderNo, pricing, taxes, lines);
}

OrderStamp stampOf(const RowSet& orderRow) { return RowStamp::of(orderRow, kSavedColumns); }

// ---------------------------------------------------------------- the customer

Status setCustomer(Database& db, const Session& user, qint64 orderNo, const QString& accountNo,
                   const QString& deliveryAddress, const QString& notes, OrderStamp* stamp)
{
    return writeThroughStamp<std::monostate>(
        db, orderNo, stamp, kCustomerColumns, [&] { return lockForChange(db, user, orderNo); }, [&]() -> Status {
            auto pricing = storedPricing(db, orderNo);
            if (!pricing)
                return pricing.error();
            if (auto s = keepsWhatIsBilled(db, orderNo, accountNo, *pricing); !s)
                return s;
            auto w = db.exec(sq::OrderCustomerUpdate, {text::trimKey(accountNo), deliveryAddress, notes, orderNo});
            if (!w)
                return w.error();
            return okStatus();
        });
}

Result<QString> customerNotes(Database& db, const QString& accountNo)
{
    auto r = db.scalar(sq::CustomerNotes, {contacts::idref(accountNo, QStringLiteral("Customer"))});
    if (!r)
        return r.error();
    return r->toString();
}

// ---------------------------------------------------------------- saving

CardBoxCheck checkCardBoxes(const QStringList& boxes)
{
    CardBoxCheck c;
    c.cleaned = boxes;
    for (int i = 0; i < c.cleaned.size(); ++i) {
        QString& box = c.cleaned[i];
        if (box.isEmpty())
            continue;
        box.remove(QLatin1Char('.'));
        bool number = false;
        box.trimmed().toLongLong(&number);
        if (!number) {
            c.failing = i;
            return c;
        }
        if (box.startsWith(QLatin1Char('-'))) {
            c.failing = i;
            c.leadingMinus = true;
            return c;
        }
        if (box.size() != 4) {
            c.failing = i;
            return c;
        }
    }
    return c;
}

Result<std::optional<OrderTotals>> saveOrder(Database& db, const Session& user, qint64 orderNo, const SaveInput& in,
                                             const TaxTable& taxes, OrderStamp* stamp)
{
    return writeThroughStamp<std::optional<OrderTotals>>(
        db, orderNo, stamp, kSavedColumns, [&] { return lockAnyStatus(db, user, orderNo); },
        [&]() -> Result<std::optional<OrderTotals>> {
            if (auto s = keepsWhatIsBilled(db, orderNo, in.customerNo, in.pricing); !s)
                return s.error();
            auto stored = db.select(sq::OrderRow, {orderNo});
            if (!stored)
                return stored.error();
            // An empty surcharge percentage is no figure to total with: the stored totals stand.
            std::optional<OrderTotals> totals;
            if (in.pricing.surchargePercent) {
                auto t = writeTotals(db, orderNo, in.pricing, taxes, sq::OrderTotalsSave);
                if (!t)
                    return t.error();
                totals = *t;
            }
            // The date box holds a date; the order keeps the time of day it was made at.
            const QDateTime before = sqlvalue::toDateTime(stored->value(0, QStringLiteral("Order_Date")));
            const QDateTime date(in.orderDate.isValid() ? in.orderDate : before.date(),
                                 before.isValid() ? before.time() : QTime(0, 0));
            const QString ref = in.refNo.trimmed().isEmpty() ? QString::number(orderNo) : in.refNo.trimmed();
            auto w = db.exec(sq::OrderHeaderSave,
                             {textOrNull(in.deliveryAddress.trimmed()), textOrNull(in.notes.trimmed()), in.currency,
                              in.salesPerson.trimmed(), date, text::trimKey(in.customerNo),
                              in.pricing.paymentType.trimmed(), ref, orderNo});
            if (!w)
                return w.error();
            if (in.card.enabled) {
                const CardEntry& c = in.card;
                auto cw = db.exec(sq::OrderCardSave,
                                  {textOrNull(c.cardType), textOrNull(c.holder.trimmed()), textOrNull(c.issueNo),
                                   textOrNull(c.validDate), textOrNull(c.expireDate), textOrNull(c.bank), orderNo});
                if (!cw)
                    return cw.error();
                if (c.storedNumber) {
                    auto nw = db.exec(sq::OrderCardNumberSave, {*c.storedNumber, orderNo});
                    if (!nw)
                        return nw.error();
                }
            }
            const QString notes = in.customerNotes.trimmed();
            if (!notes.isEmpty() && notes != in.customerNotesLoaded.trimmed()) {
                // The customer's card saves these notes too: what it saved since this window read
                // them is not written over. The card, open beside the order, hears of the save.
                auto saved = contacts::saveNotes(db, in.customerNo, QStringLiteral("Customer"), notes,
                                                 in.customerNotesLoaded);
                if (!saved)
                    return saved.error();
                if (*saved == contacts::SaveOutcome::Changed)
                    return refusal(contacts::changedElsewhereMessage());
            }
            return totals;
        });
}

// ---------------------------------------------------------------- hand-over

Result<HandOverResult> handOver(Database& db, const Session& user, qint64 orderNo, const HandOverInput& in,
                                const TaxTable& taxes, const QDateTime& now, OrderStamp* stamp)
{
    return inTransaction(db, [&]() -> Result<HandOverResult> {
        if (auto s = lockForChange(db, user, orderNo); !s)
            return s.error();
        if (auto s = checkStamp(db, orderNo, stamp, kHandOverColumns); !s)
            return s.error();
        // Its units after the order, by id: their totals are read and their despatch written under
        // these locks.
        if (auto held = db.select(sq::DespatchStampUnits, {orderNo}); !held)
            return held.error();
        Pricing pricing = in.pricing;
        pricing.paymentType = in.paymentType;
        if (auto s = keepsWhatIsBilled(db, orderNo, in.customerNo, pricing); !s)
            return s.error();
        auto direct = db.scalar(sq::DirectItemCount, {orderNo});
        if (!direct)
            return direct.error();
        auto count = db.scalar(sq::DespatchItemCount, {orderNo});
        if (!count)
            return count.error();
        if (count->toLongLong() == 0 && direct->toLongLong() == 0)
            return refusal(kNoItemsMessage);
        // Completing the despatch moves each item out of stock with its supplier: one without could
        // never be despatched, so it is refused now, while the order can still be mended.
        auto unsupplied = db.select(sq::DespatchItemsWithoutSupplier, {orderNo});
        if (!unsupplied)
            return unsupplied.error();
        if (!unsupplied->isEmpty()) {
            QStringList barcodes;
            for (int i = 0; i < unsupplied->size(); ++i)
                barcodes << unsupplied->text(i, QStringLiteral("Barcode_No")).trimmed();
            return refusal(itemsWithoutSupplierMessage(barcodes));
        }
        auto totals = writeTotals(db, orderNo, in.pricing, taxes);
        if (!totals)
            return totals.error();

        HandOverResult out;
        out.totals = *totals;
        out.salesPerson = in.salesPerson.trimmed().isEmpty() ? user.currentUser : in.salesPerson.trimmed();
        auto h = db.exec(sq::OrderHandOverHeader,
                         {textOrNull(in.deliveryAddress.trimmed()), textOrNull(in.notes.trimmed()), in.currency,
                          out.salesPerson, text::trimKey(in.customerNo), in.paymentType.trimmed(), orderNo});
        if (!h)
            return h.error();
        if (*h != 1)
            return refusal(kNotPendingMessage);
        if (count->toLongLong() > 0) {
            auto d = db.insert(sq::DespatchInsert, {orderNo, text::trimKey(in.customerNo), out.salesPerson,
                                                    now.time().toString(QStringLiteral("HH:mm"))});
            if (!d)
                return d.error();
            out.despatchNo = *d;
            db.notices().documentChanged(ChangeNotices::Document::Despatch, out.despatchNo);
            if (auto s = db.exec(sq::DespatchStamp, {out.despatchNo, orderNo}); !s)
                return s.error();
            // An order handed over again after its despatch was cancelled has its invoice already.
            if (auto s = linkDespatch(db, orderNo, out.despatchNo); !s)
                return s.error();
        }
        if (direct->toLongLong() > 0) {
            auto supplied = supplyDirect(
                db, {orderNo, text::trimKey(in.customerNo), out.despatchNo, in.defaultTaxCode, now}, taxes);
            if (!supplied)
                return supplied.error();
            out.purchaseOrders = supplied->purchaseOrders;
            out.invoiceNo = supplied->invoiceNo;
        }
        return out;
    });
}

}  // namespace sales
