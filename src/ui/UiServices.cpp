/*
 * Keeps the one Services pointer of the run and builds on it the messages for a failed hand-off or
 * a missing file. setServices must come before any use of services(). The failure messages are
 * closures that run later, so they hold their widgets weakly and look the services up only when
 * they run.
 */
#include "ui/UiServices.h"

#include "ui/ErrorBox.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <QUrl>

namespace ui {

namespace {
Services* g_services = nullptr;
}

Services& services()
{
    Q_ASSERT_X(g_services, "ui::services", "no UI services were set");
    return *g_services;
}

void setServices(Services* s)
{
    // The pointer is kept but not owned: the object must live until another is set. A nullptr
    // takes the error sink away too.
    g_services = s;
    // What the rules report goes to the error box of these services.
    if (s)
        errors::setSink([](const QString& module, const QString& procedure, const DbError& error) {
            reportError(module, procedure, error);
        });
    else
        errors::setSink({});
}

HandOffFailed tellLate(QWidget* parent, const QString& text, const QString& about, Icon icon, const QString& title)
{
    // The window is looked up now, since a destroyed parent cannot lead to it later. A QPointer
    // turns null with its widget, so with both gone the notice has no parent.
    return [over = QPointer<QWidget>(parent), window = QPointer<QWidget>(parent ? parent->window() : nullptr), text,
            about, icon, title] { services().notice(over ? over.data() : window.data(), text, about, icon, title); };
}

HandOffFailed tellNoMailProgram(QWidget* parent, const QString& documentPath)
{
    return tellLate(parent,
                    QStringLiteral("No mail program could be started, so no e-mail was made.\n\nThe document was "
                                   "written to %1\nAttach it to an e-mail by hand.")
                        .arg(QDir::toNativeSeparators(documentPath)),
                    documentPath, Icon::Exclamation, QStringLiteral("Email"));
}

void showFile(QWidget* parent, const QString& path, const QString& title)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Also false for a folder, which gets the same message.
    if (!QFileInfo(path).isFile()) {
        message(parent, QStringLiteral("The file\n%1\nwas not found, so nothing was shown.").arg(shown),
                Buttons::Ok, Icon::Exclamation, title);
        return;
    }
    services().openUrl(QUrl::fromLocalFile(path),
                       tellLate(parent,
                                QStringLiteral("No program on this desktop opens\n%1\nso nothing was shown.\n\nThe "
                                               "desktop needs its file handler (xdg-open) and a program for files of "
                                               "this kind that can run; until then, open the file by hand.")
                                    .arg(shown),
                                path, Icon::Exclamation, title));
}

}  // namespace ui
