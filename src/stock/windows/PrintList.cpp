#include "stock/windows/PrintList.h"

#include "stock/rules/StockCounters.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/ReportViewer.h"
#include "ui/UiServices.h"

#include <QAbstractButton>
#include <QDate>
#include <QWidget>

namespace stocklist {

namespace {

// The scope the stock window shows: its Show All box and the caption of its selected tab.
Scope scopeOf(QWidget* window)
{
    Scope s;
    if (!window)
        return s;
    if (auto* all = window->findChild<QAbstractButton*>(QStringLiteral("chkShowAll")))
        s.showAll = all->isChecked();
    // The stock window names its category; a tab's caption would carry mnemonic escapes.
    s.category = window->property("selectedCategory").toString();
    return s;
}

}  // namespace

void exportStockList(AppContext& ctx, QWidget* parent) { exportStockList(ctx, parent, scopeOf(parent)); }

void exportStockList(AppContext& ctx, QWidget* parent, const Scope& scope)
{
    if (ctx.session.adminUser) {
        // The list prints each line's part number: fill the missing ones from the units first.
        if (auto s = counters::updatePartNums(*ctx.db); !s)
            reportError(QStringLiteral("OrvantaBas"), QStringLiteral("UpdatePartNums"), s.error(), parent);
    }

    ctx.exportFile.clear();
    const QString chosen = ui::services().saveFile(parent, proposedFileName(ctx.paths, QDate::currentDate()),
                                                   QStringLiteral("Comma Separated Values (*.csv)"));
    if (chosen.isEmpty())
        return;
    ctx.exportFile = chosen;

    {
        ui::BusyCursor busy;
        auto written = writeStockList(*ctx.db, scope, chosen);
        if (!written) {
            reportError(QStringLiteral("stockMainFrm"), QStringLiteral("cbtPrintList"), written.error(), parent);
            return;
        }
    }
    reports::openInReportViewer(ctx, chosen, parent);
}

}  // namespace stocklist
