#include "sales/rules/InvoiceFigures.h"

#include "contacts/rules/CustomerBalance.h"
#include "core/TextHelpers.h"
#include "core/db/TextKeys.h"
#include "sales/rules/OrderTotals.h"
#include "sales/rules/SalesQueries.h"

#include <algorithm>
#include <array>

namespace sales {

namespace {

#define ORV_INVOICE_FIGURES                                                                                  \
    "SELECT Invoice_No, Sales_Order_No, Customer_No, Status, Paid, Tax_Code, Tax_Rate, CarrTax_Code, "       \
    "CarrTax_Rate, Payment_Type, Surcharge_Percent, Billed, Settled FROM invoice "
const NamedQuery FiguresOfInvoice{"GetInvoiceCmd", "figures", ORV_INVOICE_FIGURES "WHERE Invoice_No = ?"};
const NamedQuery FiguresOfOrder{"GetSOInvCmd", "figures",
                                ORV_INVOICE_FIGURES "WHERE Sales_Order_No = ? ORDER BY Invoice_No"};
// Taken first, and held to the end of the transaction: two workstations adding to one invoice
// at once bill it one after the other, each from what the other committed; Paid waits for them.
const NamedQuery FiguresToChange{"GetInvoiceCmd", "figures lock", ORV_INVOICE_FIGURES "WHERE Invoice_No = ?{FOR_UPDATE}"};
const NamedQuery FiguresOfOrderHeld{"GetSOInvCmd", "figures lock",
                                    ORV_INVOICE_FIGURES "WHERE Sales_Order_No = ? ORDER BY Invoice_No{FOR_UPDATE}"};
#undef ORV_INVOICE_FIGURES
// The seven parts of each billing, then the goods and carriage rates and the surcharge
// percentage it was priced at (null on a billing made before billings kept them).
const NamedQuery BillingsOfInvoice{"InvoiceBillingCmd", "",
                                   "SELECT Goods_Net, Goods_Tax, Carriage_Net, Carriage_Tax, Surcharge, Surcharge_Tax, "
                                   "Gross, Tax_Rate, CarrTax_Rate, Surcharge_Percent FROM invoice_billing "
                                   "WHERE Invoice_No = ? ORDER BY id"};

const NamedQuery OrderPricing{"GetSalesOrderCmd", "billing",
                              "SELECT Tax_Code, Tax_Rate, CarrTax_Code, CarrTax_Rate, Payment_Type, Surcharge_Percent, "
                              "Carriage_Net FROM sales_order WHERE Sales_Order_No = ?"};
const NamedQuery StorePricing{"GetInvoiceCmd", "pricing",
                              "UPDATE invoice SET Tax_Code = ?, Tax_Rate = CAST(? AS NUMERIC(19,4)), CarrTax_Code = ?, "
                              "CarrTax_Rate = CAST(? AS NUMERIC(19,4)), Payment_Type = ?, "
                              "Surcharge_Percent = CAST(? AS NUMERIC(19,4)) WHERE Invoice_No = ?"};
const NamedQuery UnbilledRows{"SoldItemsCmd", "unbilled",
                              "SELECT COALESCE(Value, 0), COALESCE(Billed_Value, 0) FROM invoice_items "
                              "WHERE Sales_Order_No = ? AND COALESCE(Value, 0) <> COALESCE(Billed_Value, 0) ORDER BY id"};
const NamedQuery RowsBilled{"SoldItemsCmd", "billed",
                            "UPDATE invoice_items SET Billed_Value = COALESCE(Value, 0) WHERE Sales_Order_No = ? "
                            "AND COALESCE(Value, 0) <> COALESCE(Billed_Value, 0)"};
const NamedQuery NewBilling{"InvoiceBillingCmd", "new",
                            "INSERT INTO invoice_billing (Invoice_No, Billed_At, Goods_Net, Goods_Tax, Carriage_Net, "
                            "Carriage_Tax, Surcharge, Surcharge_Tax, Gross, Exported, Tax_Rate, CarrTax_Rate, "
                            "Surcharge_Percent) VALUES (?, ?, "
                            "CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)), "
                            "CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)), "
                            "CAST(? AS NUMERIC(19,4)), 'FALSE', CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4)), "
                            "CAST(? AS NUMERIC(19,4))) RETURNING id"};
// What it bills more is owed again, and waits for the export again.
const NamedQuery InvoiceBilled{"GetInvoiceCmd", "billed more",
                               "UPDATE invoice SET Billed = CAST(? AS NUMERIC(19,4)), Status = 'Complete', "
                               "Paid = CASE WHEN Paid = 'TRUE' AND CAST(? AS TEXT) = 'TRUE' THEN 'FALSE' ELSE Paid END "
                               "WHERE Invoice_No = ?"};

const NamedQuery InvoiceSettled{"InvoiceCmd", "paid",
                                "UPDATE invoice SET Paid = 'TRUE', Settled = CAST(? AS NUMERIC(19,4)) WHERE Invoice_No = ?"};

const NamedQuery InvoicesWaiting{"AnotherInvoiceCmd", "transaction export",
                                 "SELECT i.Invoice_No, i.Sales_Order_No, i.Customer_No, i.Invoice_Date, i.Tax_Code "
                                 "FROM invoice i JOIN sales_order o ON o.Sales_Order_No = i.Sales_Order_No "
                                 "WHERE i.Status = 'Complete' ORDER BY i.Invoice_No"};
const NamedQuery BillingsWaiting{"InvoiceBillingCmd", "transaction export",
                                 "SELECT b.Invoice_No, b.id, b.Goods_Net, b.Goods_Tax, b.Carriage_Net, b.Carriage_Tax, "
                                 "b.Surcharge, b.Surcharge_Tax, b.Gross FROM invoice_billing b JOIN invoice i ON "
                                 "i.Invoice_No = b.Invoice_No WHERE i.Status = 'Complete' AND b.Exported = 'FALSE' "
                                 "ORDER BY b.Invoice_No, b.id"};
const NamedQuery BillingSent{"InvoiceBillingCmd", "sent",
                             "UPDATE invoice_billing SET Exported = 'TRUE' WHERE id = ? AND Exported = 'FALSE'"};
// The export's marking holds the order's row and then the invoice's, in the order every billing
// takes them, before it reads anything of the invoice: a billing another workstation made
// meanwhile has committed by then, and the reads after the locks see it (on PostgreSQL each
// statement reads what was committed when it starts).
const NamedQuery InvoiceToMark{"AnotherInvoiceCmd", "export lock",
                               "SELECT Invoice_No FROM invoice WHERE Invoice_No = ?{FOR_UPDATE}"};
const NamedQuery InvoiceSent{"AnotherInvoiceCmd", "uploaded",
                             "UPDATE invoice SET Status = 'Uploaded' WHERE Invoice_No = ? AND Status = 'Complete' "
                             "AND NOT EXISTS (SELECT 1 FROM invoice_billing b WHERE b.Invoice_No = invoice.Invoice_No "
                             "AND b.Exported = 'FALSE')"};
// An order with units still on it is handed over or despatched again, and one whose invoice
// waits for the export is set 'Uploaded' by that export: either stays where it is.
const NamedQuery OrderSent{"GetInvSOCmd", "uploaded",
                           "UPDATE sales_order SET Status = 'Uploaded' WHERE Sales_Order_No = ? "
                           "AND COALESCE(Status, '') <> 'Uploaded' "
                           "AND NOT EXISTS (SELECT 1 FROM stock_items s WHERE s.Sales_Order_No = sales_order.Sales_Order_No) "
                           "AND EXISTS (SELECT 1 FROM invoice i WHERE i.Sales_Order_No = sales_order.Sales_Order_No) "
                           "AND NOT EXISTS (SELECT 1 FROM invoice i WHERE i.Sales_Order_No = sales_order.Sales_Order_No "
                           "AND (COALESCE(i.Status, '') <> 'Uploaded' OR EXISTS (SELECT 1 FROM invoice_billing b "
                           "WHERE b.Invoice_No = i.Invoice_No AND b.Exported = 'FALSE')))"};
const NamedQuery BillingsAwaiting{"InvoiceBillingCmd", "awaiting",
                                  "UPDATE invoice_billing SET Exported = ? WHERE Invoice_No = ?"};

Money amount(const RowSet& r, int row, int column) { return Money::fromVariant(r.rows[row].value(column)); }

MaybeMoney sum(std::initializer_list<Money> parts)
{
    MaybeMoney s = Money();
    for (const Money& m : parts)
        s = s + MaybeMoney(m);
    return s;
}

DbError overflow()
{
    return DbError::make(6, QStringLiteral("Overflow (an invoice total is beyond %1)").arg(Money::rangeText()));
}

// Billings added up, part by part in the billing table's order: goods net, goods VAT, carriage,
// carriage VAT, surcharge, surcharge VAT, gross.
struct PartSums {
    std::array<MaybeMoney, 7> sum{Money(), Money(), Money(), Money(), Money(), Money(), Money()};
    // The seven parts of row `row`, from column `first` on.
    void add(const RowSet& r, int row, int first)
    {
        for (int i = 0; i < int(sum.size()); ++i)
            sum[i] = sum[i] + amount(r, row, first + i);
    }
    bool ok() const { return std::all_of(sum.begin(), sum.end(), [](const MaybeMoney& m) { return m.has_value(); }); }
    Money operator[](int i) const { return sum[i].value_or(Money()); }
};

bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }
bool isCredit(const QString& paymentType) { return paymentType.contains(QLatin1String("CREDIT"), Qt::CaseInsensitive); }

Result<InvoiceFigures> figuresOf(Database& db, const RowSet& r)
{
    InvoiceFigures f;
    const auto col = [&](const char* c) { return r.value(0, QLatin1String(c)); };
    f.invoiceNo = text::num(col("Invoice_No"));
    f.orderNo = text::num(col("Sales_Order_No"));
    f.customerNo = text::str(col("Customer_No")).trimmed();
    f.status = text::str(col("Status")).trimmed();
    f.paid = text::isTrue(col("Paid"));
    f.priced = !col("Tax_Rate").isNull();
    f.taxCode = text::str(col("Tax_Code")).trimmed();
    f.carriageTaxCode = text::str(col("CarrTax_Code")).trimmed();
    f.paymentType = text::str(col("Payment_Type")).trimmed();
    f.taxRate = Money::fromVariant(col("Tax_Rate"));
    f.carriageTaxRate = Money::fromVariant(col("CarrTax_Rate"));
    f.surchargePercent = Money::fromVariant(col("Surcharge_Percent"));
    f.settled = Money::fromVariant(col("Settled"));
    auto billings = db.select(BillingsOfInvoice, {f.invoiceNo});
    if (!billings)
        return billings.error();
    PartSums parts;
    for (int i = 0; i < billings->size(); ++i)
        parts.add(*billings, i, 0);
    if (!parts.ok())
        return overflow();
    f.goodsNet = parts[0];
    f.goodsTax = parts[1];
    f.carriageNet = parts[2];
    f.carriageTax = parts[3];
    f.surcharge = parts[4];
    f.surchargeTax = parts[5];
    f.gross = parts[6];
    return f;
}

Result<std::optional<InvoiceFigures>> firstFigures(Database& db, const NamedQuery& q, qint64 key)
{
    auto r = db.select(q, {key});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<InvoiceFigures>();
    auto f = figuresOf(db, *r);
    if (!f)
        return f.error();
    return std::optional<InvoiceFigures>(*f);
}

// The pricing an invoice is billed at: its order's tax codes at the rates the order's figures
// were worked out with, its payment type, card surcharge and carriage.
struct OrderBillingPricing {
    QString taxCode, carriageTaxCode, paymentType;
    Money taxRate, carriageTaxRate, surchargePercent, carriage;
};

// The rate the order keeps for its code. An order older than the kept rates whose code the
// settings did not list then takes the code's rate as the settings hold it now; a blank code is
// no tax.
Result<Money> keptRate(Database& db, const QVariant& kept, const QString& code)
{
    if (!kept.isNull())
        return Money::fromVariant(kept);
    if (code.isEmpty())
        return Money();
    auto taxes = settingsTaxTable(db);
    if (!taxes)
        return taxes.error();
    const auto rate = rateOf(*taxes, code);
    if (!rate)
        return refusal(unknownTaxCodeMessage(code));
    return *rate;
}

Result<OrderBillingPricing> orderPricing(Database& db, qint64 orderNo)
{
    auto o = db.select(OrderPricing, {orderNo});
    if (!o)
        return o.error();
    if (o->isEmpty())
        return refusal(kNoOrderMessage);
    const auto col = [&](const char* c) { return o->value(0, QLatin1String(c)); };
    OrderBillingPricing p;
    p.taxCode = text::str(col("Tax_Code")).trimmed();
    p.carriageTaxCode = text::str(col("CarrTax_Code")).trimmed();
    p.paymentType = text::str(col("Payment_Type")).trimmed();
    p.surchargePercent = Money::fromVariant(col("Surcharge_Percent"));
    p.carriage = Money::fromVariant(col("Carriage_Net"));
    auto taxRate = keptRate(db, col("Tax_Rate"), p.taxCode);
    if (!taxRate)
        return taxRate.error();
    auto carriageRate = keptRate(db, col("CarrTax_Rate"), p.carriageTaxCode);
    if (!carriageRate)
        return carriageRate.error();
    p.taxRate = *taxRate;
    p.carriageTaxRate = *carriageRate;
    return p;
}

// The parts of the earlier billings priced at `rate` (column `rateColumn` of BillingsOfInvoice).
PartSums billedAt(const RowSet& earlier, int rateColumn, const Money& rate)
{
    PartSums parts;
    for (int i = 0; i < earlier.size(); ++i) {
        const QVariant r = earlier.rows[i].value(rateColumn);
        if (!r.isNull() && Money::fromVariant(r) == rate)
            parts.add(earlier, i, 0);
    }
    return parts;
}

// What a billing of `goods` and `carriage` adds at the invoice's pricing. Each part is worked out
// over everything the invoice has billed at the same rate, rounded as an order's totals round it,
// less what the earlier billings at that rate charged: an order billed in several steps is
// charged, to the penny, what it would have been in one. A billing at a rate no earlier billing
// used (an invoice billed by an earlier version at another rate) is rounded alone.
std::optional<Billing> priceBilling(const RowSet& earlier, const MaybeMoney& goods, const Money& carriage,
                                    const InvoiceFigures& f)
{
    const PartSums atGoodsRate = billedAt(earlier, 7, f.taxRate);
    const PartSums atCarriageRate = billedAt(earlier, 8, f.carriageTaxRate);
    if (!goods || !atGoodsRate.ok() || !atCarriageRate.ok())
        return std::nullopt;

    const MaybeMoney net = money(goods);  // as an order's totals take its lines
    const MaybeMoney goodsBilled = net + atGoodsRate[0];
    if (!goodsBilled)
        return std::nullopt;
    TotalsInput goodsSoFar;
    goodsSoFar.lines = {TotalsLine{false, *goodsBilled, Money(), 1}};
    goodsSoFar.salesRatePercent = f.taxRate;
    TotalsInput carriageSoFar;
    const MaybeMoney carriageBilled = MaybeMoney(carriage) + atCarriageRate[2];
    if (!carriageBilled)
        return std::nullopt;
    carriageSoFar.carriage = *carriageBilled;
    carriageSoFar.carriageRatePercent = f.carriageTaxRate;
    const auto g = computeTotals(goodsSoFar);
    const auto c = computeTotals(carriageSoFar);
    if (!g || !c)
        return std::nullopt;

    Billing b;
    b.any = true;
    b.goodsNet = *net;
    b.carriageNet = carriage;
    const MaybeMoney goodsTax = MaybeMoney(g->salesVat) - atGoodsRate[1];
    const MaybeMoney carriageTax = MaybeMoney(c->carriageVat) - atCarriageRate[3];
    if (!goodsTax || !carriageTax)
        return std::nullopt;
    b.goodsTax = *goodsTax;
    b.carriageTax = *carriageTax;

    // The card surcharge is charged on the goods and carriage with their VAT, over everything
    // billed at the same percentage; its VAT is at the one fixed rate.
    if (isCredit(f.paymentType)) {
        const PartSums atPercent = billedAt(earlier, 9, f.surchargePercent);
        MaybeMoney base = sum({b.goodsNet, b.goodsTax, b.carriageNet, b.carriageTax});
        for (int i = 0; i < 4; ++i)
            base = base + atPercent[i];
        if (!base || !atPercent.ok())
            return std::nullopt;
        TotalsInput surchargeSoFar;
        surchargeSoFar.lines = {TotalsLine{false, *base, Money(), 1}};
        surchargeSoFar.paymentType = f.paymentType;
        surchargeSoFar.surchargePercent = f.surchargePercent;
        const auto s = computeTotals(surchargeSoFar);
        const MaybeMoney surcharge = s ? MaybeMoney(s->surchargeTotal) - atPercent[4] : std::nullopt;
        const MaybeMoney surchargeTax = s ? MaybeMoney(s->surchargeVat) - atPercent[5] : std::nullopt;
        if (!surcharge || !surchargeTax)
            return std::nullopt;
        b.surcharge = *surcharge;
        b.surchargeTax = *surchargeTax;
    }
    const MaybeMoney gross = sum({b.goodsNet, b.goodsTax, b.carriageNet, b.carriageTax, b.surcharge});
    if (!gross)
        return std::nullopt;
    b.gross = *gross;
    return b;
}

}  // namespace

Money InvoiceFigures::surchargeNet() const { return (MaybeMoney(surcharge) - surchargeTax).value_or(Money()); }
Money InvoiceFigures::totalTax() const { return sum({goodsTax, carriageTax, surchargeTax}).value_or(Money()); }
Money InvoiceFigures::outstanding() const { return (MaybeMoney(gross) - settled).value_or(Money()); }

Result<std::optional<InvoiceFigures>> invoiceFigures(Database& db, qint64 invoiceNo)
{
    return firstFigures(db, FiguresOfInvoice, invoiceNo);
}

Result<std::optional<InvoiceFigures>> orderInvoiceFigures(Database& db, qint64 orderNo)
{
    return firstFigures(db, FiguresOfOrder, orderNo);
}

Result<std::optional<InvoiceFigures>> holdOrderInvoice(Database& db, qint64 orderNo)
{
    return firstFigures(db, FiguresOfOrderHeld, orderNo);
}

Result<GoodsBilled> goodsBilledAt(Database& db, qint64 invoiceNo, const Money& ratePercent)
{
    auto billings = db.select(BillingsOfInvoice, {invoiceNo});
    if (!billings)
        return billings.error();
    const PartSums parts = billedAt(*billings, 7, ratePercent);
    if (!parts.ok())
        return overflow();
    return GoodsBilled{parts[0], parts[1]};
}

// ---------------------------------------------------------------- billing

Result<Billing> billInvoice(Database& db, qint64 invoiceNo, const QDateTime& at)
{
    auto row = db.select(FiguresToChange, {invoiceNo});
    if (!row)
        return row.error();
    if (row->isEmpty())
        return refusal(QStringLiteral("Invoice %1 is no longer there.").arg(invoiceNo));
    auto f = figuresOf(db, *row);
    if (!f)
        return f.error();
    auto order = orderPricing(db, f->orderNo);
    if (!order)
        return order.error();
    // The first billing fixes the pricing; every later one keeps it.
    if (!f->priced) {
        f->taxCode = order->taxCode;
        f->carriageTaxCode = order->carriageTaxCode;
        f->paymentType = order->paymentType;
        f->taxRate = order->taxRate;
        f->carriageTaxRate = order->carriageTaxRate;
        f->surchargePercent = order->surchargePercent;
        if (auto s = db.exec(StorePricing, {f->taxCode, f->taxRate.toSql(), f->carriageTaxCode,
                                            f->carriageTaxRate.toSql(), f->paymentType, f->surchargePercent.toSql(),
                                            invoiceNo});
            !s)
            return s.error();
    }

    auto rows = db.select(UnbilledRows, {f->orderNo});
    if (!rows)
        return rows.error();
    MaybeMoney goods = Money();
    for (int i = 0; i < rows->size(); ++i)
        goods = goods + (MaybeMoney(amount(*rows, i, 0)) - amount(*rows, i, 1));
    if (!goods)
        return overflow();
    const Money carriage = f->carriageNet.isZero() ? order->carriage : Money();
    if (rows->isEmpty() && carriage.isZero())
        return Billing{};

    auto earlier = db.select(BillingsOfInvoice, {invoiceNo});
    if (!earlier)
        return earlier.error();
    const auto priced = priceBilling(*earlier, goods, carriage, *f);
    if (!priced)
        return overflow();
    const Billing& b = *priced;
    const MaybeMoney billed = MaybeMoney(f->gross) + b.gross;
    if (!billed)
        return overflow();

    if (auto s = db.insert(NewBilling, {invoiceNo, at, b.goodsNet.toSql(), b.goodsTax.toSql(), b.carriageNet.toSql(),
                                        b.carriageTax.toSql(), b.surcharge.toSql(), b.surchargeTax.toSql(),
                                        b.gross.toSql(), f->taxRate.toSql(), f->carriageTaxRate.toSql(),
                                        f->surchargePercent.toSql()});
        !s)
        return s.error();
    if (auto s = db.exec(RowsBilled, {f->orderNo}); !s)
        return s.error();
    if (auto s = db.exec(InvoiceBilled, {billed->toSql(), text::flag(!b.gross.isZero()), invoiceNo}); !s)
        return s.error();
    db.notices().documentChanged(ChangeNotices::Document::Invoice, invoiceNo);
    if (!b.gross.isZero()) {
        if (auto s = contacts::debitCustomer(db, f->customerNo, b.gross); !s)
            return s.error();
        db.notices().contactChanged(QStringLiteral("Customer"), f->customerNo);
    }
    return b;
}

// ---------------------------------------------------------------- settling

Result<SettleOutcome> settleInvoice(Database& db, qint64 invoiceNo, const QDate& today,
                                    std::optional<Money> shownOutstanding)
{
    auto row = db.select(FiguresToChange, {invoiceNo});
    if (!row)
        return row.error();
    if (row->isEmpty())
        return SettleOutcome{Settlement::NoInvoice, {}};
    auto f = figuresOf(db, *row);
    if (!f)
        return f.error();
    // Paid stands only while nothing is outstanding: a billing after it takes it away.
    if (f->paid)
        return SettleOutcome{Settlement::AlreadyPaid, {}};
    const Money owed = f->outstanding();
    const Money shown = shownOutstanding.value_or(owed);
    if (owed != shown)
        return SettleOutcome{owed.isZero() ? Settlement::AlreadyPaid : Settlement::BilledMore, owed};
    if (auto s = db.exec(InvoiceSettled, {f->gross.toSql(), invoiceNo}); !s)
        return s.error();
    if (auto s = contacts::creditPayment(db, f->customerNo, owed, QDateTime(today, QTime(0, 0))); !s)
        return s.error();
    db.notices().documentChanged(ChangeNotices::Document::Invoice, invoiceNo);
    db.notices().contactChanged(QStringLiteral("Customer"), f->customerNo);
    return SettleOutcome{Settlement::Settled, owed};
}

// ---------------------------------------------------------------- changing an invoiced order

Status keepsWhatIsBilled(Database& db, qint64 orderNo, const QString& customerNo, const Pricing& pricing)
{
    auto found = orderInvoiceFigures(db, orderNo);
    if (!found)
        return found.error();
    if (!found->has_value())
        return okStatus();
    InvoiceFigures f = **found;
    // An invoice that has not billed yet stands on its order's pricing as stored.
    if (!f.priced) {
        auto stored = storedPricing(db, orderNo);
        if (!stored)
            return stored.error();
        f.taxCode = stored->taxCode;
        f.carriageTaxCode = stored->carriageTaxCode;
        f.paymentType = stored->paymentType;
        f.surchargePercent = stored->surchargePercent.value_or(Money());
    }
    // The customer is compared as the database finds a contact by its number.
    bool otherCustomer = false;
    if (!text::trimKey(customerNo).isEmpty()) {
        auto same = textkeys::sameKeys(db, customerNo, f.customerNo);
        if (!same)
            return same.error();
        otherCustomer = !*same;
    }
    const bool changes = otherCustomer ||
        pricing.taxCode.trimmed() != f.taxCode || pricing.carriageTaxCode.trimmed() != f.carriageTaxCode ||
        !sameText(pricing.paymentType, f.paymentType) ||
        (isCredit(pricing.paymentType) && pricing.surchargePercent && *pricing.surchargePercent != f.surchargePercent) ||
        (!f.carriageNet.isZero() && pricing.carriage != f.carriageNet);
    return changes ? Status(refusal(kInvoicedMessage)) : okStatus();
}

// ---------------------------------------------------------------- the transaction export

Result<QVector<InvoiceToExport>> invoicesToExport(Database& db)
{
    auto invoices = db.select(InvoicesWaiting);
    if (!invoices)
        return invoices.error();
    auto billings = db.select(BillingsWaiting);
    if (!billings)
        return billings.error();
    QVector<InvoiceToExport> out;
    int b = 0;
    for (const auto& r : invoices->rows) {
        InvoiceToExport e;
        e.invoiceNo = text::num(r.value(0));
        e.orderNo = text::num(r.value(1));
        e.account = text::str(r.value(2)).trimmed();
        e.invoiceDate = r.value(3);
        e.taxCode = text::str(r.value(4)).trimmed();
        while (b < billings->size() && text::num(billings->rows[b].value(0)) < e.invoiceNo)
            ++b;
        PartSums parts;
        for (; b < billings->size() && text::num(billings->rows[b].value(0)) == e.invoiceNo; ++b) {
            e.billings << text::num(billings->rows[b].value(1));
            parts.add(*billings, b, 2);
        }
        if (!parts.ok())
            return overflow();
        e.goodsNet = parts[0];
        e.goodsTax = parts[1];
        e.carriageNet = parts[2];
        e.carriageTax = parts[3];
        e.surcharge = parts[4];
        e.surchargeTax = parts[5];
        out.append(e);
    }
    return out;
}

Result<bool> recordExported(Database& db, const InvoiceToExport& sent)
{
    if (auto lock = db.select(sq::OrderLock, {sent.orderNo}); !lock)
        return lock.error();
    auto invoice = db.select(InvoiceToMark, {sent.invoiceNo});
    if (!invoice)
        return invoice.error();
    if (invoice->isEmpty())
        return false;
    for (qint64 billing : sent.billings) {
        auto w = db.exec(BillingSent, {billing});
        if (!w)
            return w.error();
        if (*w == 0)
            return false;
    }
    auto w = db.exec(InvoiceSent, {sent.invoiceNo});
    if (!w)
        return w.error();
    // An invoice with nothing billed has nothing to record but its status.
    if (sent.billings.isEmpty() && *w == 0)
        return false;
    if (auto s = orderUploadedWhenDone(db, sent.orderNo); !s)
        return s.error();
    db.notices().documentChanged(ChangeNotices::Document::Invoice, sent.invoiceNo);
    db.notices().documentChanged(ChangeNotices::Document::SalesOrder, sent.orderNo);
    return true;
}

Status orderUploadedWhenDone(Database& db, qint64 orderNo)
{
    auto w = db.exec(OrderSent, {orderNo});
    if (!w)
        return w.error();
    if (*w > 0)
        db.notices().documentChanged(ChangeNotices::Document::SalesOrder, orderNo);
    return okStatus();
}

Status setAwaitingExport(Database& db, qint64 invoiceNo, bool awaiting)
{
    if (auto s = db.exec(BillingsAwaiting, {text::flag(!awaiting), invoiceNo}); !s)
        return s.error();
    return okStatus();
}

}  // namespace sales
