// A picture of every registered window, for a reviewer to look at the whole program in one folder.
// It runs only when ORVANTA_SCREENSHOTS names the folder to write into (scripts/screenshots.sh);
// ORVANTA_SCREENSHOTS_DB names a SQLite database to start on, so that the lists have rows.
#include "ProgramFixture.h"

#include "shell/windows/ShellWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

class Screenshots : public ProgramFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ORVANTA_SCREENSHOTS"))
            GTEST_SKIP() << "ORVANTA_SCREENSHOTS names no folder";
        ProgramFixture::SetUp();
    }
    void prepareHome(const AppPaths& paths) override
    {
        const QString seeded = qEnvironmentVariable("ORVANTA_SCREENSHOTS_DB");
        if (seeded.isEmpty() || server)
            return;
        QDir().mkpath(paths.roaming);
        ASSERT_TRUE(QFile::copy(seeded, paths.roaming + QStringLiteral("Orvanta.db"))) << seeded.toStdString();
    }
    static void save(QWidget* w, const QString& folder, const QString& name)
    {
        QCoreApplication::processEvents();
        const QImage picture = w->grab().toImage();
        EXPECT_FALSE(picture.isNull()) << name.toStdString();
        EXPECT_TRUE(picture.save(QDir(folder).filePath(name + QStringLiteral(".png")))) << name.toStdString();
    }
};

TEST_F(Screenshots, EveryWindowIsSavedAsAPicture)
{
    const QString folder = qEnvironmentVariable("ORVANTA_SCREENSHOTS");
    ASSERT_TRUE(QDir().mkpath(folder));
    main()->resize(1280, 860);
    int saved = 0;
    for (const QString& name : windows().registeredNames()) {
        if (name == kMainWindowName)
            continue;
        QWidget* w = windows().open(name);
        if (!w)
            continue;
        // A child window is pictured with the main window around it, as the user sees it.
        save(w->parentWidget() ? main() : w, folder, name);
        ++saved;
        // The login window is left by logging in; closed, it would end the program.
        if (name == kLoginName) {
            type(w, "txtUserName", QStringLiteral("manager"));
            type(w, "txtPassword", QStringLiteral("Start123"));
            click(w, "cmdOK");
        }
        windows().unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    save(main(), folder, kMainWindowName);
    EXPECT_GE(saved, 20);
}

}  // namespace
