/*
 * Stands in for the user and the desktop while tests run. Each dialog call first adds an entry to
 * `asked`, then takes the next answer from the queue for its kind, or a cancelling default when
 * that queue is empty. Links and programs are recorded instead of opened, and prints and reports
 * are drawn into PDF files in temporary folders. One default instance is kept for the test
 * program, and a Scope puts another in its place for a while.
 */
#include "support/ScriptedUi.h"

#include "ui/ReportWindow.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

// Owned here; resetDefault() is what deletes it.
static ScriptedUi* g_default = nullptr;

// Makes the default on the first call and reuses it later, but installs it each time, so a call
// also brings it back after a test has installed services of its own.
ScriptedUi& ScriptedUi::installDefault()
{
    if (!g_default)
        g_default = new ScriptedUi;
    ui::setServices(g_default);
    return *g_default;
}

// References to the old default, and pointers into its record, are dead after this call. The
// pointer must be null before installDefault(), which would otherwise install the deleted object.
ScriptedUi& ScriptedUi::resetDefault()
{
    delete g_default;
    g_default = nullptr;
    return installDefault();
}

ScriptedUi::~ScriptedUi()
{
    // The QPointer is null for a window that has already been destroyed, for example along with
    // its parent, so no window is deleted twice.
    for (const ShownReport& r : reports)
        if (r.window)
            delete r.window.data();
}

// The cast is unchecked: the installed services must be a ScriptedUi.
ScriptedUi& ScriptedUi::current() { return static_cast<ScriptedUi&>(ui::services()); }

// The services in place are noted before the new ones are installed. Scopes may nest, provided
// they end in the reverse order.
ScriptedUi::Scope::Scope() : m_ui(new ScriptedUi), m_previous(&ui::services()) { ui::setServices(m_ui); }

ScriptedUi::Scope::~Scope()
{
    // The previous services go back first, so that the installed ones are never a deleted object.
    ui::setServices(m_previous);
    delete m_ui;
}

namespace {

QStringList textsOf(const QVector<ScriptedUi::Asked>& asked, QLatin1String kind)
{
    QStringList out;
    for (const ScriptedUi::Asked& a : asked)
        if (a.kind == kind)
            out << a.text;
    return out;
}

// The pointer leads into `asked` and holds only until that list next changes. It is null when
// nothing of this kind was asked.
const ScriptedUi::Asked* lastOf(const QVector<ScriptedUi::Asked>& asked, QLatin1String kind)
{
    for (auto it = asked.crbegin(); it != asked.crend(); ++it)
        if (it->kind == kind)
            return &*it;
    return nullptr;
}

}  // namespace

QStringList ScriptedUi::messages() const { return textsOf(asked, QLatin1String("message")); }

bool ScriptedUi::saw(const QString& text) const { return messages().contains(text); }

const ScriptedUi::Asked* ScriptedUi::lastMessage() const { return lastOf(asked, QLatin1String("message")); }

QStringList ScriptedUi::notices() const { return textsOf(asked, QLatin1String("notice")); }

const ScriptedUi::Asked* ScriptedUi::lastNotice() const { return lastOf(asked, QLatin1String("notice")); }

int ScriptedUi::count(const QString& kind) const
{
    int n = 0;
    for (const Asked& a : asked)
        n += a.kind == kind ? 1 : 0;
    return n;
}

// False means that some scripted answer was never asked for, so a test can check that all the
// dialogs it expected came up.
bool ScriptedUi::scriptUsedUp() const
{
    return m_answers.isEmpty() && m_inputs.isEmpty() && m_passwords.isEmpty() && m_files.isEmpty() && m_prints.isEmpty();
}

// Also drops `whileAsked` and sets the desktop switches back to their defaults, so that a failure
// set up for one step does not reach the next.
void ScriptedUi::clear()
{
    asked.clear();
    whileAsked = nullptr;
    openedUrls.clear();
    mailProgram = true;
    programsStart = true;
    desktopOpens = true;
    handlersFail = false;
    startedPrograms.clear();
    statusHistory.clear();
    pdfFiles.clear();
    m_answers.clear();
    m_inputs.clear();
    m_passwords.clear();
    m_files.clear();
    m_prints.clear();
}

ui::Answer ScriptedUi::message(QWidget*, const QString& text, ui::Buttons buttons, ui::Icon icon, const QString& title)
{
    asked.append({QStringLiteral("message"), text, title.isEmpty() ? QStringLiteral("Orvanta") : title, icon, buttons, {}, {}});
    // Runs before the queue is looked at, so the callback can still script the answer to this very
    // box.
    if (whileAsked)
        whileAsked(asked.last());
    // The answer is not checked against the buttons: a scripted Yes is returned even for a box
    // that has only OK.
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    switch (buttons) {
    case ui::Buttons::Ok: return ui::Answer::Ok;
    case ui::Buttons::YesNo:
    case ui::Buttons::YesNoDefaultNo: return ui::Answer::No;
    default: return ui::Answer::Cancel;
    }
}

void ScriptedUi::notice(QWidget*, const QString& text, const QString& about, ui::Icon icon, const QString& title)
{
    asked.append({QStringLiteral("notice"), text, title.isEmpty() ? QStringLiteral("Orvanta") : title, icon,
                  ui::Buttons::Ok, {}, about});
}

std::optional<QString> ScriptedUi::input(QWidget*, const QString& prompt, const QString& title, const QString&,
                                         int maxLength)
{
    asked.append({QStringLiteral("input"), prompt, title, ui::Icon::None, ui::Buttons::OkCancel, {}, {}});
    // A queued nullopt cancels the box just as an empty queue does, which lets a test cancel one
    // box and answer the next.
    std::optional<QString> answer = m_inputs.isEmpty() ? std::nullopt : m_inputs.dequeue();
    // A `maxLength` of 0 or less sets no limit. With 4, a scripted "ABCDEF" comes back as "ABCD".
    if (answer && maxLength > 0)
        answer->truncate(maxLength);
    return answer;
}

std::optional<QString> ScriptedUi::password(QWidget*, const QString& prompt, const QString& title)
{
    asked.append({QStringLiteral("password"), prompt, title, ui::Icon::None, ui::Buttons::OkCancel, {}, {}});
    return m_passwords.isEmpty() ? std::nullopt : m_passwords.dequeue();
}

QString ScriptedUi::openFile(QWidget*, const QString& proposed, const QString& filter, const QString& caption)
{
    asked.append({QStringLiteral("open"), proposed, caption, ui::Icon::None, ui::Buttons::OkCancel, filter, {}});
    // openFile() and saveFile() draw on the same queue, so paths must be scripted in the order the
    // dialogs come. An empty path means cancelled.
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

QString ScriptedUi::saveFile(QWidget*, const QString& proposed, const QString& filter, const QString& caption)
{
    asked.append({QStringLiteral("save"), proposed, caption, ui::Icon::None, ui::Buttons::OkCancel, filter, {}});
    return m_files.isEmpty() ? QString() : m_files.dequeue();
}

bool ScriptedUi::printDialog(QWidget*, QPrinter* printer)
{
    asked.append({QStringLiteral("print"), {}, {}, ui::Icon::None, ui::Buttons::OkCancel, {}, {}});
    const auto [ok, copies] = m_prints.isEmpty() ? qMakePair(false, 1) : m_prints.dequeue();
    if (ok && printer)
        printer->setCopyCount(copies);
    // A printer that already has an output file keeps it. Otherwise the number in the name counts
    // the print dialogs asked, this one and cancelled ones included: a confirmed print after one
    // cancelled dialog goes to printed-2.pdf.
    if (ok && printer && printer->outputFileName().isEmpty()) {
        // Tests never reach a real printer: a confirmed print goes to a PDF.
        static QTemporaryDir dir;
        printer->setOutputFormat(QPrinter::PdfFormat);
        // A file of that name left by an earlier test goes, so the file is there only once printed on.
        const QString file = dir.filePath(QStringLiteral("printed-%1.pdf").arg(count(QStringLiteral("print"))));
        QFile::remove(file);
        printer->setOutputFileName(file);
    }
    if (ok && printer)
        pdfFiles << printer->outputFileName();
    return ok;
}

bool ScriptedUi::pageSetup(QWidget*, QPrinter*)
{
    asked.append({QStringLiteral("pageSetup"), {}, {}, ui::Icon::None, ui::Buttons::OkCancel, {}, {}});
    // Shares the queue of printDialog(), so a page setup uses up one answerPrint(); its number of
    // copies is ignored.
    return m_prints.isEmpty() ? false : m_prints.dequeue().first;
}

QWidget* ScriptedUi::showReport(QWidget* parent, const QString& title, ui::ReportState state, ui::ReportPaint paint)
{
    asked.append({QStringLiteral("report"), {}, title, ui::Icon::None, ui::Buttons::Ok, {}, {}});
    static QTemporaryDir dir;
    ShownReport shown{title, state, nullptr, dir.filePath(QStringLiteral("report-%1.pdf").arg(count(QStringLiteral("report"))))};
    {
        // The block ends the printer's life before the window opens. The PDF is drawn first
        // because `paint` is moved into the window afterwards and could not be called again here.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(shown.pdf);
        paint(&printer);
    }
    shown.window = ui::openReportWindow(parent, title, state, std::move(paint));
    reports.append(shown);
    return shown.window;
}

void ScriptedUi::openUrl(const QUrl& url, ui::HandOffFailed failed)
{
    // A refused hand-off is told at once, before the call returns, unlike the late failure that
    // handedOff() arranges.
    if (!desktopOpens) {
        if (failed)
            failed();
        return;
    }
    openedUrls.append(url);
    handedOff(std::move(failed));
}

void ScriptedUi::startProgram(const QString& program, const QStringList& arguments, ui::HandOffFailed failed)
{
    if (!programsStart) {
        if (failed)
            failed();
        return;
    }
    startedPrograms.append({program, arguments});
    handedOff(std::move(failed));
}

void ScriptedUi::handedOff(ui::HandOffFailed failed)
{
    // The failure waits for the event loop, so a test must let it run to see it. With
    // m_lateFailures as the timer's context, a failure still waiting is dropped when these
    // services are destroyed.
    if (handlersFail && failed)
        QTimer::singleShot(0, &m_lateFailures, std::move(failed));
}

void ScriptedUi::setStatusText(const QString& text)
{
    m_status = text;
    statusHistory << text;
    // The panel may be unset or already destroyed with its window; the text is kept and recorded
    // either way.
    if (statusPanel)
        statusPanel->setText(text);
}

void ScriptedUi::setProgress(int value, int maximum)
{
    progress.append({value, maximum});
    if (m_progressDisplay)
        m_progressDisplay(value, maximum);
}
