// The program's own dialogs, driven as a user would.
#include "ui/QtUiServices.h"

#include "support/StandInDesktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <gtest/gtest.h>
#include <map>

namespace {

// Environment variables set (or, given an empty value, unset) for the lifetime of the object.
class Environment {
public:
    explicit Environment(const std::map<QByteArray, QByteArray>& values)
    {
        for (const auto& [name, value] : values) {
            m_before.emplace(name, qEnvironmentVariableIsSet(name.constData())
                                       ? std::optional<QByteArray>(qgetenv(name.constData()))
                                       : std::nullopt);
            value.isEmpty() ? qunsetenv(name.constData()) : qputenv(name.constData(), value);
        }
    }
    ~Environment()
    {
        for (const auto& [name, value] : m_before)
            value ? qputenv(name.constData(), *value) : qunsetenv(name.constData());
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    std::map<QByteArray, std::optional<QByteArray>> m_before;
};

QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(QtUiServices, TheSaveDialogReplacesAChosenFileWithoutAsking)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("Stock_List_010326.csv"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old list\n");
    f.close();

    // The user picks the existing file and presses Save; a question before replacing it would
    // be answered Yes and counted.
    bool asked = false;
    bool accepted = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
                box = b;
        if (box) {
            asked = true;
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
            return;
        }
        QFileDialog* dlg = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                dlg = d;
        if (dlg && !accepted) {
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            name->setText(existing);
            accepted = true;
            QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
        }
    });
    user.start(20);

    ui::QtServices services;
    const QString chosen = services.saveFile(nullptr, dir.filePath(QStringLiteral("Stock_List.csv")),
                                             QStringLiteral("Comma Separated Values (*.csv)"), QString());
    user.stop();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(chosen, existing);
    EXPECT_FALSE(asked);
}

// A question whose default is No: Enter, as much as Escape, answers No.
class DefaultNoKey : public ::testing::TestWithParam<Qt::Key> {};

TEST_P(DefaultNoKey, AnswersNo)
{
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                user.stop();
                QTest::keyClick(box, GetParam());
            }
    });
    user.start(20);
    ui::QtServices services;
    EXPECT_EQ(services.message(nullptr, QStringLiteral("Do you wish to use Serial No for Barcode printout?"),
                               ui::Buttons::YesNoDefaultNo, ui::Icon::Information, QStringLiteral("Select Barcode")),
              ui::Answer::No);
}

INSTANTIATE_TEST_SUITE_P(QtUiServices, DefaultNoKey, ::testing::Values(Qt::Key_Return, Qt::Key_Escape),
                         [](const ::testing::TestParamInfo<Qt::Key>& i) {
                             return std::string(i.param == Qt::Key_Return ? "Enter" : "Escape");
                         });

// ---- opening a file with the desktop's program

struct DesktopCase {
    const char* name;
    bool pdfViewer;  // whether the desktop's record names a program for PDF files
};

class DesktopOpensAFile : public ::testing::TestWithParam<DesktopCase> {};

// The desktop's handler (xdg-open) is started on its own and fails unseen when nothing opens a
// file of the kind, as on a fresh desktop without a PDF viewer: the services say so instead,
// and hand the file on when a program is there. The desktop's record is made for the test.
TEST_P(DesktopOpensAFile, OnlyWhenTheDesktopNamesAProgramForIt)
{
    QTemporaryDir dir;
    const QString guide = dir.filePath(QStringLiteral("Orvanta_userguide.pdf"));
    ASSERT_TRUE(writeFile(guide, "%PDF-1.4\n%%EOF\n"));
    const QString opened = dir.filePath(QStringLiteral("opened.txt"));
    const QString viewer = dir.filePath(QStringLiteral("viewer.sh"));
    ASSERT_TRUE(writeFile(viewer, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" > '%1'\n").arg(opened).toUtf8()));
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (GetParam().pdfViewer) {
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("data/applications/test-viewer.desktop")),
                              QStringLiteral("[Desktop Entry]\nType=Application\nName=Test viewer\nExec=%1 %f\n"
                                             "MimeType=application/pdf;\n")
                                  .arg(viewer)
                                  .toUtf8()));
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("config/mimeapps.list")),
                              "[Default Applications]\napplication/pdf=test-viewer.desktop\n"));
    }
    QDir().mkpath(dir.filePath(QStringLiteral("none")));
    const Environment desktop({{"XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data")))},
                               {"XDG_DATA_DIRS", QFile::encodeName(dir.filePath(QStringLiteral("none")))},
                               {"XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config")))},
                               {"XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath(QStringLiteral("none")))},
                               {"DISPLAY", ":0"},
                               {"XDG_CURRENT_DESKTOP", {}},
                               {"DESKTOP_SESSION", {}},
                               {"KDE_FULL_SESSION", {}},
                               {"GNOME_DESKTOP_SESSION_ID", {}},
                               {"BROWSER", {}}});

    ui::QtServices services;
    auto failures = std::make_shared<int>(0);
    services.openUrl(QUrl::fromLocalFile(guide), [failures] { ++*failures; });
    EXPECT_EQ(*failures, 0) << "the desktop's answer was waited for";
    // The desktop is asked, and the program started, on their own: for as long as they run (the
    // handler ends as its viewer does).
    waitForPrograms();
    QFile seen(opened);
    if (GetParam().pdfViewer) {
        ASSERT_TRUE(seen.open(QIODevice::ReadOnly)) << "the viewer was not started";
        EXPECT_EQ(QString::fromUtf8(seen.readAll()).trimmed(), guide);
        EXPECT_EQ(*failures, 0);
    } else {
        EXPECT_EQ(*failures, 1) << "a desktop without a viewer is not told";
        EXPECT_FALSE(seen.exists()) << "something was started";
    }
}

INSTANTIATE_TEST_SUITE_P(QtUiServices, DesktopOpensAFile,
                         ::testing::Values(DesktopCase{"NoProgramForPdf", false}, DesktopCase{"AViewerForPdf", true}),
                         [](const ::testing::TestParamInfo<DesktopCase>& i) { return std::string(i.param.name); });

// ---- what becomes of a hand-off, learnt while the window goes on

// How a program handed a file or a link ends. The desktop here is stand-ins on PATH: an xdg-mime
// that names a program for every kind, after a while when the case says so, and an xdg-open (or a
// program of its own) that runs as long as the case says and ends as it says with what it is
// handed.
struct HandOffCase {
    const char* name;
    const char* target;    // "file", "mailto" (through the desktop) or "program" (started itself)
    double lookUpSeconds;  // how long the desktop takes to name its program for a file
    double seconds;        // how long the handler runs before it ends
    int exitCode;          // how it ends; StandInDesktop::kKeepsRunning: it runs on
    bool fails;
};

void PrintTo(const HandOffCase& c, std::ostream* os) { *os << c.name; }

class HandOff : public ::testing::TestWithParam<HandOffCase> {};

// A handler is told as failing however long it took to end in failure, and never while it runs;
// the desktop's slow answer that it has a program is not taken for none.
TEST_P(HandOff, FailsOnlyWhenTheHandlerEndsInFailureAndNeverWaitsForIt)
{
    const HandOffCase& c = GetParam();
    QTemporaryDir dir;
    StandInDesktop desktop(dir.path());
    desktop.xdgMime(true, c.lookUpSeconds, QStringLiteral("text/csv"));
    const bool direct = QLatin1String(c.target) == QLatin1String("program");
    const QString handler = direct ? dir.filePath(QStringLiteral("viewer")) : QStringLiteral("xdg-open");
    const QString program = desktop.program(handler, c.seconds, c.exitCode);

    const QString csv = dir.filePath(QStringLiteral("Stock_List_010326.csv"));
    ASSERT_TRUE(writeFile(csv, "Category\r\n"));
    const QUrl link(QStringLiteral("mailto:sales@example.com?subject=Order%2042"));
    const QString expected = QLatin1String(c.target) == QLatin1String("mailto") ? QString::fromLatin1(link.toEncoded()) : csv;

    auto failures = std::make_shared<int>(0);
    {
        ui::QtServices services;
        if (direct)
            services.startProgram(program, {csv}, [failures] { ++*failures; });
        else
            services.openUrl(QLatin1String(c.target) == QLatin1String("file") ? QUrl::fromLocalFile(csv) : link,
                             [failures] { ++*failures; });
        // The call came back with the desktop's slow part still at work.
        if (c.lookUpSeconds > 0) {
            EXPECT_FALSE(desktop.hasEnded(QStringLiteral("xdg-mime"))) << "the caller waited for the desktop";
        }
        if (c.seconds > 0) {
            EXPECT_FALSE(desktop.hasEnded(handler)) << "the caller waited for the handler";
        }
        EXPECT_EQ(*failures, 0) << "a failure is learnt from the event loop, after the call";

        // A failure is told once, whenever the handler ends in failure; a handler that ends well
        // or runs on is not told, whatever the desktop has still to say.
        waitForTheDesktop(desktop);
        EXPECT_TRUE(desktop.hasStarted(handler));
        EXPECT_EQ(*failures, c.fails ? 1 : 0);
        EXPECT_EQ(desktop.handed(handler), QStringList{expected}) << "the handler was not handed what it opens";
    }
    // The services gone, a handler still running is ended with the test, and told of to no one.
}

INSTANTIATE_TEST_SUITE_P(
    QtUiServices, HandOff,
    ::testing::Values(HandOffCase{"DesktopHandlerEndsInFailure", "file", 0, 0, 4, true},
                      HandOffCase{"DesktopHandlerEndsInFailureAfterSixSeconds", "file", 0, 6, 4, true},
                      HandOffCase{"DesktopHandlerStillRunning", "file", 0, 0, StandInDesktop::kKeepsRunning, false},
                      HandOffCase{"DesktopHandlerOpensTheFile", "file", 0, 0, 0, false},
                      HandOffCase{"DesktopNamesItsProgramAfterSixSeconds", "file", 6, 0, StandInDesktop::kKeepsRunning, false},
                      HandOffCase{"MailLinkHandlerEndsInFailure", "mailto", 0, 0, 4, true},
                      HandOffCase{"ProgramEndsInFailure", "program", 0, 0, 1, true},
                      HandOffCase{"ProgramEndsInFailureAfterSixSeconds", "program", 0, 6, 1, true},
                      HandOffCase{"ProgramStillRunning", "program", 0, 0, StandInDesktop::kKeepsRunning, false}),
    [](const ::testing::TestParamInfo<HandOffCase>& i) { return std::string(i.param.name); });

// A program that is not there fails, told from the event loop like every other failure.
TEST(QtUiServices, AProgramThatCannotStartIsToldFromTheEventLoop)
{
    QTemporaryDir dir;
    ui::QtServices services;
    int failures = 0;
    services.startProgram(dir.filePath(QStringLiteral("gone")), {dir.filePath(QStringLiteral("list.csv"))},
                          [&failures] { ++failures; });
    EXPECT_EQ(failures, 0);
    waitForPrograms();
    EXPECT_EQ(failures, 1);
}

// Whether the desktop has a mail program is its own answer, however long it takes to give it.
class MailProgramQuestion : public ::testing::TestWithParam<bool> {};

TEST_P(MailProgramQuestion, IsAnsweredAsTheDesktopSaysAfterSixSeconds)
{
    QTemporaryDir dir;
    StandInDesktop desktop(dir.path());
    desktop.xdgMime(GetParam(), 6);
    ui::QtServices services;
    std::optional<bool> answered;
    int answers = 0;
    services.askMailProgram([&](bool named) {
        answered = named;
        ++answers;
    });
    EXPECT_FALSE(answered) << "the question was waited for";
    waitForTheDesktop(desktop);
    EXPECT_EQ(answered, std::optional<bool>(GetParam()));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(desktop.handed(QStringLiteral("xdg-mime")), QStringList{"query default x-scheme-handler/mailto"});
}

INSTANTIATE_TEST_SUITE_P(QtUiServices, MailProgramQuestion, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "ADesktopThatNamesOne" : "ADesktopThatNamesNone");
                         });

// ---- where a file dialog opens

// What a file dialog shows as it opens.
struct Opened {
    QString folder;
    QString name;  // in the file name box
};

// Shows one dialog and answers it as the user: types `typed` and accepts, or cancels when
// nothing is to be typed. Returns where it opened.
Opened answerDialog(const std::function<QString()>& show, const QString& typed = {})
{
    Opened seen;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            auto* name = dlg ? dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!dlg || !dlg->isVisible() || !name)
                continue;
            user.stop();
            seen = {canonical(dlg->directory().absolutePath()), name->text()};
            if (typed.isEmpty()) {
                QMetaObject::invokeMethod(dlg, "reject", Qt::QueuedConnection);
            } else {
                name->setText(typed);
                QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
            }
            return;
        }
    });
    user.start(20);
    const QString chosen = show();
    EXPECT_EQ(chosen, typed);
    return seen;
}

// A dialog whose proposal names no folder starts where the user last saved (from one start of
// the program to the next), else in the documents folder, and never in the working folder,
// which is the source checkout when the run command starts the program. A proposal that names
// its folder keeps it.
TEST(QtUiServices, AFileDialogWithoutAFolderOpensWhereTheUserLastSavedElseInTheDocuments)
{
    QTemporaryDir dir;
    const QString checkout = dir.filePath(QStringLiteral("checkout"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString documents = home + QStringLiteral("/Documents");
    const QString customers = dir.filePath(QStringLiteral("customers"));
    const QString exports = dir.filePath(QStringLiteral("exports"));
    for (const QString& folder : {checkout, documents, customers, exports})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir::setCurrent(checkout));
    const Environment user({{"HOME", QFile::encodeName(home)}});
    const QString remembered = dir.filePath(QStringLiteral("user/SaveFolder.ini"));
    const QString csv = QStringLiteral("Comma Separated Values (*.csv)");
    const QString report = QStringLiteral("Report_RETURNS_010326_09_15.csv");

    {
        ui::QtServices first(remembered);
        Opened o = answerDialog([&] { return first.saveFile(nullptr, report, csv, {}); });
        EXPECT_EQ(o.folder, canonical(documents));
        EXPECT_EQ(o.name, report);

        const QString invoice = customers + QStringLiteral("/Invoice_1001.html");
        answerDialog([&] { return first.saveFile(nullptr, QStringLiteral("Invoice_1001.html"), {}, {}); }, invoice);
        o = answerDialog([&] { return first.saveFile(nullptr, report, csv, {}); });
        EXPECT_EQ(o.folder, canonical(customers));
        EXPECT_EQ(o.name, report);
        EXPECT_EQ(answerDialog([&] { return first.openFile(nullptr, {}, {}, {}); }).folder, canonical(customers));

        o = answerDialog([&] { return first.saveFile(nullptr, exports + QStringLiteral("/customers010326.csv"), csv, {}); });
        EXPECT_EQ(o.folder, canonical(exports));
        EXPECT_EQ(o.name, QStringLiteral("customers010326.csv"));
    }

    // The next start of the program.
    ui::QtServices next(remembered);
    EXPECT_EQ(answerDialog([&] { return next.openFile(nullptr, {}, {}, {}); }).folder, canonical(customers));
    // A folder gone since, and a home without a documents folder.
    ASSERT_TRUE(QDir(customers).removeRecursively());
    EXPECT_EQ(answerDialog([&] { return next.saveFile(nullptr, report, csv, {}); }).folder, canonical(documents));
    ASSERT_TRUE(QDir(documents).removeRecursively());
    EXPECT_EQ(answerDialog([&] { return next.saveFile(nullptr, report, csv, {}); }).folder, canonical(home));
}

// Only a folder the user went to in a save dialog is remembered. Saving the stock list where the
// program proposed it, in the program's own data folder, or a document in the folder the dialog
// opened in, leaves the next dialogs where they were; a folder of the user's own is kept, from
// one start of the program to the next, whatever is saved where proposed afterwards.
TEST(QtUiServices, ASaveDialogRemembersOnlyAFolderTheUserWentTo)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString documents = home + QStringLiteral("/Documents");
    const QString data = home + QStringLiteral("/.local/share/Brackwell/Orvanta");
    const QString customers = dir.filePath(QStringLiteral("customers"));
    for (const QString& folder : {documents, data, customers})
        ASSERT_TRUE(QDir().mkpath(folder));
    const Environment user({{"HOME", QFile::encodeName(home)}});
    const QString remembered = data + QStringLiteral("/SaveFolder.ini");
    const QString csv = QStringLiteral("Comma Separated Values (*.csv)");
    const QString report = QStringLiteral("Report_RETURNS_010326_09_15.csv");
    const QString stockList = data + QStringLiteral("/Stock_List_010326.csv");
    auto saveStockList = [&](ui::QtServices& s) {
        answerDialog([&] { return s.saveFile(nullptr, stockList, csv, {}); }, stockList);
    };
    auto reportOpensIn = [&](ui::QtServices& s) {
        return answerDialog([&] { return s.saveFile(nullptr, report, csv, {}); }).folder;
    };

    {
        ui::QtServices first(remembered);
        saveStockList(first);
        EXPECT_EQ(reportOpensIn(first), canonical(documents));
        const QString invoice = documents + QStringLiteral("/Invoice_1001.html");
        answerDialog([&] { return first.saveFile(nullptr, QStringLiteral("Invoice_1001.html"), {}, {}); }, invoice);
        EXPECT_EQ(reportOpensIn(first), canonical(documents));
        EXPECT_FALSE(QFile::exists(remembered)) << "a folder was remembered that the user did not choose";

        const QString own = customers + QLatin1Char('/') + report;
        answerDialog([&] { return first.saveFile(nullptr, report, csv, {}); }, own);
        saveStockList(first);
        EXPECT_EQ(reportOpensIn(first), canonical(customers));
    }

    ui::QtServices next(remembered);
    saveStockList(next);
    EXPECT_EQ(reportOpensIn(next), canonical(customers));
}

}  // namespace
