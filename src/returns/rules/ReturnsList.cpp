/*
 * Reads the returns of one status for a list, and deletes a return that nothing has acted on. The
 * statements stand at the top as named queries; the functions below bind values to them and turn
 * the result into a table, a flag or a refusal. Deleting is the part with an order to keep: the
 * user's right, the lock on the return, the checks, then the writes, all in one transaction. The
 * writes depend on each other too, since restoring the booking marks reads rows that the later
 * statements delete or unlink.
 */
#include "returns/rules/ReturnsList.h"

#include "core/AsListed.h"
#include "core/Session.h"
#include "core/TextHelpers.h"
#include "core/db/NamedKeys.h"
#include "core/db/StoredRights.h"

namespace returns {

namespace {

// The columns and the status filter are shared by the whole list and the named one, so a row put
// in place after a notice has the same shape as a row of the full read. The text ends inside the
// WHERE clause, so a further condition is added with AND.
#define ORV_LIST                                                                                           \
    "SELECT Return_No, RMA_No, Engineer, Customer_No, Return_Date, Status, Despatch_No, Invoice_No, Priority " \
    "FROM return_s WHERE Status = ?"
const NamedQuery ReturnsOfStatus{"ReturnsListCmd", "", ORV_LIST " ORDER BY Return_No"};
// The same, of the returns a notice named only.
const NamedQuery ReturnsOfStatusNamed{"ReturnsListCmd", "named returns",
                                      ORV_LIST " AND " ORV_AMONG("Return_No") " ORDER BY Return_No",
                                      ORV_LIST " AND " ORV_AMONG_NUMBERS_PG("Return_No") " ORDER BY Return_No"};
#undef ORV_LIST
// A count gives one row even when nothing matches, so a missing return reads as 0 and not as an
// empty result.
const NamedQuery ReturnThere{"ReturnsCmd", "exists", "SELECT COUNT(*) FROM return_s WHERE Return_No = ?"};

// Deleting. The return's row is locked first, as every outcome of its units locks it, so a
// delete and an outcome on two workstations happen one after the other; the return's despatches
// are locked next, so a claim of one waits for the delete and then finds it gone.
const NamedQuery LockReturnToDelete{"ReturnsCmd", "lock to delete",
                                    "SELECT Return_No, Sales_Order_No, Status FROM return_s WHERE Return_No = ?{FOR_UPDATE}"};
// The credit's own status is not looked at: one credit note naming the return is enough to refuse.
const NamedQuery CreditsOfReturn{"CreditsCmd", "of a return to delete",
                                 "SELECT COUNT(*) FROM credits WHERE Return_No = ?"};
const NamedQuery DespatchesOfReturn{"DespatchCmd", "of a return to delete",
                                    "SELECT Despatch_No, Status, Despatcher FROM despatch WHERE Return_No = ? "
                                    "ORDER BY Despatch_No{FOR_UPDATE}"};
// A Null or blank status means no outcome yet, so a row holding only spaces is not counted.
const NamedQuery OutcomesOfReturn{"RetItemsCmd", "outcomes of a return to delete",
                                  "SELECT COUNT(*) FROM returned_items WHERE Return_No = ? "
                                  "AND Status IS NOT NULL AND TRIM(Status) <> ''"};
// Takes the despatches whatever their status, so it may run only after the check that each is
// pending and unclaimed.
const NamedQuery DeleteReturnDespatches{"DespatchCmd", "delete of a return", "DELETE FROM despatch WHERE Return_No = ?"};
// A faulty booking's marks taken off the sold unit it marked (of the return's sale, still carrying
// the return's number): the condition and report they replaced, as the return's own row kept them,
// come back. A later sale of the unit keeps what it was sold with.
#define ORV_MARKED_BY_THE_RETURN                                                                 \
    "FROM returned_items ri WHERE ri.Return_No = released_items.Return_No "                      \
    "AND ri.Barcode_No = released_items.Barcode_No AND ri.Fault_Report_Before IS NOT NULL"
// Both subqueries take the lowest id among the marked rows, so condition and report come from the
// same booking. Without the EXISTS, a unit with no marked row would have both columns set to Null.
// The sale is bound twice: with sale 640, a unit now sold on 812 is left alone, while one on 640
// or on no sale is restored; with sale 0 the sale is not compared at all.
const NamedQuery RestoreBookingMarks{
    "ReleasedItemCheckCmd", "delete of a return, marks",
    "UPDATE released_items SET Condition = (SELECT ri.Condition_Before " ORV_MARKED_BY_THE_RETURN " ORDER BY ri.id "
    "LIMIT 1), Fault_Report = (SELECT ri.Fault_Report_Before " ORV_MARKED_BY_THE_RETURN " ORDER BY ri.id LIMIT 1) "
    "WHERE Return_No = ? AND (Sales_Order_No = ? OR Sales_Order_No IS NULL OR ? = 0) "
    "AND EXISTS (SELECT 1 " ORV_MARKED_BY_THE_RETURN ")"};
#undef ORV_MARKED_BY_THE_RETURN
// Runs after the marks are restored, because these rows hold the condition and report to bring
// back.
const NamedQuery DeleteReturnedUnits{"RetItemsCmd", "delete of a return", "DELETE FROM returned_items WHERE Return_No = ?"};
// Also has to follow the restoring of the marks, which finds its units by this Return_No.
const NamedQuery ClearReleasedReturn{"ReleasedItemCheckCmd", "delete of a return",
                                     "UPDATE released_items SET Return_No = NULL WHERE Return_No = ?"};
const NamedQuery DeleteReturnRow{"ReturnsCmd", "delete", "DELETE FROM return_s WHERE Return_No = ?"};

// The kind lets a caller tell a rule that said no from a statement that failed.
DbError refused(const QString& text) { return DbError::make(0, text, DbError::Kind::Refused); }

}  // namespace

Result<RowTable> listReturns(Database& db, const QString& status)
{
    return RowTable::read(db.cursor(ReturnsOfStatus, {status}));
}

Result<RowTable> listReturns(Database& db, const QString& status, const QList<qint64>& returnNos)
{
    return RowTable::read(db.cursor(ReturnsOfStatusNamed, {status, namedkeys::numbers(returnNos)}));
}

bool isPriority(const QVariant& priority) { return text::str(priority).trimmed() == QLatin1String("TRUE"); }

Result<bool> returnExists(Database& db, qint64 returnNo)
{
    auto n = db.scalar(ReturnThere, {returnNo});
    if (!n)
        return n.error();
    return n->toLongLong() > 0;
}

// Every refusal is returned before the first write, so a refused delete has changed no row. A new
// check belongs above the restoring of the marks.
Status deleteReturn(Database& db, const Session& session, qint64 returnNo, const QString& listedStatus)
{
    const QString no = QString::number(returnNo);
    const QString record = QStringLiteral("Return No %1").arg(no);
    const QString nothing = QStringLiteral("Nothing was deleted.");
    return inTransaction(db, [&]() -> Status {
        // Asked before the return is locked, so a user without the right does not hold up others
        // working on it.
        auto admin = storedrights::isAdministrator(db, session);
        if (!admin)
            return admin.error();
        if (!*admin)
            return refused(QStringLiteral("Only an administrator can delete a return."));
        auto found = db.select(LockReturnToDelete, {returnNo});
        if (!found)
            return found.error();
        // The status is read under the return's lock: a completion elsewhere has either committed
        // (and is seen here) or waits for this delete.
        if (found->isEmpty())
            return refused(listedStatus.isEmpty() ? QStringLiteral("Return No %1 is no longer there.").arg(no)
                                                  : aslisted::goneElsewhere(record, nothing));
        const QString status = found->text(0, QStringLiteral("Status"));
        // A list row showing Pending while the stored status is now Complete ends here; with no
        // listed status the comparison is skipped.
        if (!listedStatus.isEmpty() && !aslisted::sameState(listedStatus, status))
            return refused(aslisted::changedElsewhere(record, status, nothing));
        auto credits = db.scalar(CreditsOfReturn, {returnNo});
        if (!credits)
            return credits.error();
        if (credits->toLongLong() > 0)
            return refused(QStringLiteral("Return No %1 has a credit note and cannot be deleted.").arg(no));
        auto despatches = db.select(DespatchesOfReturn, {returnNo});
        if (!despatches)
            return despatches.error();
        for (int i = 0; i < despatches->size(); ++i)
            db.notices().documentChanged(ChangeNotices::Document::Despatch,
                                         text::num(despatches->value(i, QStringLiteral("Despatch_No"))));
        // Both conditions have to hold for each despatch: one still Pending but with a Despatcher
        // filled in counts as claimed. A return with no despatch passes.
        for (int i = 0; i < despatches->size(); ++i)
            if (despatches->text(i, QStringLiteral("Status")).trimmed() != QLatin1String("Pending")
                || !despatches->text(i, QStringLiteral("Despatcher")).trimmed().isEmpty())
                return refused(
                    QStringLiteral("A despatch of Return No %1 has been claimed or completed; the return cannot be deleted.")
                        .arg(no));
        // An outcome locks the return's row first, so none can be recorded between this count and
        // the deletes.
        auto outcomes = db.scalar(OutcomesOfReturn, {returnNo});
        if (!outcomes)
            return outcomes.error();
        if (outcomes->toLongLong() > 0)
            return refused(
                QStringLiteral("A unit of Return No %1 has been repaired, restocked or sent on; the return cannot be deleted.")
                    .arg(no));
        const qint64 sale = text::num(found->value(0, QStringLiteral("Sales_Order_No")));
        if (auto s = db.exec(RestoreBookingMarks, {returnNo, sale, sale}); !s)
            return s.error();
        // The return's own row goes last, after the rows that carry its number. The first failure
        // leaves the loop and is handed to the transaction.
        for (const NamedQuery* q : {&DeleteReturnDespatches, &DeleteReturnedUnits, &ClearReleasedReturn, &DeleteReturnRow})
            if (auto s = db.exec(*q, {returnNo}); !s)
                return s.error();
        db.notices().documentChanged(ChangeNotices::Document::Return, returnNo);
        return okStatus();
    });
}

}  // namespace returns
