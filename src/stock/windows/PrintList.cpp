/*
 * Saves the stock list to a CSV file of the user's choice and shows it; the viewer opens only
 * after the file was written without an error.
 */
#include "stock/windows/PrintList.h"

#include "stock/rules/StockCounters.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/ReportViewer.h"
#include "ui/UiServices.h"
#include "stock/windows/StockWindows.h"

#include <QDate>
#include <QWidget>

namespace stocklist {

void exportStockList(AppContext& ctx, QWidget* parent, const Scope& scope)
{
    // A failed fill is reported but does not stop the export.
    if (ctx.session.adminUser) {
        // The list prints each line's part number: fill the missing ones from the units first.
        if (auto s = counters::updatePartNums(*ctx.db); !s)
            reportError(QStringLiteral("OrvantaBas"), QStringLiteral("UpdatePartNums"), s.error(), parent);
    }

    // Cleared before the dialog, so that Cancel leaves no path of an earlier export behind.
    ctx.exportFile.clear();
    const QString chosen = ui::services().saveFile(parent, proposedFileName(ctx.paths, QDate::currentDate()),
                                                   QStringLiteral("Comma Separated Values (*.csv)"));
    if (chosen.isEmpty())
        return;
    ctx.exportFile = chosen;

    {
        // The block ends the busy cursor before the viewer opens.
        ui::BusyCursor busy;
        auto written = writeStockList(*ctx.db, scope, chosen);
        if (!written) {
            reportError(kStockWindowName, QStringLiteral("cbtPrintList"), written.error(), parent);
            return;
        }
    }
    reports::openInReportViewer(ctx, chosen, parent);
}

}  // namespace stocklist
