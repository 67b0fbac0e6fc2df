#pragma once

#include "core/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

struct Session;

// The units of one despatch as its items window lists them, and picking them by scanning.
namespace despatch {

// ---- the item list

enum class ItemKind { PendingSale, CompletedSale, Return };

// The item rows of a despatch: a pending sale's units in stock on it; a completed sale's
// invoice lines (every line of the order, whichever despatch took it); a return despatch's
// returned units (those sent back on it). The columns are those the window shows, followed by the row's id (units and
// returned units; the invoice line's for a completed sale).
Result<RowSet> despatchItems(Database& db, ItemKind kind, qint64 despatchNo, qint64 orderOrReturnNo);
// The column of each kind that holds the unit's status (-1: none) and its batch code.
int statusColumn(ItemKind kind);
int batchColumn(ItemKind kind);
// The Notes of a unit in stock ("" when it has none or is not in stock).
Result<QString> unitNotes(Database& db, const QString& barcode);

// ---- scanning

// One unit the scanner may pick: its row id, barcode, batch code, and whether it is picked.
struct ScanRow {
    qint64 id = 0;
    QString barcode;
    QString batchCode;
    bool picked = false;
};

// The codes a keyboard-wedge scanner types, matched against the units of the despatch. A code
// equal to a unit's barcode as stored takes that unit. Otherwise it is compared as every key is
// (text::trimKey): a blank, a no-break space or a mark at either end of the code is no part of
// it; its letters and their case are. So read, a code equal to a unit's barcode takes the first
// such unit not yet taken (units an earlier version stored with marks no label shows carry one
// label between them, and the packer cannot tell their boxes apart), and a code equal to a batch
// code takes the first unit of that batch not yet taken. A unit is never taken twice, nor one
// picked already, and a code that matches no unit of the despatch takes nothing.
class ScanSession {
public:
    enum class Match { Taken, AlreadyTaken, NoMatch, Several };

    explicit ScanSession(QList<ScanRow> rows) : m_rows(std::move(rows)) {}

    // A finished code; `taken` gets the index of the unit taken. Never Several.
    Match scan(const QString& code, int* taken = nullptr);
    // The first step of scan() alone: a unit whose barcode is the code as stored.
    Match scanAsStored(const QString& code, int* taken = nullptr);
    // The second step of scan() alone: the code read as a key.
    Match scanAsKey(const QString& code, int* taken = nullptr);
    const QList<ScanRow>& rows() const { return m_rows; }
    // The units taken, in scan order (indexes into rows()).
    const QList<int>& taken() const { return m_taken; }

private:
    Match take(int row, int* taken);

    QList<ScanRow> m_rows;
    QList<int> m_taken;
};

// A scanned code as the item look-up reads it. A unit of the despatch whose barcode is the code as
// stored comes first. A code that is, as stored, the barcode of a unit kept with its marks
// (stock::keptUnitsReadingAs) names that unit alone, and takes nothing where the despatch does not
// hold it. Then the code is read as a key among the despatch's units, as scan() reads it. Where
// that takes nothing and the code is the label of several kept units, the match is Several, named
// in `readsAs` as stored.
Result<ScanSession::Match> scanCode(Database& db, ScanSession& session, const QString& code, int* taken,
                                    QStringList* readsAs);

// A sale despatch's unit as the scanning dialog asks for its quantity.
struct PickUnit {
    qint64 id = 0;
    QString barcode;
    QString manufacturer;
    QString modelName;
    qint64 quantity = 0;  // 0 when empty
};
// The units with these ids that are on the despatch now (others are left out).
Result<QList<PickUnit>> unitsToPick(Database& db, qint64 despatchNo, const QList<qint64>& ids);

// Marks the taken units picked in one transaction: a sale despatch's units on it (picker: the
// user), or a return's returned units (by row id, of that return only). Units no longer on the
// despatch are passed over. Answers how many were marked. Refused, nothing marked, to a user who no
// longer holds the Despatch right as stored (kChangingNeedsTheDespatchRight).
Result<int> markPicked(Database& db, const Session& session, bool isReturn, qint64 despatchNo, qint64 returnNo,
                       const QList<qint64>& ids);

}  // namespace despatch
