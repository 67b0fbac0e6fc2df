#include "purchasing/rules/PurchaseOrder.h"

#include "core/SettingsTypes.h"
#include "core/db/DataQueries.h"
#include "core/db/NamedKeys.h"
#include "core/db/Values.h"
#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PurchasingQueries.h"

#include <algorithm>

namespace purchasing {

namespace {

// What a Save writes from the window's boxes; the totals it writes are worked out from them and
// the lines, which change on their own.
const QStringList kSavedColumns{
    QStringLiteral("PO_Date"),       QStringLiteral("Delivery_Date"), QStringLiteral("Supplier_No"),
    QStringLiteral("Carriage_Net"),  QStringLiteral("Currency"),      QStringLiteral("Payment_Type"),
    QStringLiteral("Payment_Terms"), QStringLiteral("Ordered_By"),    QStringLiteral("Notes"),
    QStringLiteral("Surcharge"),     QStringLiteral("Surcharge_Percent"), QStringLiteral("Tax_Code"),
    QStringLiteral("CarrTax_Code")};

bool isTrue(const QVariant& v) { return sqlvalue::text(v).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0; }

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

OrderHeader headerOf(const RowSet& r)
{
    OrderHeader h;
    h.poNo = r.rows[0][0].toLongLong();
    h.poDate = sqlvalue::toDateTime(r.value(0, QStringLiteral("PO_Date")));
    h.deliveryDate = sqlvalue::toDate(r.value(0, QStringLiteral("Delivery_Date")));
    auto text = [&](const char* c) { return r.text(0, QLatin1String(c)).trimmed(); };
    auto money = [&](const char* c) { return Money::fromVariant(r.value(0, QLatin1String(c))); };
    h.supplierNo = text("Supplier_No");
    h.status = text("Status");
    h.currency = text("Currency");
    h.paymentType = text("Payment_Type");
    h.paymentTerms = text("Payment_Terms");
    h.orderedBy = text("Ordered_By");
    h.notes = r.text(0, QStringLiteral("Notes"));
    h.taxCode = text("Tax_Code");
    h.carrTaxCode = text("CarrTax_Code");
    h.net = money("Net");
    h.tax = money("Tax");
    h.carriageNet = money("Carriage_Net");
    h.carriageTax = money("Carriage_Tax");
    h.gross = money("Gross");
    h.surchargeAmount = money("Surcharge_Amount");
    h.surchargePercent = Money::fromVariant(r.value(0, QStringLiteral("Surcharge_Percent"))).toDouble();
    h.surcharge = isTrue(r.value(0, QStringLiteral("Surcharge")));
    h.direct = isTrue(r.value(0, QStringLiteral("Direct")));
    h.checked = isTrue(r.value(0, QStringLiteral("Checked")));
    h.salesOrderNo = r.value(0, QStringLiteral("Sales_Order_No")).toLongLong();
    h.stamp = RowStamp::of(r, kSavedColumns);
    return h;
}

std::optional<Totals> totalsOver(const QVector<LineRow>& lines, const OrderForm& form, Money carriage)
{
    TotalsInput in;
    for (const LineRow& l : lines)
        in.lines.append({l.quantity, l.unitPrice});
    in.salesRatePercent = form.salesRatePercent;
    in.carriageRatePercent = form.carriageRatePercent;
    in.carriageNet = carriage;
    in.surcharge = form.surcharge && paymentAllowsSurcharge(form.paymentType);
    // Shown without a surcharge while its percentage is no number; Save refuses to store it so.
    in.surchargePercent = form.surchargePercent.value_or(0.0);
    return computeTotals(in);
}

DbError tooLarge()
{
    return DbError::make(0, QStringLiteral("The totals of this Purchase Order are too large."), DbError::Kind::Refused);
}

}  // namespace

// ---- the header

Result<qint64> createOrder(Database& db, const Session& user, Right road, const QDateTime& now)
{
    // One work, so that its notice names the order it wrote: a notice of the table alone would
    // have every other workstation read all its orders again.
    return inTransaction(db, [&]() -> Result<qint64> {
        if (auto may = purchaseOrderRight(db, user, road); !may)
            return may.error();
        auto po = db.insert(q::PoCreate, {user.currentUser, now});
        if (po)
            db.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, *po);
        return po;
    });
}

Result<std::optional<OrderHeader>> loadOrder(Database& db, qint64 poNo)
{
    auto r = db.select(q::PoHeader, {poNo});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<OrderHeader>();
    return std::optional<OrderHeader>(headerOf(*r));
}

// ---- saving

std::optional<Money> parseCarriage(const QString& text, const QLocale& locale)
{
    if (text.trimmed().isEmpty())
        return Money();
    const MaybeMoney m = Money::parse(text, locale);
    if (!m)
        return std::nullopt;
    return *m;
}

std::optional<Refusal> checkForm(const OrderForm& form, int lineCount, const QLocale& locale)
{
    if (form.supplierNo.isEmpty())
        return Refusal{QStringLiteral("Enter a Supplier No."), FormField::Supplier};
    if (!form.deliveryDate.isValid())
        return Refusal{QStringLiteral("Enter a date in the Delivery Date field."), FormField::DeliveryDate};
    if (form.paymentType.trimmed().isEmpty())
        return Refusal{QStringLiteral("Select a Payment method"), FormField::PaymentType};
    if (lineCount == 0)
        return Refusal{QStringLiteral("There are no items in this Purchase Order.\nThis Purchase Order cannot be saved."),
                       FormField::Lines};
    if (form.currency.trimmed().size() > 3)
        return Refusal{QStringLiteral("Currency code is invalid!"), FormField::Currency};
    if (!parseCarriage(form.carriageNetText, locale))
        return Refusal{QStringLiteral("Carriage Net value is not numeric!"), FormField::CarriageNet};
    return std::nullopt;
}

Result<Totals> totalsOf(Database& db, qint64 poNo, const OrderForm& form, const QLocale& locale)
{
    const std::optional<Money> carriage = parseCarriage(form.carriageNetText, locale);
    if (!carriage)
        return DbError::make(0, QStringLiteral("Carriage Net value is not numeric!"), DbError::Kind::Refused);
    auto lines = loadLines(db, poNo);
    if (!lines)
        return lines.error();
    const std::optional<Totals> t = totalsOver(*lines, form, *carriage);
    if (!t)
        return tooLarge();
    return *t;
}

Result<SaveOutcome> saveOrder(Database& db, const Session& user, Right road, qint64 poNo, const OrderForm& form,
                              const QLocale& locale, OrderStamp* stamp)
{
    OrderStamp written;
    auto done = inTransaction(db, [&]() -> Result<SaveOutcome> {
        if (auto may = purchaseOrderRight(db, user, road); !may)
            return may.error();
        // The header comes with the lock, as the last save on any workstation left it.
        auto order = db.select(q::PoLockHeader, {poNo});
        if (!order)
            return order.error();
        if (order->isEmpty())
            return SaveOutcome{Refusal{QStringLiteral("Very strange! This PO Number cannot be found!"), FormField::None,
                                       QStringLiteral("System Error!"), Refusal::Kind::Missing},
                               {}};
        // A window that read the order before another save would write its boxes over that
        // save, boxes its user never touched included: refused, and the user opens it again.
        if (stamp && !stamp->isEmpty()
            && !stamp->heldBy(RowStamp::of(*order, kSavedColumns), QStringLiteral("purchase_order"), kSavedColumns))
            return SaveOutcome{Refusal{kChangedElsewhereMessage, FormField::None, QStringLiteral("Invalid Entry"),
                                       Refusal::Kind::ChangedElsewhere},
                               {}};
        auto lines = loadLines(db, poNo);
        if (!lines)
            return lines.error();
        if (std::optional<Refusal> refusal = checkForm(form, int(lines->size()), locale))
            return SaveOutcome{refusal, {}};
        const bool surcharge = form.surcharge && paymentAllowsSurcharge(form.paymentType);
        if (surcharge && !form.surchargePercent)
            return DbError::make(13, QStringLiteral("Type mismatch (the surcharge percentage is not a number)"));
        const std::optional<Totals> t = totalsOver(*lines, form, *parseCarriage(form.carriageNetText, locale));
        if (!t)
            return tooLarge();

        auto saved = db.exec(q::PoSave, {form.poDate, form.deliveryDate, form.supplierNo.trimmed(), t->net.toSql(),
                                         t->tax.toSql(), t->carriageNet.toSql(), t->carriageTax.toSql(),
                                         t->gross.toSql(), form.currency.trimmed(), form.paymentType.trimmed(),
                                         form.paymentTerms.trimmed(), form.orderedBy.trimmed(), form.notes, surcharge,
                                         surcharge ? *form.surchargePercent : 0.0, t->surcharge.toSql(),
                                         textOrNull(form.taxCode.trimmed()), textOrNull(form.carrTaxCode.trimmed()),
                                         poNo});
        if (!saved)
            return saved.error();
        if (stamp) {
            auto now = db.select(q::PoHeader, {poNo});
            if (!now)
                return now.error();
            written = RowStamp::of(*now, kSavedColumns);
        }
        db.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, poNo);
        return SaveOutcome{std::nullopt, *t};
    });
    if (done && !done->refusal && stamp)
        *stamp = written;
    return done;
}

QString totalsBeyondMessage(qint64 poNo)
{
    return QStringLiteral("The totals of Purchase Order %1 with this line would be beyond the range of amounts (%2).\n"
                          "Nothing has been written.")
        .arg(poNo)
        .arg(Money::rangeText());
}

QString totalsNotShownMessage(qint64 poNo)
{
    return QStringLiteral("The totals of Purchase Order %1 are beyond the range of amounts (%2) and cannot be shown.\n"
                          "Change or delete the lines that make them so.")
        .arg(poNo)
        .arg(Money::rangeText());
}

Status totalsStayInRange(Database& db, qint64 poNo, const QVector<LineRow>& lines)
{
    auto header = loadOrder(db, poNo);
    if (!header)
        return header.error();
    if (!*header)
        return okStatus();
    const OrderHeader& h = **header;
    // The highest rate decides: every total grows with the rate. A code the list no longer holds
    // is priced at the list's rates as the editor would be.
    double highest = 0;
    auto listed = db.select(q::SettingsByType, {QString(settingtypes::TaxCode)});
    if (!listed)
        return listed.error();
    for (int i = 0; i < listed->size(); ++i) {
        const MaybeMoney rate = Money::parse(listed->text(i, QStringLiteral("Value")).trimmed(), QLocale::c());
        if (rate)
            highest = std::max(highest, rate->toDouble());
    }
    OrderForm pricing;
    pricing.paymentType = h.paymentType;
    pricing.surcharge = h.surcharge;
    pricing.surchargePercent = h.surchargePercent;
    pricing.salesRatePercent = highest;
    pricing.carriageRatePercent = highest;
    if (!totalsOver(lines, pricing, h.carriageNet))
        return DbError::make(0, totalsBeyondMessage(poNo), DbError::Kind::Refused);
    return okStatus();
}

// ---- completing and deleting

namespace {

// The rate of a tax code as the tax list holds it, in per cent. An order saved while the list
// was empty has no code, and its window priced it without VAT; a code taken off the list since
// the order was saved leaves no rate to work with, and the order is not completed on a guess.
Result<double> listedRate(Database& db, const QString& code)
{
    if (code.trimmed().isEmpty())
        return 0.0;
    auto listed = db.select(q::SettingsFind, {QString(settingtypes::TaxCode), code.trimmed()});
    if (!listed)
        return listed.error();
    if (listed->isEmpty())
        return DbError::make(0, unlistedTaxCodeMessage(code), DbError::Kind::Refused);
    return Money::parse(listed->text(0, QStringLiteral("Value")).trimmed(), QLocale::c()).value_or(Money()).toDouble();
}

// The totals of the header as stored over `lines`: its carriage, its surcharge and the rates of
// its tax codes. Options adds and removes codes but never changes a listed code's rate, so these
// are the rates the save that stored the codes worked with.
Result<Totals> storedTotals(Database& db, const OrderHeader& h, const QVector<LineRow>& lines)
{
    auto salesRate = listedRate(db, h.taxCode);
    if (!salesRate)
        return salesRate.error();
    auto carriageRate = listedRate(db, h.carrTaxCode);
    if (!carriageRate)
        return carriageRate.error();
    OrderForm pricing;
    pricing.paymentType = h.paymentType;
    pricing.surcharge = h.surcharge;
    pricing.surchargePercent = h.surchargePercent;
    pricing.salesRatePercent = *salesRate;
    pricing.carriageRatePercent = *carriageRate;
    const std::optional<Totals> t = totalsOver(lines, pricing, h.carriageNet);
    if (!t)
        return tooLarge();
    return *t;
}

}  // namespace

QString unlistedTaxCodeMessage(const QString& code)
{
    return QStringLiteral("The tax code \"%1\" of this Purchase Order is no longer in the tax list.\n"
                          "Choose its Sales VAT and Carriage VAT again and press Complete.")
        .arg(code.trimmed());
}

Result<CompleteOutcome> completeOrder(Database& db, const Session& user, Right road, qint64 poNo)
{
    return inTransaction(db, [&]() -> Result<CompleteOutcome> {
        if (auto may = purchaseOrderRight(db, user, road); !may)
            return may.error();
        // The order is held before its lines are read, so a line marked, added or deleted on
        // another workstation is either committed before the update below reads the lines or
        // waits until the order is complete. The lock is a statement of its own: an update that
        // waited for it would still judge the lines by what it saw before waiting. The header
        // comes with the lock, as the last save on any workstation left it.
        auto order = db.select(q::PoLockHeader, {poNo});
        if (!order)
            return order.error();
        if (order->isEmpty())
            return CompleteOutcome::Missing;
        const OrderHeader header = headerOf(*order);
        if (header.status.compare(kPending, Qt::CaseInsensitive) != 0)
            return CompleteOutcome::AlreadyComplete;
        // The update reads the lines it depends on; when it changes nothing, the lines say why.
        auto done = db.exec(q::PoComplete, {poNo, poNo, poNo});
        if (!done)
            return done.error();
        auto lines = loadLines(db, poNo);
        if (!lines)
            return lines.error();
        if (*done == 0)
            return lines->isEmpty() ? CompleteOutcome::NoLines : CompleteOutcome::NotReceived;
        // The totals are those of the lines completed, which may have changed since the header
        // was saved, under the header as stored: a carriage, note or rate saved on another
        // workstation while this one confirmed its own save is what the order keeps, and the
        // figures add up to it.
        auto totals = storedTotals(db, header, *lines);
        if (!totals)
            return totals.error();
        auto stored = db.exec(q::PoCompletedTotals, {totals->net.toSql(), totals->tax.toSql(),
                                                     totals->carriageNet.toSql(), totals->carriageTax.toSql(),
                                                     totals->gross.toSql(), totals->surcharge.toSql(), poNo});
        if (!stored)
            return stored.error();
        db.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, poNo);
        return CompleteOutcome::Completed;
    });
}

Result<bool> deleteOrder(Database& db, const Session& user, Right road, qint64 poNo)
{
    return inTransaction(db, [&]() -> Result<bool> {
        if (auto may = purchaseOrderRight(db, user, road); !may)
            return may.error();
        // Held first, so that a line being added on another workstation is committed before the
        // lines are deleted (and goes with them) or is refused once the order is gone.
        auto order = db.select(q::PoLock, {poNo});
        if (!order)
            return order.error();
        if (auto lines = db.exec(q::PoDeleteLines, {poNo}); !lines)
            return lines.error();
        auto header = db.exec(q::PoDeleteHeader, {poNo});
        if (!header)
            return header.error();
        db.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, poNo);
        return *header > 0;
    });
}

// ---- the list

Result<RowTable> listOrders(Database& db, const QString& status)
{
    return RowTable::read(db.cursor(q::PoList, {status}));
}

Result<RowTable> listOrders(Database& db, const QString& status, const QList<qint64>& poNumbers)
{
    return RowTable::read(db.cursor(q::PoListNamed, {status, namedkeys::numbers(poNumbers)}));
}

bool isOverdue(const QVariant& deliveryDate, const QDate& today)
{
    const QDate d = sqlvalue::toDate(deliveryDate);
    return d.isValid() && d < today;
}

Result<QVector<qint64>> ordersOfSalesOrder(Database& db, qint64 salesOrderNo)
{
    auto r = db.select(q::PoOfSalesOrder, {salesOrderNo});
    if (!r)
        return r.error();
    QVector<qint64> numbers;
    for (const auto& row : r->rows)
        numbers.append(row[0].toLongLong());
    return numbers;
}

}  // namespace purchasing
