/*
 * Gives the window registry a factory for each of the two windows, and puts the report builder
 * behind the Reports right as well.
 */
#include "labels/windows/LabelWindows.h"
#include "core/Session.h"

#include "labels/windows/LabelDesigner.h"
#include "labels/windows/ReportBuilder.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"

void registerLabelWindows(AppContext& ctx)
{
    WindowRegistry& reg = *ctx.windows;
    reg.registerWindow(kLabelDesignerName, [&ctx] { return new LabelDesigner(ctx); }, false);
    reg.registerWindow(kReportBuilderName, [&ctx] { return new ReportBuilder(ctx); });
    reg.guardWindow(kReportBuilderName, int(Right::Reports));
}
