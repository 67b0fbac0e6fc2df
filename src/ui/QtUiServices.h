#pragma once

#include "ui/UiServices.h"

#include <QObject>
#include <QPointer>

class QLabel;

namespace ui {

// The services of the running program, on Qt's own dialogs.
class QtServices : public Services {
public:
    // `lastFolderFile` keeps, from one start to the next, the folder the user last went to in a
    // save dialog and saved a file into (not one the dialog opened in and the user kept); without
    // one the folder is remembered for this run only.
    explicit QtServices(QString lastFolderFile = {});

    Answer message(QWidget* parent, const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    // A ui::Notice window.
    void notice(QWidget* parent, const QString& text, const QString& about, Icon icon, const QString& title) override;
    std::optional<QString> input(QWidget* parent, const QString& prompt, const QString& title,
                                 const QString& initial, int maxLength) override;
    std::optional<QString> password(QWidget* parent, const QString& prompt, const QString& title) override;
    QString openFile(QWidget* parent, const QString& proposed, const QString& filter, const QString& caption) override;
    QString saveFile(QWidget* parent, const QString& proposed, const QString& filter, const QString& caption) override;
    bool printDialog(QWidget* parent, QPrinter* printer) override;
    bool pageSetup(QWidget* parent, QPrinter* printer) override;
    QWidget* showReport(QWidget* parent, const QString& title, ReportState state, ReportPaint paint) override;
    // The desktop is asked with xdg-mime and handed the file with xdg-open, each a program of its
    // own whose answer comes through the event loop: the window's thread never waits for them.
    void openUrl(const QUrl& url, HandOffFailed failed) override;
    void startProgram(const QString& program, const QStringList& arguments, HandOffFailed failed) override;
    void askMailProgram(DesktopAnswer answer) override;
    void setStatusText(const QString& text) override;
    QString statusText() const override { return m_status; }
    void setBusy(bool busy) override;
    void setProgress(int value, int maximum) override;
    void setStatusPanel(QLabel* panel) override;
    void setProgressDisplay(ProgressDisplay display) override { m_progress = std::move(display); }

private:
    // Where a file dialog opens on `proposed`: a proposal without a folder goes into the folder
    // the user last saved into, else the documents folder, never the program's working folder.
    QString startingPath(const QString& proposed);
    void rememberSaveFolder(const QString& chosen);

    QString m_lastFolderFile;
    std::optional<QString> m_lastFolder;  // read from the file at the first dialog
    QPointer<QLabel> m_panel;
    ProgressDisplay m_progress;
    QString m_status;
    int m_busy = 0;
    // The desktop's answers are heard through this: its look-ups go with the services, and once
    // the services are gone nobody is told what became of a hand-off. The handlers themselves
    // belong to nothing (see handOff).
    QObject m_desktop;
};

}  // namespace ui
