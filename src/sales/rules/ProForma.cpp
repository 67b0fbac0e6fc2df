/*
 * Gathers a stored order, its items, the company's lines and the customer's block into one
 * structure of ready-to-print text. The items are read first, and an order without them ends
 * there. The order row must be read before the customer, because it supplies the account number. A
 * failed query for items, order or company fails the whole load, while a customer failure travels
 * inside the result so that the rest can still be shown.
 */
#include "sales/rules/ProForma.h"

#include "core/Money.h"
#include "core/db/Values.h"

#include <QLocale>

namespace sales {

namespace {

const NamedQuery ProFormaItems{"SOItemsCheckCmd", "pro forma",
                               "SELECT Barcode_No, Quantity, Manufacturer, Model_Name, Serial_No, Specification, "
                               "Sales_Price FROM stock_items WHERE Sales_Order_No = ? ORDER BY id"};
const NamedQuery ProFormaOrder{"SOCmd", "pro forma",
                               "SELECT Sales_Order_No, Customer_No, Order_Date, Net, Tax, Carriage_Net, Carriage_Tax, "
                               "Surcharge, Gross, Payment_Type, Currency, Notes FROM sales_order WHERE Sales_Order_No = ?"};

// An amount that cannot be rounded prints as zero, not as an error.
QString grouped(MaybeMoney m) { return roundCurrency(m, 2).value_or(Money()).toGrouped(); }

// The date with its time of day, the time left out at midnight.
QString generalDate(const QDateTime& at)
{
    const QLocale locale;
    QString out = locale.toString(at.date(), QLocale::ShortFormat);
    if (at.time() != QTime(0, 0))
        out += QLatin1Char(' ') + at.time().toString(QStringLiteral("HH:mm:ss"));
    return out;
}

// A NULL carriage, gross or order date leaves its text empty, which keeps "not stored" apart from
// a stored zero.
void fillOrder(ProForma& p, const RowSet& o)
{
    auto value = [&](const char* col) { return o.value(0, QLatin1String(col)); };
    auto amount = [&](const char* col) { return Money::fromVariant(value(col)); };
    p.net = grouped(amount("Net"));
    // Goods and carriage VAT print as one figure: 17.50 and 1.75 give 19.25. The surcharge's VAT
    // is left out because the stored surcharge already contains it.
    p.tax = grouped(MaybeMoney(amount("Tax")) + MaybeMoney(amount("Carriage_Tax")));
    if (!value("Carriage_Net").isNull())
        p.carriage = grouped(amount("Carriage_Net"));
    if (!value("Gross").isNull())
        p.gross = grouped(amount("Gross"));
    const QString payment = o.text(0, QStringLiteral("Payment_Type"));
    // A card payment shows the line even at zero; any other type shows it only when an amount is
    // stored.
    if (payment.toUpper().contains(QLatin1String("CARD")) || !amount("Surcharge").isZero())
        p.surcharge = grouped(amount("Surcharge"));
    p.orderNo = o.text(0, QStringLiteral("Sales_Order_No"));
    p.customerNo = o.text(0, QStringLiteral("Customer_No"));
    if (!value("Order_Date").isNull())
        p.orderDate = generalDate(sqlvalue::toDateTime(value("Order_Date")));
    p.notes = o.text(0, QStringLiteral("Notes")).trimmed();
    p.paymentType = payment.trimmed();
    p.currency = o.text(0, QStringLiteral("Currency"));
}

}  // namespace

Result<std::optional<ProForma>> loadProForma(Database& db, qint64 orderNo)
{
    auto items = db.select(ProFormaItems, {orderNo});
    if (!items)
        return items.error();
    if (items->isEmpty())
        return std::optional<ProForma>();
    ProForma p;
    auto order = db.select(ProFormaOrder, {orderNo});
    if (!order)
        return order.error();
    // If the order row is gone, its fields stay empty and the customer is looked up with an empty
    // account number.
    if (!order->isEmpty())
        fillOrder(p, *order);
    auto company = companyLines(db, QStringLiteral("TEL: "), QStringLiteral("FAX: "));
    if (!company)
        return company.error();
    p.company = *company;
    auto customer = proFormaCustomer(db, p.customerNo);
    if (customer)
        p.customer = *customer;
    else
        p.customerFailure = customer.error();
    for (int i = 0; i < items->size(); ++i) {
        auto t = [&](const char* col) { return items->text(i, QLatin1String(col)).trimmed(); };
        const QVariant price = items->value(i, QStringLiteral("Sales_Price"));
        // The values fill ProFormaLine by position, and all are strings, so reordering its members
        // would misplace them without a compile error. A NULL price prints blank.
        p.lines.append({t("Barcode_No"), t("Quantity"), t("Manufacturer"), t("Model_Name"), t("Serial_No"),
                        price.isNull() ? QString() : grouped(Money::fromVariant(price)), t("Specification")});
    }
    return std::optional<ProForma>(std::move(p));
}

Result<CustomerLines> proFormaCustomer(Database& db, const QString& accountNo)
{
    auto customer = customerLines(db, accountNo);
    if (!customer)
        return customer.error();
    // The lookup succeeds even when it finds nobody, so that case is turned into an error here for
    // callers to handle like a failed query.
    if (!customer->found)
        return DbError::make(3021, QStringLiteral("No current record (the customer %1 is not among the contacts)")
                                       .arg(accountNo.trimmed()));
    return customer;
}

QString proFormaFailureMessage(const DbError& e)
{
    // The description goes in last, so a percent sign and digit within it are not taken for a
    // placeholder.
    return QStringLiteral("ProForma : %1  : %2").arg(e.number).arg(e.description);
}

}  // namespace sales
