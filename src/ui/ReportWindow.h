#pragma once

#include "ui/UiServices.h"

#include <QString>
#include <QWidget>

class QPrintPreviewWidget;

// The report window: a printed document on screen, page by page, with its own Print button.
// It is modeless and deletes itself when closed, so a caller that wants to close it later keeps
// a QPointer to it.
namespace ui {

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    ReportWindow(QWidget* parent, const QString& title, ReportPaint paint);

    // The printer dialog of the UI services, then the whole document on the printer chosen.
    void printDocument();

private:
    void placeOnScreen();

    QPrintPreviewWidget* m_pages;
    ReportPaint m_paint;
};

// Opens a report window on `paint`, shown modeless in the state asked for, its pages drawn
// before it returns. It belongs to the top-level window of `parent` (the main window), not to
// the window that printed: it stays open when that window closes, until the user closes it, a
// caller closes it, or closeReportWindows() runs.
ReportWindow* openReportWindow(QWidget* parent, const QString& title, ReportState state, ReportPaint paint);

// Closes every report window still open: the documents on screen go with the user who printed
// them at logout, and with the program at exit.
void closeReportWindows();

}  // namespace ui
