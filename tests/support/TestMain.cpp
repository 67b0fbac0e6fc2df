// The main() of every test program: an offscreen QApplication, the scripted UI services and
// a private runtime folder, then GoogleTest.
#include "support/ScriptedUi.h"

#include "core/db/Values.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    sqlvalue::settleLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brackwell"));
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    QStandardPaths::setTestModeEnabled(true);
    ScriptedUi::installDefault();
    return RUN_ALL_TESTS();
}
