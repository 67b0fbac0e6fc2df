#include "returns/rules/ReturnCredit.h"

#include "core/TextHelpers.h"
#include "returns/rules/CreditMargin.h"
#include "returns/rules/CustomerBalance.h"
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
                             "SELECT ri.Barcode_No, ri.Manufacturer, ri.Model_Name, ri.Sales_Price, ri.Quantity, "
                             "(SELECT rel.Unit_Price FROM released_items rel WHERE rel.Barcode_No = ri.Barcode_No "
                             "ORDER BY rel.id DESC LIMIT 1) AS Unit_Price "
                             "FROM returned_items ri WHERE ri.Return_No = ? ORDER BY ri.id"};
const NamedQuery CreditOrder{"GetSalesOrderCmd", "credit",
                             "SELECT Sales_Person, Customer_No, Tax_Code FROM sales_order WHERE Sales_Order_No = ?"};
const NamedQuery CreditInsert{
    "CreditsCmd", "from return",
    "INSERT INTO credits (Return_No, RMA_No, Status, Credit_Date, Customer_No, Sales_Person, Despatch_No, "
    "Sales_Order_No, Tax_Code, Net, Tax, Carriage_Net, Carriage_Tax, Gross, Description) "
    "VALUES (?, ?, 'Complete', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING Credit_No"};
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

// The credited units, each worth its sale price times its quantity to the penny; their sum is
// the net, and the description lists each unit's model and sale price.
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
Result<CreditRates> ratesOf(Database& db, const RowSet& ret, const Sale& sale, const sales::TaxTable& taxes)
{
    const Money listed = sales::rateOf(taxes, sale.taxCode).value_or(Money());
    const QVariant orderNo = ret.value(0, QStringLiteral("Sales_Order_No"));
    if (orderNo.isNull())
        return CreditRates{listed, listed};
    auto invoice = sales::orderInvoiceFigures(db, orderNo.toLongLong());
    if (!invoice)
        return invoice.error();
    if (!invoice->has_value() || !(*invoice)->priced)
        return CreditRates{listed, listed};
    return CreditRates{(*invoice)->taxRate, (*invoice)->carriageTaxRate};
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

Result<CreditLines> creditLines(Database& db, qint64 returnNo)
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
        l.unitPrice = Money::fromVariant(units->value(i, QStringLiteral("Unit_Price")));
        l.salePrice = Money::fromVariant(units->value(i, QStringLiteral("Sales_Price")));
        l.quantity = text::num(units->value(i, QStringLiteral("Quantity")));
        const MaybeMoney value = roundCurrency(MaybeMoney(l.salePrice) * l.quantity, 2);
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
Status priceCredit(const CreditLines& c, const CreditRates& rates, std::optional<Money> carriage, CreditOutcome& out)
{
    out.carriageNet = carriage.value_or(Money());
    const MaybeMoney tax = c.net ? sales::moneyAtRate(*c.net, rates.goods) : std::nullopt;
    const MaybeMoney carriageTax = sales::moneyAtRate(out.carriageNet, rates.carriage);
    const MaybeMoney gross = c.net + tax + MaybeMoney(out.carriageNet) + carriageTax;
    if (!gross)
        return overflow();
    out.net = *c.net;
    out.tax = *tax;
    out.carriageTax = *carriageTax;
    out.gross = *gross;
    return okStatus();
}

// The 'Complete' credit note of the return with an item for each credited unit, and the return
// completed; the credit note's number.
Result<qint64> writeCredit(Database& db, qint64 returnNo, const RowSet& ret, const Sale& sale, const CreditLines& c,
                           const CreditOutcome& out, const QDate& today)
{
    auto credit = db.insert(CreditInsert,
                            {returnNo, ret.value(0, QStringLiteral("RMA_No")), QDateTime(today, QTime(0, 0)),
                             out.customerNo, sale.salesPerson, text::num(ret.value(0, QStringLiteral("Despatch_No"))),
                             ret.value(0, QStringLiteral("Sales_Order_No")), textOrNull(sale.taxCode),
                             out.net.toSql(), out.tax.toSql(), out.carriageNet.toSql(), out.carriageTax.toSql(),
                             out.gross.toSql(), out.description});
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
    if (auto s = credit::raiseCustomerBalance(db, out.customerNo, out.gross); !s)
        return s.error();
    db.notices().contactChanged(QStringLiteral("Customer"));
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
    if (!user.adminUser) {
        out.refusal = CreditRefusal::NotAdmin;
        return out;
    }
    return inTransaction(db, [&]() -> Result<CreditOutcome> {
        auto refuse = [&](CreditRefusal r) -> Result<CreditOutcome> {
            out.refusal = r;
            return out;
        };
        // Holding the return first makes a second workstation wait here, then find the credit.
        auto ret = db.select(CreditReturnRow, {returnNo});
        if (!ret)
            return ret.error();
        auto closed = refusalOfReturn(db, returnNo, *ret, out.creditNo);
        if (!closed)
            return closed.error();
        if (*closed != CreditRefusal::None)
            return refuse(*closed);

        auto lines = creditLines(db, returnNo);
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

        auto rates = ratesOf(db, *ret, *sale, taxes);
        if (!rates)
            return rates.error();
        if (auto s = priceCredit(*lines, *rates, carriage, out); !s)
            return s.error();
        auto credit = writeCredit(db, returnNo, *ret, *sale, *lines, out, today);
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
