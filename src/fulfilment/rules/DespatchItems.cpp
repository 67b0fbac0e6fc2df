/*
 * Lists the units of a despatch, matches scanned codes against them and marks units as picked. A
 * ScanSession keeps the rows and the indexes taken so far in memory, and taking a unit changes
 * nothing but that session. scanCode runs the session's two matching steps with a stock lookup
 * between them. Picking is stored by markPicked, which works on row ids and not on session
 * indexes, in one transaction.
 */
#include "fulfilment/rules/DespatchItems.h"

#include "core/Session.h"
#include "core/TextHelpers.h"
#include "core/db/StoredRights.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "stock/rules/ItemLookup.h"

namespace despatch {

namespace {

// The order of the columns is relied on by statusColumn and batchColumn: counted from 0, Status is
// 7 and Batch_Code is 10 here. A column added before them shifts both numbers, and the same holds
// for the two queries below.
const NamedQuery PendingSaleItems{"DesItemListCmd", "pending sale",
                                  "SELECT Barcode_No, Manufacturer, Model_Name, Specification, Location, Grade, "
                                  "Condition, Status, Quantity, Despatch_Status, Batch_Code, id FROM stock_items "
                                  "WHERE Despatch_No = ? ORDER BY id"};
const NamedQuery CompletedSaleItems{"DesItemListCmd", "completed sale",
                                    "SELECT Barcode_No, Manufacturer, Model_Name, Specification, Quantity, "
                                    "Batch_Code, id FROM invoice_items WHERE Sales_Order_No = ? ORDER BY id"};
const NamedQuery ReturnItems{"DesItemListCmd", "return",
                             "SELECT Barcode_No, Manufacturer, Model_Name, Specification, Status, Quantity, "
                             "Batch_Code, id FROM returned_items WHERE Despatch_No = ? ORDER BY id"};
const NamedQuery NotesOfUnit{"StockItemCheckCmd", "notes of a barcode", "SELECT Notes FROM stock_items WHERE Barcode_No = ?"};

const NamedQuery PickUnitRow{"StockItemCheckCmd", "pick",
                             "SELECT id, Barcode_No, Manufacturer, Model_Name, Quantity FROM stock_items "
                             "WHERE id = ? AND Despatch_No = ?"};
// The despatch number is tested again in the update, so a unit moved elsewhere since it was listed
// matches no row and keeps its status.
const NamedQuery MarkUnitPicked{"StockItemCheckCmd", "picked",
                                "UPDATE stock_items SET Status = 'Picked', Item_Picker = ? WHERE id = ? AND Despatch_No = ?"};
const NamedQuery MarkReturnedPicked{"ReturnedItemsCheckCmd", "picked",
                                    "UPDATE returned_items SET Status = 'Picked' WHERE id = ? AND Return_No = ?"};

}  // namespace

Result<RowSet> despatchItems(Database& db, ItemKind kind, qint64 despatchNo, qint64 orderOrReturnNo)
{
    // Only a completed sale is looked up by orderOrReturnNo; the other two kinds use despatchNo, a
    // return included.
    switch (kind) {
    case ItemKind::PendingSale: return db.select(PendingSaleItems, {despatchNo});
    case ItemKind::CompletedSale: return db.select(CompletedSaleItems, {orderOrReturnNo});
    case ItemKind::Return: return db.select(ReturnItems, {despatchNo});
    }
    return RowSet{};
}

int statusColumn(ItemKind kind)
{
    switch (kind) {
    case ItemKind::PendingSale: return 7;
    case ItemKind::Return: return 4;
    case ItemKind::CompletedSale: return -1;
    }
    return -1;
}

int batchColumn(ItemKind kind)
{
    switch (kind) {
    case ItemKind::PendingSale: return 10;
    case ItemKind::Return: return 6;
    case ItemKind::CompletedSale: return 5;
    }
    return -1;
}

Result<QString> unitNotes(Database& db, const QString& barcode)
{
    auto v = db.scalar(NotesOfUnit, {barcode});
    if (!v)
        return v.error();
    return text::str(*v);
}

// Both tests are needed: `picked` is the state the row was loaded with and is not changed here,
// while m_taken holds what this session took. `taken` is written only on success, so after
// AlreadyTaken it still has the caller's old value. The row must be a valid index into m_rows.
ScanSession::Match ScanSession::take(int row, int* taken)
{
    if (m_rows[row].picked || m_taken.contains(row))
        return Match::AlreadyTaken;
    m_taken << row;
    if (taken)
        *taken = row;
    return Match::Taken;
}

ScanSession::Match ScanSession::scanAsStored(const QString& code, int* taken)
{
    // Without this an empty code would equal the barcode of a row that has none, and take it.
    if (code.isEmpty())
        return Match::NoMatch;
    // The first row with this exact barcode decides. If it is taken already the answer is
    // AlreadyTaken, and the search does not go on to later rows.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].barcode == code)
            return take(i, taken);
    return Match::NoMatch;
}

ScanSession::Match ScanSession::scanAsKey(const QString& scanned, int* taken)
{
    // Compared as every key is: a blank or a mark the scanner or the clerk put beside the code is
    // no part of it, as on the rows.
    const QString code = text::trimKey(scanned);
    // A code of blanks alone is empty once trimmed and would otherwise match rows without a batch
    // code.
    if (code.isEmpty())
        return Match::NoMatch;
    // Tells a code that matched only used-up units from one that matched nothing. With three units
    // of one batch, the first picked before, two scans of the batch code take indexes 1 and 2, and
    // a third answers AlreadyTaken.
    bool seen = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        const ScanRow& r = m_rows[i];
        if (text::trimKey(r.barcode) != code && text::trimKey(r.batchCode) != code)
            continue;
        seen = true;
        // Units that read as one code go on to the next of them not yet taken.
        if (take(i, taken) == Match::Taken)
            return Match::Taken;
    }
    return seen ? Match::AlreadyTaken : Match::NoMatch;
}

ScanSession::Match ScanSession::scan(const QString& code, int* taken)
{
    // AlreadyTaken ends the scan here as Taken does. Falling through to the key step could take
    // another unit whose code merely reads the same.
    const Match stored = scanAsStored(code, taken);
    return stored != Match::NoMatch ? stored : scanAsKey(code, taken);
}

Result<ScanSession::Match> scanCode(Database& db, ScanSession& session, const QString& code, int* taken,
                                    QStringList* readsAs)
{
    const ScanSession::Match stored = session.scanAsStored(code, taken);
    if (stored != ScanSession::Match::NoMatch)
        return stored;
    // Asked only once the exact match has failed, so a unit of the despatch with this very barcode
    // wins without a lookup.
    auto kept = stock::keptUnitsReadingAs(db, code);
    if (!kept)
        return kept.error();
    // One of those barcodes as stored names that unit, which the despatch does not hold.
    if (kept->contains(code))
        return ScanSession::Match::NoMatch;
    const ScanSession::Match asKey = session.scanAsKey(code, taken);
    // Several needs both conditions: one kept unit leaves a plain NoMatch, and AlreadyTaken is
    // passed on as it is. `readsAs` is filled in this case alone.
    if (asKey == ScanSession::Match::NoMatch && kept->size() > 1) {
        if (readsAs)
            *readsAs = *kept;
        return ScanSession::Match::Several;
    }
    return asKey;
}

// The result can be shorter than `ids`, because units no longer on the despatch are skipped. Match
// the two by PickUnit::id, never by position.
Result<QList<PickUnit>> unitsToPick(Database& db, qint64 despatchNo, const QList<qint64>& ids)
{
    QList<PickUnit> out;
    for (qint64 id : ids) {
        auto r = db.select(PickUnitRow, {id, despatchNo});
        if (!r)
            return r.error();
        if (r->isEmpty())
            continue;
        PickUnit u;
        u.id = id;
        u.barcode = r->text(0, QStringLiteral("Barcode_No")).trimmed();
        u.manufacturer = r->text(0, QStringLiteral("Manufacturer"));
        u.modelName = r->text(0, QStringLiteral("Model_Name"));
        u.quantity = text::num(r->value(0, QStringLiteral("Quantity")));
        out << u;
    }
    return out;
}

Result<int> markPicked(Database& db, const Session& session, bool isReturn, qint64 despatchNo, qint64 returnNo,
                       const QList<qint64>& ids)
{
    return inTransaction(db, [&]() -> Result<int> {
        // The right is checked inside the transaction that does the marking, ahead of the first
        // update, so a refusal leaves nothing written.
        auto may = storedrights::mayUse(db, session, Right::Despatch);
        if (!may)
            return may.error();
        if (!*may)
            return DbError::make(0, kChangingNeedsTheDespatchRight, DbError::Kind::Refused);
        int marked = 0;
        for (qint64 id : ids) {
            // A returned unit is tied to its return number and gets no picker; a sale unit is tied
            // to the despatch and records the current user.
            auto r = isReturn ? db.exec(MarkReturnedPicked, {id, returnNo})
                              : db.exec(MarkUnitPicked, {session.currentUser, id, despatchNo});
            if (!r)
                return r.error();
            // Adds the rows each update reports, not one per id: three ids of which one has left
            // the despatch give 2.
            marked += int(*r);
        }
        // When no row was marked, no notice is given, as neither document changed.
        if (marked > 0) {
            db.notices().documentChanged(ChangeNotices::Document::Despatch, despatchNo);
            if (isReturn)
                db.notices().documentChanged(ChangeNotices::Document::Return, returnNo);
        }
        return marked;
    });
}

}  // namespace despatch
