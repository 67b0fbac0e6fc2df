// What the benchmark programs report: each row's figure from every run of it, beside its target
// and whether it was met, so that a record made from their output cannot show a row as met that
// its runs missed; the start-up timed to the first key the window handles; a workstation run
// said to commit durably only on a server that does.
#include "bench/Verdict.h"

#include "support/TestDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// ---- the verdict of a row

struct VerdictCase {
    const char* name;
    bench::Limits limits;
    std::vector<double> program, floor;
    bool met;
    int runsMet;
};

class Verdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, TheMedianOfEveryRunDecidesAndTheRunsThatKeptTheTargetAreCounted)
{
    const VerdictCase& c = GetParam();
    const bench::Verdict v = bench::judge(c.limits, c.program, c.floor);
    EXPECT_EQ(v.met, c.met);
    EXPECT_EQ(v.runsMet, c.runsMet);
    EXPECT_EQ(v.runs, int(c.program.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Verdicts,
    ::testing::Values(
        VerdictCase{"EveryRunWithinItsRatio", {1.3, 0}, {10, 11, 12}, {10, 10, 10}, true, 3},
        VerdictCase{"OneQuickRunDoesNotMeetARowItsOtherRunsMiss", {1.3, 0}, {12, 15, 16}, {10, 10, 10}, false, 1},
        VerdictCase{"OneSlowRunIsCountedWhileTheMedianMeets", {1.3, 0}, {11, 12, 19}, {10, 10, 10}, true, 2},
        VerdictCase{"TheRatioItselfMeets", {1.5, 0}, {3, 3, 3}, {2, 2, 2}, true, 3},
        VerdictCase{"TheTimeLimitItselfMisses", {0, 1}, {1, 1, 1}, {}, false, 0},
        VerdictCase{"BothLimitsMustBeKept", {1.3, 5}, {6, 6, 6}, {5, 5, 5}, false, 0},
        VerdictCase{"ARatioWithoutItsFloorMisses", {1.3, 0}, {1, 1, 1}, {}, false, 0},
        VerdictCase{"AnEvenNumberOfRunsTakesTheMiddleTwo", {1.3, 0}, {10, 12, 14, 20}, {10, 10, 10, 10}, true, 2},
        // What is promised to wait so long: a run that came sooner keeps nothing.
        VerdictCase{"TooSoonMissesALowerLimit", {0, 2500, 2000}, {1900, 1950, 2100}, {}, false, 1},
        VerdictCase{"BetweenItsLimitsMeets", {0, 2500, 2000}, {2000, 2100, 2600}, {}, true, 2}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

// ---- the programs' output, on a small generated database

// A table of a program's output: the rows after the header line that begins with `header`,
// each split into its cells.
QList<QStringList> tableAfter(const QString& output, const QString& header)
{
    QList<QStringList> rows;
    const QStringList lines = output.split(QLatin1Char('\n'));
    qsizetype i = 0;
    while (i < lines.size() && !lines[i].startsWith(header))
        ++i;
    for (i += 2; i < lines.size() && lines[i].startsWith(QLatin1Char('|')); ++i) {
        QStringList cells = lines[i].split(QLatin1Char('|'));
        cells = cells.mid(1, cells.size() - 2);
        for (QString& c : cells)
            c = c.trimmed();
        rows << cells;
    }
    return rows;
}

QString columnOf(const QString& output, const QString& headerStart, const QString& name, const QString& rowName)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (!line.startsWith(headerStart))
            continue;
        QStringList heads = line.split(QLatin1Char('|'));
        for (QString& h : heads)
            h = h.trimmed();
        const qsizetype col = heads.indexOf(name) - 1;
        for (const QStringList& row : tableAfter(output, headerStart))
            if (!row.isEmpty() && row[0] == rowName && col >= 0 && col < row.size())
                return row[col];
    }
    return {};
}

class BenchPrograms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (TestDatabase::postgresRequested())
            return;
        folder = new QTemporaryDir;
        database = folder->filePath(QStringLiteral("tiny.db"));
        QProcess seed;
        seed.start(QStringLiteral(ORVANTA_SEED_PROGRAM), {QStringLiteral("--db"), database, QStringLiteral("--tiny")});
        seeded = seed.waitForFinished(-1) && seed.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        // The programs' tables do not depend on the engine: the SQLite pass reads them.
        if (TestDatabase::postgresRequested())
            GTEST_SKIP() << "read in the SQLite pass";
        ASSERT_TRUE(seeded) << "the small database was not made";
    }

    // The program's standard output; fails the test when it does not end well.
    static QString run(const char* program, const QStringList& args,
                       const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.start(QString::fromUtf8(program), args);
        const bool ended = p.waitForFinished(-1);
        EXPECT_TRUE(ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            << program << ": " << p.readAllStandardError().constData();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline QString database;
    static inline bool seeded = false;
};

TEST_F(BenchPrograms, EveryRowWithATargetGivesItsRunsHowManyKeptItAndWhetherItIsMet)
{
    // Aggregates only would hide the single runs the verdicts count; the program takes no notice.
    const QString out = run(ORVANTA_BENCH_PROGRAM,
                            {QStringLiteral("--db"), database,
                             QStringLiteral("--benchmark_filter=CacheLoad|BarcodeLookUp|ContactNotice$"),
                             QStringLiteral("--benchmark_repetitions=3"), QStringLiteral("--benchmark_min_time=0.01"),
                             QStringLiteral("--benchmark_report_aggregates_only=true")});
    const QList<QStringList> timed = tableAfter(out, QStringLiteral("| measurement | runs |"));
    // The cache load twice and the barcode look-up, each beside its floor; a notice heard, without one.
    ASSERT_EQ(timed.size(), 4) << qPrintable(out);
    const QList<QStringList> once = tableAfter(out, QStringLiteral("| measured once |"));
    ASSERT_FALSE(once.isEmpty()) << qPrintable(out);
    int missed = 0;
    const QRegularExpression verdict(QStringLiteral("^(met|\\*\\*missed\\*\\*)$"));
    for (const QStringList& row : timed) {
        ASSERT_EQ(row.size(), 9) << qPrintable(row.join(QLatin1Char('|')));
        EXPECT_EQ(row[1], QStringLiteral("3")) << qPrintable(row[0]);
        EXPECT_FALSE(row[6].isEmpty()) << qPrintable(row[0]) << ": the target is stated";
        // The single runs' spread: over the floor, or in milliseconds without one.
        const QString spread = row[3] == QStringLiteral("–") ? QStringLiteral("^[0-9.]+–[0-9.]+ ms$")
                                                             : QStringLiteral("^[0-9.]+–[0-9.]+×$");
        EXPECT_TRUE(QRegularExpression(spread).match(row[5]).hasMatch()) << qPrintable(row[0]) << ": " << qPrintable(row[5]);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-3] of 3$")).match(row[7]).hasMatch())
            << qPrintable(row[0]) << ": " << qPrintable(row[7]);
        EXPECT_TRUE(verdict.match(row[8]).hasMatch()) << qPrintable(row[0]) << ": " << qPrintable(row[8]);
        missed += row[8] == QLatin1String("met") ? 0 : 1;
    }
    for (const QStringList& row : once) {
        ASSERT_EQ(row.size(), 4) << qPrintable(row.join(QLatin1Char('|')));
        EXPECT_TRUE(verdict.match(row[3]).hasMatch()) << qPrintable(row[0]) << ": " << qPrintable(row[3]);
        missed += row[3] == QLatin1String("met") ? 0 : 1;
    }
    EXPECT_TRUE(out.contains(QStringLiteral("targets missed: %1\n").arg(missed))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("load average (1 min): "))) << qPrintable(out);
}

// Under a German locale the program takes its options as written and measures as under any other:
// the memory of the grid of every order, which a process of its own prints for it to read, is
// read, and the table writes its figures as it always does.
TEST_F(BenchPrograms, UnderAGermanLocaleItReadsItsOptionsAndTheFiguresItPrintsItself)
{
    QProcessEnvironment german = QProcessEnvironment::systemEnvironment();
    german.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    const QString out = run(ORVANTA_BENCH_PROGRAM,
                            {QStringLiteral("--db"), database, QStringLiteral("--benchmark_filter=ContactNotice$"),
                             QStringLiteral("--benchmark_repetitions=2"), QStringLiteral("--benchmark_min_time=0.01")},
                            german);
    const QString resident = columnOf(out, QStringLiteral("| measured once |"), QStringLiteral("figure"),
                                      QStringLiteral("grid of every sales order open, in a process of its own: resident"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9] MB$")).match(resident).hasMatch()) << qPrintable(out);
    const QList<QStringList> timed = tableAfter(out, QStringLiteral("| measurement | runs |"));
    ASSERT_EQ(timed.size(), 1) << qPrintable(out);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+(\\.[0-9]+)?$")).match(timed[0].value(2)).hasMatch())
        << qPrintable(timed[0].join(QLatin1Char('|')));
}

TEST_F(BenchPrograms, StartUpIsUsableWhenItsFirstKeyIsHandledNotWhenItIsFirstPainted)
{
    const QString out = run(ORVANTA_STARTUP_PROGRAM, {QStringLiteral("--db"), database, QStringLiteral("--runs"),
                                                      QStringLiteral("1")});
    // The first figure of the row is the one the targets judge: when the window is usable.
    const QList<QStringList> figures = tableAfter(out, QStringLiteral("| |"));
    ASSERT_FALSE(figures.isEmpty()) << qPrintable(out);
    ASSERT_EQ(figures[0].value(0), QStringLiteral("Orvanta")) << qPrintable(out);
    bool read = false, readDone = false;
    const double usable = figures[0].value(1).toDouble(&read);
    const double loadsDone =
        columnOf(out, QStringLiteral("| |"), QStringLiteral("start-up loads done ms"), QStringLiteral("Orvanta"))
            .toDouble(&readDone);
    ASSERT_TRUE(read && readDone) << qPrintable(out);
    // A key pressed at the first paint waits for the lists start-up loads after it.
    EXPECT_GE(usable, loadsDone) << qPrintable(out);

    const QList<QStringList> goals = tableAfter(out, QStringLiteral("| measurement | runs |"));
    ASSERT_EQ(goals.size(), 2) << qPrintable(out);
    for (const QStringList& row : goals)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(met|\\*\\*missed\\*\\*)$")).match(row.value(6)).hasMatch())
            << qPrintable(row.join(QLatin1Char('|')));
}

// ---- several workstations: a durable run is one on a server that commits durably

TEST(WorkstationBench, ADurableRunRefusesAServerWhoseCommitsDoNotWaitForTheDisk)
{
    if (!TestDatabase::postgresRequested())
        GTEST_SKIP() << "needs a PostgreSQL server (ORVANTA_TEST_PG)";
    const QString where = qEnvironmentVariable("ORVANTA_TEST_PG");
    {
        TestDatabase server;
        auto fsync = server->selectRaw(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'fsync'"));
        ASSERT_TRUE(fsync.ok());
        if (fsync->rows.value(0).value(0).toString() == QLatin1String("on"))
            GTEST_SKIP() << "the test server commits durably";
    }
    QProcess p;
    p.start(QStringLiteral(ORVANTA_WORKSTATIONS_PROGRAM),
            {QStringLiteral("--db"), where, QStringLiteral("--durable"), QStringLiteral("--case"), QStringLiteral("scan"),
             QStringLiteral("--runs"), QStringLiteral("1"), QStringLiteral("--seconds"), QStringLiteral("0.1")});
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("fsync off"));
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

}  // namespace
