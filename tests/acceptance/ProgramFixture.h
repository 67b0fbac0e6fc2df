#pragma once

// The whole program as a business meets it: started on a home folder of its own whose database
// does not exist yet (a new SQLite file, or a new, empty PostgreSQL database when ORVANTA_TEST_PG
// names a server), the first administrator made on the options window's User page, and logged in
// through the login window. Tests drive the real windows with the scripted UI services answering
// and read the database only to check what the windows did.
#include "app/Startup.h"
#include "core/db/Database.h"
#include "support/Child.h"
#include "support/ScriptedUi.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A PostgreSQL database of its own on the test server for one run of the program, dropped after.
class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    // The one line of database.ini that names it.
    QString iniLine() const { return m_target.toLine(); }

private:
    std::unique_ptr<Database> m_admin;
    ConnectionTarget m_target;
};

class ProgramFixture : public ::testing::Test {
protected:
    QTemporaryDir home;
    ScriptedUi::Scope scope;
    ScriptedUi& ui = scope.ui();
    std::unique_ptr<ServerDatabase> server;
    std::unique_ptr<OrvantaRun> run;

    void SetUp() override;
    void TearDown() override;
    // Runs before the program starts on the home folder (a test may put a database there).
    virtual void prepareHome(const AppPaths&) {}
    // Starts the program as an office's workstation starts it: the server is given the
    // program's own bound to let its session in, on each of the program's attempts. A test
    // server short of processor time on a busy machine may let none in so soon; the program is
    // then started again, each start said in the test's log, for as long as the test's
    // supervisor lets a test wait. A start that failed otherwise is the test's failure, in the
    // program's own words.
    void startWaitingForTheServer(const AppPaths& p);

    AppPaths paths() const;
    AppContext& ctx() { return run->context(); }
    WindowRegistry& windows() { return *ctx().windows; }
    Database& db() { return *ctx().db; }
    MainWindow* main() { return run->mainWindow(); }
    // A toolbar button of the main window, by its key ("Sales", "Purchases", ...), clicked.
    void toolbar(const QString& key);
    // A menu entry of the main window, by its object name, chosen.
    void menu(const char* name);

    // ---- driving controls as a user does
    static void click(QWidget* w, const char* name);
    // Replaces what a box holds with typed text (the box's typing rules apply).
    static void type(QWidget* w, const char* name, const QString& text);
    static void choose(QWidget* w, const char* combo, const QString& entry);
    static QString text(QWidget* w, const char* name) { return child<QLineEdit>(w, name)->text(); }

    // ---- reading the database for assertions
    QVariant value(const QString& sql, const QVariantList& params = {});
    qint64 number(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toLongLong(); }
    QString money(const QString& sql, const QVariantList& params = {});

    // What must hold after every road (see Integrity.h) and every customer's balance its opening
    // balance plus its documents; each breach is one line of the answer.
    QStringList integrityFaults();
    // Each customer's balance as it stands, taken as its opening balance (a customer not
    // recorded opened at 0): for a road whose customers come in with a balance.
    void recordOpeningBalances();

private:
    QHash<QString, QString> m_openingBalances;  // upper-case account number -> amount
};
