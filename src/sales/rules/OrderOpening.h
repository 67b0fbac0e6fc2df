#pragma once

#include "core/Session.h"
#include "core/db/Database.h"

#include <QString>

// Who may open a sales order in the order window: the order list's rule, which every road that
// opens an order applies before the order is loaded (the list's double-click, the despatch
// details' Sales Order). Opening shows the whole order, its card number among it.
namespace sales {

enum class Opening {
    Open,      // the user's own order, or an administrator on an order that is not another's pending one
    AskFirst,  // an administrator on another user's 'Pending' order: asked before it opens
    Refused,   // neither an administrator nor the order's sales person: nothing opens
};
struct OpeningCheck {
    Opening how = Opening::Open;
    QString salesPerson;  // the order's, trimmed
};
// How the user may open the order, as stored now. An order that is not there opens: the window
// then says that it does not exist.
Result<OpeningCheck> openingOf(Database& db, const Session& user, qint64 orderNo);

// "You do not have access to this order" and who does (title "Invalid Request").
QString noAccessMessage(const QString& salesPerson);
// The administrator's question before another user's pending order (title "Confirm").
inline const QString kStillInProgressQuestion =
    QStringLiteral("This order is still in progress. Do you wish to continue?");

}  // namespace sales
