#include "purchasing/rules/PurchaseOrder.h"

#include "core/db/Values.h"
#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PurchasingQueries.h"

namespace purchasing {

namespace {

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

Result<qint64> createOrder(Database& db, const QString& user, const QDateTime& now)
{
    auto po = db.insert(q::PoCreate, {user, now});
    if (po)
        db.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, *po);
    return po;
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

Result<SaveOutcome> saveOrder(Database& db, qint64 poNo, const OrderForm& form, const QLocale& locale)
{
    return inTransaction(db, [&]() -> Result<SaveOutcome> {
        auto order = db.select(q::PoLock, {poNo});
        if (!order)
            return order.error();
        if (order->isEmpty())
            return SaveOutcome{Refusal{QStringLiteral("Very strange! This PO Number cannot be found!"), FormField::None,
                                       QStringLiteral("System Error!")},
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
        db.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, poNo);
        return SaveOutcome{std::nullopt, *t};
    });
}

// ---- completing and deleting

namespace {

Result<CompleteOutcome> complete(Database& db, qint64 poNo, const OrderForm* form, const QLocale& locale)
{
    return inTransaction(db, [&]() -> Result<CompleteOutcome> {
        // The order is held before its lines are read, so a line marked, added or deleted on
        // another workstation is either committed before the update below reads the lines or
        // waits until the order is complete. The lock is a statement of its own: an update that
        // waited for it would still judge the lines by what it saw before waiting.
        auto order = db.select(q::PoLock, {poNo});
        if (!order)
            return order.error();
        if (order->isEmpty())
            return CompleteOutcome::Missing;
        if (order->text(0, QStringLiteral("Status")).trimmed().compare(kPending, Qt::CaseInsensitive) != 0)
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
        // The lines read under the order's lock are the ones completed: the totals are theirs,
        // not the save's, which another workstation's line may have come after.
        if (form) {
            const std::optional<Money> carriage = parseCarriage(form->carriageNetText, locale);
            if (!carriage)
                return DbError::make(0, QStringLiteral("Carriage Net value is not numeric!"), DbError::Kind::Refused);
            const std::optional<Totals> t = totalsOver(*lines, *form, *carriage);
            if (!t)
                return tooLarge();
            auto stored = db.exec(q::PoCompletedTotals, {t->net.toSql(), t->tax.toSql(), t->carriageNet.toSql(),
                                                         t->carriageTax.toSql(), t->gross.toSql(),
                                                         t->surcharge.toSql(), poNo});
            if (!stored)
                return stored.error();
        }
        db.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, poNo);
        return CompleteOutcome::Completed;
    });
}

}  // namespace

Result<CompleteOutcome> completeOrder(Database& db, qint64 poNo) { return complete(db, poNo, nullptr, QLocale()); }

Result<CompleteOutcome> completeOrder(Database& db, qint64 poNo, const OrderForm& form, const QLocale& locale)
{
    return complete(db, poNo, &form, locale);
}

Result<bool> deleteOrder(Database& db, qint64 poNo)
{
    return inTransaction(db, [&]() -> Result<bool> {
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
