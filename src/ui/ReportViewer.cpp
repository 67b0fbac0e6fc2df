/*
 * Finds, stores and starts the program that opens CSV reports. The choice is the first line of
 * Reports.ini and is kept in ctx.reportViewer: getReportViewer loads it or asks the user, and
 * startReportViewer reads the file itself when the context holds none. With no viewer known, the
 * report goes to the desktop's own handler.
 */
#include "ui/ReportViewer.h"

#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <optional>

namespace reports {

namespace {

const char* const kModule = "OrvantaBas";

// The first line of the file, without its line end; nullopt when it cannot be read.
std::optional<QString> firstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// Only an absolute path to an executable file is started.
bool startable(const QString& program)
{
    const QFileInfo fi(program);
    return fi.isAbsolute() && fi.isFile() && fi.isExecutable();
}

}  // namespace

// Joined without a separator, so paths.roaming has to end in a slash.
QString reportsIniPath(const AppPaths& paths) { return paths.roaming + QStringLiteral("Reports.ini"); }

QString storedReportViewer(const AppPaths& paths)
{
    const QString path = reportsIniPath(paths);
    if (!QFileInfo(path).isFile())
        return {};
    return firstLine(path).value_or(QString()).trimmed();
}

// useStored is also an answer: it comes back false when the file was missing or unreadable and the
// user was asked instead.
void getReportViewer(AppContext& ctx, bool& useStored, QWidget* parent)
{
    const QString path = reportsIniPath(ctx.paths);
    if (useStored)
        useStored = QFileInfo(path).isFile();
    if (useStored) {
        // An empty first line still counts as read: the viewer becomes empty and nothing is asked.
        if (auto line = firstLine(path)) {
            ctx.reportViewer = line->trimmed();
            return;
        }
        useStored = false;  // gone since: ask as when it is missing
    }

    ui::message(parent, QStringLiteral("Please Locate your preferred Reports Viewing program.\n"
                                       "Any program which can open a Comma Separated Values (CSV) file is suitable."));
    const QString proposed = ctx.reportViewer.isEmpty() ? QStringLiteral("/usr/bin/libreoffice") : ctx.reportViewer;
    const QString chosen = ui::services().openFile(parent, proposed, QStringLiteral("Executables (*)"));
    if (chosen.isEmpty())
        return;  // cancelled: the viewer there was stays

    // The old file is replaced only by commit, so a failed write keeps the earlier choice. The
    // folder is made first because open needs it, and the context changes only after the commit,
    // so both hold the same viewer.
    QSaveFile f(path);
    if (!QDir().mkpath(ctx.paths.roaming) || !f.open(QIODevice::WriteOnly)
        || f.write(chosen.toUtf8() + "\r\n") < 0 || !f.commit()) {
        reportError(QLatin1String(kModule), QStringLiteral("GetReportViewer"), 75,
                    QStringLiteral("Path/File access error: %1").arg(path), parent);
        return;
    }
    ctx.reportViewer = chosen;
}

void startReportViewer(AppContext& ctx, const QString& csvPath, ui::HandOffFailed failed)
{
    if (ctx.reportViewer.isEmpty())
        ctx.reportViewer = storedReportViewer(ctx.paths);
    if (ctx.reportViewer.isEmpty()) {
        ui::services().openUrl(QUrl::fromLocalFile(csvPath), std::move(failed));
        return;
    }
    // Here failed runs before this call returns, while a program that fails once started is
    // reported later, through startProgram.
    if (!startable(ctx.reportViewer)) {
        if (failed)
            failed();
        return;
    }
    ui::services().startProgram(ctx.reportViewer, {csvPath}, std::move(failed));
}

void openInReportViewer(AppContext& ctx, const QString& csvPath, QWidget* parent)
{
    startReportViewer(ctx, csvPath,
                      ui::tellLate(parent, QStringLiteral("Report Viewing program could not be found. Please open manually."),
                                   csvPath));
}

}  // namespace reports
