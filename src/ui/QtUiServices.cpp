#include "ui/QtUiServices.h"

#include "ui/Notice.h"
#include "ui/ReportWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <memory>
#include <utility>

namespace ui {

static QString titleOr(const QString& t) { return t.isEmpty() ? QStringLiteral("Orvanta") : t; }

namespace {

// Runs `tell` from the event loop, never inside the call that learnt of it, and only while
// `listener` is there.
void later(QObject* listener, std::function<void()> tell)
{
    QMetaObject::invokeMethod(listener, std::move(tell), Qt::QueuedConnection);
}

// Asks freedesktop's xdg-mime one question in the background and hands its answer, trimmed ("" when
// it says nothing or cannot be asked), to `answer` from the event loop, however long it takes: a
// slow desktop is a slow answer, never a false one. The question goes with `listener`.
void askXdgMime(QObject* listener, const QStringList& arguments, std::function<void(const QString&)> answer)
{
    auto pending = std::make_shared<std::function<void(const QString&)>>(std::move(answer));
    auto* query = new QProcess(listener);
    query->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(query, &QProcess::finished, query, [query, pending, listener](int code, QProcess::ExitStatus status) {
        const QString said = status == QProcess::NormalExit && code == 0
                                 ? QString::fromLocal8Bit(query->readAllStandardOutput()).trimmed()
                                 : QString();
        query->deleteLater();
        if (auto tell = std::exchange(*pending, nullptr))
            later(listener, [tell, said] { tell(said); });
    });
    QObject::connect(query, &QProcess::errorOccurred, query, [query, pending, listener](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        query->deleteLater();
        if (auto tell = std::exchange(*pending, nullptr))
            later(listener, [tell] { tell(QString()); });
    });
    query->start(QStringLiteral("xdg-mime"), arguments);
}

// Asks whether the desktop's own record names a program for a MIME type or a link scheme
// ("x-scheme-handler/mailto").
void askDesktopNamesProgramFor(QObject* listener, const QString& type, DesktopAnswer answer)
{
    if (type.isEmpty()) {
        later(listener, [answer = std::move(answer)] { answer(false); });
        return;
    }
    askXdgMime(listener, {QStringLiteral("query"), QStringLiteral("default"), type},
               [answer = std::move(answer)](const QString& program) { answer(!program.isEmpty()); });
}

// Starts `program` and learns in the background how it ends (see HandOffFailed). A handler fails
// without a word to anyone (xdg-open ends with 4 when the program the desktop names for a file's
// kind needs a terminal, or cannot run), and may take many seconds to do so on a busy machine: its
// exit status is the only news of it, so it is not started detached, and it is heard however late
// it comes. Nor is it owned by anything: a handler still running when this program ends is left
// running, and told of to no one.
void handOff(QObject* listener, const QString& program, const QStringList& arguments, HandOffFailed failed)
{
    auto pending = std::make_shared<HandOffFailed>(std::move(failed));
    auto fail = [listener = QPointer<QObject>(listener), pending] {
        if (HandOffFailed tell = std::exchange(*pending, nullptr); tell && listener)
            later(listener, std::move(tell));
    };
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process, fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            fail();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        fail();
        process->deleteLater();
    });
    process->start();
}

// The documents folder, or the home folder on a desktop that has none.
QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Two names of one folder, through links and however spelt.
bool sameFolder(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

}  // namespace

QtServices::QtServices(QString lastFolderFile) : m_lastFolderFile(std::move(lastFolderFile)) {}

QString QtServices::startingPath(const QString& proposed)
{
    if (QDir::isAbsolutePath(proposed))
        return proposed;
    if (!m_lastFolder) {
        m_lastFolder = QString();
        QFile file(m_lastFolderFile);
        if (!m_lastFolderFile.isEmpty() && file.open(QIODevice::ReadOnly))
            m_lastFolder = QString::fromUtf8(file.readLine()).trimmed();
    }
    const QString folder = !m_lastFolder->isEmpty() && QFileInfo(*m_lastFolder).isDir() ? *m_lastFolder
                                                                                          : documentsFolder();
    return proposed.isEmpty() ? folder : QDir(folder).filePath(proposed);
}

void QtServices::rememberSaveFolder(const QString& chosen)
{
    const QString folder = QFileInfo(chosen).absolutePath();
    if (folder == m_lastFolder)
        return;
    m_lastFolder = folder;
    if (m_lastFolderFile.isEmpty())
        return;
    // Only a convenience: the file the user saved is written whether or not this is.
    QSaveFile file(m_lastFolderFile);
    if (QDir().mkpath(QFileInfo(m_lastFolderFile).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(folder.toUtf8() + "\r\n") >= 0)
        file.commit();
}

Answer QtServices::message(QWidget* parent, const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    QMessageBox box(parent);
    box.setWindowTitle(titleOr(title));
    box.setText(text);
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case Buttons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    }
    // The hourglass must not hide the pointer over a question.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    switch (r) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Retry: return Answer::Retry;
    default: return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No : (buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel);
    }
}

void QtServices::notice(QWidget* parent, const QString& text, const QString& about, Icon icon, const QString& title)
{
    showNotice(parent, text, about, icon, title);
}

std::optional<QString> QtServices::input(QWidget* parent, const QString& prompt, const QString& title,
                                         const QString& initial, int maxLength)
{
    QInputDialog box(parent);
    box.setWindowTitle(titleOr(title));
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextValue(initial);
    if (maxLength > 0)
        if (auto* edit = box.findChild<QLineEdit*>())
            edit->setMaxLength(maxLength);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

std::optional<QString> QtServices::password(QWidget* parent, const QString& prompt, const QString& title)
{
    bool ok = false;
    const QString t = QInputDialog::getText(parent, titleOr(title), prompt, QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return t;
}

QString QtServices::openFile(QWidget* parent, const QString& proposed, const QString& filter, const QString& caption)
{
    return QFileDialog::getOpenFileName(parent, caption, startingPath(proposed), filter);
}

QString QtServices::saveFile(QWidget* parent, const QString& proposed, const QString& filter, const QString& caption)
{
    const QString start = startingPath(proposed);
    // Every caller writes the file it is given in place of the old one: the user chose it.
    const QString chosen =
        QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    // Only a folder the user went to is remembered: one the dialog opened in and the user kept
    // (the stock list's own folder among the program's data) would become every later dialog's.
    const QString offered = proposed.isEmpty() ? start : QFileInfo(start).absolutePath();
    if (!chosen.isEmpty() && !sameFolder(QFileInfo(chosen).absolutePath(), offered))
        rememberSaveFolder(chosen);
    return chosen;
}

bool QtServices::printDialog(QWidget* parent, QPrinter* printer)
{
    QPrintDialog dlg(printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

bool QtServices::pageSetup(QWidget* parent, QPrinter* printer)
{
    QPageSetupDialog dlg(printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

QWidget* QtServices::showReport(QWidget* parent, const QString& title, ReportState state, ReportPaint paint)
{
    return openReportWindow(parent, title, state, std::move(paint));
}

void QtServices::openUrl(const QUrl& url, HandOffFailed failed)
{
    if (!url.isLocalFile()) {
        handOff(&m_desktop, QStringLiteral("xdg-open"), {QString::fromLatin1(url.toEncoded())}, std::move(failed));
        return;
    }
    // Where the desktop names no program for the file's kind (a fresh desktop has no PDF viewer),
    // xdg-open may still try a web browser or end in failure: the desktop is asked first, by the
    // kind it reads from the file as xdg-open does, so that the user is told so.
    const QString path = url.toLocalFile();
    QObject* desktop = &m_desktop;
    askXdgMime(desktop, {QStringLiteral("query"), QStringLiteral("filetype"), path},
               [desktop, path, failed = std::move(failed)](const QString& kind) {
                   askDesktopNamesProgramFor(desktop, kind.section(QLatin1Char(';'), 0, 0).trimmed(),
                                             [desktop, path, failed](bool named) {
                                                 if (named)
                                                     handOff(desktop, QStringLiteral("xdg-open"), {path}, failed);
                                                 else if (failed)
                                                     failed();
                                             });
               });
}

void QtServices::startProgram(const QString& program, const QStringList& arguments, HandOffFailed failed)
{
    handOff(&m_desktop, program, arguments, std::move(failed));
}

void QtServices::askMailProgram(DesktopAnswer answer)
{
    askDesktopNamesProgramFor(&m_desktop, QStringLiteral("x-scheme-handler/mailto"), std::move(answer));
}

void QtServices::setStatusText(const QString& text)
{
    m_status = text;
    if (m_panel)
        m_panel->setText(text);
}

void QtServices::setBusy(bool busy)
{
    if (busy) {
        if (m_busy++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busy > 0) {
        if (--m_busy == 0)
            QApplication::restoreOverrideCursor();
    }
}

void QtServices::setProgress(int value, int maximum)
{
    if (m_progress)
        m_progress(value, maximum);
}

void QtServices::setStatusPanel(QLabel* panel)
{
    m_panel = panel;
    setStatusText(m_status);
}

}  // namespace ui
