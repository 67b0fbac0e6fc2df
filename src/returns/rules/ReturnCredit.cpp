#include "returns/rules/ReturnCredit.h"

#include "core/TextHelpers.h"
#include "returns/rules/CreditMargin.h"
#include "returns/rules/CustomerBalance.h"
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
        if (ret->isEmpty())
            return refuse(CreditRefusal::ReturnMissing);
        auto existing = db.scalar(CreditOfReturn, {returnNo});
        if (!existing)
            return existing.error();
        if (existing->isValid()) {
            out.creditNo = text::num(*existing);
            return refuse(CreditRefusal::AlreadyCredited);
        }
        if (ret->text(0, QStringLiteral("Status")).trimmed().compare(QLatin1String("Complete"), Qt::CaseInsensitive) == 0)
            return refuse(CreditRefusal::ReturnComplete);

        auto units = db.select(CreditUnits, {returnNo});
        if (!units)
            return units.error();
        if (units->isEmpty())
            return refuse(CreditRefusal::NoUnits);
        QVector<Line> lines;
        MaybeMoney net = Money();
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
            net = net + l.value;
            out.description += l.model + QLatin1Char('\t') + l.salePrice.toPlainText() + QStringLiteral("\r\n");
            lines.append(l);
        }

        const QVariant orderNo = ret->value(0, QStringLiteral("Sales_Order_No"));
        QString salesPerson, taxCode;
        out.customerNo = ret->text(0, QStringLiteral("Customer_No")).trimmed();
        if (!orderNo.isNull()) {
            auto order = db.select(CreditOrder, {orderNo});
            if (!order)
                return order.error();
            if (!order->isEmpty()) {
                salesPerson = order->text(0, QStringLiteral("Sales_Person")).trimmed();
                taxCode = order->text(0, QStringLiteral("Tax_Code")).trimmed();
                if (const QString c = order->text(0, QStringLiteral("Customer_No")).trimmed(); !c.isEmpty())
                    out.customerNo = c;
            }
        }
        if (out.customerNo.isEmpty())
            return refuse(CreditRefusal::NoCustomer);

        const Money rate = sales::rateOf(taxes, taxCode).value_or(Money());
        out.carriageNet = carriage.value_or(Money());
        const MaybeMoney tax = net ? sales::moneyAtRate(*net, rate) : std::nullopt;
        const MaybeMoney carriageTax = sales::moneyAtRate(out.carriageNet, rate);
        const MaybeMoney gross = net + tax + MaybeMoney(out.carriageNet) + carriageTax;
        if (!gross)
            return overflow();
        out.net = *net;
        out.tax = *tax;
        out.carriageTax = *carriageTax;
        out.gross = *gross;

        auto credit = db.insert(CreditInsert,
                                {returnNo, ret->value(0, QStringLiteral("RMA_No")), QDateTime(today, QTime(0, 0)),
                                 out.customerNo, salesPerson, text::num(ret->value(0, QStringLiteral("Despatch_No"))),
                                 orderNo, textOrNull(taxCode), out.net.toSql(), out.tax.toSql(), out.carriageNet.toSql(),
                                 out.carriageTax.toSql(), out.gross.toSql(), out.description});
        if (!credit)
            return credit.error();
        out.creditNo = *credit;
        for (const Line& l : lines) {
            auto w = db.exec(CreditItemInsert, {out.creditNo, l.barcode, l.manufacturer, l.model, l.unitPrice.toSql(),
                                                l.salePrice.toSql(), l.quantity, l.value.toSql()});
            if (!w)
                return w.error();
        }
        auto completed = db.exec(CreditCompleteReturn, {returnNo});
        if (!completed)
            return completed.error();
        if (!out.gross.isZero()) {
            if (auto s = credit::raiseCustomerBalance(db, out.customerNo, out.gross); !s)
                return s.error();
            db.notices().contactChanged(QStringLiteral("Customer"));
        }
        if (auto s = credit::creditMargin(db, out.creditNo); !s)
            return s.error();
        return out;
    });
}

}  // namespace returns
