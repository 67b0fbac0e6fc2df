#include "returns/rules/CreditNoteData.h"

#include "contacts/rules/ContactFields.h"
#include "core/Money.h"
#include "core/db/Values.h"

namespace credit {

namespace {

const NamedQuery CreditNoteRow{"CreditRptCmd", "printed credit note",
                               "SELECT Credit_No, RMA_No, Credit_Date, Customer_No, Sales_Person, Sales_Order_No, "
                               "Currency, Net, Tax, Carriage_Net, Carriage_Tax, Gross, Description FROM credits "
                               "WHERE Credit_No = ?"};
const NamedQuery CreditNoteOrder{"SOCmd", "printed credit note",
                                 "SELECT Customer_No, Sales_Person, Currency FROM sales_order WHERE Sales_Order_No = ?"};
const NamedQuery CreditNoteItems{"GetCreditItemsCmd", "printed credit note",
                                 "SELECT barcode_no, manufacturer, model_name, quantity, sales_price, value "
                                 "FROM credit_items WHERE credit_no = ? ORDER BY id"};
const NamedQuery CreditNoteCustomer{"GetContactDetailsCmd", "printed credit note",
                                    "SELECT Contact_Name, Account_Name, Street, Street_1, Town, County, Country, "
                                    "Post_Code FROM contacts WHERE IDREF = ?"};

// Every amount on the page is written by this one routine.
QString printedAmount(const Money& m) { return m.toGrouped(); }

QString amount(const RowSet& r, int row, const char* column)
{
    const QVariant v = r.value(row, QLatin1String(column));
    return v.isNull() ? QString() : printedAmount(Money::fromVariant(v));
}

// The VAT total and the carriage line, as charged: the carriage at its net, and all the VAT the
// credit gives back, on goods and carriage together, so that goods, carriage and VAT add up to
// the gross. The works that write a credit's totals keep the carriage's VAT differently. A
// return's credit keeps it apart from the goods' (Carriage_Tax), and its gross holds both. The
// credit window's Recalculate keeps the VAT on goods and carriage in Tax, the carriage's share
// repeated beside it, and Enter in the net box leaves a gross without carriage beside the
// carriage columns Recalculate wrote: what the gross holds beyond the goods and Tax is then the
// carriage itself, or nothing.
void statedTotals(const RowSet& c, PrintedCreditNote& p)
{
    p.net = amount(c, 0, "Net");
    p.tax = amount(c, 0, "Tax");
    p.gross = amount(c, 0, "Gross");
    auto money = [&](const char* column) { return MaybeMoney(Money::fromVariant(c.value(0, QLatin1String(column)))); };
    const MaybeMoney beyond = money("Gross") - money("Net") - money("Tax");
    if (!beyond || beyond->isZero())
        return;
    const MaybeMoney carriage = money("Carriage_Net");
    const MaybeMoney carriageTax = money("Carriage_Tax");
    if (!carriage->isZero() && beyond == carriage + carriageTax) {
        p.carriage = printedAmount(*carriage);
        if (const MaybeMoney vat = money("Tax") + carriageTax)
            p.tax = printedAmount(*vat);
        return;
    }
    p.carriage = printedAmount(*beyond);
}

QString trimmed(const RowSet& r, const char* column) { return r.text(0, QLatin1String(column)).trimmed(); }

// The order's customer, sales person and currency replace the credit note's when the order is there.
Status takeOrder(Database& db, const QVariant& orderNo, PrintedCreditNote& p)
{
    if (orderNo.isNull())
        return okStatus();
    auto order = db.select(CreditNoteOrder, {orderNo});
    if (!order)
        return order.error();
    if (order->isEmpty())
        return okStatus();
    p.customerNo = order->text(0, QStringLiteral("Customer_No"));
    p.salesPerson = order->text(0, QStringLiteral("Sales_Person"));
    p.currency = order->text(0, QStringLiteral("Currency"));
    return okStatus();
}

Status takeAddress(Database& db, PrintedCreditNote& p)
{
    auto c = db.select(CreditNoteCustomer, {contacts::idref(p.customerNo, QStringLiteral("Customer"))});
    if (!c)
        return c.error();
    if (c->isEmpty())
        return okStatus();
    PrintedAddress& a = p.address;
    a = {trimmed(*c, "Contact_Name"), trimmed(*c, "Account_Name"), trimmed(*c, "Street"), trimmed(*c, "Street_1"),
         trimmed(*c, "Town"),         trimmed(*c, "County"),       trimmed(*c, "Country"), trimmed(*c, "Post_Code")};
    return okStatus();
}

Status takeLines(Database& db, qint64 creditNo, PrintedCreditNote& p)
{
    auto items = db.select(CreditNoteItems, {creditNo});
    if (!items)
        return items.error();
    for (int i = 0; i < items->size(); ++i) {
        auto t = [&](const char* col) { return items->text(i, QLatin1String(col)); };
        p.lines.append({t("barcode_no"), t("manufacturer"), t("model_name"), QString(), t("quantity"),
                        amount(*items, i, "sales_price"), amount(*items, i, "value")});
    }
    return okStatus();
}

}  // namespace

Result<std::optional<PrintedCreditNote>> printedCreditNote(Database& db, qint64 creditNo, bool withItems)
{
    auto credit = db.select(CreditNoteRow, {creditNo});
    if (!credit)
        return credit.error();
    if (credit->isEmpty())
        return std::optional<PrintedCreditNote>();
    const RowSet& c = *credit;

    PrintedCreditNote p;
    p.creditNo = c.text(0, QStringLiteral("Credit_No"));
    const QDateTime date = sqlvalue::toDateTime(c.value(0, QStringLiteral("Credit_Date")));
    p.creditDate = date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    p.rmaNo = c.text(0, QStringLiteral("RMA_No"));
    p.customerNo = c.text(0, QStringLiteral("Customer_No"));
    p.salesPerson = c.text(0, QStringLiteral("Sales_Person"));
    p.currency = c.text(0, QStringLiteral("Currency"));
    statedTotals(c, p);
    p.description = c.text(0, QStringLiteral("Description"));

    if (withItems) {
        if (auto s = takeOrder(db, c.value(0, QStringLiteral("Sales_Order_No")), p); !s)
            return s.error();
        if (auto s = takeLines(db, creditNo, p); !s)
            return s.error();
    }
    if (auto s = takeAddress(db, p); !s)
        return s.error();
    return std::optional<PrintedCreditNote>(std::move(p));
}

}  // namespace credit
