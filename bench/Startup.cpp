// Start-up to a usable main window, each run a process of its own as a user starts the program:
// from the moment the process is started to the first key the window handles. A key is pressed
// as soon as the main window is first painted (the earliest a user could), queued as the window
// system queues it, and timed when it reaches its widget: whatever start-up still does after the
// paint, the key waits for. The paint and the end of the start-up loads are timed too, and the
// process's resident memory at each, and, after the key, the moment every list read aside is in.
// An empty Qt main window in a process of its own is measured the same way beside it, its runs
// taking turns with the program's, so that a busy moment of the machine falls on both. Each figure
// is the median of the runs; the targets are stated against the empty window and each is
// reported met or missed. For reference, without a target, a third window is measured as often, in
// a pass of its own after the others: the empty main window showing one word, which is what any
// text on the screen costs a Qt program (the font configuration read and a font made), where the
// empty window shows none.
//
//   orvanta-startup --db <file or postgresql://...> [--runs N]
//
// The database must hold a user (the runs take the login path); one is added when it has none.

#include "bench/PlainNumbers.h"

#include "app/Startup.h"
#include "app/StartupAside.h"
#include "core/AppPaths.h"
#include "core/LookupCache.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/Values.h"
#include "shell/rules/UserAccounts.h"
#include "ui/QtUiServices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QKeyEvent>
#include <QLabel>
#include <QDateTime>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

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

// The first key is handled within this many times an empty Qt main window's, measured in the same
// run; the resident size then is within as many times the empty window's, beside what the program
// must hold then (its kept lists as they stand at the key).
constexpr double kTimesTheEmptyWindow = 1.5;

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0) : QByteArray("?");
}

// The first usable moment of the watched window: its first paint, when a key is pressed, and
// the moment that key reaches a widget.
class FirstKey : public QObject {
public:
    QWidget* watched = nullptr;
    qint64 paintAt = 0, keyAt = 0;
    double paintMb = 0, keyMb = 0;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!paintAt && e->type() == QEvent::Paint && o == watched) {
            paintAt = nowMs();
            paintMb = residentMb("VmRSS:");
            press();
        }
        if (paintAt && !keyAt && e->type() == QEvent::KeyPress && o->isWidgetType()
            && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Shift) {
            keyAt = nowMs();
            keyMb = residentMb("VmRSS:");
        }
        return false;
    }

private:
    // Into the window system's queue, to the window that has the focus when it is taken out, as
    // a keyboard's key: the program's own event processing decides when it is handled. A shift
    // alone changes nothing in any window.
    static void press()
    {
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            nullptr, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    }
};

// What the kept lists hold as they stand, in MB: the purchase orders as they are kept, and each
// contact's texts (each counted with a header of its own, though a contact's own texts share one).
double keptListsMb(const LookupCache& cache)
{
    qint64 bytes = cache.poNumList.bytes() + cache.contactList.indexBytes();
    for (const ContactRow& c : cache.contactList) {
        bytes += qint64(sizeof(ContactRow));
        for (const QString* t : {&c.status, &c.accountName, &c.accountNo, &c.street, &c.street1, &c.town, &c.county,
                                 &c.country, &c.postCode, &c.phoneNo, &c.contactName, &c.fax, &c.taxCode, &c.mobile,
                                 &c.email})
            if (!t->isEmpty())
                bytes += 2 * (t->size() + 1) + 16;
    }
    return double(bytes) / 1048576.0;
}

// After the first key: the kept lists and the resident size once every list read aside is in.
struct Later {
    double heldAtKeyMb = 0, inMb = 0, heldInMb = 0;
    qint64 inAt = 0;
};

// One run's figures on one line, in ms since the epoch and MB: the key handled and the resident
// size then, the start-up loads done and the resident size then, the peak, the first paint and
// the resident size then; the kept lists at the key, and once every list is in: when, the
// resident size then and the lists then.
void report(const FirstKey& k, qint64 done, double doneMb, const Later& l)
{
    std::printf("%lld %.1f %lld %.1f %.1f %lld %.1f %.2f %lld %.1f %.2f\n", static_cast<long long>(k.keyAt), k.keyMb,
                static_cast<long long>(done), doneMb, residentMb("VmHWM:"), static_cast<long long>(k.paintAt),
                k.paintMb, l.heldAtKeyMb, static_cast<long long>(l.inAt), l.inMb, l.heldInMb);
    std::fflush(stdout);
}

// What one run starts: the program, or a Qt main window of nothing but itself, or of one word.
enum class Started { Program, EmptyWindow, OneWord };

const char* optionOf(Started s) { return s == Started::EmptyWindow ? "--empty" : "--one-word"; }

int runOnce(int argc, char** argv, const QString& iniFolder, Started started)
{
    const bool empty = started != Started::Program;
    // As the program's main does.
    if (!empty)
        startup::readFontConfigAside();
    sqlvalue::settleLocalTimeZone();
    QApplication app(argc, argv);
    bench::plainNumbers();
    QApplication::setOrganizationName(QStringLiteral("Brackwell"));
    QApplication::setApplicationName(QStringLiteral("Orvanta"));
    ui::QtServices services;
    ui::setServices(&services);
    QTimer::singleShot(60000, &app, [] { std::_Exit(3); });  // a dialog nobody answers
    FirstKey key;
    app.installEventFilter(&key);
    if (empty) {
        QMainWindow w;
        if (started == Started::OneWord)
            w.setCentralWidget(new QLabel(QStringLiteral("Orvanta"), &w));
        key.watched = &w;
        w.showMaximized();
        while (!key.keyAt)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        report(key, key.paintAt, key.paintMb, Later{0, key.keyMb, 0, key.keyAt});
        return 0;
    }
    AppPaths paths;
    paths.roaming = iniFolder + QStringLiteral("/roaming/");
    paths.local = iniFolder + QStringLiteral("/local/");
    paths.program = iniFolder + QStringLiteral("/program/");
    OrvantaRun run(paths);
    if (!run.start())
        return 1;
    key.watched = run.mainWindow();
    if (!run.checkUsers())
        return 1;
    const qint64 done = nowMs();
    const double doneMb = residentMb("VmRSS:");
    // As the program's event loop goes on after start-up.
    Later later;
    while (!key.keyAt)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    later.heldAtKeyMb = keptListsMb(*run.context().cache);
    // The lists read aside, once in.
    run.context().cache->awaitWholeReads();
    later.inAt = nowMs();
    later.inMb = residentMb("VmRSS:");
    later.heldInMb = keptListsMb(*run.context().cache);
    report(key, done, doneMb, later);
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
    QList<double> keyMs, keyMb, doneMs, doneMb, peakMb, paintMs, paintMb, heldAtKeyMb, inMs, inMb, heldInMb;
};

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool measureRun(const QString& folder, Started what, Figures* f)
{
    {
        QProcess p;
        QStringList args{QStringLiteral("--once"), folder};
        if (what != Started::Program)
            args << QString::fromLatin1(optionOf(what));
        const qint64 started = nowMs();
        p.start(QCoreApplication::applicationFilePath(), args);
        if (!p.waitForFinished(90000) || p.exitCode() != 0) {
            std::fprintf(stderr, "orvanta-startup: a run failed: %s\n", p.readAllStandardError().constData());
            return false;
        }
        const QList<QByteArray> v = p.readAllStandardOutput().trimmed().split(' ');
        if (v.size() < 11) {
            std::fprintf(stderr, "orvanta-startup: a run gave no figures\n");
            return false;
        }
        f->keyMs << double(v[0].toLongLong() - started);
        f->keyMb << v[1].toDouble();
        f->doneMs << double(v[2].toLongLong() - started);
        f->doneMb << v[3].toDouble();
        f->peakMb << v[4].toDouble();
        f->paintMs << double(v[5].toLongLong() - started);
        f->paintMb << v[6].toDouble();
        f->heldAtKeyMb << v[7].toDouble();
        f->inMs << double(v[8].toLongLong() - started);
        f->inMb << v[9].toDouble();
        f->heldInMb << v[10].toDouble();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--once") == 0) {
            const QString folder = QString::fromLocal8Bit(argv[i + 1]);
            Started started = Started::Program;
            for (Started window : {Started::EmptyWindow, Started::OneWord})
                if (i + 2 < argc && qstrcmp(argv[i + 2], optionOf(window)) == 0)
                    started = window;
            return runOnce(argc, argv, folder, started);
        }

    QCoreApplication app(argc, argv);
    bench::plainNumbers();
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

    Figures program, empty, oneWord;
    const QByteArray loadBefore = loadAverage();
    for (int i = 0; i < runs; ++i)
        if (!measureRun(home.path(), Started::EmptyWindow, &empty) || !measureRun(home.path(), Started::Program, &program))
            return 1;
    // The window of one word in a pass of its own, after: run between the program's starts, even
    // with the empty window's between them, it leaves the work of making a font warm for the next
    // start of the program, which changes the program's figures and the verdict against the empty
    // window. Its own figures are therefore taken in another state of the machine than theirs.
    for (int i = 0; i < runs; ++i)
        if (!measureRun(home.path(), Started::OneWord, &oneWord))
            return 1;
    std::printf("start-up of %s: medians of %d runs of each, each a process of its own; load average (1 min) %s "
                "before, %s after\n\n",
                qPrintable(where), runs, loadBefore.constData(), loadAverage().constData());
    std::printf("| | first key handled ms | resident MB then | kept lists MB then | first paint ms | resident MB "
                "then | start-up loads done ms | every list in ms | resident MB then | kept lists MB then | peak MB "
                "|\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    std::printf("| Orvanta | %.0f | %.1f | %.2f | %.0f | %.1f | %.0f | %.0f | %.1f | %.2f | %.1f |\n", median(program.keyMs),
                median(program.keyMb), median(program.heldAtKeyMb), median(program.paintMs), median(program.paintMb),
                median(program.doneMs), median(program.inMs), median(program.inMb), median(program.heldInMb),
                median(program.peakMb));
    std::printf("| an empty Qt main window | %.0f | %.1f | | %.0f | %.1f | | | | | %.1f |\n", median(empty.keyMs),
                median(empty.keyMb), median(empty.paintMs), median(empty.paintMb), median(empty.peakMb));
    std::printf("| the empty window showing one word | %.0f | %.1f | | %.0f | %.1f | | | | | %.1f |\n",
                median(oneWord.keyMs), median(oneWord.keyMb), median(oneWord.paintMs), median(oneWord.paintMb),
                median(oneWord.peakMb));

    // The targets are those of the first key: the window is usable when it answers a key. Each run
    // of the program is held against the empty window's median of the same run; the resident size
    // beside what that run's kept lists held at its key.
    const double emptyKeyMs = median(empty.keyMs);
    const double emptyKeyMb = median(empty.keyMb);
    QList<double> keyTimes, keyResident;
    for (qsizetype i = 0; i < program.keyMs.size(); ++i) {
        keyTimes << program.keyMs[i] / emptyKeyMs;
        keyResident << program.keyMb[i] / (emptyKeyMb + program.heldAtKeyMb[i]);
    }
    struct Goal {
        const char* what;
        const QList<double>& runs;
        const char* unit;
        const char* beside;
    };
    const Goal goals[] = {{"first key handled, against the empty window's", keyTimes, "×", "empty window's first key"},
                          {"resident when the first key is handled, against the empty window's beside the kept lists",
                           keyResident, "×", "empty window's resident size + kept lists"}};
    std::printf("\n| measurement | runs | median | range | target | met in | |\n|---|---:|---:|---|---|---:|---|\n");
    int missed = 0;
    for (const Goal& g : goals) {
        const double m = median(g.runs);
        const auto [lo, hi] = std::minmax_element(g.runs.begin(), g.runs.end());
        const auto kept = std::count_if(g.runs.begin(), g.runs.end(), [&](double v) { return v <= kTimesTheEmptyWindow; });
        const bool met = m <= kTimesTheEmptyWindow;
        missed += met ? 0 : 1;
        std::printf("| %s | %lld | %.2f%s | %.2f–%.2f%s | ≤ %.1f%s the %s | %lld of %lld | %s |\n", g.what,
                    static_cast<long long>(g.runs.size()), m, g.unit, *lo, *hi, g.unit, kTimesTheEmptyWindow, g.unit,
                    g.beside, static_cast<long long>(kept), static_cast<long long>(g.runs.size()),
                    met ? "met" : "**missed**");
    }
    // Beside the window that shows text too, without a target: how much of the gap is the text's.
    const double oneWordKeyMs = median(oneWord.keyMs);
    QList<double> againstOneWord;
    for (double ms : program.keyMs)
        againstOneWord << ms / oneWordKeyMs;
    const auto [lo, hi] = std::minmax_element(againstOneWord.begin(), againstOneWord.end());
    std::printf("\nfor reference, without a target: the first key against the empty window showing one word's, "
                "%.2f× (single runs %.2f–%.2f×)\n",
                median(againstOneWord), *lo, *hi);
    std::printf("\ntargets missed: %d\n", missed);
    return 0;
}
