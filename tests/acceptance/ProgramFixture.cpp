/*
 * Runs the whole program on a temporary home folder, brings it to a logged-in administrator, and
 * lets tests work its windows by object name. SetUp lays out the folder and any server database
 * before the program starts, then makes the first user and logs in; TearDown ends the run before
 * dropping the database it was connected to. The window helpers act on live widgets, while the
 * reading helpers query through the running program's own connection, so both need a started run.
 * Scripted messages gather in one shared list, which is emptied after setup and between repeated
 * starts.
 */
#include "ProgramFixture.h"

#include "Integrity.h"

#include "core/Money.h"
#include "core/db/ConnectBound.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/windows/ShellWindows.h"
#include "contacts/windows/ContactWindows.h"
#include "support/ListRead.h"
#include "support/TestDatabase.h"
#include "support/TestSupervisor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QRandomGenerator>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <cstdio>

// ---------------------------------------------------------------- a server database

ServerDatabase::ServerDatabase()
{
    m_target = TestDatabase::reachTestServer(m_admin);
    // The process id keeps test processes running side by side apart, and the random part, 0 to
    // 16777215, keeps apart the databases one process makes. Process 4120 might get
    // acceptance_4120_70012, a name that needs no quoting in SQL.
    m_target.databaseName = QStringLiteral("acceptance_%1_%2")
                                .arg(QCoreApplication::applicationPid())
                                .arg(QRandomGenerator::global()->generate() & 0xffffff);
    // A constructor that throws leaves no object, so the destructor sends no DROP for a database
    // that was not created.
    if (auto s = m_admin->execRaw(QStringLiteral("CREATE DATABASE %1").arg(m_target.databaseName)); !s)
        throw std::runtime_error(s.error().description.toStdString());
}

ServerDatabase::~ServerDatabase()
{
    // PostgreSQL refuses to drop a database that has sessions; FORCE ends those still open.
    m_admin->execRaw(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_target.databaseName));
}

// ---------------------------------------------------------------- the program

AppPaths ProgramFixture::paths() const
{
    // Each folder ends in a slash because file names are appended directly, as SetUp does with
    // database.ini.
    AppPaths p;
    p.roaming = home.path() + QStringLiteral("/roaming/");
    p.local = home.path() + QStringLiteral("/local/");
    p.program = home.path() + QStringLiteral("/program/");
    return p;
}

void ProgramFixture::SetUp()
{
    const AppPaths p = paths();
    if (TestDatabase::postgresRequested()) {
        server = std::make_unique<ServerDatabase>();
        // QFile creates no folders, so the roaming folder must exist before the ini file is
        // opened. Leaving the block closes the file, which puts its line on disk before the
        // program starts.
        QDir().mkpath(p.roaming);
        QFile ini(p.roaming + QStringLiteral("database.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write((server->iniLine() + QStringLiteral("\r\n")).toUtf8());
    }
    // A fatal assertion in a called function returns from that function only; the macro makes
    // SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(prepareHome(p));
    ASSERT_NO_FATAL_FAILURE(startWaitingForTheServer(p));
    ASSERT_TRUE(run->checkUsers());

    // The first use: the options window on its User page makes the first administrator.
    QWidget* options = windows().find(kOptionsName);
    ASSERT_NE(options, nullptr);
    type(options, "usernameTxt", QStringLiteral("manager"));
    type(options, "txtInitials", QStringLiteral("mg"));
    type(options, "pwdTxt1", QStringLiteral("Start123"));
    type(options, "pwdTxt2", QStringLiteral("Start123"));
    click(options, "addUserCbt");
    QWidget* login = windows().find(kLoginName);
    ASSERT_NE(login, nullptr);
    type(login, "txtUserName", QStringLiteral("manager"));
    type(login, "txtPassword", QStringLiteral("Start123"));
    click(login, "cmdOK");
    ASSERT_TRUE(ctx().session.adminUser);
    // A test that compares the message list then sees only what its own steps caused.
    ui.clear();
}

void ProgramFixture::startWaitingForTheServer(const AppPaths& p)
{
    using Clock = std::chrono::steady_clock;
    const auto allowed = std::chrono::seconds(testsupervisor::timeoutSeconds());
    const auto bound = std::chrono::seconds(kConnectBoundSeconds);
    // libpq counts its bound in whole seconds of the clock: an attempt it gave up on lasted at
    // least a second less than the bound.
    const auto everyAttemptGaveUpAfter = OrvantaRun::kAttempts * (bound - std::chrono::seconds(1));
    // Taken once, before the loop, so the waiting time covers all starts together, while tried
    // below times a single start.
    const auto first = Clock::now();
    for (int start = 1;; ++start) {
        run = std::make_unique<OrvantaRun>(p);
        const auto tried = Clock::now();
        if (run->start())
            return;
        const auto now = Clock::now();
        const QStringList said = ui.messages();
        // all_of is true for an empty list, so a start that failed without a word has to be
        // excluded separately.
        const bool onlyTheConnection =
            !said.isEmpty() && std::all_of(said.begin(), said.end(), [](const QString& m) {
                return m.startsWith(QLatin1String("Error in OrvantaBas.GetDBConnection"))
                       || m == QLatin1String("Do you wish to exit Orvanta?");
            });
        // A server that refuses at once fails the time condition and so is reported, not retried.
        // With 3 attempts and a bound of 10 s, for example, the start must have lasted at least 27
        // s.
        const bool serverLetNoneIn = server && onlyTheConnection && now - tried >= everyAttemptGaveUpAfter;
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(now - first).count();
        // The next start must end before the supervisor would stop the test, so that what the
        // test says is the program's failure, not a hang.
        if (!serverLetNoneIn || now - first + OrvantaRun::kAttempts * bound > allowed) {
            FAIL() << "The program did not start (" << start << " starts over " << waited << " s):\n"
                   << said.join(QLatin1Char('\n')).toStdString();
        }
        std::printf("[ RETRYING ] the test server let the program no session in within %d s on any of its %d "
                    "attempts; start %d after %lld s of the %lld s a test may wait\n",
                    kConnectBoundSeconds, OrvantaRun::kAttempts, start + 1, static_cast<long long>(waited),
                    static_cast<long long>(allowed.count()));
        // Flushed so that the line is out even if the process is stopped during the next start.
        std::fflush(stdout);
        // The old run and its objects awaiting deletion go before the next one is built, and its
        // messages too, since the next failure is judged by the whole list.
        run.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui.clear();
    }
}

void ProgramFixture::TearDown()
{
    run.reset();
    // Objects given to deleteLater are destroyed only when this event is delivered, and no event
    // loop is running here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    server.reset();
}

void ProgramFixture::toolbar(const QString& key)
{
    QAction* a = main()->toolbar()->findChild<QAction*>(key);
    ASSERT_NE(a, nullptr) << key.toStdString();
    a->trigger();
    // A list shows its rows once read on a connection of its own.
    untilListed(main());
}

void ProgramFixture::menu(const char* name)
{
    auto* a = main()->findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
    untilListed(main());
}

void ProgramFixture::click(QWidget* w, const char* name)
{
    auto* b = child<QAbstractButton>(w, name);
    ASSERT_NE(b, nullptr) << name;
    // A mouse click on a disabled button does nothing, so without this check the test would fail
    // later and less clearly.
    ASSERT_TRUE(b->isEnabled()) << name << " is disabled";
    QTest::mouseClick(b, Qt::LeftButton);
}

void ProgramFixture::type(QWidget* w, const char* name, const QString& text)
{
    QWidget* target = child<QWidget>(w, name);
    ASSERT_NE(target, nullptr) << name;
    // A combo box that is not editable has no line edit; the null passes through the cast and
    // fails the assertion below.
    if (auto* combo = qobject_cast<QComboBox*>(target))
        target = combo->lineEdit();
    auto* box = qobject_cast<QLineEdit*>(target);
    ASSERT_NE(box, nullptr) << name << " takes no typing";
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // QTest has keys for Latin-1 only; other text arrives as an input method commits it.
    if (QString::fromLatin1(text.toLatin1()) == text) {
        // Text survives the round trip only if Latin-1 has all its characters: "Café" does and is
        // typed key by key, "Łódź" does not.
        QTest::keyClicks(box, text);
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(box, &commit);
    }
}

void ProgramFixture::choose(QWidget* w, const char* combo, const QString& entry)
{
    auto* c = child<QComboBox>(w, combo);
    ASSERT_NE(c, nullptr) << combo;
    // Without the case-sensitive flag, MatchFixedString ignores case, but the whole entry must
    // match.
    const int i = c->findText(entry, Qt::MatchFixedString);
    ASSERT_GE(i, 0) << combo << " does not offer " << entry.toStdString();
    c->setCurrentIndex(i);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so handlers listening
    // to it would not run otherwise.
    emit c->activated(i);
}

// ---------------------------------------------------------------- the database

QVariant ProgramFixture::value(const QString& sql, const QVariantList& params)
{
    auto r = db().selectRaw(sql, params);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and a marker text returned, which number() turns into 0.
    EXPECT_TRUE(r.ok()) << sql.toStdString() << ": " << (r.ok() ? "" : r.error().description.toStdString());
    if (!r.ok() || r->isEmpty())
        return QStringLiteral("<no row>");
    return r->rows[0][0];
}

QString ProgramFixture::money(const QString& sql, const QVariantList& params)
{
    return Money::fromVariant(value(sql, params)).toString2();
}

QStringList ProgramFixture::integrityFaults()
{
    QStringList faults = acceptance::integrityFaults(db());
    auto rowsOf = [&](const QString& sql) {
        auto r = db().selectRaw(sql);
        if (!r.ok()) {
            // A query that fails counts as a fault itself, so the empty row set returned cannot
            // pass for a clean result.
            faults << sql + QStringLiteral(": ") + r.error().description;
            return RowSet();
        }
        return *r;
    };

    // A customer's documents: each invoice takes what it bills off the balance, and puts back what
    // Paid settled of it; a completed credit note adds its gross.
    const RowSet customers = rowsOf(QStringLiteral(
        "SELECT c.Account_No, c.Balance, "
        "(SELECT COALESCE(SUM(i.Billed), 0) FROM invoice i WHERE i.Customer_No = c.Account_No), "
        "(SELECT COALESCE(SUM(i.Settled), 0) FROM invoice i WHERE i.Customer_No = c.Account_No), "
        "(SELECT COALESCE(SUM(cr.Gross), 0) FROM credits cr WHERE cr.Customer_No = c.Account_No "
        "AND cr.Status IN ('Complete', 'Uploaded')) "
        "FROM contacts c WHERE c.Status = 'Customer' ORDER BY c.Account_No"));
    for (const auto& r : customers.rows) {
        const QString account = r[0].toString().trimmed().toUpper();
        // Opening 100, billed 60, settled 20 and credited 10 make 70. A customer without a
        // recorded opening starts from 0, and a sum that yields no amount is reported as a
        // question mark.
        const MaybeMoney expected = MaybeMoney(Money::fromVariant(m_openingBalances.value(account, QStringLiteral("0"))))
                                    - Money::fromVariant(r[2]) + Money::fromVariant(r[3]) + Money::fromVariant(r[4]);
        const Money stored = Money::fromVariant(r[1]);
        if (!expected || stored != *expected)
            faults << QStringLiteral("customer %1: balance %2, its documents make it %3")
                          .arg(account, stored.toString2(), expected ? expected->toString2() : QStringLiteral("?"));
    }
    return faults;
}

void ProgramFixture::recordOpeningBalances()
{
    auto r = db().selectRaw(QStringLiteral("SELECT Account_No, Balance FROM contacts WHERE Status = 'Customer'"));
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    // The key is trimmed and upper-cased just as integrityFaults looks it up. Call this before the
    // test makes documents, or their effect is counted twice; a second call overwrites the earlier
    // amounts.
    for (const auto& row : r->rows)
        m_openingBalances.insert(row[0].toString().trimmed().toUpper(), Money::fromVariant(row[1]).toString2());
}
