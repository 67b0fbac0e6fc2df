#pragma once

#include "core/Session.h"
#include "core/db/Database.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One return note: numbering a new one, reading it with its units, and what the return record
// window writes on it (the header, the RMA number, the date, the completion).
namespace returns {

// ---- who changes a return

// A return is made and changed only by a user who holds the Returns right or is an
// administrator, whichever window showed it (the returns list, or an invoice's returns).
inline const QString kReturnsNeedTheReturnsRight =
    QStringLiteral("Only a user with the Returns right or an administrator can change a return.");
inline bool mayChangeReturns(const Session& user) { return user.mayUse(Right::Returns); }
// Refused (Kind::Refused) with kReturnsNeedTheReturnsRight to a user who may not change returns.
Status returnsRight(Database& db, const Session& user);

// ---- numbering

// A new 'Pending' return of the user, dated `now`, numbered by its insert, its RMA number the
// return's own number. The number; refused by returnsRight.
Result<qint64> createReturn(Database& db, const Session& user, const QDateTime& now);

// ---- reading

struct ReturnHeader {
    qint64 returnNo = 0;
    std::optional<qint64> rmaNo;
    QString status;  // trimmed
    QString engineer;
    QDateTime returnDate;
    QString customerNo;  // trimmed; "" when Null
    bool hasCustomer = false;
    std::optional<qint64> salesOrderNo;
    std::optional<qint64> invoiceNo;
    std::optional<QString> notes;  // nullopt when Null
    QString returnAddress;

    bool isComplete() const { return status.compare(QLatin1String("Complete"), Qt::CaseInsensitive) == 0; }
};
// The return; nullopt when there is none of that number.
Result<std::optional<ReturnHeader>> loadReturn(Database& db, qint64 returnNo);
// The units booked onto the return, in the order they were booked: Manufacturer, Model_Name,
// Barcode_No, Specification, Quantity.
Result<RowSet> returnedUnits(Database& db, qint64 returnNo);
// The invoice number of a sales order, trimmed; "" when it has none.
Result<QString> invoiceOfOrder(Database& db, qint64 salesOrderNo);
// The sales person of a sales order; "" when there is no such order.
Result<QString> salesPersonOfOrder(Database& db, qint64 salesOrderNo);
// The fault report of a unit, from the released units or else from stock; nullopt when it is in
// neither.
Result<std::optional<QString>> faultReportOf(Database& db, const QString& barcode);

// One booked unit as the returned-unit window needs it; nullopt when it is not on the return.
struct BookedUnit {
    QString status;
    QString lengthOfTime, costOfTime, warranty, costOfParts, partsUsed, labour;
};
Result<std::optional<BookedUnit>> bookedUnit(Database& db, qint64 returnNo, const QString& barcode);

// ---- what the window writes (each refused by returnsRight first, writing nothing)

// The placeholder the notes box shows while the return has no notes; it is never stored.
inline const QString kNotesPlaceholder = QStringLiteral("(Click Save button after editing Notes)");

struct HeaderInput {
    QString customerNo;  // trimmed by the rule; "" stores Null
    QString notes;       // the placeholder or blank stores Null
    QString returnAddress;
    // Kept as stored when not known.
    std::optional<qint64> salesOrderNo;
    std::optional<qint64> invoiceNo;
};
// Saves the header; false when the return is gone (nothing written).
Result<bool> saveHeader(Database& db, const Session& user, qint64 returnNo, const HeaderInput& in);

// A whole number typed in a box (blanks around it allowed); nullopt otherwise.
std::optional<qint64> wholeNumber(const QString& text);
// The RMA number; false when the return is gone.
Result<bool> setRma(Database& db, const Session& user, qint64 returnNo, qint64 rmaNo);

// A corrected return date as typed: "dd/mm/yyyy", optionally followed by "hh:mm" or
// "hh:mm:ss"; nullopt when it is not a date.
std::optional<QDateTime> parseReturnDate(const QString& text);
// How the window shows a return date.
QString returnDateText(const QDateTime& date);
inline QString notADateMessage(const QString& typed)
{
    return QStringLiteral("\"%1\" is not a date. Please enter the date as dd/mm/yyyy.").arg(typed);
}
// The return date; false when the return is gone.
Result<bool> correctReturnDate(Database& db, const Session& user, qint64 returnNo, const QDateTime& date);

enum class Completion { Completed, Missing };
// Marks the return 'Complete', with its sales order when one is known (else the stored one stays).
Result<Completion> completeReturn(Database& db, const Session& user, qint64 returnNo,
                                  std::optional<qint64> salesOrderNo);

}  // namespace returns
