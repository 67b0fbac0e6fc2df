#include "app/UpgradeOnScreen.h"

#include "core/db/Database.h"
#include "ui/UiServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocale>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace {

// An upgrade shows how far it has come once it has taken this long, and then at most this often.
constexpr qint64 kQuietUpgradeMs = 2000;
constexpr qint64 kUpgradeShownEveryMs = 100;

}  // namespace

schema::UpgradeProgress upgradeProgressDisplay(std::function<qint64()> now)
{
    if (!now)
        now = [] {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count());
        };
    return [now = std::move(now), started = qint64(-1), shown = qint64(-1), text = QString()](qint64 done,
                                                                                              qint64 total) mutable {
        const qint64 t = now();
        if (started < 0)
            started = t;
        // The last count is always shown; anything else at most so often.
        const bool lastCount = total > 0 && done == total;
        if (t - started < kQuietUpgradeMs || (shown >= 0 && t - shown < kUpgradeShownEveryMs && !lastCount))
            return;
        shown = t;
        const QLocale here;
        const QString said = total > 0 ? QStringLiteral("Upgrading the database: %1 of %2 invoices done")
                                             .arg(here.toString(done), here.toString(total))
                                       : QStringLiteral("Upgrading the database");
        if (said != std::exchange(text, said))
            ui::services().setStatusText(said);
    };
}

Status migrateBesideTheWindows(Database& db, const schema::UpgradeProgress& shown, const schema::UpgradeProgress& heard)
{
    // A database at this version, as nearly every start finds it, has nothing to upgrade and
    // nothing to show: no thread for it.
    if (const auto version = schema::currentVersion(db); version && *version == schema::latestVersion())
        return okStatus();
    // What the upgrade's thread last told, for this thread to show: the latest report, and the
    // last count of the invoices until it has been shown.
    struct Told {
        QMutex lock;
        bool any = false;
        qint64 done = 0, total = 0;
        std::optional<std::pair<qint64, qint64>> lastCount;
        bool newsPosted = false;
    } told;
    QObject here;
    const auto show = [&] {
        bool any = false;
        qint64 done = 0, total = 0;
        std::optional<std::pair<qint64, qint64>> lastCount;
        {
            QMutexLocker held(&told.lock);
            any = told.any;
            done = told.done;
            total = told.total;
            lastCount = std::exchange(told.lastCount, std::nullopt);
            told.newsPosted = false;
        }
        // Nothing is shown of a database that is made, or that was up to date already.
        if (!any || !shown)
            return;
        if (lastCount)
            shown(lastCount->first, lastCount->second);
        shown(done, total);
    };

    Status answer = okStatus();
    std::unique_ptr<QThread> upgrade(QThread::create([&] {
        answer = schema::migrate(db, [&](qint64 done, qint64 total) {
            {
                QMutexLocker held(&told.lock);
                told.any = true;
                told.done = done;
                told.total = total;
                if (total > 0 && done == total)
                    told.lastCount = std::make_pair(done, total);
                if (!std::exchange(told.newsPosted, true))
                    QMetaObject::invokeMethod(&here, show, Qt::QueuedConnection);
            }
            if (heard)
                heard(done, total);
        });
    }));
    QEventLoop loop;
    QObject::connect(upgrade.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // A statement may run for long without a word: what the upgrade last told is shown again so
    // often, so that the display, which counts the time, says so once it is due.
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, &here, show);
    again.start(int(kUpgradeShownEveryMs));
    upgrade->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A loop ended from elsewhere (the program asked to quit) does not cut the upgrade short: this
    // thread goes on painting until the upgrade has ended.
    while (!upgrade->wait(QDeadlineTimer(kUpgradeShownEveryMs)))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    again.stop();
    show();
    return answer;
}
