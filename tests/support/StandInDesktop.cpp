/*
 * Puts shell scripts in the place of the desktop's programs and a scripted user at the real
 * dialogs, so that a test can see whether the window's thread went on while a program ran. The
 * scripts and the test share plain log files beside the scripts: each run appends its start, its
 * processes and its end, and runs() reads them back. Whether a program is still there is asked of
 * /proc instead, since a process outlives the end it logged until it is reaped. DialogUser works
 * from one timer whose beats type, read notices and answer dialogs; its times and the logs' are
 * both milliseconds since the epoch, so they can be compared.
 */
#include "support/StandInDesktop.h"

#include "ui/Notice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

// ---- the stand-ins

namespace {

// A shell word for a text: in single quotes, each quote of its own written '\''.
QString quoted(const QString& text)
{
    // The replacement comes before the outer quotes are added, or those would be escaped too: it's
    // becomes 'it'\''s'.
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// What a stand-in does before anything else: notes when it started, its process and what it was
// handed.
QString noteTheStart(const QString& log, const QString& handed)
{
    // $$ is the shell's own process number, by which the destructor ends the script and settled()
    // knows it. Both paths go in with one arg() call, so a percent sign in the first is not taken
    // for a place to fill.
    return QStringLiteral("echo \"start $(date +%s%N) $$\" >> %1\nprintf '%s\\n' \"$*\" >> %2\n")
        .arg(quoted(log), quoted(handed));
}

// Waits `seconds` in a child the log names, so that the test can end the wait with the stand-in.
QString sleepFor(const QString& log, double seconds)
{
    // No wait means no child and no "pid" line: the script goes straight on to its next step.
    if (seconds <= 0)
        return {};
    // The sleep runs in the background because only then is its number ($!) known while it still
    // runs. Ending the shell alone would leave the sleep behind, so both numbers have to be in the
    // log.
    return QStringLiteral("sleep %1 &\necho \"pid $!\" >> %2\nwait $!\n").arg(seconds).arg(quoted(log));
}

// The end is logged from inside the script, so the process is still there for a moment afterwards;
// settled() covers that moment, hasEnded() does not.
QString noteTheEnd(const QString& log) { return QStringLiteral("echo \"end $(date +%s%N)\" >> %1\n").arg(quoted(log)); }

}  // namespace

StandInDesktop::StandInDesktop(const QString& folder)
    : m_bin(QDir(folder).filePath(QStringLiteral("bin"))), m_path(qgetenv("PATH"))
{
    QDir().mkpath(m_bin);
    // Being first, the folder wins the lookup by name; the old PATH stays behind it because the
    // scripts themselves need date and sleep.
    qputenv("PATH", QFile::encodeName(m_bin) + ':' + m_path);
}

StandInDesktop::~StandInDesktop()
{
    qputenv("PATH", m_path);
    // A run without an "end" line gets SIGTERM on each process it logged, the shell first and then
    // its sleep. One that keeps running has a single number, which exec handed on from the shell
    // to the sleep.
    for (const QString& name : m_names)
        for (const Run& run : runs(name))
            if (!run.ended)
                for (qint64 pid : run.pids)
                    ::kill(pid_t(pid), SIGTERM);
}

QString StandInDesktop::logOf(const QString& name) const
{
    return QDir(m_bin).filePath(QFileInfo(name).fileName() + QStringLiteral(".log"));
}

QString StandInDesktop::write(const QString& name, const QString& body)
{
    // An absolute name is written where it says and is not found through PATH. Writing a name
    // again replaces the script but keeps its log, so earlier runs still count.
    const QString path = QDir::isAbsolutePath(name) ? name : QDir(m_bin).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write((QStringLiteral("#!/bin/sh\n") + body).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_names << name;
    return path;
}

// The "filetype" question is answered before the start is noted, so it shows up neither in runs()
// nor in handed(). With `namesAProgram` false the script prints nothing for the other questions
// and still ends with success.
void StandInDesktop::xdgMime(bool namesAProgram, double seconds, const QString& kind)
{
    const QString log = logOf(QStringLiteral("xdg-mime"));
    const QString handed = log + QStringLiteral(".handed");
    // Only the question for a program waits: the desktop's record is what is slow to read.
    write(QStringLiteral("xdg-mime"),
          QStringLiteral("case \"$2\" in\nfiletype) echo %1; exit 0 ;;\nesac\n").arg(quoted(kind + QStringLiteral("; charset=utf-8")))
              + noteTheStart(log, handed) + sleepFor(log, seconds) + noteTheEnd(log)
              + (namesAProgram ? QStringLiteral("echo stand-in.desktop\n") : QString()));
}

QString StandInDesktop::program(const QString& name, double seconds, int exitCode)
{
    const QString log = logOf(name);
    if (exitCode == kKeepsRunning)
        m_runningOn << name;
    // exec puts the sleep in the shell's place under the same process number, so the number logged
    // at the start stays right, and no "end" line is ever written. `seconds` and the exit code
    // play no part then.
    const QString last = exitCode == kKeepsRunning
                             ? QStringLiteral("exec sleep 600\n")
                             : sleepFor(log, seconds) + noteTheEnd(log) + QStringLiteral("exit %1\n").arg(exitCode);
    return write(name, noteTheStart(log, log + QStringLiteral(".handed")) + last);
}

QVector<StandInDesktop::Run> StandInDesktop::runs(const QString& name) const
{
    QVector<Run> out;
    QFile f(logOf(name));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // "start 1700000000123456789 4242" gives a run started at 1700000000123 with process 4242;
    // "pid 4243" adds its sleep, and an "end" line closes it. Both belong to the last start read,
    // so runs of one name are told apart only when they follow one another.
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        // Drops the empty piece after the last line break, and a line of which only the first word
        // is there yet.
        if (words.size() < 2)
            continue;
        const qint64 value = words[1].toLongLong();
        if (words[0] == "start") {
            out.append(Run{value / 1000000, std::nullopt, {words.value(2).toLongLong()}});
        } else if (!out.isEmpty() && words[0] == "pid") {
            out.last().pids << value;
        } else if (!out.isEmpty() && words[0] == "end") {
            out.last().ended = value / 1000000;
        }
    }
    return out;
}

bool StandInDesktop::hasStarted(const QString& name) const { return !runs(name).isEmpty(); }

bool StandInDesktop::hasEnded(const QString& name) const
{
    const QVector<Run> all = runs(name);
    return !all.isEmpty() && std::all_of(all.begin(), all.end(), [](const Run& r) { return r.ended.has_value(); });
}

QStringList StandInDesktop::handed(const QString& name) const
{
    QFile f(logOf(name) + QStringLiteral(".handed"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A run handed no arguments leaves an empty line, which is dropped here, so this list can be
    // shorter than the number of runs.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool StandInDesktop::settled() const
{
    QSet<qint64> runningOn;
    for (const QString& name : m_runningOn)
        for (const Run& run : runs(name))
            for (qint64 pid : run.pids)
                runningOn.insert(pid);
    const QList<qint64> children = childProcesses();
    return std::all_of(children.begin(), children.end(), [&](qint64 pid) { return runningOn.contains(pid); });
}

std::optional<qint64> StandInDesktop::startedAt(const QString& name) const
{
    const QVector<Run> all = runs(name);
    return all.isEmpty() ? std::nullopt : std::optional<qint64>(all.first().started);
}

std::optional<qint64> StandInDesktop::endedAt(const QString& name) const
{
    return hasEnded(name) ? runs(name).last().ended : std::nullopt;
}

QList<qint64> childProcesses()
{
    QList<qint64> children;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString& pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may go between the listing and this read; it is then no child to wait for.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (command) state ppid ...: the command may hold blanks and brackets, so read after
        // its last closing bracket.
        const QByteArray line = stat.readAll();
        // In "4242 (a) b) S 4100 ..." the text after the last bracket and its blank is "S 4100
        // ...", so field 0 is the state and field 1 the parent.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1) == self)
            children << pid.toLongLong();
    }
    return children;
}

namespace {

void waitUntilSettled(const std::function<bool()>& settled)
{
    // What an end heard sets off is queued for the event loop, and may queue more or start another
    // program: each turn delivers what the turn before queued, and a few turns in which nothing is
    // left running deliver the longest chain of answers the services queue.
    for (int quiet = 0; quiet < 5;) {
        if (!settled()) {
            quiet = 0;
            // qWait turns the event loop, which a QProcess needs to hear of its program's end and
            // reap it; a plain sleep here would leave the child in the list for good.
            QTest::qWait(10);
            continue;
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        ++quiet;
    }
}

}  // namespace

void waitForTheDesktop(const StandInDesktop& desktop)
{
    waitUntilSettled([&] { return desktop.settled(); });
}

void waitForPrograms()
{
    waitUntilSettled([] { return childProcesses().isEmpty(); });
}

// ---- the program's own services

RealUiServices::RealUiServices() : m_previous(&ui::services()) { ui::setServices(&m_services); }

// The earlier services are held by a bare pointer and must outlive this object; nested ones have
// to go in reverse order.
RealUiServices::~RealUiServices() { ui::setServices(m_previous); }

// ---- the user

namespace {

// Notes when the box takes each key, before the box itself sees it.
class KeyWatch : public QObject {
public:
    explicit KeyWatch(QVector<qint64>& keys) : m_keys(keys) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The time is that of delivery, not of posting: keys queued while the thread is blocked
        // are noted only once it is free again. The event is passed on, so the box still gets the
        // key.
        if (event->type() == QEvent::KeyPress)
            m_keys << QDateTime::currentMSecsSinceEpoch();
        return QObject::eventFilter(watched, event);
    }

private:
    QVector<qint64>& m_keys;
};

}  // namespace

// KeyWatch only binds a reference here, as `m_keys` is declared later and not yet built. The box
// is never shown; keys are posted straight to it.
DialogUser::DialogUser() : m_box(std::make_unique<QLineEdit>()), m_keyWatch(std::make_unique<KeyWatch>(m_keys))
{
    m_box->setObjectName(QStringLiteral("typedWhileTheDesktopWorks"));
    m_box->installEventFilter(m_keyWatch.get());
    QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    m_timer.start(5);
    // Counts as a first beat, so that a pause before the timer first fires is measured too.
    m_beats << QDateTime::currentMSecsSinceEpoch();
}

// Defined here because the header only declares QLineEdit, and the unique_ptr needs the whole type
// to delete it.
DialogUser::~DialogUser() = default;

DialogUser& DialogUser::answer(QMessageBox::StandardButton button)
{
    m_answers.enqueue(button);
    return *this;
}

DialogUser& DialogUser::answerFile(const QString& path)
{
    m_files.enqueue(path);
    return *this;
}

DialogUser& DialogUser::answerInput(const QString& text)
{
    m_inputs.enqueue(text);
    return *this;
}

void DialogUser::pressReturnWhen(QWidget* window, std::function<bool()> when)
{
    m_returnTo = window;
    m_returnWhen = std::move(when);
}

int DialogUser::keysTaken(qint64 from, std::optional<qint64> until) const
{
    // `from` counts and `until` does not: of keys at 100, 105 and 110, from 100 until 110 takes
    // two.
    return int(std::count_if(m_keys.begin(), m_keys.end(), [&](qint64 at) { return at >= from && (!until || at < *until); }));
}

qint64 DialogUser::longestPause(qint64 from, std::optional<qint64> until) const
{
    qint64 longest = 0;
    // A gap counts when it ends at or after `from` and begins at or before `until`. With beats at
    // 0, 5, 205 and 210, from 100 until 150, only the gap from 5 to 205 qualifies, giving 200.
    // Fewer than two beats give 0.
    for (int i = 1; i < m_beats.size(); ++i)
        if (m_beats[i] >= from && (!until || m_beats[i - 1] <= *until))
            longest = std::max(longest, m_beats[i] - m_beats[i - 1]);
    return longest;
}

void DialogUser::beat()
{
    m_beats << QDateTime::currentMSecsSinceEpoch();
    // A key typed now waits in the queue like one from the keyboard, until the thread reads it.
    QCoreApplication::postEvent(m_box.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k")));
    readNotices();
    if (m_returnWhen && m_returnWhen()) {
        // Cleared before the key is sent, so that it is pressed once whatever the key sets off.
        m_returnWhen = nullptr;
        m_pressed = true;
        QWidget* to = QApplication::activeModalWidget();
        if (!to)
            to = m_returnTo;
        if (to)
            QTest::keyClick(to, Qt::Key_Return);
        return;
    }
    // The answer is queued, so the dialog may still show at the next beat; without this check it
    // would use up a second scripted answer.
    if (m_answering && m_answering->isVisible())
        return;
    if (!answerMessageBox() && !answerFileDialog())
        answerInputBox();
}

template <class T>
static T* shownDialog()
{
    // With several of the kind showing, the last in Qt's list is taken.
    T* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            shown = d;
    return shown;
}

void DialogUser::readNotices()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* notice = qobject_cast<ui::Notice*>(w); notice && notice->isVisible() && !m_read.contains(notice)) {
            // Kept as a QPointer, which turns null when the notice is deleted, so a later notice
            // at the same address is still read as new.
            m_read << notice;
            noticed << notice->text();
        }
}

bool DialogUser::answerMessageBox()
{
    auto* box = shownDialog<QMessageBox>();
    if (!box)
        return false;
    m_answering = box;
    seen << box->text();
    QAbstractButton* button = nullptr;
    // A scripted button the box does not have is used up all the same, and the box is then
    // rejected.
    if (!m_answers.isEmpty())
        button = box->button(m_answers.dequeue());
    else
        button = box->button(QMessageBox::Ok);
    // Queued so that the click, and whatever the program does on it, runs after beat() has
    // returned and not inside the timer's handler.
    if (button)
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
    return true;
}

bool DialogUser::answerFileDialog()
{
    auto* dialog = shownDialog<QFileDialog>();
    // The name field is looked up in Qt's own file dialog; without such a field nothing is
    // answered and the script's queue stays as it was.
    auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!name)
        return false;
    m_answering = dialog;
    if (m_files.isEmpty()) {
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return true;
    }
    name->setText(m_files.dequeue());
    // Called by name because accept() is protected in QFileDialog.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    return true;
}

bool DialogUser::answerInputBox()
{
    auto* box = shownDialog<QInputDialog>();
    if (!box)
        return false;
    m_answering = box;
    // An input box nobody scripted is cancelled, as a file dialog is.
    if (m_inputs.isEmpty()) {
        QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
        return true;
    }
    box->setTextValue(m_inputs.dequeue());
    QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
    return true;
}

void expectTheWindowWentOn(const DialogUser& user, const StandInDesktop& desktop, const QString& name)
{
    const std::optional<qint64> started = desktop.startedAt(name);
    // Leaves only this helper; the calling test goes on after the failure.
    ASSERT_TRUE(started) << name.toStdString() << " was never started";
    const std::optional<qint64> ended = desktop.endedAt(name);
    ::testing::Test::RecordProperty("longest_pause_ms", int(user.longestPause(*started, ended)));
    // A blocked thread takes its queued keys only after the end, which gives 0. One key is enough,
    // so a slow machine does not fail the test.
    EXPECT_GT(user.keysTaken(*started, ended), 0)
        << "no key typed while " << name.toStdString() << " ran reached the box before it ended";
}
