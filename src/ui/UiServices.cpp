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
    g_services = s;
    // What the rules report goes to the error box of these services.
    if (s)
        errors::setSink([](const QString& module, const QString& procedure, const DbError& error) {
            reportError(module, procedure, error);
        });
    else
        errors::setSink({});
}

void tellNoMailProgram(QWidget* parent, const QString& documentPath)
{
    message(parent,
            QStringLiteral("No mail program could be started, so no e-mail was made.\n\nThe document was written to "
                           "%1\nAttach it to an e-mail by hand.")
                .arg(QDir::toNativeSeparators(documentPath)),
            Buttons::Ok, Icon::Exclamation, QStringLiteral("Email"));
}

HandOffFailed tellOver(QWidget* parent, std::function<void(QWidget*)> tell)
{
    return [over = QPointer<QWidget>(parent), tell = std::move(tell)] { tell(over.data()); };
}

void showFile(QWidget* parent, const QString& path, const QString& title)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        message(parent, QStringLiteral("The file\n%1\nwas not found, so nothing was shown.").arg(shown),
                Buttons::Ok, Icon::Exclamation, title);
        return;
    }
    services().openUrl(QUrl::fromLocalFile(path), tellOver(parent, [shown, title](QWidget* over) {
        message(over,
                QStringLiteral("No program on this desktop opens\n%1\nso nothing was shown.\n\nThe desktop needs its "
                               "file handler (xdg-open) and a program for files of this kind that can run; until then, "
                               "open the file by hand.")
                    .arg(shown),
                Buttons::Ok, Icon::Exclamation, title);
    }));
}

}  // namespace ui
