#pragma once

#include "core/Money.h"
#include "core/Session.h"
#include "core/db/Database.h"

#include <QLocale>
#include <QString>
#include <QVector>
#include <optional>
#include <variant>

// The lines of a purchase order: checking, adding, changing, deleting, and marking received.
namespace purchasing {

struct LineRow {
    qint64 id = 0;
    qint64 poNo = 0;
    QString category, subCategory, stockCode, manufacturer, modelNo, specification;
    qint64 quantity = 0;
    Money unitPrice, totalPrice;
    bool received = false;  // only 'TRUE' counts as received
};

Result<QVector<LineRow>> loadLines(Database& db, qint64 poNo);
// nullopt when the line is not there.
Result<std::optional<LineRow>> loadLine(Database& db, qint64 lineId);

// What the line window holds, read from its controls.
struct LineForm {
    QString category, subCategory, stockCode, manufacturer, modelNo, specification;
    QString quantityText, unitPriceText;
};

struct LineValues {
    qint64 quantity = 0;
    Money unitPrice, total;
};

enum class LineField { None, Quantity, UnitPrice };
struct LineRefusal {
    QString message;
    LineField field = LineField::None;
    bool tooLarge = false;  // the product left the range: its own title and icon
};

// Checks the form in the order the user is told and reads its numbers in the user's locale: a
// whole quantity of at least 1 ("1,000" is a thousand in English), a unit price of 0 or more.
// The total is quantity x unit price rounded to two places.
std::variant<LineValues, LineRefusal> checkLine(const LineForm& form, const QLocale& locale = QLocale());

// What a workstation is told when the order it adds a line to, or marks a line of, was deleted
// on another one, and when the order has been completed: only a pending order takes new lines
// or loses its lines.
inline const QString kOrderGone = QStringLiteral("This Purchase Order does not exist!");
inline const QString kOrderClosedToLines =
    QStringLiteral("This Purchase Order is complete: no more items can be added to it.");
inline const QString kOrderClosedToDeletes =
    QStringLiteral("This Purchase Order is complete: its items can no longer be deleted.");

// Each change of a line below reads in its work, as stored, the right of the road the editor was
// opened through (`road`: the Purchases right from the order list, the Sales right from a sales
// order's hand-over): a user who no longer holds it (nor the administrator mark) is refused
// (Kind::Refused, purchaseOrderNeedsTheRight) and nothing is written.

// A new line of the order, not yet received: its id. The order is held while the line is
// written; an order that is gone or no longer pending is refused (Kind::Refused, with the texts
// above) and nothing is written.
Result<qint64> addLine(Database& db, const Session& user, Right road, qint64 poNo, const LineForm& form,
                       const LineValues& values);
// Both hold the line's order while they write, as addLine does; false when the line is gone.
// Writes every field of the line, whatever the order's status: a completed order's lines can
// still be corrected.
Result<bool> updateLine(Database& db, const Session& user, Right road, qint64 lineId, const LineForm& form,
                        const LineValues& values);
// The line of a completed order is refused (Kind::Refused, kOrderClosedToDeletes) and kept.
Result<bool> deleteLine(Database& db, const Session& user, Right road, qint64 lineId);

// Marks a line received or not. The order is held while the line is read and written, so that
// of two workstations marking the same line the second is refused (Kind::Refused) when the line
// already is as it asks, and an order being completed waits.
Status setReceived(Database& db, const Session& user, Right road, qint64 poNo, qint64 lineId, bool received);

// What a change of a purchase order refuses when the user no longer holds `road`: "Only a user
// with the Purchases right can change a purchase order." (or the Sales right's).
QString purchaseOrderNeedsTheRight(Right road);
// Inside the caller's work: nothing when the user, as stored now, may use `road`; else refused
// with purchaseOrderNeedsTheRight.
Status purchaseOrderRight(Database& db, const Session& user, Right road);

}  // namespace purchasing
