// The upgrade on the screen: while the upgrade is held the splash says that the database is being
// upgraded, and it is painted whatever statement the upgrade is in, however long that runs;
// nothing else of the program starts until the upgrade has ended. (That it says so from two
// seconds on, counted by the program's clock, is tried with a clock of the test's own beside the
// upgrade's other rules; how soon it is said and repainted on a real clock, the benchmark tells.)
#include "app/Startup.h"
#include "app/UpgradeOnScreen.h"
#include "shell/UpgradeBooks.h"
#include "shell/windows/SplashWindow.h"
#include "support/KeptPictures.h"
#include "support/ScriptedUi.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"
#include "ui/WindowHelpers.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

const QString kUpgradingSaid = QStringLiteral("Upgrading the database");

// Something that keeps the upgrade from going on, on a thread other than the windows': it holds
// until it is let go or `atMostMs` have passed since the upgrade came to it, so that a windows'
// thread the upgrade stops cannot keep it holding.
class UpgradeHold {
public:
    explicit UpgradeHold(int atMostMs) : m_atMostMs(atMostMs) {}
    virtual ~UpgradeHold() = default;

    bool holds() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_state == State::Holding;
    }
    void letGo()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_letGo = true;
        m_changed.notify_all();
    }
    std::string failure() const
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_failure.toStdString();
    }

protected:
    enum class State { Starting, Holding, Done };

    // Holds until let go or the time is up, counted from the moment `reached` says the upgrade
    // has come to the hold (at once without it).
    void holdHere(const std::function<bool()>& reached = {})
    {
        std::unique_lock<std::mutex> l(m_lock);
        m_state = State::Holding;
        m_changed.notify_all();
        while (reached && !m_letGo && !reached())
            m_changed.wait_for(l, std::chrono::milliseconds(10));
        m_changed.wait_for(l, std::chrono::milliseconds(m_atMostMs), [this] { return m_letGo; });
        m_state = State::Done;
    }
    void end(const QString& failure)
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_failure = failure;
        m_state = State::Done;
        m_changed.notify_all();
    }
    // False, with the reason in failure(), when it never came to hold.
    bool waitUntilHolding()
    {
        std::unique_lock<std::mutex> l(m_lock);
        m_changed.wait(l, [this] { return m_state != State::Starting; });
        return m_state == State::Holding;
    }

private:
    const int m_atMostMs;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    State m_state = State::Starting;
    bool m_letGo = false;
    QString m_failure;
};

// Holds the upgrade in one statement, as a long statement on large books does: another connection
// holds the database's write on a file, and on a server the orders' table, which the step that
// turns the earlier invoices into billings alters first. It is no workstation of the program's (on
// a server its session carries another name), and it holds on a thread of its own.
class StatementHold : public UpgradeHold {
public:
    StatementHold(const ConnectionTarget& target, int atMostMs)
        : UpgradeHold(atMostMs), m_thread([this, target] { hold(target); })
    {
    }
    ~StatementHold() override
    {
        letGo();
        m_thread.join();
    }
    bool waitUntilHeld() { return waitUntilHolding(); }

private:
    void hold(const ConnectionTarget& target)
    {
        DbError err;
        auto db = openWaitingForTheServer(target, &err);
        if (!db)
            return end(err.description);
        if (db->dialect().isPostgres())
            if (auto s = db->execRaw(QStringLiteral("SET application_name = 'statement hold'")); !s)
                return end(s.error().description);
        {
            Transaction tx(*db);
            if (!tx.ok())
                return end(tx.error().description);
            if (db->dialect().isPostgres())
                if (auto s = db->execRaw(QStringLiteral("LOCK TABLE sales_order IN ACCESS EXCLUSIVE MODE")); !s)
                    return end(s.error().description);
            // On a file the upgrade's statement gives up after a wait of its own: the hold ends
            // short of it, counted from when the upgrade began to wait, however long the start-up
            // took to get there.
            if (db->dialect().isPostgres())
                holdHere();
            else
                holdHere([] { return Database::writersWaiting() > 0; });
        }
        end({});
    }

    std::thread m_thread;
};

// Holds the upgrade on its own thread as it tells that it comes to invoice `at` (counted from 0)
// of the earlier ones: a step held in the middle of its count.
class StepHold : public UpgradeHold {
public:
    StepHold(qint64 at, int atMostMs) : UpgradeHold(atMostMs), m_at(at) {}
    ~StepHold() override { letGo(); }
    schema::UpgradeProgress onTheUpgradesThread()
    {
        return [this](qint64 done, qint64 total) {
            if (total > 0 && done == m_at && !std::exchange(m_reached, true))
                holdHere();
        };
    }

private:
    const qint64 m_at;
    bool m_reached = false;
};

// Counts the paints of the splash's status line: all of them, and those that showed the upgrade
// while the statement was held.
class StatusLinePaints : public QObject {
public:
    explicit StatusLinePaints(const UpgradeHold& hold) : m_hold(hold) { qApp->installEventFilter(this); }
    ~StatusLinePaints() override { qApp->removeEventFilter(this); }
    int all = 0;
    int upgradeWhileHeld = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("lblmsg")) {
            ++all;
            if (auto* line = qobject_cast<QLabel*>(watched);
                line && line->text().startsWith(kUpgradingSaid) && m_hold.holds())
                ++upgradeWhileHeld;
        }
        return false;
    }

private:
    const UpgradeHold& m_hold;
};

// What a person looking at the screen saw while the upgrade was held, taken by the windows'
// thread's own timer: once the splash says what the case expects while the upgrade is held (the
// program counts its two seconds from the upgrade's own start), a picture of the splash, then a
// repaint asked for and seen (or not) before the hold is let go.
struct SplashSeen {
    bool looked = false;
    QString lastSaid;  // what the status line said when the watch ended
    QImage picture;
    int paintsOfTheUpgrade = 0;
    bool repaintedWhileHeld = false;
    // Whatever of the program beyond the splash and its connection was there when it looked.
    QStringList startedMeanwhile;
};

// How long a hold lasts if the windows' thread never lets it go: on a file below the five seconds
// a statement waits for another writer before it gives up.
constexpr int kHeldAtMostMs = 30000;
constexpr int kHeldOnAFileAtMostMs = 4500;
int heldAtMostMs(const ConnectionTarget& target) { return target.isFile() ? kHeldOnAFileAtMostMs : kHeldAtMostMs; }

class SplashWatch {
public:
    SplashWatch(UpgradeHold& hold, const QString& said, std::function<SplashWindow*()> splash,
                std::function<QStringList()> started)
        : m_hold(hold), m_said(said), m_paints(hold), m_splash(std::move(splash)), m_started(std::move(started))
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { look(); });
        m_timer.start(10);
    }
    SplashSeen seen;

private:
    void look()
    {
        SplashWindow* s = m_splash();
        if (s)
            seen.lastSaid = s->statusLine()->text();
        if (!seen.looked) {
            if (!s || s->statusLine()->text() != m_said || !m_hold.holds())
                return;
            seen.looked = true;
            seen.startedMeanwhile = m_started();
            seen.picture = s->grab().toImage();
            m_paintsBefore = m_paints.all;
            s->update();
            return;
        }
        if (m_paints.all == m_paintsBefore && m_hold.holds())
            return;
        seen.repaintedWhileHeld = m_hold.holds() && m_paints.all > m_paintsBefore;
        seen.paintsOfTheUpgrade = m_paints.upgradeWhileHeld;
        m_timer.stop();
        m_hold.letGo();
    }

    UpgradeHold& m_hold;
    const QString m_said;
    StatusLinePaints m_paints;
    std::function<SplashWindow*()> m_splash;
    std::function<QStringList()> m_started;
    int m_paintsBefore = 0;
    QTimer m_timer;
};

void expectShownWhileHeld(const SplashSeen& seen, const QString& said, const char* caseName)
{
    ASSERT_TRUE(seen.looked) << "the windows' thread never saw the splash say \"" << said.toStdString()
                             << "\" while the upgrade was held; it said \"" << seen.lastSaid.toStdString() << "\"";
    EXPECT_GT(seen.paintsOfTheUpgrade, 0) << "the status line was never painted saying so while the upgrade was held";
    EXPECT_TRUE(seen.repaintedWhileHeld) << "a repaint asked for while the upgrade was held did not come";
    EXPECT_EQ(seen.startedMeanwhile, QStringList());
    if (!seen.picture.isNull())
        keptPictures::keep(seen.picture, QStringLiteral("splash-upgrading-") + QLatin1String(caseName));
}

struct HeldCase {
    const char* name;
    bool wholeStartUp;  // else the upgrade beside a splash of its own, on either engine
    bool aStatement;    // held in a statement, else on the upgrade's own thread at the second invoice
    QString said;
};

class UpgradeOnScreen : public ::testing::TestWithParam<HeldCase> {};

}  // namespace

TEST_P(UpgradeOnScreen, SaysSoAndRepaintsWhileTheUpgradeIsHeld)
{
    const HeldCase& c = GetParam();
    if (c.wholeStartUp && TestDatabase::postgresRequested())
        GTEST_SKIP() << "database.ini names no schema of the test server";
    ScriptedUi::Scope scope;
    ScriptedUi& ui = scope.ui();
    const QString latest = QString::number(schema::latestVersion());

    if (c.wholeStartUp) {
        StartUpHome home;
        ASSERT_TRUE(home.ready());
        StatementHold hold(home.target(), kHeldOnAFileAtMostMs);
        ASSERT_TRUE(hold.waitUntilHeld()) << hold.failure();
        OrvantaRun run(home.paths);
        WindowRegistry& windows = *run.context().windows;
        SplashWatch watch(
            hold, c.said, [&] { return windows.find<SplashWindow>(QStringLiteral("frmSplash")); },
            [&] {
                QStringList started;
                for (QWidget* w : windows.loaded())
                    if (w != windows.find(QStringLiteral("frmSplash")))
                        started << w->objectName();
                if (windows.isLoaded(QStringLiteral("MainMenuFrm")))
                    started << QStringLiteral("MainMenuFrm");
                if (run.context().db)
                    started << QStringLiteral("the connection handed to the windows");
                if (run.context().cache)
                    started << QStringLiteral("the cached lists");
                return started;
            });
        ASSERT_TRUE(run.start());
        expectShownWhileHeld(watch.seen, c.said, c.name);
        EXPECT_EQ(ui.messages(), QStringList());
        EXPECT_EQ(versionOf(*run.context().db), latest);
        return;
    }

    TestDatabase t(false);
    previousBooks(t.db(), 3);
    SplashOnItsOwn shown(ui);
    SplashWindow& splash = shown.splash;
    splash.setStep(QStringLiteral("Connecting to Database"));
    std::unique_ptr<StatementHold> statement;
    std::unique_ptr<StepHold> step;
    if (c.aStatement) {
        statement = std::make_unique<StatementHold>(t.target(), heldAtMostMs(t.target()));
        ASSERT_TRUE(statement->waitUntilHeld()) << statement->failure();
    } else {
        step = std::make_unique<StepHold>(1, kHeldAtMostMs);
    }
    UpgradeHold& hold = statement ? static_cast<UpgradeHold&>(*statement) : *step;
    SplashWatch watch(hold, c.said, [&] { return &splash; }, [] { return QStringList(); });
    const Status s = migrateBesideTheWindows(t.db(), upgradeProgressDisplay(),
                                             step ? step->onTheUpgradesThread() : schema::UpgradeProgress());
    ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    expectShownWhileHeld(watch.seen, c.said, c.name);
    EXPECT_EQ(versionOf(t.db()), latest);
}

INSTANTIATE_TEST_SUITE_P(
    UpgradeOnScreen, UpgradeOnScreen,
    ::testing::Values(HeldCase{"TheWholeStartUpWhileAStatementWaits", true, true, kUpgradingSaid},
                      HeldCase{"BesideASplashWhileAStatementWaits", false, true, kUpgradingSaid},
                      HeldCase{"BesideASplashWhileAnInvoiceIsHeld", false, false,
                            QStringLiteral("Upgrading the database: 1 of 3 invoices done")}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// Nearly every start finds the database at this version: its version is read, nothing is shown,
// and nothing else is run.
TEST(UpgradeBesideTheWindows, ADatabaseAtThisVersionHasOnlyItsVersionReadAndShowsNothing)
{
    TestDatabase t;
    int told = 0;
    const auto count = [&](qint64, qint64) { ++told; };
    Status s = okStatus();
    const QVector<StatementSeen> seen = t->statementsRun([&] { s = migrateBesideTheWindows(t.db(), count, count); });
    ASSERT_TRUE(s.ok()) << s.error().description.toStdString();
    EXPECT_EQ(told, 0);
    QStringList sql;
    for (const StatementSeen& st : seen)
        sql << st.sql;
    EXPECT_EQ(sql.size(), 2) << sql.join(QStringLiteral(" | ")).toStdString();
}
