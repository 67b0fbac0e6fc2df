/*
 * Decides from an order's stored sales person and status whether a user may open it outright, must
 * confirm first or is refused, and words the refusal.
 */
#include "sales/rules/OrderOpening.h"

#include "core/db/OrderHold.h"

namespace sales {

namespace {
const NamedQuery OrderOwner{"SalesOrderListCmd", "opening",
                            "SELECT Sales_Person, Status FROM sales_order WHERE Sales_Order_No = ?"};
}  // namespace

Result<OpeningCheck> openingOf(Database& db, const Session& user, qint64 orderNo)
{
    auto r = db.select(OrderOwner, {orderNo});
    if (!r)
        return r.error();
    OpeningCheck check;
    // With no row the check goes back as constructed: Open, with an empty sales person.
    if (r->isEmpty())
        return check;
    check.salesPerson = r->text(0, QStringLiteral("Sales_Person")).trimmed();
    const bool own = check.salesPerson.compare(user.currentUser.trimmed(), Qt::CaseInsensitive) == 0;
    // The right is tested first, so the question is reached only by a user who may change the
    // order but is not its sales person.
    if (!orders::mayChange(user, check.salesPerson))
        check.how = Opening::Refused;
    else if (!own && r->text(0, QStringLiteral("Status")).trimmed().compare(QLatin1String("Pending"), Qt::CaseInsensitive) == 0)
        check.how = Opening::AskFirst;
    return check;
}

QString noAccessMessage(const QString& salesPerson)
{
    return QStringLiteral("You do not have access to this order\r\nOnly user %1 or an Admin user can open this Order")
        .arg(salesPerson.trimmed().toUpper());
}

}  // namespace sales
