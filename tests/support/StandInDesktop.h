#pragma once

// What a hand-off to the desktop does to the window that hands off, tried with the program's own
// UI services: the desktop's programs (xdg-mime, xdg-open, xdg-email, a report viewer) are
// stand-ins that take as long as a test says, and a user answers the real dialogs as they show.

#include "ui/QtUiServices.h"

#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QWidget;

// Stand-ins for the desktop's programs: shell scripts in `folder`/bin, which is put first on PATH
// for the lifetime of the object. Each notes what it was handed and when it started and ended;
// every stand-in still running when the object goes is ended.
class StandInDesktop {
public:
    explicit StandInDesktop(const QString& folder);
    ~StandInDesktop();
    StandInDesktop(const StandInDesktop&) = delete;
    StandInDesktop& operator=(const StandInDesktop&) = delete;

    // The exit code of a stand-in that runs on until the test ends.
    static constexpr int kKeepsRunning = -1;

    // xdg-mime: names `kind` as every file's kind at once, and, `seconds` later, names a program
    // for every kind or link scheme asked about, or none.
    void xdgMime(bool namesAProgram, double seconds = 0, const QString& kind = QStringLiteral("text/plain"));
    // A program: one of the desktop's ("xdg-open", "xdg-email", found on PATH) or, given a path, a
    // viewer of the test's own. It waits `seconds`, then ends with `exitCode` (or runs on). Its
    // path.
    QString program(const QString& name, double seconds, int exitCode);

    // Whether the stand-in `name` has started, and whether every run of it has ended.
    bool hasStarted(const QString& name) const;
    bool hasEnded(const QString& name) const;
    // What each run of it was handed, its arguments joined by blanks, one run a line.
    QStringList handed(const QString& name) const;
    // Whether every program this test program started has ended and been heard of (its process
    // reaped by whoever started it), the stand-ins that run on aside.
    bool settled() const;
    // When its first run started and its last ended (ms since the epoch); no end while one runs.
    std::optional<qint64> startedAt(const QString& name) const;
    std::optional<qint64> endedAt(const QString& name) const;

private:
    struct Run {
        qint64 started = 0;
        std::optional<qint64> ended;
        QList<qint64> pids;
    };
    QVector<Run> runs(const QString& name) const;
    QString logOf(const QString& name) const;
    QString write(const QString& name, const QString& body);

    QString m_bin;
    QStringList m_names;
    QStringList m_runningOn;  // the stand-ins that never end
    QByteArray m_path;
};

// The processes this test program started that are still there: running, or ended and not yet
// reaped by the QProcess that started them (so their end has not been heard yet).
QList<qint64> childProcesses();

// Turns the event loop for as long as a program this test program started runs or has ended
// unheard, and until what those ends set off (the desktop's answers, a handler started after
// another failed) has run and ended in turn; stand-ins that run on are not waited for. No time
// limit: the test's own bounds it.
void waitForTheDesktop(const StandInDesktop& desktop);
// The same for programs of the desktop's own, which all end.
void waitForPrograms();

// The program's own UI services installed for the lifetime of the object, in place of the ones
// there were.
class RealUiServices {
public:
    RealUiServices();
    ~RealUiServices();
    RealUiServices(const RealUiServices&) = delete;
    RealUiServices& operator=(const RealUiServices&) = delete;

private:
    ui::QtServices m_services;
    ui::Services* m_previous;
};

// A user at the program's real dialogs: each message box, file dialog and input box is answered as
// it shows, in the order scripted, and what each message said is noted; a notice (ui::Notice) is
// read and left open. Meanwhile the user types into a box of the program's thread at every beat
// of the event loop (a timer every few milliseconds), and each key is noted as the box takes it,
// so that a test can see whether the window went on taking keys while a stand-in ran.
class DialogUser {
public:
    DialogUser();
    ~DialogUser();
    DialogUser(const DialogUser&) = delete;
    DialogUser& operator=(const DialogUser&) = delete;

    // The next message box's answer; a box with nothing scripted is answered with its own OK
    // (Escape where it has none).
    DialogUser& answer(QMessageBox::StandardButton button);
    // The next file dialog's name, typed and accepted.
    DialogUser& answerFile(const QString& path);
    // The next input box's text, typed and accepted.
    DialogUser& answerInput(const QString& text);

    // Presses Return once, at the first beat at which `when` holds: a key reaches whatever has the
    // keyboard when the program reads it, a modal dialog if one shows, else `window`.
    void pressReturnWhen(QWidget* window, std::function<bool()> when);
    bool pressedReturn() const { return m_pressed; }

    // The text of every message box, in the order they showed.
    QStringList seen;
    // The text of every notice, in the order they showed.
    QStringList noticed;
    // The keys the box took from `from` on and before `until` (ms since the epoch; to the last
    // without `until`).
    int keysTaken(qint64 from, std::optional<qint64> until) const;
    // The longest the event loop went without a beat between `from` and `until`: the pause that
    // holds either moment counts whole; until the last beat without `until`. A figure to note,
    // not to hold to: how long a busy machine keeps the thread from its turn is not the window's.
    qint64 longestPause(qint64 from, std::optional<qint64> until) const;

private:
    void beat();
    void readNotices();
    bool answerMessageBox();
    bool answerFileDialog();
    bool answerInputBox();

    QTimer m_timer;
    QVector<qint64> m_beats;  // ms since the epoch
    std::unique_ptr<QLineEdit> m_box;  // where the user types
    std::unique_ptr<QObject> m_keyWatch;
    QVector<qint64> m_keys;   // when the box took each key, ms since the epoch
    QQueue<QMessageBox::StandardButton> m_answers;
    QQueue<QString> m_files;
    QQueue<QString> m_inputs;
    QPointer<QWidget> m_answering;  // the dialog answered last, until it has gone
    QList<QPointer<QWidget>> m_read;  // the notices read
    QPointer<QWidget> m_returnTo;
    std::function<bool()> m_returnWhen;
    bool m_pressed = false;
};

// Expects that keys typed while the stand-in `name` ran reached the box before it ended (while it
// still runs, by the last beat): the window's thread did not wait for the hand-off to end. How
// long its longest pause was is noted with the test's result.
void expectTheWindowWentOn(const DialogUser& user, const StandInDesktop& desktop, const QString& name);
