#pragma once

#include "core/Money.h"
#include "core/Session.h"
#include "core/TextHelpers.h"
#include "core/db/Database.h"
#include "core/db/RowStamp.h"
#include "core/db/RowTable.h"
#include "purchasing/rules/PoTotals.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Purchase orders: numbering, loading, saving, completing, deleting and listing.
namespace purchasing {

inline const QString kPending = QStringLiteral("Pending");
inline const QString kComplete = QStringLiteral("Complete");

// ---- what a window last saw of the order

inline const QString kChangedElsewhereMessage = text::changedElsewhereMessage(QStringLiteral("This Purchase Order"));
// The header columns an order's Save writes from its window's boxes (dates, supplier, payment,
// currency, carriage, surcharge, tax codes, notes: not the totals worked out from them and its
// lines) as the window last read or saved them.
using OrderStamp = RowStamp;

// ---- the header

struct OrderHeader {
    qint64 poNo = 0;
    QDateTime poDate;
    QDate deliveryDate;  // invalid when none was given
    QString supplierNo, status, currency, paymentType, paymentTerms, orderedBy, notes, taxCode, carrTaxCode;
    Money net, tax, carriageNet, carriageTax, gross, surchargeAmount;
    double surchargePercent = 0;
    bool surcharge = false;
    bool direct = false;
    bool checked = false;
    qint64 salesOrderNo = 0;  // 0 when the order was not raised from a sales order
    OrderStamp stamp;         // the columns a Save writes from the window's boxes, as read with the rest
};

// Each work below that writes reads in its work, as stored, the right of the road the editor was
// opened through (`road`, see PoLines.h): without it (nor the administrator mark) it is refused
// (Kind::Refused, purchaseOrderNeedsTheRight) and nothing is written.

// A new 'Pending' order of `user`, dated `now`: its number, given by the insert.
Result<qint64> createOrder(Database& db, const Session& user, Right road, const QDateTime& now);
// nullopt when there is no such order.
Result<std::optional<OrderHeader>> loadOrder(Database& db, qint64 poNo);

// ---- saving

// What the editor holds of an order's header, read from its controls.
struct OrderForm {
    QDateTime poDate;
    QDate deliveryDate;
    QString supplierNo, paymentType, paymentTerms, currency, orderedBy, notes;
    QString carriageNetText;  // as typed; empty counts as 0
    // The tax codes chosen ("" keeps the stored code) and their rates in percent.
    QString taxCode, carrTaxCode;
    double salesRatePercent = 0, carriageRatePercent = 0;
    bool surcharge = false;           // "Add Surcharge" ticked
    std::optional<double> surchargePercent;  // nullopt: the box is empty or holds no number
};

enum class FormField { None, Supplier, DeliveryDate, PaymentType, Lines, Currency, CarriageNet };

// Why an order was not saved, and the control the user is sent to.
struct Refusal {
    // A box to put right; the order gone; or a header column saved elsewhere meanwhile.
    enum class Kind { Entry, Missing, ChangedElsewhere };
    QString message;
    FormField field = FormField::None;
    QString title = QStringLiteral("Invalid Entry");
    Kind kind = Kind::Entry;
};

// The carriage net as typed (empty is 0); nullopt when it is no amount.
std::optional<Money> parseCarriage(const QString& text, const QLocale& locale = QLocale());
// The first check the form fails, in the order the user is told of them; nullopt when it passes.
std::optional<Refusal> checkForm(const OrderForm& form, int lineCount, const QLocale& locale = QLocale());
// The totals of the form over the order's stored lines.
Result<Totals> totalsOf(Database& db, qint64 poNo, const OrderForm& form, const QLocale& locale = QLocale());

// What an order whose totals would leave the range of amounts is told: its number, and that
// nothing was written.
QString totalsBeyondMessage(qint64 poNo);
// What the editor says on opening an order whose totals cannot be worked out from its lines.
QString totalsNotShownMessage(qint64 poNo);
struct LineRow;
// Whether the order `poNo` can take `lines` as its lines: its totals with VAT, carriage and
// surcharge stay within the range of amounts at its own VAT codes and at every rate of the tax
// list, which its editor may still choose. Refused (Kind::Refused, totalsBeyondMessage) otherwise.
// Read under the order's lock by the one who writes its lines.
Status totalsStayInRange(Database& db, qint64 poNo, const QVector<LineRow>& lines);

struct SaveOutcome {
    std::optional<Refusal> refusal;  // set when nothing was written
    Totals totals;                   // what was stored
};
// Checks the form against the order's stored lines, works out the totals and writes the header,
// in one transaction. A surcharge is stored only when it is ticked and the payment type allows it;
// one whose percentage is no number is an error (13, Type mismatch) and nothing is written.
// Through a stamp, the save is refused (Kind::ChangedElsewhere, kChangedElsewhereMessage) when a
// column it writes from the boxes no longer holds what the stamp says, and nothing is written;
// once saved, the stamp takes what was written. Without one (or with an empty one) nothing is
// checked.
Result<SaveOutcome> saveOrder(Database& db, const Session& user, Right road, qint64 poNo, const OrderForm& form,
                              const QLocale& locale = QLocale(), OrderStamp* stamp = nullptr);

// ---- completing and deleting

enum class CompleteOutcome { Completed, NotReceived, NoLines, Missing, AlreadyComplete };
// Sets a pending order whose every line is received to 'Complete' (Checked 'TRUE'), in one
// transaction that holds the order and judges the lines as they are once it holds it: a line
// marked not received, or added, on another workstation before then refuses the completion.
// The totals stored with it are worked out again over those lines from the header as it stands
// under the lock (carriage, surcharge and tax codes as the last save on any workstation wrote
// them), at the rates the tax list gives its codes. A code no longer listed is refused with
// unlistedTaxCodeMessage and nothing is written.
Result<CompleteOutcome> completeOrder(Database& db, const Session& user, Right road, qint64 poNo);
// Why an order whose tax code has left the tax list is not completed, and what the user does.
QString unlistedTaxCodeMessage(const QString& code);
// Deletes the order and its lines in one transaction that holds the order first, so no line
// added at the same moment outlives it; false when there was no such order.
Result<bool> deleteOrder(Database& db, const Session& user, Right road, qint64 poNo);

// ---- the list

// The orders of one status, newest first: PO_No, PO_Date, Supplier_No, Net, Tax, Gross, Currency,
// Checked, Delivery_Date.
Result<RowTable> listOrders(Database& db, const QString& status);
// The rows of that list of the named orders only, in one statement: an order of another status,
// or deleted, is not among them.
Result<RowTable> listOrders(Database& db, const QString& status, const QList<qint64>& poNumbers);
// A pending order is overdue when its delivery day is before today; one without a date is not.
bool isOverdue(const QVariant& deliveryDate, const QDate& today);
// The orders raised for a sales order, lowest number first.
Result<QVector<qint64>> ordersOfSalesOrder(Database& db, qint64 salesOrderNo);

}  // namespace purchasing
