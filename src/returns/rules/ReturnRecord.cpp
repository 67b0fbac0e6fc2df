/*
 * Creates, reads and changes the stored return. Each write runs in its own transaction, where
 * returnsRight comes before the SQL, and announces the change only once a row was written. The
 * header, RMA, date and completion writes take the number of updated rows as their answer, so a
 * return that is gone shows as zero rows and not as an error. The reads check no right and give an
 * empty value when nothing is found. Null columns become nullopt on reading, and nullopt is bound
 * as Null on writing, which the COALESCE updates take as "keep what is stored".
 */
#include "returns/rules/ReturnRecord.h"

#include "core/TextHelpers.h"
#include "core/db/StoredRights.h"
#include "core/db/Values.h"

namespace returns {
namespace {

const NamedQuery NewReturn{"NewReturnsCmd", "insert",
                           "INSERT INTO return_s (Return_Date, Engineer, Status) VALUES (?, ?, 'Pending') "
                           "RETURNING Return_No"};
const NamedQuery NewReturnRma{"NewReturnsCmd", "rma", "UPDATE return_s SET RMA_No = Return_No WHERE Return_No = ?"};
const NamedQuery ReturnRow{"ReturnsCmd", "record",
                           "SELECT Return_No, RMA_No, Status, Engineer, Return_Date, Customer_No, Sales_Order_No, "
                           "Invoice_No, Notes, return_address FROM return_s WHERE Return_No = ?"};
const NamedQuery ReturnUnits{"ReturnsItemsListCmd", "",
                             "SELECT Manufacturer, Model_Name, Barcode_No, Specification, Quantity FROM returned_items "
                             "WHERE Return_No = ? ORDER BY id"};
// MIN without GROUP BY gives one row even when the order has no invoice, its value then Null; with
// several invoices the lowest number is taken.
const NamedQuery OrderInvoice{"RetInvoiceCmd", "",
                              "SELECT MIN(Invoice_No) AS Invoice_No FROM invoice WHERE Sales_Order_No = ?"};
const NamedQuery OrderSalesPerson{"GetSalesOrderCmd", "sales person",
                                  "SELECT Sales_Person FROM sales_order WHERE Sales_Order_No = ?"};
// The latest released row of the barcode counts, whereas StockFault takes the earliest stock row.
const NamedQuery ReleasedFault{"ReleasedItemCheckCmd", "fault",
                               "SELECT Fault_Report FROM released_items WHERE Barcode_No = ? ORDER BY id DESC LIMIT 1"};
const NamedQuery StockFault{"StockItemCheckCmd", "fault",
                            "SELECT Fault_Report FROM stock_items WHERE Barcode_No = ? ORDER BY id LIMIT 1"};
const NamedQuery BookedUnitRow{"ReturnedItemsCheckCmd", "",
                               "SELECT Status, Length_Of_Time, Cost_Of_Time, Warranty, Cost_Of_Parts, Parts_Used, "
                               "Labour FROM returned_items WHERE Barcode_No = ? AND Return_No = ? ORDER BY id LIMIT 1"};
// Customer, notes and address are overwritten, so a Null bound there clears the column; the two
// document numbers go through COALESCE and can be replaced here but not cleared.
const NamedQuery SaveHeader{"ReturnsCmd", "save",
                            "UPDATE return_s SET Customer_No = ?, Notes = ?, return_address = ?, "
                            "Sales_Order_No = COALESCE(?, Sales_Order_No), Invoice_No = COALESCE(?, Invoice_No) "
                            "WHERE Return_No = ?"};
const NamedQuery SetRma{"ReturnsCmd", "rma", "UPDATE return_s SET RMA_No = ? WHERE Return_No = ?"};
const NamedQuery SetDate{"ReturnsCmd", "date", "UPDATE return_s SET Return_Date = ? WHERE Return_No = ?"};
const NamedQuery Complete{"ReturnsCmd", "complete",
                          "UPDATE return_s SET Status = 'Complete', Sales_Order_No = COALESCE(?, Sales_Order_No) "
                          "WHERE Return_No = ?"};

// The Null made from nullopt is what lets COALESCE fall back to the stored number; binding 0
// instead would overwrite it.
QVariant optional(const std::optional<qint64>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// Keeps Null apart from a stored 0, which text::num alone would return as a plain number.
std::optional<qint64> number(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return text::num(v);
}

}  // namespace

// The right is asked of the user that actingUser returns, not of the session passed in. A failed
// lookup passes on its own error, so Kind::Refused from the last line means the user was found and
// lacks the right.
Status returnsRight(Database& db, const Session& user)
{
    auto acting = storedrights::actingUser(db, user);
    if (!acting)
        return acting.error();
    if (mayChangeReturns(*acting))
        return okStatus();
    return DbError::make(0, kReturnsNeedTheReturnsRight, DbError::Kind::Refused);
}

// The return number exists only after the insert, so the RMA number needs a second statement. Both
// share one transaction, so that a failed update does not leave a return without its RMA number.
Result<qint64> createReturn(Database& db, const Session& user, const QDateTime& now)
{
    return inTransaction(db, [&]() -> Result<qint64> {
        if (auto may = returnsRight(db, user); !may)
            return may.error();
        auto n = db.insert(NewReturn, {now, user.currentUser});
        if (!n)
            return n;
        if (auto w = db.exec(NewReturnRma, {*n}); !w)
            return w.error();
        db.notices().documentChanged(ChangeNotices::Document::Return, *n);
        return n;
    });
}

Result<std::optional<ReturnHeader>> loadReturn(Database& db, qint64 returnNo)
{
    auto r = db.select(ReturnRow, {returnNo});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<ReturnHeader>();
    ReturnHeader h;
    h.returnNo = returnNo;
    h.rmaNo = number(r->value(0, QStringLiteral("RMA_No")));
    h.status = r->text(0, QStringLiteral("Status")).trimmed();
    h.engineer = r->text(0, QStringLiteral("Engineer")).trimmed();
    h.returnDate = sqlvalue::toDateTime(r->value(0, QStringLiteral("Return_Date")));
    // customerNo reads "" both for Null and for a blank text; this flag tells the two apart.
    h.hasCustomer = !r->value(0, QStringLiteral("Customer_No")).isNull();
    h.customerNo = r->text(0, QStringLiteral("Customer_No")).trimmed();
    h.salesOrderNo = number(r->value(0, QStringLiteral("Sales_Order_No")));
    h.invoiceNo = number(r->value(0, QStringLiteral("Invoice_No")));
    const QVariant notes = r->value(0, QStringLiteral("Notes"));
    // Left unset for Null, so an empty text that is stored stays a present, empty value.
    if (!notes.isNull())
        h.notes = notes.toString();
    h.returnAddress = r->text(0, QStringLiteral("return_address")).trimmed();
    return std::optional<ReturnHeader>(h);
}

Result<RowSet> returnedUnits(Database& db, qint64 returnNo) { return db.select(ReturnUnits, {returnNo}); }

Result<QString> invoiceOfOrder(Database& db, qint64 salesOrderNo)
{
    auto r = db.select(OrderInvoice, {salesOrderNo});
    if (!r)
        return r.error();
    return r->isEmpty() ? QString() : r->text(0, QStringLiteral("Invoice_No")).trimmed();
}

Result<QString> salesPersonOfOrder(Database& db, qint64 salesOrderNo)
{
    auto r = db.select(OrderSalesPerson, {salesOrderNo});
    if (!r)
        return r.error();
    return r->isEmpty() ? QString() : r->text(0, QStringLiteral("Sales_Person")).trimmed();
}

// The first table holding the barcode decides, even if its report is blank: a released row with an
// empty report gives "", and stock is not asked. A unit in both tables therefore shows the
// released report.
Result<std::optional<QString>> faultReportOf(Database& db, const QString& barcode)
{
    for (const NamedQuery* q : {&ReleasedFault, &StockFault}) {
        auto r = db.select(*q, {barcode.trimmed()});
        if (!r)
            return r.error();
        if (!r->isEmpty())
            return std::optional<QString>(r->text(0, QStringLiteral("Fault_Report")).trimmed());
    }
    return std::optional<QString>();
}

Result<std::optional<BookedUnit>> bookedUnit(Database& db, qint64 returnNo, const QString& barcode)
{
    auto r = db.select(BookedUnitRow, {barcode.trimmed(), returnNo});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<BookedUnit>();
    auto t = [&](const char* c) { return r->text(0, QLatin1String(c)); };
    // Filled by position: the order must follow BookedUnit's declaration. All seven fields are
    // QString, so a swapped pair would still compile.
    return std::optional<BookedUnit>(BookedUnit{t("Status").trimmed(), t("Length_Of_Time"), t("Cost_Of_Time"),
                                                t("Warranty"), t("Cost_Of_Parts"), t("Parts_Used"), t("Labour")});
}

// Clearing the customer or the notes stores Null, while an unknown order or invoice leaves the
// stored one. With order 120 stored and salesOrderNo nullopt, the row keeps 120.
Result<bool> saveHeader(Database& db, const Session& user, qint64 returnNo, const HeaderInput& in)
{
    return inTransaction(db, [&]() -> Result<bool> {
        if (auto may = returnsRight(db, user); !may)
            return may.error();
        // The placeholder must match exactly; trimming serves only to detect blank notes, and
        // other notes are stored with their spaces and line breaks as typed.
        const bool noNotes = in.notes == kNotesPlaceholder || in.notes.trimmed().isEmpty();
        auto w = db.exec(SaveHeader, {textOrNull(in.customerNo.trimmed()), noNotes ? QVariant() : QVariant(in.notes),
                                      in.returnAddress.trimmed(), optional(in.salesOrderNo), optional(in.invoiceNo),
                                      returnNo});
        if (!w)
            return w.error();
        // Zero rows means no return has this number: nothing changed, so nothing is announced and
        // the caller gets false.
        if (*w > 0)
            db.notices().documentChanged(ChangeNotices::Document::Return, returnNo);
        return *w > 0;
    });
}

// Accepts 0 to 2147483647, the largest signed 32-bit value, although the result is 64-bit. " 42 "
// gives 42; "", "12a", "-1" and "2147483648" give nullopt.
std::optional<qint64> wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < 0 || n > 2147483647)
        return std::nullopt;
    return n;
}

Result<bool> setRma(Database& db, const Session& user, qint64 returnNo, qint64 rmaNo)
{
    return inTransaction(db, [&]() -> Result<bool> {
        if (auto may = returnsRight(db, user); !may)
            return may.error();
        auto w = db.exec(SetRma, {rmaNo, returnNo});
        if (!w)
            return w.error();
        if (*w > 0)
            db.notices().documentChanged(ChangeNotices::Document::Return, returnNo);
        return *w > 0;
    });
}

// Tries the forms with a time first, then the bare dates, and takes the first that fits the whole
// text. "5/3/2024 14:30" fails the two-digit forms and the one wanting seconds, then matches
// "d/M/yyyy HH:mm" as 5 March 2024, 14:30. A bare date becomes midnight, which returnDateText
// relies on.
std::optional<QDateTime> parseReturnDate(const QString& typed)
{
    const QString t = typed.trimmed();
    for (const char* form : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "d/M/yyyy HH:mm:ss", "d/M/yyyy HH:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(form));
        if (dt.isValid())
            return dt;
    }
    for (const char* form : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(form));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

// Midnight counts as "no time given" and is left out, so "05/03/2024 00:00" typed in shows as
// "05/03/2024". Both forms written here can be read back by parseReturnDate.
QString returnDateText(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    return date.time() == QTime(0, 0) ? date.toString(QStringLiteral("dd/MM/yyyy"))
                                      : date.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

Result<bool> correctReturnDate(Database& db, const Session& user, qint64 returnNo, const QDateTime& date)
{
    return inTransaction(db, [&]() -> Result<bool> {
        if (auto may = returnsRight(db, user); !may)
            return may.error();
        auto w = db.exec(SetDate, {date, returnNo});
        if (!w)
            return w.error();
        if (*w > 0)
            db.notices().documentChanged(ChangeNotices::Document::Return, returnNo);
        return *w > 0;
    });
}

// The update does not look at the present status, so a return already 'Complete' gives Completed
// again. Missing means that no row has this number.
Result<Completion> completeReturn(Database& db, const Session& user, qint64 returnNo,
                                  std::optional<qint64> salesOrderNo)
{
    return inTransaction(db, [&]() -> Result<Completion> {
        if (auto may = returnsRight(db, user); !may)
            return may.error();
        auto w = db.exec(Complete, {optional(salesOrderNo), returnNo});
        if (!w)
            return w.error();
        if (*w > 0)
            db.notices().documentChanged(ChangeNotices::Document::Return, returnNo);
        return *w > 0 ? Completion::Completed : Completion::Missing;
    });
}

}  // namespace returns
