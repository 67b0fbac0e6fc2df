// What the window tests of a slow desktop rest on: keys typed while a desktop program runs reach
// the box before it ends only when the thread that started it went on meanwhile, however busy the
// machine.
#include "support/StandInDesktop.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ThreadCase {
    const char* name;
    bool waitsForTheProgram;
};

class KeysWhileTheDesktopWorks : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(KeysWhileTheDesktopWorks, ReachTheBoxBeforeTheProgramEndsOnlyWhenTheThreadGoesOn)
{
    QTemporaryDir dir;
    StandInDesktop desktop(dir.path());
    const QString viewer = desktop.program(dir.filePath(QStringLiteral("viewer")), 2, 0);
    DialogUser user;
    QProcess program;
    program.start(viewer, {});
    if (GetParam().waitsForTheProgram)
        program.waitForFinished(-1);
    waitForTheDesktop(desktop);

    const std::optional<qint64> started = desktop.startedAt(viewer);
    const std::optional<qint64> ended = desktop.endedAt(viewer);
    ASSERT_TRUE(started && ended);
    EXPECT_EQ(user.keysTaken(*started, ended) > 0, !GetParam().waitsForTheProgram);
    EXPECT_GT(user.keysTaken(*ended, std::nullopt), 0) << "the keys typed after its end reach the box all the same";
}

INSTANTIATE_TEST_SUITE_P(Harness, KeysWhileTheDesktopWorks,
                         ::testing::Values(ThreadCase{"TheThreadGoesOn", false},
                                           ThreadCase{"TheThreadWaitsForTheProgram", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
