// The main() of every test program: an offscreen QApplication, the scripted UI services and
// a private runtime and temporary folder, then GoogleTest. All of a program's tests share one
// process (under ctest, one process per shard), so what a test leaves in the process is undone
// after it (TestIsolation); a test that kills its process is named and the rest run on in
// another (TestSupervisor).
#include "support/ScriptedUi.h"
#include "support/TestIsolation.h"
#include "support/TestSupervisor.h"

#include "core/db/Values.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A log read from its two ends (a CI run's) loses the middle, where a failure's own words stand:
// they are said again after the summary, each cut short.
class FailuresAgain : public ::testing::EmptyTestEventListener {
public:
    // The test's name is kept as it starts: a part's result comes while GoogleTest holds its own lock.
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        m_test = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { m_test.clear(); }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        std::string said = m_test.empty() ? std::string() : m_test + ": ";
        said += std::string(result.file_name() ? result.file_name() : "") + ":" + std::to_string(result.line_number()) +
                "\n" + result.message();
        constexpr size_t kLongest = 2000;
        if (said.size() > kLongest)
            said = said.substr(0, kLongest) + " [...]";
        m_said.push_back(std::move(said));
    }
    void sayAgain() const
    {
        if (m_said.empty())
            return;
        std::printf("\nWhat the failures said:\n");
        for (const std::string& said : m_said)
            std::printf("%s\n\n", said.c_str());
        std::fflush(stdout);
    }

private:
    std::string m_test;
    std::vector<std::string> m_said;
};

int runTests(int argc, char** argv, const char* filter, int reportFd)
{
    if (filter)
        GTEST_FLAG_SET(filter, filter);
    if (reportFd >= 0)
        testsupervisor::installReporter(reportFd);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brackwell"));
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QStandardPaths::setTestModeEnabled(true);
    ScriptedUi::installDefault();
    testisolation::install();
    auto* failures = new FailuresAgain;  // the listeners' list owns it
    ::testing::UnitTest::GetInstance()->listeners().Append(failures);
    const int result = RUN_ALL_TESTS();
    failures->sayAgain();
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    sqlvalue::settleLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever the tests (and the programs they start) put in the temporary folder lands in
    // this program's own, which goes when the program ends.
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/orvanta-tests-XXXXXX"));
    if (!temporary.isValid())
        return 1;
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QString runtime = temporary.filePath(QStringLiteral("runtime"));
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && QDir().mkdir(runtime)) {
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (testsupervisor::wanted(argc, argv))
        return testsupervisor::supervise(
            [&](const char* filter, int reportFd) { return runTests(argc, argv, filter, reportFd); });
    return runTests(argc, argv, nullptr, -1);
}
