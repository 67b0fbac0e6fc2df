// Start-up to a usable main window, each run a process of its own as a user starts the program:
// from the moment the process is started to the main window and the login window on the screen
// (their first paint), and to the end of the start-up loads; the process's resident memory at
// each. An empty Qt main window in a process of its own is measured the same way beside it.
//
//   orvanta-startup --db <file or postgresql://...> [--runs N]
//
// The database must hold a user (the runs take the login path); one is added when it has none.

#include "app/Startup.h"
#include "core/AppPaths.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/Values.h"
#include "shell/rules/UserAccounts.h"
#include "ui/QtUiServices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

double residentMb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Notes the first paint of the watched window.
class FirstPaint : public QObject {
public:
    QWidget* watched = nullptr;
    qint64 at = 0;
    double mb = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!at && e->type() == QEvent::Paint && o == watched) {
            at = nowMs();
            mb = residentMb("VmRSS:");
        }
        return false;
    }
};

void report(const FirstPaint& p, qint64 done, double doneMb)
{
    std::printf("%lld %.1f %lld %.1f %.1f\n", static_cast<long long>(p.at), p.mb, static_cast<long long>(done), doneMb,
                residentMb("VmHWM:"));
    std::fflush(stdout);
}

int runOnce(int argc, char** argv, const QString& iniFolder, bool empty)
{
    sqlvalue::settleLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brackwell"));
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    ui::QtServices services;
    ui::setServices(&services);
    QTimer::singleShot(60000, &app, [] { std::_Exit(3); });  // a dialog nobody answers
    FirstPaint paint;
    app.installEventFilter(&paint);
    if (empty) {
        QMainWindow w;
        paint.watched = &w;
        w.showMaximized();
        while (!paint.at)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        report(paint, nowMs(), residentMb("VmRSS:"));
        return 0;
    }
    AppPaths paths;
    paths.roaming = iniFolder + QStringLiteral("/roaming/");
    paths.local = iniFolder + QStringLiteral("/local/");
    paths.program = iniFolder + QStringLiteral("/program/");
    OrvantaRun run(paths);
    if (!run.start())
        return 1;
    paint.watched = run.mainWindow();
    if (!run.checkUsers())
        return 1;
    const qint64 done = nowMs();
    const double doneMb = residentMb("VmRSS:");
    while (!paint.at)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    report(paint, done, doneMb);
    return 0;
}

bool ensureUser(const QString& where)
{
    auto target = ConnectionTarget::parse(where);
    DbError err;
    auto db = target ? Database::open(*target, &err) : nullptr;
    if (!db)
        return false;
    UserAccounts accounts(*db);
    auto any = accounts.anyUsers();
    if (!any)
        return false;
    if (*any)
        return true;
    return accounts.addUser(Session{}, UserDetails{QStringLiteral("BENCH"), QStringLiteral("B"), 1, true},
                            QStringLiteral("bench"))
        .ok();
}

struct Figures {
    QList<double> shownMs, shownMb, doneMs, doneMb, peakMb;
};

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool runMany(const QString& folder, bool empty, int runs, Figures* f)
{
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QStringList args{QStringLiteral("--once"), folder};
        if (empty)
            args << QStringLiteral("--empty");
        const qint64 started = nowMs();
        p.start(QCoreApplication::applicationFilePath(), args);
        if (!p.waitForFinished(90000) || p.exitCode() != 0) {
            std::fprintf(stderr, "orvanta-startup: a run failed: %s\n", p.readAllStandardError().constData());
            return false;
        }
        const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split(' ');
        f->shownMs << double(v.value(0).toLongLong() - started);
        f->shownMb << v.value(1).toDouble();
        f->doneMs << double(v.value(2).toLongLong() - started);
        f->doneMb << v.value(3).toDouble();
        f->peakMb << v.value(4).toDouble();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--once") == 0) {
            const QString folder = QString::fromLocal8Bit(argv[i + 1]);
            const bool empty = i + 2 < argc && qstrcmp(argv[i + 2], "--empty") == 0;
            return runOnce(argc, argv, folder, empty);
        }

    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("db"), QStringLiteral("The database: a file path or a postgresql:// address."),
                 QStringLiteral("target")});
    p.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each (default 11)."), QStringLiteral("n")});
    p.process(app);
    const QString where = p.value(QStringLiteral("db"));
    const int runs = p.isSet(QStringLiteral("runs")) ? p.value(QStringLiteral("runs")).toInt() : 11;
    if (where.isEmpty() || !ensureUser(where)) {
        std::fprintf(stderr, "orvanta-startup: --db must name an Orvanta database\n");
        return 2;
    }
    QTemporaryDir home;
    QDir().mkpath(home.path() + QStringLiteral("/roaming"));
    QFile ini(home.path() + QStringLiteral("/roaming/database.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 2;
    ini.write((where + QStringLiteral("\r\n")).toUtf8());
    ini.close();

    Figures program, empty;
    if (!runMany(home.path(), true, runs, &empty) || !runMany(home.path(), false, runs, &program))
        return 1;
    std::printf("medians of %d runs, each a process of its own (load average %s)\n", runs,
                qPrintable(QString::fromLatin1([] {
                               QFile f(QStringLiteral("/proc/loadavg"));
                               return f.open(QIODevice::ReadOnly) ? f.readAll().left(14) : QByteArray("?");
                           }())));
    std::printf("| | main window on the screen ms | resident MB then | start-up loads done ms | resident MB then | "
                "peak MB |\n|---|---:|---:|---:|---:|---:|\n");
    std::printf("| Orvanta | %.0f | %.1f | %.0f | %.1f | %.1f |\n", median(program.shownMs), median(program.shownMb),
                median(program.doneMs), median(program.doneMb), median(program.peakMb));
    std::printf("| an empty Qt main window | %.0f | %.1f | | | %.1f |\n", median(empty.shownMs), median(empty.shownMb),
                median(empty.peakMb));
    return 0;
}
