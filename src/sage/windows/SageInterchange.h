#pragma once

#include "sage/rules/Ledger.h"

#include <QString>

class QWidget;
struct AppContext;

// The accounting interchange as the main window runs it (its File > Import and File > Export
// entries, which stay hidden) and as the complete interchange run strings it together. Each step
// reports its own errors, so the next runs regardless.
namespace sage {

// File > Import > Customer / Supplier: with a data source named in the settings, imports the
// whole ledger; with none, nothing happens.
void importLedgerFromMenu(AppContext& ctx, Ledger l);
// The import of one ledger over a data source already named (the error box names the procedure).
void runLedgerImport(AppContext& ctx, const QString& dataSource, Ledger l);
// File > Import > Selective: the selective import window, when a data source is named.
void openSelectiveImport(AppContext& ctx);
// File > Export > Transactions.
void exportTransactionsFromMenu(AppContext& ctx);
// The customer records of every customer the sales ledger lacks.
void exportCustomers(AppContext& ctx, const QString& dataSource);
// The complete run: both imports, the customer export and the transaction export.
void runSageInterchange(AppContext& ctx);

// Asks before an existing file is replaced; true when the file may be written.
bool mayWrite(QWidget* parent, const QString& path);

}  // namespace sage
