#pragma once

#include "support/GtestQt.h"

#include "ui/UiServices.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

// UI services for tests: answers from a script, in order, and a record of everything asked.
// An unscripted question gets its safe answer (Cancel or No; OK for a plain message), an
// unscripted dialog is cancelled.
class ScriptedUi : public ui::Services {
public:
    ScriptedUi() = default;
    // Closes the report windows it left open, so that none outlives its test.
    ~ScriptedUi() override;
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    struct Asked {
        // "message", "notice", "input", "password", "open", "save", "print", "pageSetup", "report"
        QString kind;
        QString text;  // the message or prompt (for file dialogs: the proposed name)
        QString title;
        ui::Icon icon = ui::Icon::None;
        ui::Buttons buttons = ui::Buttons::Ok;
        QString filter;
        QString about;  // the file or document a notice is about
    };

    // The scripted answers.
    ScriptedUi& answer(ui::Answer a) { m_answers.enqueue(a); return *this; }
    ScriptedUi& answerInput(std::optional<QString> t) { m_inputs.enqueue(std::move(t)); return *this; }
    ScriptedUi& answerPassword(std::optional<QString> t) { m_passwords.enqueue(std::move(t)); return *this; }
    ScriptedUi& answerFile(const QString& path) { m_files.enqueue(path); return *this; }
    // A printer dialog (or page setup) confirmed or cancelled; confirmed with the copies chosen in it.
    ScriptedUi& answerPrint(bool ok, int copies = 1) { m_prints.enqueue({ok, copies}); return *this; }
    // Runs while a message box is up, before it is answered: what another workstation does in
    // that moment.
    std::function<void(const Asked&)> whileAsked;
    // Whether the desktop has a mail program for mailto: links.
    bool mailProgram = true;
    // Whether a program asked for starts (false: a viewer that cannot be started), and whether the
    // desktop opens a file or link it is handed. What did not start or open is not recorded.
    bool programsStart = true;
    bool desktopOpens = true;
    // Whether a program or desktop handler that did start then ends in failure (xdg-open ending
    // with 4): it is recorded as started, and the caller hears of the failure from the event loop.
    bool handlersFail = false;
    // Every PDF file a confirmed print was sent to, in order (read them with pdfText).
    QStringList pdfFiles;

    // A document shown in a report window: the real window (null once it closed), how it opened,
    // and the PDF its pages were also drawn into, for pdfText.
    struct ShownReport {
        QString title;
        ui::ReportState state = ui::ReportState::Normal;
        QPointer<QWidget> window;
        QString pdf;
    };

    // What happened.
    QVector<Asked> asked;
    QVector<ShownReport> reports;
    QVector<QUrl> openedUrls;
    QVector<QPair<QString, QStringList>> startedPrograms;
    QStringList statusHistory;
    bool busy() const { return m_busy > 0; }

    QStringList messages() const;           // the texts of every message box, in order
    bool saw(const QString& text) const;    // a message box with exactly this text
    const Asked* lastMessage() const;
    QStringList notices() const;            // the texts of every notice, in order
    const Asked* lastNotice() const;
    int count(const QString& kind) const;
    bool scriptUsedUp() const;
    void clear();

    // The services the test program starts with; a test may install its own.
    static ScriptedUi& installDefault();
    // A fresh default in place of the one the last test used (its script, its record), installed.
    static ScriptedUi& resetDefault();
    static ScriptedUi& current();
    // Installs a fresh one for the lifetime of the guard.
    class Scope {
    public:
        Scope();
        ~Scope();
        ScriptedUi& ui() { return *m_ui; }

    private:
        ScriptedUi* m_ui;
        ui::Services* m_previous;
    };

    ui::Answer message(QWidget* parent, const QString& text, ui::Buttons buttons, ui::Icon icon,
                       const QString& title) override;
    // Recorded; nothing is shown.
    void notice(QWidget* parent, const QString& text, const QString& about, ui::Icon icon,
                const QString& title) override;
    // A scripted answer longer than `maxLength` is cut, as the box cuts what is typed.
    std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                 const QString& initial, int maxLength) override;
    std::optional<QString> password(QWidget* parent, const QString& prompt, const QString& title) override;
    QString openFile(QWidget* parent, const QString& proposed, const QString& filter, const QString& caption) override;
    QString saveFile(QWidget* parent, const QString& proposed, const QString& filter, const QString& caption) override;
    bool printDialog(QWidget* parent, QPrinter* printer) override;
    bool pageSetup(QWidget* parent, QPrinter* printer) override;
    // Opens the program's own report window (offscreen in tests), so a test can see it stay open,
    // close and look at it, and draws the same pages into a PDF of their own.
    QWidget* showReport(QWidget* parent, const QString& title, ui::ReportState state, ui::ReportPaint paint) override;
    void openUrl(const QUrl& url, ui::HandOffFailed failed) override;
    void startProgram(const QString& program, const QStringList& arguments, ui::HandOffFailed failed) override;
    // Answered at once, before the call returns.
    void askMailProgram(ui::DesktopAnswer answer) override { answer(mailProgram); }
    void setStatusText(const QString& text) override;
    QString statusText() const override { return m_status; }
    void setBusy(bool busy) override { m_busy += busy ? 1 : -1; }
    // Recorded, and shown on the progress display when one is set.
    void setProgress(int value, int maximum) override;
    QVector<QPair<int, int>> progress;  // every (value, maximum) shown
    void setStatusPanel(QLabel* panel) override { statusPanel = panel; }
    void setProgressDisplay(ProgressDisplay display) override { m_progressDisplay = std::move(display); }
    QPointer<QLabel> statusPanel;  // where the main window shows the status text
    bool hasProgressDisplay() const { return bool(m_progressDisplay); }

private:
    QQueue<ui::Answer> m_answers;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<std::optional<QString>> m_passwords;
    QQueue<QString> m_files;
    QQueue<QPair<bool, int>> m_prints;
    QString m_status;
    int m_busy = 0;
    ProgressDisplay m_progressDisplay;
    // The failures of handlers still to be told: they go with these services.
    QObject m_lateFailures;
    void handedOff(ui::HandOffFailed failed);
};
