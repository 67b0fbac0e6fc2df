// How soon the windows' thread answers while something slow runs beside it, on a real clock: the
// figures a busy machine moves, measured here rather than held to in the tests.
//   - a hand-off to the desktop: the longest the thread goes without an event while a desktop
//     program that takes a second runs (the program is a stand-in that waits and ends in failure,
//     so the end is heard);
//   - an upgrade held in a statement (another connection holds the write of a file): how long
//     after the upgrade's first report the splash's status line says so, and the longest a repaint
//     asked for while it is held takes to come.
// Each run of a row is one such hand-off or upgrade; the figure is its own, not the run's length.
#include "bench/BenchCases.h"

#include "app/UpgradeOnScreen.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "ui/QtUiServices.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <condition_variable>
#include <stdexcept>
#include <thread>

namespace bench {

namespace {

qint64 nowMs()
{
    return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// The promises these rows measure.
constexpr double kLongestPauseMs = 1000;
constexpr double kUpgradeSaidFromMs = 2000;
constexpr double kUpgradeSaidByMs = 2500;
constexpr double kRepaintMs = 500;

void handOffPause(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("slow-viewer"));
    QFile f(program);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the stand-in program");
    f.write("#!/bin/sh\nsleep 1\nexit 1\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ui::QtServices services;
    for (auto _ : state) {
        bool ended = false;
        qint64 last = nowMs(), longest = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 t = nowMs();
            longest = std::max(longest, t - last);
            last = t;
        });
        beat.start(5);
        QEventLoop loop;
        services.startProgram(program, {dir.filePath(QStringLiteral("list.csv"))}, [&] {
            ended = true;
            loop.quit();
        });
        longest = std::max(longest, nowMs() - last);
        last = nowMs();
        if (!ended)
            loop.exec();
        longest = std::max(longest, nowMs() - last);
        state.SetIterationTime(double(longest) / 1000.0);
    }
}

// Another connection's hold on the file's write, on a thread of its own: until let go, or 4.5 s
// after the upgrade began to wait for it (short of the 5 s after which the upgrade would give up).
class WriteHold {
public:
    explicit WriteHold(const ConnectionTarget& target) : m_thread([this, target] { hold(target); })
    {
        std::unique_lock<std::mutex> l(m_lock);
        m_changed.wait(l, [this] { return m_state != State::Starting; });
        if (m_state != State::Holding)
            throw std::runtime_error("the write could not be held");
    }
    ~WriteHold()
    {
        letGo();
        m_thread.join();
    }
    void letGo()
    {
        std::lock_guard<std::mutex> l(m_lock);
        m_letGo = true;
        m_changed.notify_all();
    }
    bool holds()
    {
        std::lock_guard<std::mutex> l(m_lock);
        return m_state == State::Holding;
    }

private:
    enum class State { Starting, Holding, Done };
    void hold(const ConnectionTarget& target)
    {
        DbError err;
        auto db = Database::open(target, &err);
        std::unique_lock<std::mutex> l(m_lock);
        if (!db) {
            m_state = State::Done;
            m_changed.notify_all();
            return;
        }
        Transaction tx(*db);
        m_state = tx.ok() ? State::Holding : State::Done;
        m_changed.notify_all();
        while (tx.ok() && !m_letGo && Database::writersWaiting() == 0)
            m_changed.wait_for(l, std::chrono::milliseconds(10));
        m_changed.wait_for(l, std::chrono::milliseconds(4500), [this] { return m_letGo; });
        m_state = State::Done;
        l.unlock();
        tx.rollback();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    State m_state = State::Starting;
    bool m_letGo = false;
    std::thread m_thread;
};

// Counts the paints of one widget.
class Paints : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

struct HeldUpgrade {
    double saidAfterMs = 0;      // from the upgrade's first report to the status line saying so
    double longestRepaintMs = 0;  // a repaint asked for while held, to its paint
};

// One upgrade of a file of an earlier version, held in a statement, watched from this thread.
HeldUpgrade heldUpgrade()
{
    QTemporaryDir dir;
    const ConnectionTarget target = ConnectionTarget::sqliteFile(dir.filePath(QStringLiteral("earlier.db")));
    DbError err;
    auto db = Database::open(target, &err, true);
    if (!db || !schema::migrateTo(*db, 12))
        throw std::runtime_error("cannot make a database of an earlier version");
    ui::QtServices services;
    ui::Services* before = &ui::services();
    ui::setServices(&services);
    QLabel line;
    line.resize(400, 20);
    line.show();
    services.setStatusPanel(&line);
    Paints paints;
    line.installEventFilter(&paints);

    HeldUpgrade figures;
    qint64 started = 0;
    const schema::UpgradeProgress display = upgradeProgressDisplay([&started] {
        const qint64 t = nowMs();
        if (started == 0)
            started = t;
        return t;
    });
    WriteHold hold(target);
    // Once said: a repaint asked for every 50 ms, each timed to its paint; five of them, then the
    // hold is let go.
    int repaints = 0, paintsBefore = 0;
    qint64 askedAt = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 t = nowMs();
        if (figures.saidAfterMs == 0) {
            if (line.text().startsWith(QLatin1String("Upgrading the database")) && started > 0)
                figures.saidAfterMs = double(t - started);
            return;
        }
        if (askedAt != 0 && paints.count == paintsBefore)
            return;
        if (askedAt != 0) {
            figures.longestRepaintMs = std::max(figures.longestRepaintMs, double(t - askedAt));
            if (++repaints == 5 || !hold.holds()) {
                watch.stop();
                hold.letGo();
                return;
            }
        }
        paintsBefore = paints.count;
        askedAt = t;
        line.update();
    });
    watch.start(5);
    const Status s = migrateBesideTheWindows(*db, display);
    services.setStatusPanel(nullptr);
    ui::setServices(before);
    if (!s)
        throw std::runtime_error("the upgrade failed: " + s.error().description.toStdString());
    if (figures.saidAfterMs == 0)
        throw std::runtime_error("the upgrade was never said while it was held");
    return figures;
}

void upgradeSaid(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(heldUpgrade().saidAfterMs / 1000.0);
}

void upgradeRepaint(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(heldUpgrade().longestRepaintMs / 1000.0);
}

}  // namespace

void registerResponsivenessCases()
{
    // Each run one hand-off or one upgrade of a few seconds: its own figure, not a mean of many.
    Target pause{0, kLongestPauseMs, "", "longest the window's thread goes without an event while a desktop program runs 1 s",
                 true};
    pause.iterations = 1;
    pair("HandOffLongestPause", pause, handOffPause);
    Target said{0, kUpgradeSaidByMs, "", "the splash says the upgrade, from the upgrade's first report (not before 2 s)",
                true};
    said.atLeastMs = kUpgradeSaidFromMs;
    said.iterations = 1;
    pair("UpgradeSaid", said, upgradeSaid);
    Target repaint{0, kRepaintMs, "", "longest a repaint of the splash asked for while a statement holds the upgrade takes",
                   true};
    repaint.iterations = 1;
    pair("UpgradeRepaint", repaint, upgradeRepaint);
}

}  // namespace bench
