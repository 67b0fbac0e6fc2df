/*
 * Runs a separate demo test program under its supervisor and judges the supervisor by the demo's
 * exit code and printed text. Each test calls runDemo, which starts the demo in a child process
 * with variables that choose how its second test dies or whether it leaves things behind. The demo
 * can crash, hang or exit without taking this test program with it. The checks then look for the
 * supervisor's and gtest's lines in the output, so a change to that wording has to be made here
 * too.
 */
#include "support/GtestQt.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

// The demo program's tests: Demo.First, Demo.Dies (in the way asked), Demo.FailsAfter, Demo.Last;
// Isolation.LeavesAWindowALocaleAndAVariable, Isolation.FindsNoneOfThem,
// Isolation.ArmsTheAnswerToAFaultBoxThatNeverComes, Isolation.FindsItsOwnFaultBoxUnanswered.
namespace {

// A code of -1 stands for a demo that did not end normally, so a supervisor that was itself killed
// can't pass for a run that ended with 0.
struct DemoRun {
    int exitCode = -1;
    QString out;
};

DemoRun runDemo(const QString& death, const QStringList& extra = {}, const QString& filter = QStringLiteral("Demo.*"))
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANTA_TEST_SUPERVISE"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVANTA_TEST_TIMEOUT"), QStringLiteral("2"));
    env.insert(QStringLiteral("HARNESS_DEMO_DEATH"), death);
    // The child inherits this program's environment. If these tests run sharded themselves, the
    // shard variables would cut the demo's tests down as well. They go before `extra` is applied,
    // so a test can still set its own.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    // The name ends at the first '='. The value is all that follows, so it may hold further '='
    // signs. An entry replaces a variable set above.
    for (const QString& kv : extra)
        env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    // readAll below reads standard output. Merging puts what the demo writes to standard error
    // into the same text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(SUPERVISED_DEMO), {QStringLiteral("--gtest_filter=") + filter});
    // A test of its own that hangs is stopped after two seconds of processor time, or of none.
    EXPECT_TRUE(p.waitForFinished(-1));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAll())};
}

struct Death {
    const char* name;
    const char* how;
    const char* said;  // how the supervisor says it died
};

void PrintTo(const Death& d, std::ostream* os) { *os << d.name; }

class SupervisedCrash : public ::testing::TestWithParam<Death> {};

// Demo.FailsAfter fails whenever a death is named. Its entry in the closing list therefore shows
// that the run went on past Demo.Dies and kept the later failure.
TEST_P(SupervisedCrash, NamesTheTestItDiedInAndRunsTheRest)
{
    const DemoRun r = runDemo(QLatin1String(GetParam().how));
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("[  CRASHED ] Demo.Dies: ") + QLatin1String(GetParam().said))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("[       OK ] Demo.Last"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("[  FAILED  ] Demo.FailsAfter\n"))) << "the closing list names it\n"
                                                                                  << r.out.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("[ RUN      ] Demo.First")), 1) << "what ran before is not run again";
}

// The exit case ends its process with code 0 in the middle of a test, yet the run as a whole must
// not end with 0. Hang sleeps and Spin loops, so the two reach the bound of 2 s by different
// measures and are reported in different words.
INSTANTIATE_TEST_SUITE_P(Ways, SupervisedCrash,
                         ::testing::Values(Death{"Segfault", "segv", "killed by signal 11"},
                                           Death{"Abort", "abort", "killed by signal 6"},
                                           Death{"ExitInsideATest", "exit", "the process ended with exit code 0"},
                                           Death{"Hang", "hang", "used no processor time for 2 s, stopped"},
                                           Death{"Spin", "spin", "used 2 s of processor time, stopped"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Supervisor, ATestProgramThatPassesRunsInOneProcessAndEndsWithZero)
{
    const DemoRun r = runDemo(QString());
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    // The four are First, Dies, FailsAfter and Last. With no death named, Dies and FailsAfter pass
    // too.
    EXPECT_TRUE(r.out.contains(QStringLiteral("[  PASSED  ] 4 tests."))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("RESUMING"))) << r.out.toStdString();
}

// A test that keeps working is not stopped, however long it takes beyond the bound: a busy machine
// makes a test slow, not hung.
TEST(Supervisor, ATestThatWorksOnPastTheBoundIsNotStopped)
{
    // The demo works for 2 × 2 = 4 s, in bursts of 10 ms with 40 ms of rest. That is about 0.8 s
    // of processor time, under the bound of 2 s, with no long idle stretch. The filter leaves out
    // Demo.FailsAfter, which fails for any named death.
    const DemoRun r = runDemo(QStringLiteral("slow"), {}, QStringLiteral("Demo.Dies"));
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("[       OK ] Demo.Dies"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("CRASHED"))) << r.out.toStdString();
}

// gtest deals tests out by position modulo the shard count. Positions 1 and 3 go to shard 1, and
// the run resumed after the crash must keep to that share.
TEST(Supervisor, TheRestAfterACrashIsTheShardsOwnRest)
{
    // Of two shards the second owns Dies and Last.
    const DemoRun r = runDemo(QStringLiteral("segv"), {QStringLiteral("GTEST_TOTAL_SHARDS=2"), QStringLiteral("GTEST_SHARD_INDEX=1")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("[  CRASHED ] Demo.Dies"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("[       OK ] Demo.Last"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Demo.First"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Demo.FailsAfter"))) << r.out.toStdString();
}

// The tests themselves pass, so the exit code other than 0 comes from the variable left set.
TEST(Isolation, WhatATestLeavesInTheProcessIsGoneForTheNextAndAVariableFailsTheRun)
{
    const DemoRun r = runDemo(QString(), {QStringLiteral("HARNESS_DEMO_LEAVE=1")}, QStringLiteral("Isolation.*"));
    EXPECT_TRUE(r.out.contains(QStringLiteral("[       OK ] Isolation.FindsNoneOfThem"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("[       OK ] Isolation.FindsItsOwnFaultBoxUnanswered"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("left the variable HARNESS_DEMO_LEFT set"))) << r.out.toStdString();
    EXPECT_NE(r.exitCode, 0);
}

}  // namespace
