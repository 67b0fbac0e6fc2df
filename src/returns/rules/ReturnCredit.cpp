#include "returns/rules/ReturnCredit.h"

#include "contacts/rules/CustomerBalance.h"
#include "core/TextHelpers.h"
#include "core/db/StoredRights.h"
#include "returns/rules/BilledPrice.h"
#include "returns/rules/CreditMargin.h"
#include "returns/rules/TakenBack.h"
#include "sales/rules/InvoiceFigures.h"
#include "sales/rules/OrderTotals.h"

namespace returns {
namespace {

const NamedQuery CreditReturnRow{"ReturnsCmd", "credit",
                                 "SELECT Status, Sales_Order_No, Despatch_No, RMA_No, Customer_No FROM return_s "
                                 "WHERE Return_No = ?{FOR_UPDATE}"};
const NamedQuery CreditOfReturn{"CreditsCmd", "of return",
                                "SELECT Credit_No FROM credits WHERE Return_No = ? ORDER BY Credit_No LIMIT 1"};
const NamedQuery CreditUnits{"ReturnedItemsCmd", "credit",
                             "SELECT ri.Barcode_No, ri.Manufacturer, ri.Model_Name, ri.Sales_Price, ri.Quantity "
                             "FROM returned_items ri WHERE ri.Return_No = ? ORDER BY ri.id"};
const NamedQuery CreditOrder{"GetSalesOrderCmd", "credit",
                             "SELECT Sales_Person, Customer_No, Tax_Code FROM sales_order WHERE Sales_Order_No = ?"};
// What the earlier credits of returns of the same sale gave back, with the rates they gave VAT
// back at (none for a credit made before credits kept them, at a rate not known now).
const NamedQuery EarlierCreditsOfSale{"CreditsCmd", "earlier of the sale",
                                      "SELECT Net, Tax, Carriage_Net, Carriage_Tax, Tax_Rate, CarrTax_Rate FROM credits "
                                      "WHERE Sales_Order_No = ? AND Return_No IS NOT NULL ORDER BY Credit_No"};
const NamedQuery CreditInsert{
    "CreditsCmd", "from return",
    "INSERT INTO credits (Return_No, RMA_No, Status, Credit_Date, Customer_No, Sales_Person, Despatch_No, "
    "Sales_Order_No, Tax_Code, Net, Tax, Carriage_Net, Carriage_Tax, Gross, Description, Tax_Rate, CarrTax_Rate) "
    "VALUES (?, ?, 'Complete', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS NUMERIC(19,4)), CAST(? AS NUMERIC(19,4))) "
    "RETURNING Credit_No"};
const NamedQuery CreditItemInsert{"credit_items", "from return",
                                  "INSERT INTO credit_items (credit_no, barcode_no, manufacturer, model_name, unit_price, "
                                  "sales_price, quantity, value) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"};
const NamedQuery CreditCompleteReturn{"ReturnsCmd", "credit complete",
                                      "UPDATE return_s SET Status = 'Complete' WHERE Return_No = ? "
                                      "AND (Status IS NULL OR Status <> 'Complete')"};

DbError overflow()
{
    return DbError::make(6, QStringLiteral("Overflow: a credit amount is beyond %1.").arg(Money::rangeText()));
}

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

struct Line {
    QString barcode, manufacturer, model;
    Money unitPrice, salePrice, value;
    qint64 quantity = 0;
};

// The credited units, each worth its billed price times its quantity as the invoice valued it;
// their sum is the net, and the description lists each unit's model and billed price.
struct CreditLines {
    QVector<Line> lines;
    MaybeMoney net = Money();
    QString description;
};

// The sale a return came from: its sales person, its tax code, and the customer (the order's,
// else the return's own).
struct Sale {
    QString salesPerson, taxCode, customerNo;
};

// The rates a credit gives VAT back at, per cent.
struct CreditRates {
    Money goods, carriage;
};

// The customer gets back the VAT they were charged: the rates the order's invoice billed its
// goods and its carriage at, whatever the settings say today. An order whose invoice never billed
// takes its code's rate from `taxes`, on the carriage too (0 when the list lacks the code).
CreditRates ratesOf(const std::optional<sales::InvoiceFigures>& invoice, const Sale& sale, const sales::TaxTable& taxes)
{
    if (invoice && invoice->priced)
        return CreditRates{invoice->taxRate, invoice->carriageTaxRate};
    const Money listed = sales::rateOf(taxes, sale.taxCode).value_or(Money());
    return CreditRates{listed, listed};
}

// What the credits of the sale's returns gave back before this one, at this one's rates: the
// goods and their VAT at the goods rate, the carriage and its VAT at the carriage rate.
struct GivenBack {
    MaybeMoney goodsNet = Money(), goodsTax = Money(), carriageNet = Money(), carriageTax = Money();
};

Result<GivenBack> givenBackBefore(Database& db, qint64 orderNo, const CreditRates& rates)
{
    GivenBack g;
    auto earlier = db.select(EarlierCreditsOfSale, {orderNo});
    if (!earlier)
        return earlier.error();
    const auto at = [](const QVariant& rate, const Money& wanted) {
        return !rate.isNull() && Money::fromVariant(rate) == wanted;
    };
    for (const auto& row : earlier->rows) {
        if (at(row.value(4), rates.goods)) {
            g.goodsNet = g.goodsNet + Money::fromVariant(row.value(0));
            g.goodsTax = g.goodsTax + Money::fromVariant(row.value(1));
        }
        if (at(row.value(5), rates.carriage)) {
            g.carriageNet = g.carriageNet + Money::fromVariant(row.value(2));
            g.carriageTax = g.carriageTax + Money::fromVariant(row.value(3));
        }
    }
    return g;
}

// The VAT of a credit, rounded as billings are: over everything the sale's returns have credited
// at that rate with this credit, once, less what the earlier credits gave back at that rate, so
// that returns one by one give back what one return of all of it would. The goods VAT never takes
// what has been given back past what the invoice charged at that rate, and a return that brings
// back the last of the goods it billed at that rate gives back the rest of that VAT. Never below
// nothing: credits made before they were rounded so may have given back more.
struct CreditVat {
    MaybeMoney goods, carriage;
};

CreditVat vatOf(const MaybeMoney& net, const Money& carriage, const CreditRates& rates, const GivenBack& before,
                const std::optional<sales::GoodsBilled>& billed)
{
    const auto rest = [](const MaybeMoney& whole, const MaybeMoney& given) -> MaybeMoney {
        const MaybeMoney left = whole - given;
        if (!left)
            return std::nullopt;
        return *left < Money() ? Money() : *left;
    };
    const MaybeMoney goodsSoFar = net + before.goodsNet;
    MaybeMoney goodsVat = goodsSoFar ? moneyAtRate(*goodsSoFar, rates.goods) : std::nullopt;
    if (goodsVat && billed && (*goodsSoFar >= billed->net || *goodsVat > billed->tax))
        goodsVat = billed->tax;
    const MaybeMoney carriageSoFar = MaybeMoney(carriage) + before.carriageNet;
    const MaybeMoney carriageVat = carriageSoFar ? moneyAtRate(*carriageSoFar, rates.carriage) : std::nullopt;
    return CreditVat{rest(goodsVat, before.goodsTax), rest(carriageVat, before.carriageTax)};
}

// Why the held return cannot be credited: it is not there, a credit note of it exists already
// (`creditNo` names it), or it was completed without one. None when it can.
Result<CreditRefusal> refusalOfReturn(Database& db, qint64 returnNo, const RowSet& ret, qint64& creditNo)
{
    if (ret.isEmpty())
        return CreditRefusal::ReturnMissing;
    auto existing = db.scalar(CreditOfReturn, {returnNo});
    if (!existing)
        return existing.error();
    if (existing->isValid()) {
        creditNo = text::num(*existing);
        return CreditRefusal::AlreadyCredited;
    }
    if (ret.text(0, QStringLiteral("Status")).trimmed().compare(QLatin1String("Complete"), Qt::CaseInsensitive) == 0)
        return CreditRefusal::ReturnComplete;
    return CreditRefusal::None;
}

// A returned unit's price and cost on its credit, both read from the sale the return was booked
// against, never from the unit's row wherever it is now (a unit restocked or sent to the supplier
// carries the return's number into its next sale). The price is what that sale's invoice billed
// it at, looked up again since a return booked by an earlier version took the unit back at its
// price as it stood; the price the booking stored where the invoice row cannot tell; nothing where
// that sale never billed it, nor where it billed it only after the return took the unit back
// (TakenBack.h). The cost is the unit's as the sale sold it.
struct CreditedAt {
    Money price, cost;
};

Result<CreditedAt> creditedAt(Database& db, qint64 returnNo, qint64 salesOrderNo, const QString& barcode,
                              const Money& booked)
{
    auto sold = unitAsSold(db, salesOrderNo, barcode);
    if (!sold)
        return sold.error();
    CreditedAt at;
    at.cost = sold->has_value() ? (**sold).cost : Money();
    auto tookBack = tookBackFromItsSale(db, returnNo, barcode);
    if (!tookBack)
        return tookBack.error();
    if (!*tookBack)
        return at;
    // Only a unit leaves the sale's sold rows; an order line of a multi-item line stays there.
    const bool multiItem = sold->has_value() && (**sold).stillSold && (**sold).multiItem;
    auto price = billedPrice(db, {salesOrderNo, barcode, multiItem, booked});
    if (!price)
        return price.error();
    at.price = *price;
    return at;
}

Result<CreditLines> creditLines(Database& db, qint64 returnNo, qint64 salesOrderNo)
{
    auto units = db.select(CreditUnits, {returnNo});
    if (!units)
        return units.error();
    CreditLines c;
    for (int i = 0; i < units->size(); ++i) {
        Line l;
        l.barcode = units->text(i, QStringLiteral("Barcode_No")).trimmed();
        l.manufacturer = units->text(i, QStringLiteral("Manufacturer")).trimmed();
        l.model = units->text(i, QStringLiteral("Model_Name")).trimmed();
        auto at = creditedAt(db, returnNo, salesOrderNo, units->text(i, QStringLiteral("Barcode_No")),
                             Money::fromVariant(units->value(i, QStringLiteral("Sales_Price"))));
        if (!at)
            return at.error();
        l.unitPrice = at->cost;
        l.salePrice = at->price;
        l.quantity = text::num(units->value(i, QStringLiteral("Quantity")));
        // As the invoice valued it: the price to two places, times the quantity.
        const MaybeMoney value = roundCurrency(l.salePrice, 2) * l.quantity;
        if (!value)
            return overflow();
        l.value = *value;
        c.net = c.net + l.value;
        c.description += l.model + QLatin1Char('\t') + l.salePrice.toPlainText() + QStringLiteral("\r\n");
        c.lines.append(l);
    }
    return c;
}

Result<Sale> saleOf(Database& db, const RowSet& ret)
{
    Sale sale;
    sale.customerNo = ret.text(0, QStringLiteral("Customer_No")).trimmed();
    const QVariant orderNo = ret.value(0, QStringLiteral("Sales_Order_No"));
    if (orderNo.isNull())
        return sale;
    auto order = db.select(CreditOrder, {orderNo});
    if (!order)
        return order.error();
    if (!order->isEmpty()) {
        sale.salesPerson = order->text(0, QStringLiteral("Sales_Person")).trimmed();
        sale.taxCode = order->text(0, QStringLiteral("Tax_Code")).trimmed();
        if (const QString c = order->text(0, QStringLiteral("Customer_No")).trimmed(); !c.isEmpty())
            sale.customerNo = c;
    }
    return sale;
}

// The credit's amounts: VAT at its rates on the net and on the carriage, and the gross of the four.
// Against an invoice, the VAT is rounded with what the earlier credits of its returns gave back.
Status priceCredit(Database& db, const CreditLines& c, const std::optional<sales::InvoiceFigures>& invoice,
                   const CreditRates& rates, std::optional<Money> carriage, CreditOutcome& out)
{
    out.carriageNet = carriage.value_or(Money());
    GivenBack before;
    std::optional<sales::GoodsBilled> billed;
    if (invoice) {
        auto given = givenBackBefore(db, invoice->orderNo, rates);
        if (!given)
            return given.error();
        before = *given;
        if (invoice->priced) {
            auto charged = sales::goodsBilledAt(db, invoice->invoiceNo, rates.goods);
            if (!charged)
                return charged.error();
            // An invoice that billed nothing at the rate (it cannot tell) sets no bound.
            if (!charged->net.isZero() || !charged->tax.isZero())
                billed = *charged;
        }
    }
    const CreditVat vat = vatOf(c.net, out.carriageNet, rates, before, billed);
    const MaybeMoney gross = c.net + vat.goods + MaybeMoney(out.carriageNet) + vat.carriage;
    if (!gross)
        return overflow();
    out.net = *c.net;
    out.tax = *vat.goods;
    out.carriageTax = *vat.carriage;
    out.gross = *gross;
    return okStatus();
}

// The 'Complete' credit note of the return with an item for each credited unit, and the return
// completed; the credit note's number.
Result<qint64> writeCredit(Database& db, qint64 returnNo, const RowSet& ret, const Sale& sale, const CreditLines& c,
                           const CreditRates& rates, const CreditOutcome& out, const QDate& today)
{
    auto credit = db.insert(CreditInsert,
                            {returnNo, ret.value(0, QStringLiteral("RMA_No")), QDateTime(today, QTime(0, 0)),
                             out.customerNo, sale.salesPerson, text::num(ret.value(0, QStringLiteral("Despatch_No"))),
                             ret.value(0, QStringLiteral("Sales_Order_No")), textOrNull(sale.taxCode),
                             out.net.toSql(), out.tax.toSql(), out.carriageNet.toSql(), out.carriageTax.toSql(),
                             out.gross.toSql(), out.description, rates.goods.toSql(), rates.carriage.toSql()});
    if (!credit)
        return credit.error();
    for (const Line& l : c.lines) {
        auto w = db.exec(CreditItemInsert, {*credit, l.barcode, l.manufacturer, l.model, l.unitPrice.toSql(),
                                            l.salePrice.toSql(), l.quantity, l.value.toSql()});
        if (!w)
            return w.error();
    }
    if (auto completed = db.exec(CreditCompleteReturn, {returnNo}); !completed)
        return completed.error();
    db.notices().documentChanged(ChangeNotices::Document::Credit, *credit);
    db.notices().documentChanged(ChangeNotices::Document::Return, returnNo);
    return *credit;
}

// The customer's balance raised by the credit's gross; a credit of nothing leaves it alone.
Status raiseBalance(Database& db, const CreditOutcome& out)
{
    if (out.gross.isZero())
        return okStatus();
    if (auto s = contacts::creditCustomer(db, out.customerNo, out.gross); !s)
        return s.error();
    db.notices().contactChanged(QStringLiteral("Customer"), out.customerNo);
    return okStatus();
}

}  // namespace

Carriage parseCarriage(const std::optional<QString>& typed, const QLocale& locale)
{
    if (!typed)
        return {};
    const QString t = typed->trimmed();
    const MaybeMoney m = Money::parse(t, locale);
    if (t.isEmpty() || !m)
        return {CarriageEntry::NotNumeric, {}};
    if (t.size() > 10)
        return {CarriageEntry::TooLong, {}};
    const MaybeMoney rounded = roundCurrency(m, 2);
    if (*m < Money() || !rounded || *rounded != *m)
        return {CarriageEntry::NotAnAmount, {}};
    return {CarriageEntry::Ok, *m};
}

QString carriageMessage(CarriageEntry entry)
{
    switch (entry) {
    case CarriageEntry::Ok: return {};
    case CarriageEntry::NotNumeric: return QStringLiteral("Net carriage is not a numeric value!");
    case CarriageEntry::TooLong: return QStringLiteral("Net carriage value is too high a value!");
    case CarriageEntry::NotAnAmount:
        return QStringLiteral("Net carriage must be 0 or more, with at most two decimal places!");
    }
    return {};
}

CreditMessage creditMessage(const CreditOutcome& o)
{
    const QString invalid = QStringLiteral("Invalid Request");
    switch (o.refusal) {
    case CreditRefusal::None: return {};
    case CreditRefusal::NotAdmin: return {QStringLiteral("Only an administrator can credit a return."), invalid};
    case CreditRefusal::ReturnMissing:
        return {QStringLiteral("This item cannot be found in the Returned Items database!"), invalid};
    case CreditRefusal::AlreadyCredited:
        return {QStringLiteral("This return has already been credited on credit note %1.").arg(o.creditNo), invalid};
    case CreditRefusal::ReturnComplete:
        return {QStringLiteral("This return is complete: it can no longer be credited."), invalid};
    case CreditRefusal::NoUnits: return {QStringLiteral("There are no Items returned to Credit against!"), invalid};
    case CreditRefusal::NoCustomer:
        return {QStringLiteral("This return has no customer: it cannot be credited."), invalid};
    }
    return {};
}

Result<CreditOutcome> creditReturn(Database& db, const Session& user, const sales::TaxTable& taxes, qint64 returnNo,
                                   std::optional<Money> carriage, const QDate& today)
{
    CreditOutcome out;
    return inTransaction(db, [&]() -> Result<CreditOutcome> {
        auto refuse = [&](CreditRefusal r) -> Result<CreditOutcome> {
            out.refusal = r;
            return out;
        };
        auto admin = storedrights::isAdministrator(db, user);
        if (!admin)
            return admin.error();
        if (!*admin)
            return refuse(CreditRefusal::NotAdmin);
        // Holding the return first makes a second workstation wait here, then find the credit.
        auto ret = db.select(CreditReturnRow, {returnNo});
        if (!ret)
            return ret.error();
        auto closed = refusalOfReturn(db, returnNo, *ret, out.creditNo);
        if (!closed)
            return closed.error();
        if (*closed != CreditRefusal::None)
            return refuse(*closed);

        auto lines = creditLines(db, returnNo, text::num(ret->value(0, QStringLiteral("Sales_Order_No"))));
        if (!lines)
            return lines.error();
        if (lines->lines.isEmpty())
            return refuse(CreditRefusal::NoUnits);
        out.description = lines->description;

        auto sale = saleOf(db, *ret);
        if (!sale)
            return sale.error();
        out.customerNo = sale->customerNo;
        if (out.customerNo.isEmpty())
            return refuse(CreditRefusal::NoCustomer);

        // The invoice is held before its earlier credits are read: two credits of it made at one
        // moment are rounded one after the other, each with what the other gave back.
        std::optional<sales::InvoiceFigures> invoice;
        if (const QVariant orderNo = ret->value(0, QStringLiteral("Sales_Order_No")); !orderNo.isNull()) {
            auto held = sales::holdOrderInvoice(db, orderNo.toLongLong());
            if (!held)
                return held.error();
            invoice = *held;
        }
        const CreditRates rates = ratesOf(invoice, *sale, taxes);
        if (auto s = priceCredit(db, *lines, invoice, rates, carriage, out); !s)
            return s.error();
        auto credit = writeCredit(db, returnNo, *ret, *sale, *lines, rates, out, today);
        if (!credit)
            return credit.error();
        out.creditNo = *credit;
        if (auto s = raiseBalance(db, out); !s)
            return s.error();
        if (auto s = credit::creditMargin(db, out.creditNo); !s)
            return s.error();
        return out;
    });
}

}  // namespace returns
