#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QLabel;
class QPrinter;
class QWidget;

// Everything a window shows or asks outside itself goes through this seam: the program
// uses the Qt implementation, the tests a scripted one that answers in order.
namespace ui {

enum class Icon { None, Information, Exclamation, Critical, Question };
// YesNoDefaultNo: Yes and No with No as the default button (Enter answers No).
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, YesNoDefaultNo };
enum class Answer { Ok, Cancel, Yes, No, Retry };
// How a report window opens.
enum class ReportState { Normal, Maximised };
// Draws the whole document on the printer it is given: a report window's pages, or a print job.
using ReportPaint = std::function<void(QPrinter*)>;
// What the caller of a hand-off to another program does when the hand-off failed (tells the user,
// as a rule). It runs once or never: when the desktop names no program for what is handed over,
// when the handler cannot be started, or when it ends in failure, however long the desktop takes
// to say so. The desktop's answers come from the event loop; what is known without asking (no
// viewer chosen that can run) may be told before the hand-off returns. A handler still running
// has the file and is never told as failing; nothing waits for it.
using HandOffFailed = std::function<void()>;
// The desktop's answer to a question asked in the background.
using DesktopAnswer = std::function<void(bool)>;

class Services {
public:
    virtual ~Services() = default;

    // A message box. An empty title means the application title "Orvanta".
    virtual Answer message(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok,
                           Icon icon = Icon::None, const QString& title = {}) = 0;
    // A message that may come while the user is busy elsewhere (a hand-off's failure, known seconds
    // after the click): shown over the window of `parent` (over none when there is none) in a
    // window of its own that never takes the keyboard, so what the user types or scans goes on to
    // the window or dialog they are working in and no key of theirs closes it unread. It stays
    // until the user closes it. `about` is the file or document it is about, shown with the text
    // where the text does not name it. Returns at once.
    virtual void notice(QWidget* parent, const QString& text, const QString& about, Icon icon,
                        const QString& title = {}) = 0;
    // An input box; nullopt when cancelled. A `maxLength` above 0 limits what can be typed.
    virtual std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title = {},
                                         const QString& initial = {}, int maxLength = 0) = 0;
    // A password box (the typed text is never shown); nullopt when cancelled.
    virtual std::optional<QString> password(QWidget* parent, const QString& prompt, const QString& title = {}) = 0;
    // File dialogs; "" when cancelled. `filter` in Qt's form: "Text (*.txt);;All (*)".
    virtual QString openFile(QWidget* parent, const QString& proposed, const QString& filter,
                             const QString& caption = {}) = 0;
    virtual QString saveFile(QWidget* parent, const QString& proposed, const QString& filter,
                             const QString& caption = {}) = 0;
    // The printer dialog for a job; false when cancelled.
    virtual bool printDialog(QWidget* parent, QPrinter* printer) = 0;
    // The page setup dialog for the program's printer; false when cancelled.
    virtual bool pageSetup(QWidget* parent, QPrinter* printer) = 0;
    // Shows a document in a report window (ui/ReportWindow.h): modeless, so it stays open when
    // the call returns until the user closes it, or the caller closes the window handed back
    // (keep it in a QPointer: the window deletes itself when closed). Its pages are drawn
    // before the call returns, and the user prints from it.
    virtual QWidget* showReport(QWidget* parent, const QString& title, ReportState state, ReportPaint paint) = 0;
    // Hands a file or a mailto: link to the desktop's program for it and returns at once: the
    // desktop is asked in the background. Fails for a file when the desktop names no program for
    // its kind, or has no way to open files at all; for either when the desktop's handler ends in
    // failure (a program it names that cannot run).
    virtual void openUrl(const QUrl& url, HandOffFailed failed) = 0;
    // Starts a program with an argument list (never through a shell) and returns at once; fails
    // when it cannot be started or ends in failure.
    virtual void startProgram(const QString& program, const QStringList& arguments, HandOffFailed failed) = 0;
    // Asks whether the desktop names a mail program for mailto: links and returns at once; the
    // answer comes once, from the event loop (or at once, before the call returns, where it is
    // known), however long the desktop takes. Without a mail program, a link handed to the
    // desktop may go nowhere with no failure to hear of (xdg-open tries a web browser).
    virtual void askMailProgram(DesktopAnswer answer) = 0;
    // Panel 1 of the main window's status bar.
    virtual void setStatusText(const QString& text) = 0;
    virtual QString statusText() const = 0;
    // The hourglass pointer.
    virtual void setBusy(bool busy) = 0;
    // The progress of long work: shown while `maximum` > 0; a `maximum` of 0 hides it.
    virtual void setProgress(int value, int maximum) = 0;

    // Where the status text and the progress show: the main window hands its status panel and
    // its way of showing progress when it is made, and takes them back (nullptr, an empty
    // function) when it goes; while the program connects, the splash's caption line is the
    // status panel. Otherwise the text is only kept and progress shows nowhere.
    using ProgressDisplay = std::function<void(int value, int maximum)>;
    virtual void setStatusPanel(QLabel* panel) = 0;
    virtual void setProgressDisplay(ProgressDisplay display) = 0;
};

// The services of this run; set once at start-up (or by a test).
Services& services();
void setServices(Services* s);

// Message box shorthands.
inline Answer message(QWidget* parent, const QString& text, Buttons b = Buttons::Ok, Icon i = Icon::None,
                      const QString& title = {})
{
    return services().message(parent, text, b, i, title);
}

// A hand-off's failure told as a notice (Services::notice) over `parent`, or over the window it
// lay in once `parent` has closed by the time the failure is known: however late it comes, it
// takes no key from what the user is doing by then.
HandOffFailed tellLate(QWidget* parent, const QString& text, const QString& about, Icon icon = Icon::None,
                       const QString& title = {});

// The failure of an e-mail's hand-off: no mail program took the document written to
// `documentPath`, so the user is told to attach the file by hand.
HandOffFailed tellNoMailProgram(QWidget* parent, const QString& documentPath);

// Shows a file (a guide, a document just written) with the desktop's program for it, and returns
// at once. When the file is not there, or nothing on the desktop opens it, the user is told so,
// with its path, under `title`: in a message at once for a missing file, else in a notice as soon
// as the desktop has said so (see HandOffFailed).
void showFile(QWidget* parent, const QString& path, const QString& title);

// Hourglass for the lifetime of the object, released on every path.
class BusyCursor {
public:
    BusyCursor() { services().setBusy(true); }
    ~BusyCursor() { services().setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace ui
