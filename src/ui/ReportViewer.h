#pragma once

#include "ui/UiServices.h"

#include <QString>

class QWidget;
struct AppContext;
struct AppPaths;

// The program that opens the CSV files the program writes (the stock list, the table reports):
// remembered per user in Reports.ini in the application-data folder, and kept for the run in
// AppContext::reportViewer.
namespace reports {

QString reportsIniPath(const AppPaths& paths);
// The program Reports.ini names ("" when there is no file or it names none).
QString storedReportViewer(const AppPaths& paths);

// Sets ctx.reportViewer from Reports.ini when `useStored` is true and the file exists;
// otherwise asks the user to locate the program and keeps the choice in Reports.ini.
// `useStored` is set to false when the file is missing. Cancelling the dialog keeps the
// viewer there was; a file that cannot be written is reported in the error box.
void getReportViewer(AppContext& ctx, bool& useStored, QWidget* parent = nullptr);

// Starts the report viewer (this run's, else the one in Reports.ini) with the file as its one
// argument and no shell; with no viewer set, the desktop's program for the file opens it. Says
// nothing: `failed` runs when the hand-off fails (see ui::HandOffFailed), for the caller to tell
// the user.
void startReportViewer(AppContext& ctx, const QString& csvPath, ui::HandOffFailed failed);

// Opens a CSV file: with the report viewer when one is set (this run's, else the one in
// Reports.ini), started with the file as its one argument and no shell; otherwise with the
// desktop's program for the file. When that fails (see ui::HandOffFailed), however late the
// failure is known, the user is told to open it by hand, in a notice that names the file.
void openInReportViewer(AppContext& ctx, const QString& csvPath, QWidget* parent = nullptr);

}  // namespace reports
