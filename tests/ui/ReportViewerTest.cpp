/*
 * Checks how a viewer program for CSV reports is chosen, remembered and started, and that a page
 * orientation set on one print job does not carry over to the next. Each viewer test works in its
 * own temporary home folder, so Reports.ini is read and written there. An answer the scripted UI
 * should give is queued before the call; what was asked, started or opened is read from it
 * afterwards.
 */
#include "ui/AppContext.h"
#include "report/PrintOrientation.h"
#include "ui/ReportViewer.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Compared as a whole string, so wording, line break and final full stop must match what the
// program shows.
const QString kLocate = QStringLiteral("Please Locate your preferred Reports Viewing program.\n"
                                       "Any program which can open a Comma Separated Values (CSV) file is suitable.");
const QString kNotFound = QStringLiteral("Report Viewing program could not be found. Please open manually.");

class ReportViewer : public ::testing::Test {
protected:
    // The path must end in a slash because iniPath() appends the file name directly. The folder is
    // not created here, so a test that skips writeIni() also covers saving into a folder that does
    // not exist yet.
    void SetUp() override { ctx.paths.roaming = home.path() + QStringLiteral("/Brackwell/Orvanta/"); }

    QString iniPath() const { return ctx.paths.roaming + QStringLiteral("Reports.ini"); }
    void writeIni(const QByteArray& content)
    {
        // QFile does not create missing folders, so opening the file would fail without this.
        QDir().mkpath(ctx.paths.roaming);
        QFile f(iniPath());
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }
    QByteArray ini()
    {
        QFile f(iniPath());
        // The marker keeps an absent file apart from an empty one in a failed comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A program file the viewer may be (executable or not).
    QString program(const QString& name, bool executable = true)
    {
        const QString path = home.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n");
        f.close();
        // A newly created file has no execute bit on Unix, so leaving the permissions alone gives
        // the non-executable case.
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }

    // Declared first and so destroyed last: the folder outlives the other members.
    QTemporaryDir home;
    AppContext ctx;
    ScriptedUi::Scope s;
};

TEST_F(ReportViewer, StoredViewerIsTakenWithoutAQuestion)
{
    // Two lines are written to show that only the first is the setting, taken without its CR LF.
    writeIni("/usr/bin/localc\r\nsecond line\r\n");
    // The flag works both ways: true asks for the stored viewer, and it comes back false when the
    // user had to be asked.
    bool useStored = true;
    reports::getReportViewer(ctx, useStored);
    EXPECT_TRUE(useStored);
    EXPECT_EQ(ctx.reportViewer, "/usr/bin/localc");
    EXPECT_TRUE(s.ui().asked.isEmpty());
}

TEST_F(ReportViewer, MissingSettingIsAskedForAndKept)
{
    s.ui().answerFile("/opt/office/bin/scalc");
    bool useStored = true;
    reports::getReportViewer(ctx, useStored);
    EXPECT_FALSE(useStored);
    EXPECT_EQ(s.ui().messages(), QStringList{kLocate});
    EXPECT_EQ(s.ui().count("open"), 1);
    EXPECT_EQ(ctx.reportViewer, "/opt/office/bin/scalc");
    EXPECT_EQ(ini(), "/opt/office/bin/scalc\r\n");
}

TEST_F(ReportViewer, AskingAgainReplacesTheSetting)
{
    writeIni("/usr/bin/localc\r\n");
    ctx.reportViewer = "/usr/bin/localc";
    s.ui().answerFile("/usr/bin/gnumeric");
    // False forces the question even though both the context and the file already hold a viewer.
    bool useStored = false;
    reports::getReportViewer(ctx, useStored);
    EXPECT_EQ(s.ui().asked.first().text, kLocate);
    EXPECT_EQ(s.ui().asked.last().text, "/usr/bin/localc");  // the dialog starts at the viewer there was
    EXPECT_EQ(ctx.reportViewer, "/usr/bin/gnumeric");
    EXPECT_EQ(ini(), "/usr/bin/gnumeric\r\n");
}

TEST_F(ReportViewer, CancelKeepsTheViewerThereWas)
{
    writeIni("/usr/bin/localc\r\n");
    ctx.reportViewer = "/usr/bin/localc";
    bool useStored = false;
    // No answerFile() was queued, which the scripted dialog treats as a cancel.
    reports::getReportViewer(ctx, useStored);  // the dialog is cancelled
    EXPECT_EQ(ctx.reportViewer, "/usr/bin/localc");
    EXPECT_EQ(ini(), "/usr/bin/localc\r\n");
}

TEST_F(ReportViewer, SettingThatCannotBeWrittenIsReported)
{
    // A folder of that name makes opening the file for writing fail on any platform.
    QDir().mkpath(iniPath());  // a folder where the file should be
    s.ui().answerFile("/usr/bin/gnumeric");
    ctx.reportViewer = "/usr/bin/localc";
    bool useStored = false;
    reports::getReportViewer(ctx, useStored);
    EXPECT_TRUE(s.ui().lastMessage()->text.startsWith("Error in OrvantaBas.GetReportViewer : 75 : "));
    // The new choice is not taken over when it cannot be stored; the earlier viewer stays.
    EXPECT_EQ(ctx.reportViewer, "/usr/bin/localc");
}

TEST_F(ReportViewer, CsvOpensWithTheViewerAsItsOneArgument)
{
    ctx.reportViewer = program("my viewer");
    // Spaces, quotes and a semicolon would split or end a shell command line; the name must arrive
    // as a single, unchanged argument.
    const QString csv = home.filePath("Stock List \"May\"; rm -rf.csv");
    reports::openInReportViewer(ctx, csv);
    EXPECT_TRUE(s.ui().asked.isEmpty());
    ASSERT_EQ(s.ui().startedPrograms.size(), 1);
    EXPECT_EQ(s.ui().startedPrograms[0].first, ctx.reportViewer);
    EXPECT_EQ(s.ui().startedPrograms[0].second, QStringList{csv});
    EXPECT_TRUE(s.ui().openedUrls.isEmpty());
}

TEST_F(ReportViewer, ViewerFromTheSettingFileWhenNoneIsSetThisRun)
{
    // The context's viewer stays unset, so the path can only come from the file. It must be a real
    // executable, as other paths are not started.
    const QString viewer = program("viewer");
    writeIni(viewer.toUtf8() + "\r\n");
    reports::openInReportViewer(ctx, "/tmp/list.csv");
    ASSERT_EQ(s.ui().startedPrograms.size(), 1);
    EXPECT_EQ(s.ui().startedPrograms[0].first, viewer);
    EXPECT_TRUE(s.ui().asked.isEmpty());
}

TEST_F(ReportViewer, WithoutAViewerTheDesktopOpensTheFile)
{
    reports::openInReportViewer(ctx, "/tmp/my list.csv");
    EXPECT_TRUE(s.ui().startedPrograms.isEmpty());
    EXPECT_EQ(s.ui().openedUrls, QVector<QUrl>{QUrl::fromLocalFile("/tmp/my list.csv")});
    EXPECT_TRUE(s.ui().asked.isEmpty());
}

TEST_F(ReportViewer, ViewerThatIsNoProgramIsNotStarted)
{
    // Three ways to fail: a file without the execute bit, a bare name without a folder, and a full
    // path where nothing exists.
    for (const QString& viewer : {program("notes.txt", false), QStringLiteral("localc"), home.filePath("gone")}) {
        // One fixture serves all three rounds; without clearing, the second round would see two
        // notices instead of one.
        s.ui().clear();
        ctx.reportViewer = viewer;
        reports::openInReportViewer(ctx, "/tmp/list.csv");
        EXPECT_TRUE(s.ui().startedPrograms.isEmpty()) << viewer.toStdString();
        EXPECT_TRUE(s.ui().messages().isEmpty()) << viewer.toStdString();
        EXPECT_EQ(s.ui().notices(), QStringList{kNotFound}) << viewer.toStdString();
        ASSERT_NE(s.ui().lastNotice(), nullptr);
        EXPECT_EQ(s.ui().lastNotice()->about, "/tmp/list.csv");
    }
}

TEST(PrintOrientation, SetOnTheJobOnly)
{
    QPrinter job;
    // PDF output keeps the test independent of an installed printer.
    job.setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(printing::setJobOrientation(job, printing::Orientation::Landscape));
    EXPECT_EQ(printing::jobOrientation(job), printing::Orientation::Landscape);
    // Read from Qt's own layout too, so the setter and getter cannot merely agree with each other.
    EXPECT_EQ(job.pageLayout().orientation(), QPageLayout::Landscape);

    QPrinter next;  // the next job starts from the printer's own setting
    next.setOutputFormat(QPrinter::PdfFormat);
    EXPECT_EQ(printing::jobOrientation(next), printing::Orientation::Portrait);

    ASSERT_TRUE(printing::setJobOrientation(job, printing::Orientation::Portrait));
    EXPECT_EQ(printing::jobOrientation(job), printing::Orientation::Portrait);
}

}  // namespace
