#pragma once

#include "core/Session.h"
#include "core/db/Database.h"

#include <QString>
#include <QStringList>
#include <optional>

// Booking a sold unit onto a return: the checks, and the booking itself, which runs every check
// again inside its transaction before it writes the unit's returned row, marks the released unit
// and points the return's header at the unit's sale. A fault typed marks the unit 'FAULTY'; the
// returned row keeps the fault and what the mark replaced (ReturnsList.h: a Delete restores it).
namespace returns {

enum class BookingRefusal {
    None,
    ReturnMissing,
    ReturnComplete,
    Duplicate,      // already on this return (letter case aside)
    NotSold,        // not among the released units
    OtherSale,      // sold on another order or invoice than the return's
    OnOpenReturn,   // on another return of the same sale that is still open, taking back its billing
    MoreThanSold,   // with what earlier returns of the sale took back (returnedBefore), more than was sold
    SoldZero,
    ReturnedZero,
    Negative,
    NoSalesOrder,
    SeveralUnits,  // the label reads as more than one sold unit's barcode, none of the return's sale
};

// What the user is told for a refusal: the text, its title ("" for the application title) and
// whether the box carries the exclamation icon.
struct RefusalMessage {
    QString text;
    QString title;
    bool exclamation = false;
};
// `units`: for SeveralUnits, the barcodes the label reads as, as stored.
RefusalMessage bookingMessage(BookingRefusal refusal, qint64 otherReturnNo = 0, const QStringList& units = {});

// The unit as the checks found it.
struct UnitOnSale {
    QString barcode;  // as stored
    bool multiItem = false;
    qint64 sold = 0;            // the quantity sold on its line
    // Taken back on the sale's other returns and not the customer's again. A unit comes back once
    // for each time it was sold, so what those returns credited counts whatever became of it
    // since, and so does what they still hold or put back: nothing recorded yet (no outcome, or
    // sent back without a despatch note), restocked, sent to the supplier, or on a return
    // despatch that has not gone. What the customer holds again and no credit gave back does not
    // count: repaired for them to keep, or sent back on a return despatch that is complete. Nor
    // does a row that took back none of the sale's billing (TakenBack.h): booked at nothing before
    // the sale billed the unit, and given nothing back for it by its credit.
    qint64 returnedBefore = 0;
    qint64 quantity = 0;        // the quantity this booking returns
    qint64 salesOrderNo = 0;
    std::optional<qint64> invoiceNo;
    qint64 despatchNo = 0;
    QString customerNo;   // the sale's customer, trimmed
    QString salesPerson;  // the sale's sales person, trimmed
};

struct BookingCheck {
    BookingRefusal refusal = BookingRefusal::None;
    qint64 otherReturnNo = 0;  // OnOpenReturn: the return the unit is on
    QStringList units;         // SeveralUnits: the sold units' barcodes, as stored
    UnitOnSale unit;
    bool ok() const { return refusal == BookingRefusal::None; }
};

// Checks that `barcode` can be booked onto the return. `quantity` is the quantity returned of a
// multi-item line; without it the quantity checks of such a line are left for later (a single
// unit returns what was sold).
Result<BookingCheck> checkBooking(Database& db, qint64 returnNo, const QString& barcode,
                                  std::optional<qint64> quantity = std::nullopt);

struct BookingRequest {
    qint64 returnNo = 0;
    QString barcode;
    std::optional<qint64> quantity;  // required for a multi-item line
    QString fault;                   // "" when no fault was reported
};
// Books the unit in one transaction that holds the return and the released unit while it checks
// again: a refusal writes nothing. A reported fault is added to the unit's report (straight after
// what it held) and marks it 'FAULTY'. The returned unit is taken back at the price the sale it is
// booked against billed it at (billedPrice: nothing when that sale never billed it). A single unit
// whose sold row names no sale is booked as sold on the sale that last billed it to the return's
// customer, and its row names that sale from then on. While the return names no customer, that is
// the newest sale that billed it after its last return; where none did, the one that last billed
// it to the customer of that return (to anyone when no return ever took it back). A unit no such
// sale billed (one released on its card) is booked against the return's sale. A user
// who may not change returns is refused by returnsRight (ReturnRecord.h) before anything is read.
Result<BookingCheck> bookUnit(Database& db, const Session& user, const BookingRequest& request);

}  // namespace returns
