/*
 * Stages two workstations on one database within one process and measures what the calling thread
 * goes through while it takes in the other's commit. The near one lives on the calling thread with
 * its cache, navigator and windows; the other keeps its connection on a second thread and is
 * reached by blocking calls. After work has been committed through run, followed turns the calling
 * thread's event loop, where a timer polls the heard and in-place conditions, which can ask a
 * Hearing, and records the gaps between ticks. Both workstations are built at first use and
 * released by callbacks left with atEnd.
 */
#include "bench/Following.h"

#include "bench/BenchCases.h"

#include "app/Registration.h"
#include "ui/AsideList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <time.h>

namespace bench {

namespace {

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What this thread itself has spent of the processor, whatever else the machine ran meanwhile.
double threadCpuMs()
{
    // Zeroed first, so a clock call that fails reads as 0. A reading of 2 s and 500,000,000 ns
    // comes out as 2500 ms.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

// Never returns, so the lines after a failed check can use the connection without testing it
// again.
[[noreturn]] void fail(const QString& what, const DbError& e)
{
    throw std::runtime_error((what + QStringLiteral(": ") + e.description).toStdString());
}

}  // namespace

ui::Answer QuietServices::message(QWidget*, const QString& text, ui::Buttons, ui::Icon, const QString&)
{
    // Answers Ok whatever buttons were asked for, so the caller goes on at once. The flag stays
    // set after the first message, as nothing here clears it.
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    failed = true;
    return ui::Answer::Ok;
}

// ---- this workstation

Workstation::Workstation(const ConnectionTarget& target)
{
    // The services are a member of this object. When a constructor throws, its destructor does not
    // run, so the catch has to take the pointer back before the member is gone.
    ui::setServices(&services);
    try {
        start(target);
    } catch (...) {
        ui::setServices(nullptr);
        throw;
    }
}

void Workstation::start(const ConnectionTarget& target)
{
    DbError err;
    db = Database::open(target, &err);
    if (!db)
        fail(QStringLiteral("this workstation's connection"), err);
    // It follows the others from before its lists are read, as the program starts.
    if (auto s = db->followOtherWorkstations(); !s)
        fail(QStringLiteral("not following"), s.error());
    cache = std::make_unique<LookupCache>(*db);
    for (auto& step : cache->startupSteps())
        if (auto s = step.run(); !s)
            fail(step.caption, s.error());
    cache->awaitWholeReads();  // the contacts, read aside at start-up, in place before the first run
    extraReport().push_back(QStringLiteral("kept contacts of a following workstation: %1, the index of their numbers %2 MB")
                                .arg(cache->contactList.size())
                                .arg(cache->contactList.indexBytes() / 1048576.0, 0, 'f', 1)
                                .toStdString());
    // The context holds plain pointers to what this object owns, so they are filled in before the
    // navigator and the window registration are given the context.
    app.db = db.get();
    app.cache = cache.get();
    app.windows = &windows;
    navigator = std::make_unique<AppNavigator>(app);
    app.navigator = navigator.get();
    app.session = adminUser();
    registerAllWindows(app);
    // The first customer in the list's order; with none there, the account stays empty.
    for (const ContactRow& c : cache->contactList)
        if (c.status == QLatin1String("Customer")) {
            account = c.accountNo;
            break;
        }
}

Workstation::~Workstation()
{
    // Windows go first, while the cache and the connection they were opened over still exist. The
    // cache was built on the connection and goes before it, and the services are withdrawn last so
    // that closing can still use them.
    closeWindows();
    cache.reset();
    db.reset();
    ui::setServices(nullptr);
}

void Workstation::catchUp()
{
    db->catchUp();
    QCoreApplication::processEvents();
}

void Workstation::closeWindows()
{
    windows.unloadAll();
    // Deferred deletions are sent by name because processEvents, called outside a running event
    // loop, leaves them waiting, and closed windows would then outlive this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

bool Workstation::keptContactShows(const QString& accountNo, const QString& contactName) const
{
    // An account can have several kept contacts; one with exactly this name, letter case included,
    // is enough. An account with none gives false.
    const QVector<ContactRow> kept = cache->contactsNumbered(accountNo);
    return std::any_of(kept.begin(), kept.end(), [&](const ContactRow& c) { return c.contactName == contactName; });
}

bool Workstation::keeps(const QString& accountNo) const { return !cache->contactsNumbered(accountNo).isEmpty(); }

Workstation& workstation()
{
    // If the constructor throws, the pointer stays empty and no release is registered, so the next
    // call tries again.
    static std::unique_ptr<Workstation> w;
    if (!w) {
        w = std::make_unique<Workstation>(ctx().db->target());
        atEnd().push_back([] { w.reset(); });
    }
    return *w;
}

// ---- the other workstation

OtherWorkstation::OtherWorkstation(const ConnectionTarget& target)
{
    m_thread.setObjectName(QStringLiteral("other workstation"));
    // Calls invoked on this object run on the thread it was moved to. It has no parent, since an
    // object with one cannot be moved, and is deleted as the thread finishes.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
    DbError err;
    // Starts as ok so that a failed open is reported by the first check below. Capturing these
    // locals by reference works because the blocking call returns only after the lambda has run.
    Status following = okStatus();
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            m_db = Database::open(target, &err);
            if (m_db)
                following = m_db->followOtherWorkstations();
        },
        Qt::BlockingQueuedConnection);
    if (!m_db)
        fail(QStringLiteral("the other workstation's connection"), err);
    if (!following)
        fail(QStringLiteral("the other workstation does not follow"), following.error());
}

OtherWorkstation::~OtherWorkstation()
{
    // The connection is closed on the thread that opened it, and before quit: once that event loop
    // has ended, a blocking call to it would wait forever.
    QMetaObject::invokeMethod(m_context, [this] { m_db.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void OtherWorkstation::run(const std::function<void(Database&)>& work)
{
    // An exception must not pass through Qt's event delivery on the other thread, so it is caught
    // there, carried over and thrown again here. Calling run from inside `work` would deadlock, as
    // the thread would wait for itself.
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        m_context,
        [&] {
            try {
                work(*m_db);
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

OtherWorkstation& otherWorkstation()
{
    static std::unique_ptr<OtherWorkstation> other;
    if (!other) {
        other = std::make_unique<OtherWorkstation>(ctx().db->target());
        atEnd().push_back([] { other.reset(); });
    }
    return *other;
}

// ---- what was heard

Hearing::Hearing(ChangeNotices& notices)
{
    // These lambdas capture this and have no receiver object to end the connection for them, so
    // the handles are kept for the destructor to disconnect.
    m_connections << QObject::connect(&notices, &ChangeNotices::contactRowsChanged,
                                      [this](const QStringList& accounts, bool all) {
                                          for (const QString& a : accounts)
                                              m_accounts.insert(a);
                                          m_allContacts = m_allContacts || all;
                                      });
    m_connections << QObject::connect(&notices, &ChangeNotices::documentsChanged,
                                      [this](ChangeNotices::Document kind, const QList<qint64>& numbers) {
                                          const int k = int(kind);
                                          if (numbers.isEmpty())
                                              m_someDocuments[k] = true;
                                          for (qint64 n : numbers)
                                              m_documents[k].insert(n);
                                      });
}

Hearing::~Hearing()
{
    for (const auto& c : m_connections)
        QObject::disconnect(c);
}

bool Hearing::documentsNamed(ChangeNotices::Document kind, const QSet<qint64>& numbers) const
{
    const int k = int(kind);
    // With only 4 announced, asking for {4, 7} gives false until 7 comes too, in the same notice
    // or a later one. A notice without numbers makes it true for any set of that kind, and an
    // empty set is true from the start.
    return m_someDocuments[k] || m_documents[k].contains(numbers);
}

// ---- the window thread's pauses

Pause followed(const std::function<bool()>& heard, const std::function<bool()>& inPlace,
               const std::function<void()>& act)
{
    constexpr int kTickMs = 5;
    // Once the change is in place: what it left queued on the thread runs meanwhile.
    constexpr double kAfterwardsMs = 250;
    constexpr double kNeverHeardMs = 120000;
    constexpr double kNeverInPlaceMs = 600000;

    Pause pause;
    const double cpuAtStart = threadCpuMs();
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    const double start = nowMs();
    // Minus one marks a stage not reached yet. Each tick handles one stage and returns: heard at
    // 40 ms, the change is in place at the 45 ms tick at the earliest, and the loop ends at the
    // first tick from 295 ms on.
    double last = start, heardAt = -1, placedAt = -1;
    const char* failed = nullptr;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double t = nowMs();
        // A busy thread cannot deliver the tick, so 80 ms of uninterrupted work shows up as one
        // gap of at least 80 ms.
        pause.longestMs = std::max(pause.longestMs, t - last);
        last = t;
        if (heardAt < 0) {
            if (heard()) {
                heardAt = t;
            } else if (t - start > kNeverHeardMs) {
                // Only noted here and thrown after exec returns, because an exception must not
                // leave a slot through Qt's event loop.
                failed = "what the other workstation committed was not heard within two minutes";
                loop.quit();
            }
            return;
        }
        if (placedAt < 0) {
            if (!inPlace || inPlace()) {
                placedAt = t;
                pause.inPlaceMs = t - start;
            } else if (t - heardAt > kNeverInPlaceMs) {
                failed = "what the other workstation committed was not in place ten minutes after it was heard";
                loop.quit();
            }
            return;
        }
        if (t - placedAt >= kAfterwardsMs)
            loop.quit();
    });
    tick.start(kTickMs);
    if (act)
        QTimer::singleShot(0, &loop, act);
    loop.exec();
    // Counts the stretch from the last tick to the loop's return as well.
    pause.longestMs = std::max(pause.longestMs, nowMs() - last);
    pause.cpuMs = threadCpuMs() - cpuAtStart;
    if (failed)
        throw std::runtime_error(failed);
    return pause;
}

void untilReadAside(const QWidget* window) { ui::AsideListBase::untilRead(window); }

}  // namespace bench
