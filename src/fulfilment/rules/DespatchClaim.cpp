#include "fulfilment/rules/DespatchClaim.h"

#include "core/AsListed.h"
#include "core/Session.h"
#include "core/TextHelpers.h"
#include "core/db/NamedKeys.h"
#include "core/db/StoredRights.h"
#include "sales/rules/OrderInvoice.h"
#include "sales/rules/SalesOrders.h"

#include <QSet>

namespace despatch {

namespace {

#define ORV_LIST_COLUMNS \
    "SELECT Time, Despatch_No, Invoice_No, Sales_Order_No, Status, Despatch_Date, Customer_No, Despatcher FROM despatch"
const NamedQuery ListByStatus{"DespatchListCmd", "status", ORV_LIST_COLUMNS " WHERE Status = ? ORDER BY Despatch_No DESC"};
const NamedQuery ListByCustomer{"DespatchListCmd", "customer", ORV_LIST_COLUMNS " WHERE Customer_No = ? AND Status = ?"};
// The same lists, of the despatches a notice named only.
const NamedQuery ListByStatusNamed{
    "DespatchListCmd", "status, named despatches",
    ORV_LIST_COLUMNS " WHERE Status = ? AND " ORV_AMONG("Despatch_No") " ORDER BY Despatch_No DESC",
    ORV_LIST_COLUMNS " WHERE Status = ? AND " ORV_AMONG_NUMBERS_PG("Despatch_No") " ORDER BY Despatch_No DESC"};
const NamedQuery ListByCustomerNamed{
    "DespatchListCmd", "customer, named despatches",
    ORV_LIST_COLUMNS " WHERE Customer_No = ? AND Status = ? AND " ORV_AMONG("Despatch_No"),
    ORV_LIST_COLUMNS " WHERE Customer_No = ? AND Status = ? AND " ORV_AMONG_NUMBERS_PG("Despatch_No")};
#undef ORV_LIST_COLUMNS
const NamedQuery Customers{"GetDespatchCmd", "customers",
                           "SELECT Customer_No FROM despatch WHERE Customer_No IS NOT NULL ORDER BY Customer_No"};

const NamedQuery DespatchRow{"DespatchCmd", "open",
                             "SELECT Despatch_No, Invoice_No, Sales_Order_No, Return_No, Return, Status, "
                             "Customer_No, Despatcher, Sales_Person, Despatch_Date FROM despatch "
                             "WHERE Despatch_No = ?{FOR_UPDATE}"};
// The claim: one conditional write whose row count decides.
const NamedQuery Claim{"DespatchCmd", "claim",
                       "UPDATE despatch SET Despatcher = ? WHERE Despatch_No = ? AND Status = 'Pending' "
                       "AND (Despatcher IS NULL OR TRIM(Despatcher) = '' OR Despatcher = ?) "
                       "AND (Despatcher IS NULL OR Despatcher <> 'part despatch')"};
const NamedQuery StampDate{"DespatchCmd", "date",
                           "UPDATE despatch SET Despatch_Date = ? WHERE Despatch_No = ? AND Despatch_Date IS NULL"};
const NamedQuery Release{"DespatchCmd", "release",
                         "UPDATE despatch SET Despatcher = NULL WHERE Despatch_No = ? AND Status = 'Pending' "
                         "AND (Despatcher = ? OR (Despatcher = 'part despatch' AND CAST(? AS TEXT) = 'TRUE'))"};
const NamedQuery OrderOfDespatch{"GetInvSOCmd", "despatch", "SELECT Delivery_Address, Notes FROM sales_order WHERE Sales_Order_No = ?"};
const NamedQuery InvoiceOfDespatch{"GetSOInvCmd", "reference", "SELECT Delivery_Reference FROM invoice WHERE Invoice_No = ?"};

const NamedQuery OrderBackToPending{"DespatchCancel", "order",
                                    "UPDATE sales_order SET Status = 'Pending' WHERE Sales_Order_No = ?"};
// The units go back to their order taken by id, once the despatch and the order are held, as
// every work over several units takes them: written in the order the server meets them, they could
// be taken the other way round from a work that holds units by id without their order (Options'
// change of every price, the unit list's Update of a line).
const NamedQuery UnitsOffDespatchHeld{"DespatchCancel", "units held",
                                      "SELECT id FROM stock_items WHERE Sales_Order_No = ? AND Despatch_No = ? "
                                      "ORDER BY id{FOR_UPDATE}"};
const NamedQuery UnitsOffDespatch{"DespatchCancel", "units",
                                  "UPDATE stock_items SET Despatch_No = NULL, Status = 'In Stock' "
                                  "WHERE Sales_Order_No = ? AND Despatch_No = ?"};
const NamedQuery DeletePending{"DespatchCancel", "despatch",
                               "DELETE FROM despatch WHERE Despatch_No = ? AND Status = 'Pending'"};
const NamedQuery SetReference{"cbtSetDelRef", "", "UPDATE invoice SET Delivery_Reference = ? WHERE Invoice_No = ?"};

DbError refused(const QString& text) { return DbError::make(0, text, DbError::Kind::Refused); }

OpenedDespatch readOpened(const RowSet& r)
{
    OpenedDespatch d;
    d.despatchNo = text::num(r.value(0, QStringLiteral("Despatch_No")));
    d.invoiceNo = text::num(r.value(0, QStringLiteral("Invoice_No")));
    d.salesOrderNo = text::num(r.value(0, QStringLiteral("Sales_Order_No")));
    d.returnNo = text::num(r.value(0, QStringLiteral("Return_No")));
    d.isReturn = text::isTrue(r.value(0, QStringLiteral("Return")));
    d.status = r.text(0, QStringLiteral("Status")).trimmed();
    d.customerNo = r.text(0, QStringLiteral("Customer_No")).trimmed();
    d.despatcher = r.text(0, QStringLiteral("Despatcher")).trimmed();
    d.salesPerson = r.text(0, QStringLiteral("Sales_Person")).trimmed();
    d.despatchDate = sqlvalue::toDateTime(r.value(0, QStringLiteral("Despatch_Date")));
    return d;
}

}  // namespace

Result<RowTable> listDespatches(Database& db, const QString& status, const QString& customerNo)
{
    if (customerNo.trimmed().isEmpty())
        return RowTable::read(db.cursor(ListByStatus, {status}));
    return RowTable::read(db.cursor(ListByCustomer, {customerNo.trimmed(), status}));
}

Result<RowTable> listDespatches(Database& db, const QString& status, const QString& customerNo,
                                const QList<qint64>& despatchNos)
{
    const QString named = namedkeys::numbers(despatchNos);
    if (customerNo.trimmed().isEmpty())
        return RowTable::read(db.cursor(ListByStatusNamed, {status, named}));
    return RowTable::read(db.cursor(ListByCustomerNamed, {customerNo.trimmed(), status, named}));
}

Result<QStringList> despatchCustomers(Database& db)
{
    auto rows = db.select(Customers);
    if (!rows)
        return rows.error();
    QStringList out;
    QSet<QString> seen;
    for (const auto& row : rows->rows) {
        const QString c = text::str(row.value(0)).trimmed();
        if (!seen.contains(c)) {
            seen.insert(c);
            out << c;
        }
    }
    return out;
}

Result<OpenedDespatch> openDespatch(Database& db, const Session& session, qint64 despatchNo, const QDateTime& now,
                                    const QString& listedStatus)
{
    const QString record = QStringLiteral("Despatch No %1").arg(despatchNo);
    const QString nothing = QStringLiteral("It was not opened.");
    auto opened = inTransaction(db, [&]() -> Result<OpenedDespatch> {
        auto acting = storedrights::actingUser(db, session);
        if (!acting)
            return acting.error();
        auto claim = db.exec(Claim, {session.currentUser, despatchNo, session.currentUser});
        if (!claim)
            return claim.error();
        auto row = db.select(DespatchRow, {despatchNo});
        if (!row)
            return row.error();
        if (row->isEmpty())
            return refused(listedStatus.isEmpty() ? QStringLiteral("This despatch is no longer there.")
                                                  : aslisted::goneElsewhere(record, nothing));
        OpenedDespatch d = readOpened(*row);
        // Read under the lock the claim took: a completion elsewhere has committed or waits. What
        // the claim wrote goes with the refusal.
        if (!listedStatus.isEmpty() && !aslisted::sameState(listedStatus, d.status))
            return refused(aslisted::changedElsewhere(record, d.status, nothing));
        d.claimedByMe = *claim > 0;
        if (d.claimedByMe)
            db.notices().documentChanged(ChangeNotices::Document::Despatch, despatchNo);
        // Another name on a pending despatch: only an administrator goes on, and leaves it there.
        if (d.status == QLatin1String("Pending") && !d.claimedByMe && !acting->adminUser)
            return refused(QStringLiteral("This Sales Order is being processed by ") + d.despatcher);
        if (!d.despatchDate.isValid()) {
            if (auto s = db.exec(StampDate, {now, despatchNo}); !s)
                return s.error();
            db.notices().documentChanged(ChangeNotices::Document::Despatch, despatchNo);
            d.despatchDate = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
        }
        return d;
    });
    if (!opened)
        return opened;
    // What the order and its invoice add is only shown; reading it fails after the claim is
    // written, so a failure gives the claim back.
    OpenedDespatch d = *opened;
    auto fail = [&](const DbError& e) -> Result<OpenedDespatch> {
        if (d.claimedByMe)
            releaseClaim(db, session, despatchNo);
        return e;
    };
    if (d.salesOrderNo > 0) {
        auto order = db.select(OrderOfDespatch, {d.salesOrderNo});
        if (!order)
            return fail(order.error());
        if (!order->isEmpty()) {
            d.deliveryAddress = order->text(0, QStringLiteral("Delivery_Address")).trimmed();
            d.notes = order->text(0, QStringLiteral("Notes")).trimmed();
        }
    }
    if (d.invoiceNo > 0) {
        auto inv = db.select(InvoiceOfDespatch, {d.invoiceNo});
        if (!inv)
            return fail(inv.error());
        if (!inv->isEmpty())
            d.deliveryReference = inv->text(0, QStringLiteral("Delivery_Reference"));
    }
    return d;
}

Status releaseClaim(Database& db, const Session& session, qint64 despatchNo)
{
    return inTransaction(db, [&]() -> Status {
        auto acting = storedrights::actingUser(db, session);
        if (!acting)
            return acting.error();
        auto r = db.exec(Release, {despatchNo, session.currentUser, text::flag(acting->adminUser)});
        if (!r)
            return r.error();
        if (*r > 0)
            db.notices().documentChanged(ChangeNotices::Document::Despatch, despatchNo);
        return okStatus();
    });
}

namespace {

// The Despatch right as stored now, inside the caller's work.
Status despatchRight(Database& db, const Session& session)
{
    auto may = storedrights::mayUse(db, session, Right::Despatch);
    if (!may)
        return may.error();
    if (!*may)
        return refused(kChangingNeedsTheDespatchRight);
    return okStatus();
}

}  // namespace

Status cancelOrder(Database& db, const Session& session, qint64 despatchNo)
{
    return inTransaction(db, [&]() -> Status {
        if (auto may = despatchRight(db, session); !may)
            return may;
        auto row = db.select(DespatchRow, {despatchNo});
        if (!row)
            return row.error();
        if (row->isEmpty())
            return refused(QStringLiteral("This despatch is no longer there."));
        const OpenedDespatch d = readOpened(*row);
        if (d.despatcher == kPartDespatchMark)
            return refused(QStringLiteral("This Despatch record cannot be deleted as it is part despatched already"));
        if (d.status != QLatin1String("Pending"))
            return refused(QStringLiteral("This despatch has been completed: it cannot be cancelled."));
        if (d.salesOrderNo <= 0)
            return refused(QStringLiteral("This despatch has no sales order to cancel."));
        if (auto r = db.exec(OrderBackToPending, {d.salesOrderNo}); !r)
            return r.error();
        if (auto r = db.select(UnitsOffDespatchHeld, {d.salesOrderNo, despatchNo}); !r)
            return r.error();
        if (auto r = db.exec(UnitsOffDespatch, {d.salesOrderNo, despatchNo}); !r)
            return r.error();
        // Pending again, the order is worth what its units are sold at now, which a unit's card
        // may have changed while it was away (Options' change of every price passes over it until
        // it is back): its stored totals, which the order list shows, follow them. The despatcher
        // gives the order back and does not change it as its seller, so no owner rule stands in
        // the way.
        if (auto r = sales::storeTotalsAsItStands(db, d.salesOrderNo); !r)
            return r.error();
        if (auto r = sales::despatchGoing(db, despatchNo, 0); !r)
            return r;
        auto del = db.exec(DeletePending, {despatchNo});
        if (!del)
            return del.error();
        if (*del != 1)
            return refused(QStringLiteral("This despatch has been completed: it cannot be cancelled."));
        db.notices().documentChanged(ChangeNotices::Document::Despatch, despatchNo);
        db.notices().documentChanged(ChangeNotices::Document::SalesOrder, d.salesOrderNo);
        if (d.invoiceNo > 0)  // an order handed over again names its invoice, which loses this despatch
            db.notices().documentChanged(ChangeNotices::Document::Invoice, d.invoiceNo);
        return okStatus();
    });
}

Status setDeliveryReference(Database& db, const Session& session, qint64 invoiceNo, const QString& reference)
{
    if (invoiceNo <= 0)
        return okStatus();
    return inTransaction(db, [&]() -> Status {
        if (auto may = despatchRight(db, session); !may)
            return may;
        auto r = db.exec(SetReference, {reference, invoiceNo});
        if (!r)
            return r.error();
        db.notices().documentChanged(ChangeNotices::Document::Invoice, invoiceNo);
        return okStatus();
    });
}

}  // namespace despatch
