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

namespace {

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
    return RUN_ALL_TESTS();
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
