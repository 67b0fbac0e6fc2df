/*
 * Runs the accounting imports and exports, each from a data source or a file name to a message for
 * the user. The menu functions look up the data source and do nothing when none is named;
 * runLedgerImport and exportCustomers expect to be given one. Both exports ask for the file first
 * and record it in ctx.exportFile before any data is gathered. Progress goes through the navigator
 * when there is one.
 */
#include "sage/windows/SageInterchange.h"

#include "core/LookupCache.h"
#include "sage/rules/AnsiText.h"
#include "sage/rules/CustomerRecord.h"
#include "sage/rules/LedgerImport.h"
#include "sage/rules/LedgerSource.h"
#include "sage/rules/SageDataSource.h"
#include "sage/rules/TransactionExport.h"
#include "sage/windows/SageWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/UiServices.h"
#include "ui/WindowRegistry.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace sage {

namespace {

const QString kFilter = QStringLiteral("Comma Separated Values (*.csv)");

QWidget* mainWindow(AppContext& ctx) { return ctx.windows ? ctx.windows->mainWindow() : nullptr; }

QString defaultTaxCode(AppContext& ctx) { return ctx.cache ? ctx.cache->defaultTaxCode : QString(); }

// The name carries only the day, so a second export on one day proposes the same file and mayWrite
// then asks about it.
QString proposal(AppContext& ctx, const QString& stem)
{
    return QDir(ctx.paths.roaming).filePath(stem + QDate::currentDate().toString(QStringLiteral("ddMMyy")) +
                                            QStringLiteral(".csv"));
}

// The progress window for the lifetime of the object.
class ProgressShown {
public:
    explicit ProgressShown(AppContext& ctx) : m_ctx(ctx) {}
    ~ProgressShown() { close(); }
    void show(int value, int maximum)
    {
        // A maximum of 0 is sent as 1, because the pair 0, 0 is what close() sends: show(0, 0)
        // becomes 0 of 1 and the window stays.
        if (m_ctx.navigator)
            m_ctx.navigator->showProgress(value, maximum > 0 ? maximum : 1);
    }
    // Can run twice for one object, once by an explicit call and again from the destructor.
    void close()
    {
        if (m_ctx.navigator)
            m_ctx.navigator->showProgress(0, 0);
    }

private:
    AppContext& m_ctx;
};

}  // namespace

// A new path is accepted without a question; for an existing one, any answer but Yes means no.
bool mayWrite(QWidget* parent, const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    return ui::message(parent,
                       QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path)),
                       ui::Buttons::YesNo, ui::Icon::Exclamation) == ui::Answer::Yes;
}

void runLedgerImport(AppContext& ctx, const QString& dataSource, Ledger l)
{
    const QString procedure = l == Ledger::Sales ? QStringLiteral("GetSageCustomers") : QStringLiteral("GetSageSuppliers");
    ProgressShown progress(ctx);
    progress.show(0, 1);
    ui::BusyCursor busy;
    auto source = LedgerSource::open(dataSource);
    // When the source does not open, its error becomes the result, so the block below handles both
    // kinds of failure.
    Result<ImportCount> done = source ? importLedger(*ctx.db, **source, l,
                                                     [&](int value, int maximum) { progress.show(value, maximum); })
                                      : Result<ImportCount>(source.error());
    if (!done) {
        // The supplier import closes its progress window before the box, the customer import after.
        if (l == Ledger::Purchase)
            progress.close();
        reportError(QStringLiteral("SageImport"), procedure, done.error(), mainWindow(ctx));
        return;
    }
    // A failed import has returned above, so the cached contacts are fetched only after one that
    // succeeded.
    if (ctx.cache)
        ctx.cache->getContacts();
}

void importLedgerFromMenu(AppContext& ctx, Ledger l)
{
    const QString dataSource = getSageODBC(*ctx.db);
    if (dataSource.isEmpty())
        return;
    runLedgerImport(ctx, dataSource, l);
}

void openSelectiveImport(AppContext& ctx)
{
    // The name is only tested here; the window looks it up again at each click.
    if (getSageODBC(*ctx.db).isEmpty())
        return;
    // Needs ctx.windows to be set and registerSageWindows to have run, as that ties this name to
    // its window.
    ctx.windows->open(kSageContactsName);
}

void exportTransactionsFromMenu(AppContext& ctx)
{
    ui::BusyCursor busy;
    QWidget* parent = mainWindow(ctx);
    const QString path = ui::services().saveFile(parent, proposal(ctx, QStringLiteral("transactions")), kFilter);
    if (path.isEmpty() || !mayWrite(parent, path))
        return;
    // Set once the path is accepted, so it names this file even when the export then fails.
    ctx.exportFile = path;
    auto r = exportTransactions(*ctx.db, path, defaultTaxCode(ctx), QDate::currentDate());
    if (!r) {
        reportError(QStringLiteral("OrvantaBas"), QStringLiteral("SageExport"), r.error(), parent);
        return;
    }
    // Skipped entries are no error: the export has succeeded, and they are listed one to a line.
    if (!r->skipped.isEmpty())
        ui::message(parent,
                    QStringLiteral("These were not exported, as a value the accounting package needs is missing:\n") +
                        r->skipped.join(QLatin1Char('\n')),
                    ui::Buttons::Ok, ui::Icon::Exclamation);
}

void exportCustomers(AppContext& ctx, const QString& dataSource)
{
    QWidget* parent = mainWindow(ctx);
    // Every failure of this export is shown as number and text. Those made below carry number 0,
    // so the user reads "0 : Account ...".
    auto fail = [&](const DbError& e) {
        ui::message(parent, QStringLiteral("%1 : %2").arg(e.number).arg(e.description));
    };
    const QString path = ui::services().saveFile(parent, proposal(ctx, QStringLiteral("customers")), kFilter);
    if (path.isEmpty() || !mayWrite(parent, path))
        return;
    ctx.exportFile = path;
    ProgressShown progress(ctx);
    ui::BusyCursor busy;
    auto source = LedgerSource::open(dataSource);
    if (!source)
        return fail(source.error());
    // The references the ledger already holds tell customerExport which customers need no record.
    auto refs = (*source)->accountRefs(Ledger::Sales);
    if (!refs)
        return fail(refs.error());
    progress.show(0, 1);
    auto records = customerExport(*ctx.db, *refs, defaultTaxCode(ctx),
                                  [&](int value, int maximum) { progress.show(value, maximum); });
    if (!records)
        return fail(records.error());
    QString why;
    // The whole text is converted before the file is opened for writing, so an account that cannot
    // be converted leaves an existing file as it was.
    const auto bytes = ansiFile(records->lines, records->accounts, &why);
    if (!bytes)
        return fail(DbError::make(0, QStringLiteral("Account ") + why));
    // An empty answer means the file was written; anything else is the reason it was not.
    if (const QString failed = writeWholeFile(path, *bytes); !failed.isEmpty())
        return fail(DbError::make(0, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), failed)));
    // Closed by hand so that the progress window is gone before the message below; the error
    // returns leave it to the destructor.
    progress.close();
    if (!records->stoppedAt.isEmpty())
        ui::message(parent, QStringLiteral("The customer export stopped at account %1, which has no name: the "
                                           "customers after it were not exported.")
                                .arg(records->stoppedAt),
                    ui::Buttons::Ok, ui::Icon::Exclamation);
}

void runSageInterchange(AppContext& ctx)
{
    ui::BusyCursor busy;
    // Looked up once for both imports and the customer export; the transaction export reads no
    // ledger, but it too is left out when no source is named.
    const QString dataSource = getSageODBC(*ctx.db);
    if (dataSource.isEmpty())
        return;
    runLedgerImport(ctx, dataSource, Ledger::Purchase);
    runLedgerImport(ctx, dataSource, Ledger::Sales);
    exportCustomers(ctx, dataSource);
    exportTransactionsFromMenu(ctx);
}

}  // namespace sage
