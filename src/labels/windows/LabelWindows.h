#pragma once

#include <QString>

struct AppContext;

// The windows of the labels and the table report, by the names the window registry knows them by.
inline const QString kLabelDesignerName = QStringLiteral("frmLabelDesigner");
inline const QString kReportBuilderName = QStringLiteral("ReportBuilderFrm");

// Registers the label designer and the report builder.
void registerLabelWindows(AppContext& ctx);
