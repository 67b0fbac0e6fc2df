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

class Services {
public:
    virtual ~Services() = default;

    // A message box. An empty title means the application title "Orvanta".
    virtual Answer message(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok,
                           Icon icon = Icon::None, const QString& title = {}) = 0;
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
    // Opens a file or a mailto: link with the desktop's program for it. False for a file when
    // the desktop names no program for its kind, or has no way to open files at all.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program with an argument list (never through a shell).
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
    // Whether the desktop names a mail program for mailto: links. Without one, a link handed to
    // the desktop goes nowhere while the call still reports it started.
    virtual bool hasMailProgram() = 0;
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

// Tells the user that no mail program took the e-mail of a document written to `documentPath`,
// so that the file can be attached by hand.
void tellNoMailProgram(QWidget* parent, const QString& documentPath);

// Shows a file (a guide, a document just written) with the desktop's program for it. When the
// file is not there, or nothing on the desktop opens it, the user is told so, with its path, in a
// message under `title`; the result is then false.
bool showFile(QWidget* parent, const QString& path, const QString& title);

// Hourglass for the lifetime of the object, released on every path.
class BusyCursor {
public:
    BusyCursor() { services().setBusy(true); }
    ~BusyCursor() { services().setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace ui
