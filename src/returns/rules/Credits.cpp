/*
 * Lists, loads, edits, totals, completes and deletes credit notes, and puts a credited unit back
 * into stock. Every change runs in a transaction that first reads the user's Credits right as
 * stored, and a note itself changes only while its status is 'Pending'. Single-column edits leave
 * that test to the UPDATE and ask for the reason only when no row was written; totals, deletion
 * and completion lock the note's row first and decide from it. Expected outcomes come back as
 * values such as Change or Completion, while a missing right, an overflow or a database failure
 * comes back as an error. The stock action starts from the note's return and takes its rows in a
 * fixed order, so that two workstations cannot put the same unit back twice.
 */
#include "returns/rules/Credits.h"

#include "core/db/StoredRights.h"
#include "returns/rules/ReturnsQueries.h"

#include "contacts/rules/CustomerBalance.h"
#include "core/TextHelpers.h"
#include "core/db/NamedKeys.h"
#include "core/db/NamedQuery.h"
#include "returns/rules/OrderLineBack.h"
#include "returns/rules/ReturnedRecord.h"
#include "returns/rules/TakenBack.h"
#include "sales/rules/OrderTotals.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockDataQueries.h"
#include "stock/rules/StockMovements.h"
#include "stock/rules/StockQueries.h"
#include "stock/rules/UndoableWork.h"
#include "stock/rules/UnitQueries.h"

#include <QLocale>
#include <QRegularExpression>

namespace credit {
namespace {

// ---- the list and one note
#define ORV_LIST "SELECT Credit_No, RMA_No, Return_No, Credit_Date, Net, Tax, Customer_No FROM credits WHERE Status = ?"
// Both list queries are built from the one ORV_LIST text, so a row has the same columns whether
// the whole list or only the named notes were read.
const NamedQuery ListOfStatus{"CreditsListCmd", "", ORV_LIST " ORDER BY Credit_No"};
// The same, of the notes a notice named only.
const NamedQuery ListOfStatusNamed{"CreditsListCmd", "named notes", ORV_LIST " AND " ORV_AMONG("Credit_No") " ORDER BY Credit_No",
                                   ORV_LIST " AND " ORV_AMONG_NUMBERS_PG("Credit_No") " ORDER BY Credit_No"};
#undef ORV_LIST
const NamedQuery NoteRow{"CreditDetailsCmd", "open",
                         "SELECT Credit_No, Status, Credit_Date, Customer_No, Despatch_No, Return_No, RMA_No, "
                         "Description, Sales_Order_No, Net, Carriage_Net, Tax, Gross, Tax_Code, Sales_Person, Currency "
                         "FROM credits WHERE Credit_No = ?"};
// Several contacts may share an account number; the one with the lowest id gives the name.
const NamedQuery NoteCustomerName{"ContactsCmd", "credit customer",
                                  "SELECT Account_Name FROM contacts WHERE Account_No = ? AND Status = 'Customer' "
                                  "ORDER BY id LIMIT 1"};
const NamedQuery NoteItems{"ItemCreditListCmd", "",
                           "SELECT Manufacturer, Model_Name, Barcode_No, Unit_Price, Sales_Price, Quantity, Value "
                           "FROM credit_items WHERE Credit_No = ? ORDER BY id"};
const NamedQuery NoteOrderCurrency{"SOCmd", "credit note currency",
                                  "SELECT Currency FROM sales_order WHERE Sales_Order_No = ?"};
const NamedQuery NoteReturn{"ReturnsCmd", "credit note", "SELECT Engineer, Return_Date FROM return_s WHERE Return_No = ?"};

// ---- changes of a 'Pending' note
const NamedQuery NoteLock{"CreditDetailsCmd", "lock",
                          "SELECT Status, Gross, Customer_No, Return_No FROM credits WHERE Credit_No = ?{FOR_UPDATE}"};
// Read only after an update wrote nothing, to tell a deleted note from one that has left
// 'Pending'.
const NamedQuery NoteStatus{"CreditDetailsCmd", "status", "SELECT Status FROM credits WHERE Credit_No = ?"};
// The status test in the WHERE stands in for a lock: setColumn does not look at the note first.
// The value comes before the note's number here and in the other single-column updates, because
// setColumn binds them in that order.
const NamedQuery SetCurrencyOf{"CreditDetailsCmd", "currency",
                               "UPDATE credits SET Currency = ? WHERE Credit_No = ? AND Status = 'Pending'"};
const NamedQuery SetTaxCodeOf{"CreditDetailsCmd", "tax code",
                              "UPDATE credits SET Tax_Code = ? WHERE Credit_No = ? AND Status = 'Pending'"};
const NamedQuery SetDescriptionOf{"CreditsCmd", "description",
                                  "UPDATE credits SET Description = ? WHERE Credit_No = ? AND Status = 'Pending'"};
// The carriage columns come after Gross here, unlike the member order of Totals, so recalculate
// has to bind the values in this order.
const NamedQuery SetTotalsOf{"CreditsCmd", "totals",
                             "UPDATE credits SET Net = ?, Tax = ?, Gross = ?, Carriage_Net = ?, Carriage_Tax = ?, "
                             "Tax_Code = ? WHERE Credit_No = ? AND Status = 'Pending'"};
// Carriage_Net, Carriage_Tax and Tax_Code are not written, so they keep what an earlier
// recalculation stored.
const NamedQuery SetNetTaxGrossOf{"CreditsCmd", "net entered",
                                  "UPDATE credits SET Net = ?, Tax = ?, Gross = ? WHERE Credit_No = ? AND Status = 'Pending'"};
// itemsNet reads these two columns by position; changing their order here changes its sum.
const NamedQuery ItemPrices{"ItemCreditListCmd", "prices",
                            "SELECT Sales_Price, Quantity FROM credit_items WHERE Credit_No = ? ORDER BY id"};
// Has no status test of its own, so it may run only after lockPending has found the note 'Pending'
// in the same transaction.
const NamedQuery DeleteItems{"CreditsCmd", "delete items", "DELETE FROM credit_items WHERE Credit_No = ?"};
const NamedQuery DeleteNote{"CreditsCmd", "delete", "DELETE FROM credits WHERE Credit_No = ? AND Status = 'Pending'"};
const NamedQuery CompleteNote{"CreditDetailsCmd", "complete",
                              "UPDATE credits SET Status = 'Complete' WHERE Credit_No = ? AND Status = 'Pending'"};

// ---- stock actions
const NamedQuery CreditReturn{"CreditDetailsCmd", "return", "SELECT Return_No FROM credits WHERE Credit_No = ?"};
// The return's row comes first, as for every action on a returned unit.
const NamedQuery CreditReturnLock{"ReturnsCmd", "credit stock action",
                                  "SELECT Sales_Order_No FROM return_s WHERE Return_No = ?{FOR_UPDATE}"};
// The credited unit's sold row is the one of the return's sale, whichever return booked it last
// (the rest of an order line may have come back on a later return since). Only a row of no sale
// is known by the return's number alone. The same barcode sold to another customer since, even
// carrying this return's number along from its time in stock, is theirs, and so is the return's
// sale's row of a unit that sale billed only after the return took it back (returns::kNoSale).
const NamedQuery SoldRowOfReturn{"ReleasedItemCheckCmd", "credit item",
                                 "SELECT id, Batch_Code, Multi_Item, Quantity, Condition FROM released_items "
                                 "WHERE Barcode_No = ? AND (Sales_Order_No = ? OR (Return_No = ? AND "
                                 "(Sales_Order_No IS NULL OR ? = 0))) ORDER BY id DESC LIMIT 1{FOR_UPDATE}"};
const NamedQuery ReleasedConditionBack{"ReleasedItemCheckCmd", "condition back",
                                       "UPDATE released_items SET Condition = ? WHERE id = ?"};

// Spaces around the stored status and its letter case do not count, so " pending " is taken as
// 'Pending' by the checks made in code.
bool isStatus(const QVariant& v, const char* status)
{
    return text::str(v).trimmed().compare(QLatin1String(status), Qt::CaseInsensitive) == 0;
}

// A change that wrote no row: the note is gone, or not 'Pending'.
Result<Change> whyUnchanged(Database& db, qint64 creditNo)
{
    auto r = db.select(NoteStatus, {creditNo});
    if (!r)
        return r.error();
    // The update found no 'Pending' row of this number, so a note that is still there must have
    // had another status.
    return r->isEmpty() ? Change::Gone : Change::NotPending;
}

// The Credits right as stored now, inside the caller's work.
Status creditsRight(Database& db, const Session& user)
{
    auto may = storedrights::mayUse(db, user, Right::Credits);
    if (!may)
        return may.error();
    // A right that could not be read is a database error; one that was read and is not held is a
    // refusal, marked by its kind.
    if (!*may)
        return DbError::make(0, kChangingNeedsTheCreditsRight, DbError::Kind::Refused);
    return okStatus();
}

// Shared by the currency, tax code and description edits. The query passed in must take the value,
// then the note's number, and must itself restrict the change to 'Pending' notes, since nothing
// here checks the status beforehand.
Result<Change> setColumn(Database& db, const Session& user, const NamedQuery& q, qint64 creditNo,
                         const QVariant& value)
{
    return inTransaction(db, [&]() -> Result<Change> {
        if (auto may = creditsRight(db, user); !may)
            return may.error();
        auto n = db.exec(q, {value, creditNo});
        if (!n)
            return n.error();
        // No row written is an ordinary answer, not a failure, and no notice is given because
        // nothing changed.
        if (*n == 0)
            return whyUnchanged(db, creditNo);
        db.notices().documentChanged(ChangeNotices::Document::Credit, creditNo);
        return Change::Done;
    });
}

// Locks the note and tells whether it may change.
Result<Change> lockPending(Database& db, qint64 creditNo)
{
    // The row lock lasts only as long as the transaction around it, so this must be called inside
    // the caller's transaction, before the caller's writes.
    auto row = db.select(NoteLock, {creditNo});
    if (!row)
        return row.error();
    if (row->isEmpty())
        return Change::Gone;
    // Done means here that the caller may go ahead; nothing has been written yet.
    return isStatus(row->value(0, QStringLiteral("Status")), "Pending") ? Change::Done : Change::NotPending;
}

// Turns a null that still carries a column type into a plain invalid QVariant, so that isValid and
// isNull agree on an empty column.
QVariant nonNull(const QVariant& v) { return v.isNull() ? QVariant() : v; }

}  // namespace

// ---------------------------------------------------------------- the list

QStringList creditStatuses()
{
    return {QStringLiteral("Pending"), QStringLiteral("Complete"), QStringLiteral("Uploaded")};
}

Result<RowTable> creditsWithStatus(Database& db, const QString& status)
{
    return RowTable::read(db.cursor(ListOfStatus, {status}));
}

Result<RowTable> creditsWithStatus(Database& db, const QString& status, const QList<qint64>& creditNos)
{
    // The status still applies to the named notes: one that has moved to another status is absent
    // from the result, which tells the caller that it no longer belongs in this list.
    return RowTable::read(db.cursor(ListOfStatusNamed, {status, namedkeys::numbers(creditNos)}));
}

// ---------------------------------------------------------------- one credit note

Result<std::optional<CreditNote>> loadCreditNote(Database& db, qint64 creditNo)
{
    // Reads without a lock, so the values are for showing; the methods that change a note test its
    // status again.
    auto row = db.select(NoteRow, {creditNo});
    if (!row)
        return row.error();
    if (row->isEmpty())
        return std::optional<CreditNote>();
    auto col = [&](const char* name) { return nonNull(row->value(0, QLatin1String(name))); };
    CreditNote n;
    n.creditNo = creditNo;
    n.status = text::str(col("Status")).trimmed();
    n.creditDate = col("Credit_Date");
    n.customerNo = col("Customer_No");
    n.despatchNo = col("Despatch_No");
    n.rmaNo = col("RMA_No");
    n.salesOrderNo = col("Sales_Order_No");
    n.salesPerson = col("Sales_Person");
    n.taxCode = col("Tax_Code");
    n.currency = col("Currency");
    n.description = text::str(col("Description")).trimmed();
    // A negative return number becomes 0, which stands for no return and skips the look-up of the
    // engineer and date further down.
    n.returnNo = std::max<qint64>(0, text::num(col("Return_No")));
    n.net = col("Net");
    n.carriage = col("Carriage_Net");
    n.tax = col("Tax");
    n.gross = col("Gross");

    // A note without a customer number skips the contacts query and keeps an empty name.
    const QString customer = text::trimKey(text::str(n.customerNo));
    if (!customer.isEmpty()) {
        auto name = db.scalar(NoteCustomerName, {customer});
        if (!name)
            return name.error();
        n.customerName = text::str(*name).trimmed();
    }
    auto items = db.select(NoteItems, {creditNo});
    if (!items)
        return items.error();
    n.items = std::move(*items);
    // The order's currency is kept beside the note's own instead of replacing it, so the caller
    // can compare the two.
    if (!n.salesOrderNo.isNull()) {
        auto currency = db.scalar(NoteOrderCurrency, {n.salesOrderNo});
        if (!currency)
            return currency.error();
        n.orderCurrency = text::str(*currency).trimmed();
    }
    if (n.returnNo > 0) {
        auto ret = db.select(NoteReturn, {n.returnNo});
        if (!ret)
            return ret.error();
        // A return number whose row is gone is no error: the note loads with engineer and return
        // date unset.
        if (!ret->isEmpty()) {
            n.engineer = nonNull(ret->value(0, QStringLiteral("Engineer")));
            n.returnDate = nonNull(ret->value(0, QStringLiteral("Return_Date")));
        }
    }
    return std::optional<CreditNote>(std::move(n));
}

QString notPendingMessage() { return QStringLiteral("This Credit Note is not Pending, so it cannot be changed."); }

Result<Change> setCurrency(Database& db, const Session& user, qint64 creditNo, const QString& currency)
{
    // The currency is stored trimmed, while tax code and description below are stored as given.
    return setColumn(db, user, SetCurrencyOf, creditNo, currency.trimmed());
}

Result<Change> setTaxCode(Database& db, const Session& user, qint64 creditNo, const QString& taxCode)
{
    return setColumn(db, user, SetTaxCodeOf, creditNo, taxCode);
}

Result<Change> setDescription(Database& db, const Session& user, qint64 creditNo, const QString& description)
{
    return setColumn(db, user, SetDescriptionOf, creditNo, description);
}

Result<Change> deleteCreditNote(Database& db, const Session& user, qint64 creditNo)
{
    return inTransaction(db, [&]() -> Result<Change> {
        if (auto right = creditsRight(db, user); !right)
            return right.error();
        auto may = lockPending(db, creditNo);
        // Passes on both a database error and the answers Gone and NotPending, before anything has
        // been deleted.
        if (!may || *may != Change::Done)
            return may;
        // The lines go first, while the locked note still stands; both deletions belong to one
        // transaction, so a note is not left without its lines.
        if (auto n = db.exec(DeleteItems, {creditNo}); !n)
            return n.error();
        auto n = db.exec(DeleteNote, {creditNo});
        if (!n)
            return n.error();
        // By now the lines have been deleted, so this is reported as an error and not as a Change
        // value, which would count as a finished piece of work.
        if (*n != 1)
            return DbError::make(0, notPendingMessage(), DbError::Kind::Refused);
        db.notices().documentChanged(ChangeNotices::Document::Credit, creditNo);
        return Change::Done;
    });
}

// ---------------------------------------------------------------- totals

NetCheck checkNet(const QString& typed)
{
    // The order of the checks decides the answer. With a decimal point and a grouping comma, "abc"
    // and "0.00" are Nothing, "12abc" and "1.2.3" are NotNumeric, and "1,234.50" is Ok.
    const QString t = typed.trimmed();
    const QLocale locale;
    // The separators are the user's and may be special characters in a pattern, as the point is,
    // so they are escaped before being put into one.
    const QString point = QRegularExpression::escape(locale.decimalPoint());
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    // The leading number as the old screens read it: digits with at most one decimal separator
    // (the user's), after a sign.
    const QRegularExpression leading(QStringLiteral("^[+-]?[0-9]*(%1[0-9]*)?").arg(point));
    // Every part of the pattern is optional, so it matches any text, at worst with an empty lead.
    // A lead without a digit from 1 to 9 counts as nothing entered. It stops at a group separator,
    // so "0,500" has the lead "0" and is Nothing where the comma groups.
    const QString lead = leading.match(t).captured(0);
    if (t.isEmpty() || !lead.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return NetCheck::Nothing;
    // Numeric by its look, whatever its size: the size is the next check's.
    const QRegularExpression numeric(QStringLiteral("^[+-]?([0-9]|%1)*(%2[0-9]*)?([eE][+-]?[0-9]+)?$").arg(group, point));
    if (!numeric.match(t).hasMatch())
        return NetCheck::NotNumeric;
    // Counts the text as typed, surrounding spaces included: 20 characters pass, 21 do not.
    if (typed.size() > 20)
        return NetCheck::TooLong;
    return NetCheck::Ok;
}

// Rounds net and carriage first and works everything else out from the rounded amounts. An amount
// out of range at any step gives nullopt, never partial totals.
std::optional<Totals> computeTotals(Money net, Money carriage, Money ratePercent)
{
    const MaybeMoney n = roundCurrency(net, 2);
    const MaybeMoney c = roundCurrency(carriage, 2);
    if (!n || !c)
        return std::nullopt;
    const MaybeMoney base = n + c;
    if (!base)
        return std::nullopt;
    const MaybeMoney carriageTax = sales::moneyAtRate(*c, ratePercent);
    // The tax is taken on net and carriage together, so the carriage tax is a share of it and not
    // an addition. With net 100.00, carriage 10.00 and a tax of 22.00 on the 110.00, the gross is
    // 132.00; a carriage tax of 2.00 is already inside the 22.00.
    const MaybeMoney tax = sales::moneyAtRate(*base, ratePercent);
    // An overflowed tax carries through the sum as an empty value, so the one test below covers
    // all three results.
    const MaybeMoney gross = roundCurrency(tax + c + n, 2);
    if (!carriageTax || !tax || !gross)
        return std::nullopt;
    return Totals{*n, *c, *tax, *carriageTax, *gross};
}

// Adds up the note's lines. A note without lines gives nullopt, which differs from lines that add
// up to 0.
Result<std::optional<Money>> itemsNet(Database& db, qint64 creditNo)
{
    auto rows = db.select(ItemPrices, {creditNo});
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<Money>();
    // Starts as a zero that is present; an empty MaybeMoney would make the whole sum empty.
    MaybeMoney net = Money();
    for (const auto& row : rows->rows) {
        // The unit price is rounded before it is multiplied: 3 at 2.504 count as 3 times 2.50,
        // which is 7.50, and not as 7.512 rounded to 7.51.
        const MaybeMoney price = roundCurrency(Money::fromVariant(row[0]), 2);
        // A missing quantity counts as one unit, but a stored 0 stays 0 and adds nothing.
        const qint64 qty = row[1].isNull() ? 1 : text::num(row[1]);
        // Once a step overflows, the sum stays empty through the remaining lines, so a single test
        // after the loop is enough.
        net = net + roundCurrency(price * qty, 2);
    }
    if (!net)
        return DbError::make(6, QStringLiteral("Overflow: the net is beyond %1.").arg(Money::rangeText()));
    return std::optional<Money>(*net);
}

// Works from the net passed in and does not read the item lines, unlike enterNet. It writes net,
// carriage, both tax amounts, gross and tax code in one update, so the stored figures belong
// together.
Result<Recalculated> recalculate(Database& db, const Session& user, qint64 creditNo, Money typedNet, Money carriage,
                                 const QString& taxCode, Money ratePercent)
{
    return inTransaction(db, [&]() -> Result<Recalculated> {
        if (auto right = creditsRight(db, user); !right)
            return right.error();
        auto may = lockPending(db, creditNo);
        if (!may)
            return may.error();
        // The totals beside an answer other than Done are just defaults and must not be shown as
        // the note's.
        if (*may != Change::Done)
            return Recalculated{*may, {}};
        const std::optional<Totals> t = computeTotals(typedNet, carriage, ratePercent);
        if (!t)
            return DbError::make(6, QStringLiteral("Overflow: a total is beyond %1.").arg(Money::rangeText()));
        // The values follow the column order of SetTotalsOf, with the carriage pair after the
        // gross.
        auto n = db.exec(SetTotalsOf, {t->net.toSql(), t->tax.toSql(), t->gross.toSql(), t->carriage.toSql(),
                                       t->carriageTax.toSql(), taxCode, creditNo});
        if (!n)
            return n.error();
        db.notices().documentChanged(ChangeNotices::Document::Credit, creditNo);
        return Recalculated{Change::Done, *t};
    });
}

// Stores a net with its tax and gross, leaving carriage out of the sum. Item lines that add up to
// more than zero outrank what was typed.
Result<NetEntered> enterNet(Database& db, const Session& user, qint64 creditNo, std::optional<Money> typedNet,
                            Money ratePercent)
{
    return inTransaction(db, [&]() -> Result<NetEntered> {
        if (auto right = creditsRight(db, user); !right)
            return right.error();
        auto may = lockPending(db, creditNo);
        if (!may)
            return may.error();
        if (*may != Change::Done)
            return NetEntered{*may, std::nullopt};
        auto fromItems = itemsNet(db, creditNo);
        if (!fromItems)
            return fromItems.error();
        std::optional<Money> net = typedNet;
        // With 50.00 typed and lines worth 80.00 the net becomes 80.00. Without lines, or with a
        // sum of zero or less, the typed 50.00 stands.
        if (*fromItems && Money() < **fromItems)
            net = **fromItems;
        // Nothing typed and no positive sum from the lines: the row stays as it is, and Done
        // without totals tells the caller that there is nothing new to show.
        if (!net)
            return NetEntered{Change::Done, std::nullopt};
        const MaybeMoney n = roundCurrency(*net, 2);
        // The rounded net is tested before it is used because it is empty after an overflow; the
        // empty tax then makes the gross empty as well, and the test below reports it.
        const MaybeMoney tax = n ? sales::moneyAtRate(*n, ratePercent) : MaybeMoney();
        const MaybeMoney gross = roundCurrency(n + tax, 2);
        if (!n || !tax || !gross)
            return DbError::make(6, QStringLiteral("Overflow: a total is beyond %1.").arg(Money::rangeText()));
        auto w = db.exec(SetNetTaxGrossOf, {n->toSql(), tax->toSql(), gross->toSql(), creditNo});
        if (!w)
            return w.error();
        db.notices().documentChanged(ChangeNotices::Document::Credit, creditNo);
        // Only the three amounts written are filled in. The carriage members keep their defaults
        // and do not tell what the note's carriage columns hold.
        Totals t;
        t.net = *n;
        t.tax = *tax;
        t.gross = *gross;
        return NetEntered{Change::Done, t};
    });
}

// ---------------------------------------------------------------- completion

Result<Completion> completeCreditNote(Database& db, const Session& user, qint64 creditNo)
{
    // Marking the note and crediting the customer share one transaction, so neither is kept
    // without the other. No stock is moved here; units go back one barcode at a time through
    // returnCreditItem.
    return inTransaction(db, [&]() -> Result<Completion> {
        // It credits the customer: the right is read as stored now, so one taken away on another
        // workstation moves no balance.
        auto may = storedrights::mayUse(db, user, Right::Credits);
        if (!may)
            return may.error();
        if (!*may)
            return DbError::make(0, kCompletingNeedsTheCreditsRight, DbError::Kind::Refused);
        // The lock comes before the status is read, so a second workstation completing the same
        // note waits, then sees the new status and does not credit the customer again.
        auto row = db.select(NoteLock, {creditNo});
        if (!row)
            return row.error();
        if (row->isEmpty())
            return Completion::NotFound;
        const QVariant status = row->value(0, QStringLiteral("Status"));
        if (isStatus(status, "Complete"))
            return Completion::AlreadyComplete;
        if (isStatus(status, "Uploaded"))
            return Completion::Uploaded;
        if (!isStatus(status, "Pending"))
            return Completion::NotPending;
        // Its return's completion credited the customer and put the units back already.
        if (text::num(row->value(0, QStringLiteral("Return_No"))) > 0)
            return Completion::FromReturn;

        auto marked = db.exec(CompleteNote, {creditNo});
        if (!marked)
            return marked.error();
        // The update repeats the 'Pending' test in the database. If it wrote no row, the method
        // stops here, before the balance is touched.
        if (*marked != 1)
            return Completion::AlreadyComplete;
        db.notices().documentChanged(ChangeNotices::Document::Credit, creditNo);
        // Taken from the row locked above, so the amount credited is the gross the note held when
        // it was completed.
        const Money gross = Money::fromVariant(row->value(0, QStringLiteral("Gross")));
        // A note worth nothing is still completed, but it changes no balance and so gives no
        // contact notice.
        if (!gross.isZero()) {
            const QString customer = row->text(0, QStringLiteral("Customer_No"));
            if (auto s = contacts::creditCustomer(db, customer, gross); !s)
                return s.error();
            db.notices().contactChanged(QStringLiteral("Customer"), customer);
        }
        return Completion::Completed;
    });
}

QString completionMessage(Completion c)
{
    // The cases name the outcomes without a default; the empty text at the end answers a value
    // outside them.
    switch (c) {
    case Completion::Completed:
        return QStringLiteral("This Credit Note is now complete and can be Uploaded to Accounting.\r\n"
                              "All Stock Items for this Credit will now be returned to Stock");
    case Completion::NotFound: return QStringLiteral("Credit Note could not be found!");
    case Completion::AlreadyComplete: return QStringLiteral("This Credit Note has already been Completed!");
    case Completion::Uploaded: return QStringLiteral("This Credit Note has been Completed and Uploaded");
    case Completion::NotPending: return notPendingMessage();
    case Completion::FromReturn:
        return QStringLiteral("This Credit Note was raised from a return, which completes it.");
    }
    return {};
}

// ---------------------------------------------------------------- stock actions

Result<StockActionResult> returnCreditItem(Database& db, const Session& user, qint64 creditNo,
                                           const QString& barcodeText, bool asFaulty)
{
    // The trimmed barcode is used for every look-up below, so spaces around scanned or typed text
    // do not matter.
    const QString barcode = barcodeText.trimmed();
    auto answer = [](StockAction a, qint64 line = 0, bool faulty = false) { return StockActionResult{a, line, faulty, {}}; };
    // Some answers are found only after rows have been written. undo lets such an answer be
    // returned as a value while the writes made so far are given up.
    return stock::inUndoableTransaction<StockActionResult>(db, [&](auto undo) -> Result<StockActionResult> {
        if (auto right = creditsRight(db, user); !right)
            return right.error();
        auto ret = db.scalar(CreditReturn, {creditNo});
        if (!ret)
            return ret.error();
        // A note without a return has no record of what came back, so nothing can be put into
        // stock from it.
        const qint64 returnNo = text::num(*ret);
        if (returnNo <= 0)
            return answer(StockAction::NotReleased);
        // The return's row, its row of the unit, the unit's sold row, then its line: in that order
        // a second workstation putting the same unit back waits, and then finds it recorded.
        auto sale = db.select(CreditReturnLock, {returnNo});
        if (!sale)
            return sale.error();
        if (sale->isEmpty())
            return answer(StockAction::NotReleased);
        auto record = returns::holdReturnedRecord(db, returnNo, barcode);
        if (!record)
            return record.error();
        // No record of this barcode on the return, or one that already says the unit came back,
        // leaves nothing to move.
        if (!record->has_value() || returns::isBackFromCustomer((*record)->status))
            return answer(StockAction::NotReleased);
        // Only an empty status goes on. Any other one means the unit was dealt with in another
        // way, and its text is handed back for the message.
        if (!(*record)->status.isEmpty()) {
            StockActionResult kept = answer(StockAction::RecordedOtherwise);
            kept.recorded = (*record)->status;
            return kept;
        }
        // A unit its sale billed only after the return took it back is that sale's customer's.
        auto salesOrderNo = returns::saleOfReturnedUnit(db, returnNo, barcode,
                                                        text::num(sale->value(0, QStringLiteral("Sales_Order_No"))));
        if (!salesOrderNo)
            return salesOrderNo.error();
        // The sale's number is bound twice: once to match the sold row, once for the test against
        // 0. When it is 0, the return's number alone is enough to find the row.
        auto found = db.select(SoldRowOfReturn, {barcode, *salesOrderNo, returnNo, *salesOrderNo});
        if (!found)
            return found.error();
        if (found->isEmpty())
            return answer(StockAction::NotReleased);
        const qint64 id = text::num(found->value(0, QStringLiteral("id")));
        qint64 line = text::num(found->value(0, QStringLiteral("Batch_Code")));
        // The stock line is locked before the unit moves, because its counts are worked out again
        // further down.
        auto lineRow = db.select(q::StockLineLock, {line});
        if (!lineRow)
            return lineRow.error();
        if (lineRow->isEmpty())
            return answer(StockAction::NoLine, line);

        // What came back is faulty when its own return found a fault, or when Return as Faulty
        // says so; never because of a mark another return left on the sold row.
        const bool returnedFaulty = asFaulty || (*record)->faultReported;
        // Holds as it is for a multi-item line; for a single unit it is replaced below by what its
        // condition says.
        bool faulty = returnedFaulty;

        if (!text::isTrue(found->value(0, QStringLiteral("Multi_Item")))) {
            // The unit goes into stock with the condition it comes back in, and its line counts it
            // by that: a unit sold as FAULTY stays so, and the window says it went back as faulty.
            auto condition = returns::conditionGoingBack(db, *salesOrderNo, barcode,
                                                         found->value(0, QStringLiteral("Condition")), returnedFaulty);
            if (!condition)
                return condition.error();
            faulty = returns::isFaultyCondition(*condition);
            // returnItem is given only the row's id, so the condition and the in-stock mark have
            // to be on the sold row before it is called.
            if (auto n = db.exec(ReleasedConditionBack, {*condition, id}); !n)
                return n.error();
            if (auto n = db.exec(q::ReleasedMarkInStock, {id}); !n)
                return n.error();
            const movements::Outcome moved = movements::returnItem(db, id);
            // The condition and the mark have already been written, so they are undone along with
            // this answer.
            if (moved.kind == movements::Outcome::Kind::NotFound)
                return undo(answer(StockAction::NotReleased));
            if (!moved.ok())
                return moved.error;
            // Uses the barcode returnItem reports for the stored unit, not the one that was typed.
            if (auto n = db.exec(q::UnitClearOrderLinks, {moved.storedBarcode}); !n)
                return n.error();
            // Counts the line the unit really went to, after the move, so that the unit is
            // included.
            if (auto s = counters::recountLockedLine(db, moved.batchCode); !s)
                return s.error();
            line = moved.batchCode;
        } else {
            // An order line of a multi-item line: the quantity the return took back goes back on
            // the line (at most what was sold), as faulty when asked or when this return found a
            // fault. The sold row stays as it was sold, condition and all: the customer may still
            // hold the rest of it, and a FAULTY there may be an earlier return's.
            const qint64 sold = std::max<qint64>(0, text::num(found->value(0, QStringLiteral("Quantity"))));
            const qint64 wanted = (*record)->quantity;
            // With 5 sold, a return of 2 puts back 2; a return of 0, which states no quantity, or
            // of 8, which is more than was sold, puts back 5.
            const qint64 back = (wanted <= 0 || wanted > sold) ? sold : wanted;
            auto onto = returns::lineQuantityBack(db, line, barcode, back, faulty, id, returnNo);
            if (!onto)
                return onto.error();
            // The quantity may land on another line than the one the sold row names, so the answer
            // takes the line reported back.
            line = *onto;
        }
        // Comes last, once the stock has moved. The status written here makes a repeated call stop
        // at the checks on the record above, before it reaches the stock.
        if (auto s = returns::recordReturned(db, (*record)->id, QStringLiteral("Restocked")); !s)
            return s.error();
        return answer(StockAction::Done, line, faulty);
    });
}

QString stockActionMessage(const StockActionResult& r, const QString& barcode, bool asFaulty)
{
    switch (r.outcome) {
    // An empty text means success; the caller tells the user about it from the result's line and
    // faulty members.
    case StockAction::Done: return {};
    case StockAction::NotReleased: return QStringLiteral("Item could not be found in Sold Items database");
    case StockAction::NoLine:
        return asFaulty ? QStringLiteral("This Stock Batch was not found in the database")
                        : QStringLiteral("This Stock Batch was not found in the database!");
    case StockAction::RecordedOtherwise:
        // Both values are filled in by one call, so a percent sign and digit inside the barcode
        // are not taken for the second place marker.
        return QStringLiteral("Item %1 has already been recorded as %2 on its return, so it cannot be returned to stock.")
            .arg(barcode.trimmed(), r.recorded);
    }
    return {};
}

}  // namespace credit
